/*
 * Alerts a report window's special keys and, when one comes back as an event, turns it into a
 * window reset or a screen capture.
 */
#include "library/framework/report_keys.h"

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/services.h"
#include "platform/classlib/window_manager.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib {

namespace dict = tv::dictionary;

void AlertMenuKeys(ui::Window& window) {
  for (int key : kMenuKeys) window.Alert(key);
}

void AlertReportKeys(ui::Window& window) {
  for (int key : {ui::key::F(5), ui::key::Ctrl + ui::key::F(11), ui::key::Ctrl + ui::key::F(12)})
    window.Alert(key);
}

bool TakeReportKey(WindowManager& manager, std::string_view procedure) {
  ui::Window* w = manager.GetWindow();
  // The keycode counts only on an alert event; anything else answers false, leaving the event to
  // the caller.
  if (!w || manager.Event() != ui::event::AlertKey) return false;
  const int key = w->Keycode();
  if (key == ui::key::F(5)) {
    manager.Reset(true);
    return true;
  }
  if (key == ui::key::Ctrl + ui::key::F(11) || key == ui::key::Ctrl + ui::key::F(12)) {
    dict::GLO::LastProcedure = procedure;
    dict::SCREENCAPTURE(key == ui::key::Ctrl + ui::key::F(11) ? "ActiveWindow" : "Desktop");
    // Zeroed once the capture is done, so the window no longer holds the capture key.
    w->SetKeycode(0);
    return true;
  }
  return false;
}

}  // namespace tv::lib
