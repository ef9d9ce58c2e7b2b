/*
 * Keeps a window's resize registrations as a list of control and factor pairs, searched from the
 * front and read back on request. Nothing here calls the window or the reset step it is given.
 */
#include "modules/dictionary/window_resize.h"

#include <utility>

namespace tv::dictionary {

// Starts afresh: controls registered before this call are dropped, while the placement strings
// stay as they were.
void WindowResize::Init(ui::Window* window, std::function<void()> reset) {
  window_ = window;
  reset_ = std::move(reset);
  strategies_.clear();
}

void WindowResize::SetStrategy(int control, ResizeFactors factors) {
  for (auto& [c, f] : strategies_)
    if (c == control) {
      // Overwriting in place keeps each control in the list once, at its first position:
      // registering 5, 7, 5 reads back as 5, 7.
      f = factors;
      return;
    }
  strategies_.emplace_back(control, factors);
}

std::optional<ResizeFactors> WindowResize::Strategy(int control) const {
  for (const auto& [c, f] : strategies_)
    if (c == control) return f;
  return std::nullopt;
}

void WindowResize::SetPosition(std::string horizontal, std::string vertical) {
  horizontal_ = std::move(horizontal);
  vertical_ = std::move(vertical);
}

int WindowResize::TakeEvent() { return 0; }

std::vector<int> WindowResize::Registered() const {
  std::vector<int> out;
  out.reserve(strategies_.size());
  for (const auto& [c, f] : strategies_) out.push_back(c);
  return out;
}

void WindowResize::Kill() {
  window_ = nullptr;
  reset_ = {};
  strategies_.clear();
}

}  // namespace tv::dictionary
