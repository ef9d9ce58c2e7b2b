#pragma once
// Services the report windows call that the sibling modules do not offer yet
// on this platform: the screen capture, the close guard, bringing a window
// onto the visible desktop and the mouse-zoom keys. Headless, each records
// what it would do in the session's transcript; the close guard is the
// process-wide pair of flags long-running work raises.
#include <cstdint>
#include <string_view>

namespace tv::ui {
class Window;
}

namespace tv::lib {

// SCREENCAPTURE("ActiveWindow" / "Desktop").
void SCREENCAPTURE(std::string_view what);

// vk_VisibleOnDesktop: moves the current window onto the visible desktop.
void vk_VisibleOnDesktop(int a, int b, int c, int d, int e);

// WinAlertMouseZoom: alerts the zoom keys (Ctrl with the wheel keys) on the window.
void WinAlertMouseZoom(ui::Window& window);

// The close guard: while CantCloseNow is not 0 a window asked to close down
// refuses and sets MustClose, so the work can close it when it may.
namespace WE {
extern std::int32_t CantCloseNow;
extern std::int32_t MustClose;
}  // namespace WE

}  // namespace tv::lib
