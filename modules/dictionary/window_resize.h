#pragma once
// The window-resize class a procedure's window registers its controls with:
// for each control, how far it follows a change of the window's size (its
// horizontal and vertical move, its growth in width and height, each a
// share of the window's change, 1 in full and 0 not at all), and the
// window's first placement. The windows here are never shown on a screen
// and never change size, so the class keeps what it was told for whoever
// asks and moves nothing: a control stays where its structure puts it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv::ui {
class Window;
}

namespace tv::dictionary {

struct ResizeFactors {
  double move_x = 0, move_y = 0, grow_w = 0, grow_h = 0;
  bool operator==(const ResizeFactors&) const = default;
};

class WindowResize {
 public:
  // The window, and the step that resets it when a resize asks for it.
  void Init(ui::Window* window, std::function<void()> reset = {});
  // Registers (or re-registers) `control` with its factors.
  void SetStrategy(int control, ResizeFactors factors);
  // The factors `control` was registered with; none when it was not.
  std::optional<ResizeFactors> Strategy(int control) const;
  // The first placement, applied before the window's first event.
  void SetPosition(std::string horizontal, std::string vertical);
  const std::string& Horizontal() const { return horizontal_; }
  const std::string& Vertical() const { return vertical_; }
  // An event of the window: the size never changes, so no event is the
  // class's own; answers 0 and the window goes on with the event.
  int TakeEvent();
  // The controls in the order they were registered.
  std::vector<int> Registered() const;
  void Kill();

 private:
  ui::Window* window_ = nullptr;
  std::function<void()> reset_;
  std::vector<std::pair<int, ResizeFactors>> strategies_;
  std::string horizontal_, vertical_;
};

}  // namespace tv::dictionary
