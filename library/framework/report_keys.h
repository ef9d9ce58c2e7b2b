#pragma once
// The keys every report window answers, whether it prints a report or only
// walks records for others (the batch dispatchers): F5 redisplays the window,
// Ctrl+F11 captures the active window and Ctrl+F12 the whole desktop, with
// the procedure named as the last one run so the capture can be told apart.
// Every report window also keeps the menu keys to itself.
#include <string_view>

#include "platform/ui/codes.h"

namespace tv {
class WindowManager;
}
namespace tv::ui {
class Window;
}

namespace tv::lib {

// The menu keys, which a report window takes itself rather than letting them
// open a menu while it runs: Alt alone, F10 (alone, with Shift, with Ctrl and
// with both) and Alt+Space.
inline constexpr int kMenuKeys[] = {ui::key::Alt,
                                    ui::key::F(10),
                                    ui::key::Ctrl + ui::key::F(10),
                                    ui::key::Shift + ui::key::F(10),
                                    ui::key::Ctrl + ui::key::Shift + ui::key::F(10),
                                    ui::key::Alt + ui::key::Space};

// Alerts the menu keys on the window.
void AlertMenuKeys(ui::Window& window);

// Alerts F5, Ctrl+F11 and Ctrl+F12 on the window, after the window
// manager's own alerts.
void AlertReportKeys(ui::Window& window);

// In TakeWindowEvent, before the parent: acts on an alerted F5, Ctrl+F11 or
// Ctrl+F12. Answers true when the event was one of them.
bool TakeReportKey(WindowManager& manager, std::string_view procedure);

}  // namespace tv::lib
