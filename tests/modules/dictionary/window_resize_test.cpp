// The window-resize class: what a window registered with it, and that a
// window that never changes size keeps every control where it stands.
#include "modules/dictionary/window_resize.h"

#include <gtest/gtest.h>

#include "platform/ui/window.h"

namespace tv::dictionary {
namespace {

TEST(WindowResize, KeepsTheLastFactorsOfEachControlAndMovesNothing) {
  ui::Window w("W");
  ui::Control& list = w.Add(10, ui::ctl::List);
  list.props[{ui::prop::XPos, 0}] = Value(5);
  list.props[{ui::prop::Width, 0}] = Value(230);
  int resets = 0;
  WindowResize r;
  r.Init(&w, [&] { ++resets; });
  r.SetStrategy(10, {0, 0, 0, 0});
  r.SetStrategy(11, {1, 0, 0, 0});
  r.SetStrategy(10, {0, 0, 1, 1});
  r.SetPosition("Center", "Center");
  EXPECT_EQ(r.Strategy(10), (ResizeFactors{0, 0, 1, 1}));
  EXPECT_EQ(r.Strategy(11), (ResizeFactors{1, 0, 0, 0}));
  EXPECT_FALSE(r.Strategy(12));
  EXPECT_EQ(r.Registered(), (std::vector<int>{10, 11}));
  EXPECT_EQ(r.TakeEvent(), 0);
  EXPECT_EQ(w.Prop(10, ui::prop::XPos).ToLong(), 5);
  EXPECT_EQ(w.Prop(10, ui::prop::Width).ToLong(), 230);
  EXPECT_EQ(resets, 0);
  r.Kill();
  EXPECT_TRUE(r.Registered().empty());
}

}  // namespace
}  // namespace tv::dictionary
