#include "library/framework/window_frame.h"

#include <gtest/gtest.h>

#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace {

TEST(WindowFrame, AWindowWithoutAHandleIsLeftAlone) {
  ui::Session session;
  ui::Session::Scope scope(session);
  ui::Window w("P1$ATTENDANCE");  // built but not open: no handle
  WindowFrame f;
  EXPECT_FALSE(f.Init());
  EXPECT_EQ(f.HWND, 0);
  EXPECT_FALSE(f.Kill());
  EXPECT_FALSE(w.HasProp(0, ui::prop::FrameStyle));
}

TEST(WindowFrame, TheFrameLosesCaptionAndBorderAndGetsRoundCorners) {
  ui::Session session;
  ui::Session::Scope scope(session);
  ui::Window w("P1$ATTENDANCE");
  w.SetProp(0, ui::prop::FrameStyle, ui::style::Standard | 0x10000000);
  w.Open();
  WindowFrame f;
  EXPECT_TRUE(f.Init());
  EXPECT_EQ(f.HWND, w.Handle());
  EXPECT_EQ(w.Prop(0, ui::prop::FrameStyle).ToLong(),
            0x10000000 | ui::style::ClipSiblings | ui::style::ClipChildren);
  EXPECT_EQ(w.Prop(0, ui::prop::FrameChanges).ToLong(), 1);
  EXPECT_EQ(w.Prop(0, ui::prop::CornerPreference).ToLong(), 2);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(w.Prop(0, ui::prop::FrameMargins, i).ToLong(), 1);
  EXPECT_TRUE(f.Kill());
  EXPECT_FALSE(f.Kill());
  // Kill leaves the look as it is.
  EXPECT_EQ(w.Prop(0, ui::prop::CornerPreference).ToLong(), 2);
}

TEST(WindowFrame, SettingsChooseTheCorners) {
  ui::Session session;
  ui::Session::Scope scope(session);
  auto saved = WindowFrameSettings();
  WindowFrameSettings().corner_preference = 1;
  ui::Window w("W");
  w.Open();
  WindowFrame f;
  f.Init();
  EXPECT_EQ(w.Prop(0, ui::prop::CornerPreference).ToLong(), 1);
  WindowFrameSettings() = saved;
}

// A borderless window: its caption out of view, 25 units lower and 5
// narrower, a flat close button 20 units from its right edge (there again
// after a resize) with the theme's picture, a drag strip along its top.
TEST(BorderlessWindow, CaptionOutOfViewCloseButtonAndDragStrip) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    ui::Session session;
    ui::Session::Scope scope(session);
    ui::Window w("W");
    w.SetCaption("Attendance report");
    w.SetProp(0, ui::prop::Width, 300);
    w.SetProp(0, ui::prop::Height, 200);
    w.Add(7, ui::ctl::Button);
    w.Open();
    WindowFrame frame;
    BorderlessWindow b;
    b.Apply(w, frame, dark);
    EXPECT_EQ(w.Caption(), "");
    EXPECT_EQ(w.Prop(0, ui::prop::FrameStyle).ToLong() & (ui::style::Caption | ui::style::SizingFrame), 0);
    EXPECT_EQ(w.Prop(0, ui::prop::Width).ToLong(), 295);
    EXPECT_EQ(w.Prop(0, ui::prop::Height).ToLong(), 175);
    ASSERT_EQ(b.close_button, 8);
    const ui::Control* close = w.Find(b.close_button);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->type, ui::ctl::Button);
    EXPECT_EQ(w.Prop(b.close_button, ui::prop::Flat).ToLong(), 1);
    EXPECT_EQ(w.Prop(b.close_button, ui::prop::Icon).ToString(),
              dark ? "~system_close_16_white.png" : "~system_close_16_dark.png");
    const int at[] = {275, 7, 14, 13};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.Prop(b.close_button, ui::prop::XPos + i).ToLong(), at[i]) << i;
    const ui::Control* strip = w.Find(b.drag_strip);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->type, ui::ctl::Region);
    const int strip_at[] = {2, 3, 245, 20};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(w.Prop(b.drag_strip, ui::prop::XPos + i).ToLong(), strip_at[i]) << i;
    w.SetProp(0, ui::prop::Width, 400);
    b.Place(w);
    EXPECT_EQ(w.Prop(b.close_button, ui::prop::XPos).ToLong(), 380);
  }
}

