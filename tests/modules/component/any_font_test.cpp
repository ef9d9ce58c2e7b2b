/*
 * Runs AnyFont against a small window built from JSON and reads the control properties back.
 * Control 2 starts with a font and size of its own and control 3 with none, so undoing the change
 * has to cover both writing an old value back and removing a property. KILL and leaving the scope
 * are checked separately.
 */
#include "modules/component/any_font.h"

#include <gtest/gtest.h>

#include "platform/ui/window.h"

namespace tv::component {
namespace {

ui::Window MakeWindow() {
  std::string error;
  auto w = ui::Window::FromJson(
      R"({"kind": "window", "name": "BATCH", "caption": "Printing...",
          "controls": [{"feq": 1, "type": "string", "text": "Progress"},
                       {"feq": 2, "type": "button", "text": "&Cancel"},
                       {"feq": 3, "type": "list"}]})",
      {}, &error);
  EXPECT_TRUE(w) << error;
  return std::move(*w);
}

TEST(AnyFont, AppliesTheFontAndKillPutsBackWhatWasThere) {
  ui::Window w = MakeWindow();
  w.SetProp(2, ui::prop::FontName, Value("Arial"));
  w.SetProp(2, ui::prop::FontSize, Value(std::int64_t{8}));
  {
    AnyFont font;
    font.SETWINDOW(w, "Tahoma with a name longer than thirty-one characters", 10, 0x00FF00, 700, 0, 0, {1});
    font.SETLISTSTYLES();
    EXPECT_EQ(font.Applied(), &w);
    for (int feq : {2, 3}) {
      EXPECT_EQ(w.Prop(feq, ui::prop::FontName).ToString(), "Tahoma with a name longer than")
          << feq;  // 31 characters, trailing blank off
      EXPECT_EQ(w.Prop(feq, ui::prop::FontSize).ToLong(), 10);
      EXPECT_EQ(w.Prop(feq, ui::prop::FontColor).ToLong(), 0x00FF00);
      EXPECT_EQ(w.Prop(feq, ui::prop::FontStyle).ToLong(), 700);
      EXPECT_TRUE(w.HasProp(feq, kPropFontCharset));
    }
    EXPECT_FALSE(w.HasProp(1, ui::prop::FontName));  // left out by the queue
    font.KILL();
    EXPECT_EQ(font.Applied(), nullptr);
    EXPECT_EQ(w.Prop(2, ui::prop::FontName).ToString(), "Arial");
    EXPECT_EQ(w.Prop(2, ui::prop::FontSize).ToLong(), 8);
    // Control 2 had no style before SETWINDOW, so the 700 has to be removed; a style left at 0
    // would still count as present.
    EXPECT_FALSE(w.HasProp(2, ui::prop::FontStyle));
    EXPECT_FALSE(w.HasProp(3, ui::prop::FontName));
    // A second SETWINDOW after KILL starts afresh.
    font.SETWINDOW(w, "Verdana", 0, 0, 0, 0);
    EXPECT_EQ(w.Prop(2, ui::prop::FontName).ToString(), "Verdana");
    // The 8 is the size KILL put back, so a 10 left over from the first round would show up here.
    EXPECT_EQ(w.Prop(2, ui::prop::FontSize).ToLong(), 8);  // a size of 0 leaves it
  }
  // Going out of scope puts the font back as KILL does.
  EXPECT_EQ(w.Prop(2, ui::prop::FontName).ToString(), "Arial");
}

TEST(AnyFont, ProcessWideSettingsStartOff) {
  // These are static members shared by the whole process, so a test that changes one has to reset
  // it or this check depends on test order.
  EXPECT_EQ(AnyFont::Disable, 0);
  EXPECT_EQ(AnyFont::Fontname, "");
  EXPECT_EQ(AnyFont::FontSize, 0);
}

}  // namespace
}  // namespace tv::component
