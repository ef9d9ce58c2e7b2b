/*
 * Checks how script text becomes a list of steps and how bad lines are refused. Parse carries the
 * current window from line to line and stamps it on each step, along with the line number that
 * error messages and the transcript can refer to. Key and button names are turned into numbers by
 * ParseKey and ParseButton, which return 0 for a name they do not know.
 */
#include "platform/ui/script.h"

#include <gtest/gtest.h>

namespace tv::ui {
namespace {

TEST(Script, ParsesEveryStepWithItsWindow) {
  auto s = Script::Parse(R"(# progress window
window P1$PROGRESSWINDOW
after 3 timers
press 5
type LOC:Client  "A ""B"" "
type 3 two words
pick 7 2
check 9 0
key Ctrl+F11
window *
answer No
choose SELECTDESIGN Labour list
close
)");
  ASSERT_TRUE(s);
  const auto& st = s->Steps();
  ASSERT_EQ(st.size(), 10u);
  EXPECT_EQ(st[0].kind, Step::Kind::AfterTimers);
  EXPECT_EQ(st[0].number, 3);
  EXPECT_EQ(st[0].window, "P1$PROGRESSWINDOW");
  EXPECT_EQ(st[1].target, "5");
  EXPECT_EQ(st[2].target, "LOC:Client");
  // Inside quotes a doubled quote stands for one, so "A ""B"" " becomes A "B" and a blank.
  EXPECT_EQ(st[2].text, "A \"B\" ");  // quoted text keeps its blanks
  EXPECT_EQ(st[3].text, "two words");
  EXPECT_EQ(st[4].number, 2);
  EXPECT_EQ(st[5].number, 0);
  // F11 is 122 and Ctrl adds 512, which makes 634.
  EXPECT_EQ(st[6].number, 634);
  EXPECT_EQ(st[6].line, 9);
  EXPECT_EQ(st[7].kind, Step::Kind::Answer);
  EXPECT_EQ(st[7].number, 4);
  EXPECT_EQ(st[8].target, "SELECTDESIGN");
  EXPECT_EQ(st[8].text, "Labour list");
  EXPECT_EQ(st[9].kind, Step::Kind::Close);
  EXPECT_TRUE(st[9].window.empty());  // "window *" releases the window
}

TEST(Script, MalformedLinesAreRefusedWithTheirNumber) {
  // The cases cover an unknown step, an unknown key and button, a missing argument, an open quote,
  // a word where a number belongs, and text after a step that takes none.
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"press 5\nfrobnicate 3", "line 2"},
      {"key F99", "line 1"},
      {"answer Maybe", "line 1"},
      {"pick 7", "line 1"},
      {"type 3 \"open", "line 1"},
      {"after many", "line 1"},
      {"window", "line 1"},
      {"close now", "line 1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Script::Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
  }
}

// A refused line quotes the script's text with its control bytes escaped:
// an escape sequence in a script never reaches the terminal as one.
TEST(Script, ARefusalShowsControlBytesEscaped) {
  std::string error;
  EXPECT_FALSE(Script::Parse("\x1b[31mpress 5\x07", &error));
  // Only the step word is quoted, so the bell after the 5 does not show up in the message at all.
  EXPECT_EQ(error, "line 1: unknown step \"\\x1b[31mpress\"") << error;
  EXPECT_FALSE(Script::Parse("# a comment\nfrob\x01 3", &error));
  EXPECT_EQ(error, "line 2: unknown step \"frob\\x01\"") << error;
}

TEST(Script, KeyNamesRoundTrip) {
  struct Case {
    const char* name;
    // Modifiers are added to the key: Shift 256, Ctrl 512, Alt 1024. Ctrl+Shift+F10 is 121 + 256 +
    // 512 = 889.
    int code;
  } cases[] = {{"F5", 116},        {"F10", 121},       {"Ctrl+F11", 634}, {"Ctrl+F12", 635},
               {"Ctrl+F10", 633},  {"Shift+F10", 377}, {"Alt", 1024},     {"Ctrl+Shift+F10", 889},
               {"Alt+Space", 1056}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseKey(c.name), c.code) << c.name;
    // KeyName is checked by parsing its result, so it may spell a key differently as long as the
    // code comes back the same.
    EXPECT_EQ(ParseKey(KeyName(c.code)), c.code) << c.name;
  }
  EXPECT_EQ(ParseKey("116"), 116);
  EXPECT_EQ(ParseKey("Hyper+F5"), 0);
}

TEST(Script, ButtonsByNameOrNumber) {
  EXPECT_EQ(ParseButton("yes"), 2);
  EXPECT_EQ(ParseButton("CANCEL"), 64);
  EXPECT_EQ(ParseButton("4"), 4);
  EXPECT_EQ(ParseButton("Perhaps"), 0);
}

}  // namespace
}  // namespace tv::ui
