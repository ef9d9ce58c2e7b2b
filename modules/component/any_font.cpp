#include "modules/component/any_font.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace tv::component {

AnyFont::~AnyFont() { KILL(); }

void AnyFont::SETWINDOW(ui::Window& window, std::string_view fontname, std::int32_t size, std::int64_t color,
                        std::int32_t style, std::int32_t charset, std::uint8_t,
                        const std::vector<int>& queue) {
  if (window_ && window_ != &window) KILL();
  window_ = &window;
  std::string name(fontname.substr(0, 31));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Each value is made in its place in the list: a value made apart and
  // moved in had the compiler warn, falsely, of a text read before it was set.
  std::vector<std::pair<int, Value>> props;
  if (!name.empty()) props.emplace_back(ui::prop::FontName, std::move(name));
  if (size > 0) props.emplace_back(ui::prop::FontSize, std::int64_t{size});
  props.emplace_back(ui::prop::FontColor, color);
  if (style > 0) props.emplace_back(ui::prop::FontStyle, std::int64_t{style});
  props.emplace_back(kPropFontCharset, std::int64_t{charset});

  std::vector<int> feqs = window.Controls();
  feqs.insert(feqs.begin(), 0);  // the window itself
  for (int feq : feqs) {
    if (std::find(queue.begin(), queue.end(), feq) != queue.end()) continue;
    for (const auto& [prop, value] : props) {
      auto key = std::make_pair(feq, prop);
      if (!saved_.count(key))
        saved_[key] = window.HasProp(feq, prop) ? std::optional<Value>(window.Prop(feq, prop)) : std::nullopt;
      window.SetProp(feq, prop, value);
    }
  }
}

// The rows of a list show in their control's font, which SETWINDOW has set.
void AnyFont::SETLISTSTYLES() {}

void AnyFont::KILL() {
  if (!window_) return;
  for (const auto& [key, value] : saved_) {
    const auto [feq, prop] = key;
    if (value) {
      window_->SetProp(feq, prop, *value);
    } else if (ui::Control* c = window_->Find(feq)) {
      c->props.erase({prop, 0});
    } else {
      window_->SetProp(feq, prop, Value());
    }
  }
  saved_.clear();
  window_ = nullptr;
}

}  // namespace tv::component
