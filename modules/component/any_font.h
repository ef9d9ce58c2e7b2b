#pragma once
// AnyFont: a window's font override. The process-wide settings name the
// font the user chose for every window (unless Disable is set); SETWINDOW
// applies it to a window and each of its controls, and KILL puts back what
// they had before, so a window outlived by the override keeps its own font.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace tv::ui {
class Window;
}

namespace tv::component {

class AnyFont {
 public:
  // Process-wide: AnyFont:Disable, AnyFont:Fontname ...
  static inline std::int32_t Disable = 0;
  static inline std::string Fontname;  // up to 31 characters are used
  static inline std::int32_t FontSize = 0;
  static inline std::int64_t FontColor = 0;
  static inline std::int32_t FontStyle = 0;
  static inline std::int32_t FontCharset = 0;

  // The four public settings a window sets before SETWINDOW; kept for the
  // window's own use, they change nothing in this implementation.
  std::int32_t Settings[4] = {0, 0, 0, 0};

  AnyFont() = default;
  ~AnyFont();
  AnyFont(const AnyFont&) = delete;
  AnyFont& operator=(const AnyFont&) = delete;

  // Applies the font to `window` and its controls (a blank name or a size of
  // 0 leaves that part alone). `queue` (the controls to leave out) may be empty.
  void SETWINDOW(ui::Window& window, std::string_view fontname, std::int32_t size, std::int64_t color,
                 std::int32_t style, std::int32_t charset, std::uint8_t flag = 0,
                 const std::vector<int>& queue = {});
  // The list controls take the window's font for their rows too (they do
  // here through their control's font).
  void SETLISTSTYLES();
  // Gives every changed property back its earlier value.
  void KILL();

  ui::Window* Applied() const { return window_; }

 private:
  ui::Window* window_ = nullptr;
  // (control, property) -> earlier value, nullopt when the control had none.
  std::map<std::pair<int, int>, std::optional<Value>> saved_;
};

// The property of a control's character set, beside the other font properties.
inline constexpr int kPropFontCharset = 31766;

}  // namespace tv::component
