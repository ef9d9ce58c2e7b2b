#include "library/framework/window_frame.h"

#include <algorithm>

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

FrameSettings& WindowFrameSettings() {
  static FrameSettings settings;
  return settings;
}

bool WindowFrame::Init() {
  ui::Window* w = ui::CurrentWindow();
  HWND = w ? w->Prop(0, ui::prop::Handle).ToLong() : 0;
  if (HWND == 0) return false;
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
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(padded.bytes[i] ^ k[i % k.size()]);
  return std::string(Clip(out));
}

}  // namespace tv::lib
