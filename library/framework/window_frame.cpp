/*
 * Takes the desktop frame off a window, gives a criteria window its own close button and drag
 * strip, and masks short texts. BorderlessWindow::Apply clears the caption, has WindowFrame::Init
 * restyle the window, then adds the controls; Place is called again after each resize. StringMask
 * stands apart from the windows and shares no state with them.
 */
#include "library/framework/window_frame.h"

#include <algorithm>
#include <vector>

#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace {
// 21 characters; chosen so that no mask byte is a blank, which would leave
// text bytes unchanged where the mask repeats.
constexpr std::string_view kDefaultMask = "Kq7#Vd2!mR9@xT4$pL6%z";
static_assert(kDefaultMask.size() == 21);
}  // namespace

// One object serves the whole process. Init reads it as it runs, so a change reaches only windows
// framed afterwards.
FrameSettings& WindowFrameSettings() {
  static FrameSettings settings;
  return settings;
}

bool WindowFrame::Init() {
  ui::Window* w = ui::CurrentWindow();
  HWND = w ? w->Prop(0, ui::prop::Handle).ToLong() : 0;
  if (HWND == 0) return false;
  // A window with no style of its own starts from the standard one; bits other than those changed
  // below are kept.
  std::int64_t style =
      w->HasProp(0, ui::prop::FrameStyle) ? w->Prop(0, ui::prop::FrameStyle).ToLong() : ui::style::Standard;
  style &= ~(ui::style::Caption | ui::style::SizingFrame);
  style |= ui::style::ClipSiblings | ui::style::ClipChildren;
  w->SetProp(0, ui::prop::FrameStyle, style);
  // The new style takes effect only when the frame is re-applied.
  w->SetProp(0, ui::prop::FrameChanges, w->Prop(0, ui::prop::FrameChanges).ToLong() + 1);
  const auto& s = WindowFrameSettings();
  w->SetProp(0, ui::prop::CornerPreference, s.corner_preference);
  for (int i = 1; i <= 4; ++i) w->SetProp(0, ui::prop::FrameMargins, s.margin, i);
  return true;
}

// Init works on the current window, not on `w`, so `w` must be the current one.
void BorderlessWindow::Apply(ui::Window& w, WindowFrame& frame, bool dark) {
  // Noted before the caption is cleared, because the size is reduced further down only for a
  // window that had one.
  const bool had_caption = !w.Caption().empty();
  if (had_caption) w.SetCaption("");
  frame.Init();
  if (had_caption) {
    w.SetProp(0, ui::prop::Height, w.Prop(0, ui::prop::Height).ToLong() - 25);
    w.SetProp(0, ui::prop::Width, w.Prop(0, ui::prop::Width).ToLong() - 5);
  }
  const std::vector<int> controls = w.Controls();
  const int last = controls.empty() ? 0 : controls.back();
  // The new numbers follow the last control's: after 40 come 41 and 42, and in an empty window 1
  // and 2.
  close_button = last + 1;
  drag_strip = last + 2;
  w.Add(close_button, ui::ctl::Button);
  w.SetProp(close_button, ui::prop::Flat, 1);
  w.SetProp(close_button, ui::prop::Icon,
            Value(dark ? "~system_close_16_white.png" : "~system_close_16_dark.png"));
  w.SetProp(close_button, ui::prop::YPos, 7);
  w.SetProp(close_button, ui::prop::Width, 14);
  w.SetProp(close_button, ui::prop::Height, 13);
  // Must follow the size change above. A captioned window 300 wide becomes 295, the button goes to
  // 275, and the strip, 245 wide from 2, ends at 247, clear of it.
  Place(w);
  w.Add(drag_strip, ui::ctl::Region);
  w.SetProp(drag_strip, ui::prop::XPos, 2);
  w.SetProp(drag_strip, ui::prop::YPos, 3);
  w.SetProp(drag_strip, ui::prop::Width, w.Prop(0, ui::prop::Width).ToLong() - 50);
  w.SetProp(drag_strip, ui::prop::Height, 20);
}

void BorderlessWindow::Place(ui::Window& w) const {
  // Zero means Apply has not run yet, so an early resize does nothing.
  if (close_button != 0) w.SetProp(close_button, ui::prop::XPos, w.Prop(0, ui::prop::Width).ToLong() - 20);
}

// The handle doubles as the mark of a framed window, so a second call answers false.
bool WindowFrame::Kill() {
  if (HWND == 0) return false;
  HWND = 0;
  return true;
}

StringMask::StringMask() : DEFAULTMASK(kDefaultMask) {}

std::string StringMask::Apply(std::string_view text, std::string_view mask, std::int32_t length,
                              bool use_text_length, bool use_default_mask) {
  std::int64_t n = use_text_length ? static_cast<std::int64_t>(text.size()) : length;
  if (n < 0) n = 0;  // a negative length masks nothing
  FString<kMax> key(use_default_mask ? DEFAULTMASK.view() : mask);
  // A blank mask would hand the text back unmasked: the default stands in.
  if (key.clipped().empty()) key = DEFAULTMASK.view();
  if (n > static_cast<std::int64_t>(kMax)) {
    ui::Message("The string field is too large to be encrypted - the maximum is " + std::to_string(kMax) +
                    " characters.",
                "Encryption error");
    n = kMax;
  }
  FString<kMax> padded(text);
  const std::string_view k = key.clipped();
  std::string out(static_cast<std::size_t>(n), ' ');
  // Masking twice restores a byte: 'A' (0x41) with 'K' (0x4B) gives 0x0A, and 0x0A with 'K' gives
  // 'A' again. The modulo needs a key that is not blank, hence the substitution above.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(padded.bytes[i] ^ k[i % k.size()]);
  return std::string(Clip(out));
}

}  // namespace tv::lib
