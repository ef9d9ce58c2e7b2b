#pragma once
// The keys every report window answers, whether it prints a report or only
// walks records for others (the batch dispatchers): F5 redisplays the window,
// Ctrl+F11 captures the active window and Ctrl+F12 the whole desktop, with
// the procedure named as the last one run so the capture can be told apart.
#include <string_view>

namespace tv {
class WindowManager;
}
namespace tv::ui {
class Window;
}

namespace tv::lib {

// Alerts F5, Ctrl+F11 and Ctrl+F12 on the window, after the window
// manager's own alerts.
void AlertReportKeys(ui::Window& window);

// In TakeWindowEvent, before the parent: acts on an alerted F5, Ctrl+F11 or
// Ctrl+F12. Answers true when the event was one of them.
bool TakeReportKey(WindowManager& manager, std::string_view procedure);

}  // namespace tv::lib
