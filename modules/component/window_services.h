#pragma once
// The component module's window services: bringing a window onto the visible
// desktop, the mouse-zoom keys, and the close guard that long-running work
// raises so that a window asked to close down waits for it.
#include <cstdint>

namespace tv::ui {
class Window;
}

namespace tv::component {

// vk_VisibleOnDesktop: moves the current window onto the visible desktop.
void vk_VisibleOnDesktop(int a, int b, int c, int d, int e);

// WinAlertMouseZoom: alerts the zoom keys (Ctrl with + and -) on the window.
void WinAlertMouseZoom(ui::Window& window);

// The close guard, process-wide: while CantCloseNow is not 0 a window asked
// to close down refuses and sets MustClose, so the work can close it when it may.
namespace WE {
extern std::int32_t CantCloseNow;
extern std::int32_t MustClose;
}  // namespace WE

}  // namespace tv::component
