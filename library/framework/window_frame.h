#pragma once
// WindowFrame gives a procedure's window a borderless look with rounded
// corners; StringMask masks a short text with a repeated key and unmasks it
// with the same call.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fstring.h"

namespace tv::ui {
class Window;
}

namespace tv::lib {

// How a framed window looks, as settings of ours; the defaults are the
// borderless, rounded frame with a one-unit margin.
struct FrameSettings {
  int corner_preference = 2;  // 0 default, 1 square, 2 rounded, 3 small rounded
  int margin = 1;             // how far the desktop's frame reaches into the window
};
FrameSettings& WindowFrameSettings();

class WindowFrame {
 public:
  // --- fields, in their order ---
  std::int64_t HWND = 0;
  std::int32_t GRIP = 0;
  std::int32_t DRAGHEIGHT = 0;
  std::uint8_t WINDOWDRAWN = 0;
  std::int16_t CORNERRADIUS = 16;
  std::int32_t BORDERCOLOUR = 0;
  std::int32_t SHADOWSIZE = 2;
  std::int32_t TITLEOFFSET = 20;

  // Applies the frame to the current window; false when it has no handle.
  bool Init();
  // Forgets the window; false when there was none. The style stays.
  bool Kill();
};

// A criteria window without its desktop frame: its caption out of view, the
// title bar and sizing border taken away by `frame`, a window that had a
// caption made 25 units lower and 5 narrower, a flat close button at its
// top right and a drag strip along its top by which it is moved.
struct BorderlessWindow {
  int close_button = 0;
  int drag_strip = 0;
  // Applies it all to the open window `w`; the close button's picture is
  // the dark theme's when `dark` is set.
  void Apply(ui::Window& w, WindowFrame& frame, bool dark);
  // The close button back at the right edge, after the window was resized.
  void Place(ui::Window& w) const;
};

class StringMask {
 public:
  static constexpr std::size_t kMax = 100;
  StringMask();
  virtual ~StringMask() = default;

  FString<kMax> DEFAULTMASK;

  // The text masked (or unmasked) by exclusive or with the mask repeated to
  // n characters: n is `length`, or the text's own length when
  // use_text_length is set; the mask is DEFAULTMASK when use_default_mask is
  // set. Texts longer than 100 characters are cut to 100 after a message.
  virtual std::string Apply(std::string_view text, std::string_view mask, std::int32_t length,
                            bool use_text_length, bool use_default_mask);
};

}  // namespace tv::lib
