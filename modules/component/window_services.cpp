#include "modules/component/window_services.h"

#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::component {

namespace WE {
std::int32_t CantCloseNow = 0;
std::int32_t MustClose = 0;
}  // namespace WE

void vk_VisibleOnDesktop(int, int, int, int, int) {
  // Headless windows are always where the user can see them.
}

void WinAlertMouseZoom(ui::Window& window) {
  // Ctrl with + and - (the numeric pad's and the main keyboard's) zoom.
  for (int key : {107, 109, 187, 189}) window.Alert(ui::key::Ctrl + key);
}

}  // namespace tv::component