TEST(BorderlessWindow, AWindowWithoutACaptionKeepsItsSize) {
  ui::Session session;
  ui::Session::Scope scope(session);
  ui::Window w("W");
  w.SetProp(0, ui::prop::Width, 300);
  w.SetProp(0, ui::prop::Height, 200);
  w.Open();
  WindowFrame frame;
  BorderlessWindow b;
  b.Apply(w, frame, false);
  EXPECT_EQ(w.Prop(0, ui::prop::Width).ToLong(), 300);
  EXPECT_EQ(w.Prop(0, ui::prop::Height).ToLong(), 200);
  EXPECT_EQ(b.close_button, 1);
}

TEST(StringMask, MaskingTwiceGivesTheTextBack) {
  ui::Session session;
  ui::Session::Scope scope(session);
  StringMask m;
  EXPECT_EQ(m.DEFAULTMASK.clipped().size(), 21u);
  const std::string texts[] = {"secret", "Password 123", std::string(100, 'x'), "a"};
  for (const auto& t : texts) {
    auto masked = m.Apply(t, "", 0, true, true);
    EXPECT_NE(masked, t);
    EXPECT_EQ(m.Apply(masked, "", static_cast<std::int32_t>(t.size()), false, true), t);
  }
  EXPECT_TRUE(session.GetTranscript().Messages().empty());
}

TEST(StringMask, TheMaskRepeatsWithoutItsTrailingBlanks) {
  ui::Session session;
  ui::Session::Scope scope(session);
  StringMask m;
  // "AB  " repeats as "ABABAB", never as "AB  AB".
  const std::string masked = m.Apply("ABCDEF", "AB  ", 6, false, false);
  const char expected[] = {'A' ^ 'A', 'B' ^ 'B', 'C' ^ 'A', 'D' ^ 'B', 'E' ^ 'A', 'F' ^ 'B'};
  EXPECT_EQ(masked, std::string(expected, 6));
  // A length beyond the text masks its blanks too.
  EXPECT_EQ(m.Apply("", "A", 3, false, false), std::string(3, ' ' ^ 'A'));
}

TEST(StringMask, LengthsAtTheEdges) {
  ui::Session session;
  ui::Session::Scope scope(session);
  StringMask m;
  EXPECT_EQ(m.Apply("abc", "key", 0, false, false), "");
  EXPECT_EQ(m.Apply("abc", "key", -5, false, false), "");
  EXPECT_TRUE(session.GetTranscript().Messages().empty());

  const std::string long_text(150, 'q');
  auto masked = m.Apply(long_text, "key", 150, false, false);
  EXPECT_EQ(masked.size(), 100u);
  const auto& msgs = session.GetTranscript().Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, "The string field is too large to be encrypted - the maximum is 100 characters.");
  EXPECT_EQ(msgs[0].caption, "Encryption error");
  EXPECT_EQ(m.Apply(masked, "key", 100, false, false), std::string(100, 'q'));
}

TEST(StringMask, ABlankMaskFallsBackToTheDefault) {
  ui::Session session;
  ui::Session::Scope scope(session);
  StringMask m;
  EXPECT_EQ(m.Apply("secret", "   ", 0, true, false), m.Apply("secret", "", 0, true, true));
  EXPECT_NE(m.Apply("secret", "   ", 0, true, false), "secret");
}

}  // namespace
}  // namespace tv::lib
