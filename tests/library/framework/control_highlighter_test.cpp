/*
 * Drives a ControlHighlighter against a small window and checks what it paints, captures, draws
 * and puts back as the focus moves. The fixture opens one window with controls of several types,
 * and FocusOn moves the focus there and hands the resulting event to a highlighter. Results are
 * read from control properties, the window's list of drawing operations and the highlighter's own
 * fields. The touch keyboard switch and the desktop settings outlive a single highlighter, so they
 * are reset or restored around each test.
 */
#include "library/framework/control_highlighter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace {

// Add gives this background to its controls, so reading it back means the control was never
// painted or has been restored.
constexpr std::int64_t kOwnColour = 0x112233;

class HighlighterTest : public ::testing::Test {
 protected:
  // Controls 2 and 3 are both entries, but only 3 is required, which lets a test compare the two
  // highlight colours. The process state is reset first because the touch test runs once per
  // process, and a result left by an earlier test would otherwise decide this one.
  void SetUp() override {
    ControlHighlighter::ResetProcessState();
    saved_ = HighlighterDesktopSettings();
    ui::Session::Current();  // the scope below replaces it
    w_.Add(1, ui::ctl::Prompt);
    Add(2, ui::ctl::Entry, {10, 20, 60, 12});
    Add(3, ui::ctl::Entry, {10, 40, 60, 12});
    w_.SetProp(3, ui::prop::Required, 1);
    Add(4, ui::ctl::Button, {10, 60, 40, 14});
    Add(5, ui::ctl::List, {10, 80, 60, 40});
    Add(6, 33, {80, 20, 60, 12});
    Add(7, ui::ctl::DropCombo, {80, 40, 60, 12});
    Add(8, ui::ctl::List, {80, 52, 60, 40});  // the drop combo's list
    w_.SetProp(7, ui::prop::ListFeq, 8);
    w_.SetProp(8, ui::prop::Background, 0xABCDEF);
    Add(9, ui::ctl::Check, {10, 130, 60, 12});
    w_.Open();
  }
  void TearDown() override {
    HighlighterDesktopSettings() = saved_;
    ControlHighlighter::ResetProcessState();
  }
  void Add(int feq, int type, std::array<int, 4> at) {
    w_.Add(feq, type);
    // Relies on the four position properties having consecutive numbers from XPos, in the order x,
    // y, width, height.
    for (int i = 0; i < 4; ++i) w_.SetProp(feq, ui::prop::XPos + i, at[i]);
    w_.SetProp(feq, ui::prop::Background, kOwnColour);
  }
  // The user moves the focus; the procedure feeds the event to the highlighter.
  void FocusOn(ControlHighlighter& h, int feq) {
    w_.Select(feq);
    ASSERT_TRUE(w_.Accept());
    while (w_.Current().code != ui::event::Selected) ASSERT_TRUE(w_.Accept());
    h.TakeEvent();
  }
  std::int64_t Colour(int feq) { return w_.Prop(feq, ui::prop::Background).ToLong(); }
  // A highlighter as every report procedure sets it up.
  void Standard(ControlHighlighter& h) {
    h.InitStandard();
    h.SetTouchKeyboard(false, false);
    for (std::uint16_t t : {21, 12, 15, 14}) h.AddExcludedType(t);
  }

  HighlighterDesktop saved_;
  ui::Session session_;
  // Must stay declared after session_, which it refers to, and before w_, so that the window is
  // built and destroyed while this session is in force.
  ui::Session::Scope scope_{session_};
  ui::Window w_{"CRITERIA"};
};

TEST_F(HighlighterTest, FocusPaintsByRequirednessAndLeavingRestores) {
  ControlHighlighter h;
  Standard(h);
  FocusOn(h, 3);
  EXPECT_EQ(Colour(3), 0xEBFEFE);
  FocusOn(h, 2);
  EXPECT_EQ(Colour(3), kOwnColour);
  EXPECT_EQ(Colour(2), 0xD9DBE6);
  EXPECT_EQ(h.SCFIELD, 2);
  EXPECT_EQ(h.SCX, 10);
  EXPECT_EQ(h.SCY, 20);
}

TEST_F(HighlighterTest, ExcludedTypesAreNotPaintedAndThePreviousControlIsRestored) {
  struct Case {
    int feq;
    const char* why;
  } cases[] = {{4, "default excluded button"}, {5, "list added by the procedure"}, {9, "check box added"}};
  // The window is shared by all passes while the highlighter is new in each, so every pass has to
  // end with control 2 back in its own colour.
  for (const auto& c : cases) {
    ControlHighlighter h;
    Standard(h);
    FocusOn(h, 2);
    ASSERT_EQ(Colour(2), 0xD9DBE6);
    FocusOn(h, c.feq);
    EXPECT_EQ(Colour(c.feq), kOwnColour) << c.why;
    EXPECT_EQ(Colour(2), kOwnColour) << c.why;
    EXPECT_EQ(h.SCFIELD, 0) << c.why;
  }
}

TEST_F(HighlighterTest, DisabledHiddenAndUnknownControlsAreNotEligible) {
  ControlHighlighter h;
  Standard(h);
  w_.Enable(2, false);
  w_.Hide(3);
  EXPECT_FALSE(h.IsEligible(2));
  EXPECT_FALSE(h.IsEligible(3));
  EXPECT_FALSE(h.IsEligible(0));
  EXPECT_FALSE(h.IsEligible(99));
  // InitStandard was not called on this one, so even the button, excluded by default above, is
  // eligible.
  ControlHighlighter bare;  // no excluded types at all: every shown control qualifies
  EXPECT_TRUE(bare.IsEligible(4));
}

// Without the procedure's extra exclusions the list is eligible: SCFIELD records it, yet its
// background stays as it was.
TEST_F(HighlighterTest, TypesWithTheirOwnLookAreCapturedButNeverRepainted) {
  ControlHighlighter h;
  h.InitStandard();  // 14 not excluded here
  FocusOn(h, 6);
  EXPECT_EQ(h.SCFIELD, 6);
  EXPECT_EQ(Colour(6), kOwnColour);
  FocusOn(h, 5);
  EXPECT_EQ(h.SCFIELD, 5);
  EXPECT_EQ(Colour(5), kOwnColour);
}

TEST_F(HighlighterTest, ADropCombosListKeepsItsOwnColours) {
  ControlHighlighter h;
  h.InitStandard();
  FocusOn(h, 7);
  EXPECT_EQ(Colour(7), 0xD9DBE6);
  EXPECT_EQ(Colour(8), 0xABCDEF);
  FocusOn(h, 2);
  EXPECT_EQ(Colour(7), kOwnColour);
  EXPECT_EQ(Colour(8), 0xABCDEF);
}

TEST_F(HighlighterTest, BoldTextAndItsRestore) {
  ControlHighlighter h;
  h.Init(1, 0xD9DBE6, 1, 0xEBFEFE, 0, 0, 0, 2, 0, 0, 0, 0, "", 8);
  // Set before the focus arrives, so that 400 is the style captured and later put back.
  w_.SetProp(2, ui::prop::FontStyle, 400);
  FocusOn(h, 2);
  EXPECT_EQ(w_.Prop(2, ui::prop::FontStyle).ToLong(), 700);
  FocusOn(h, 3);
  EXPECT_EQ(w_.Prop(2, ui::prop::FontStyle).ToLong(), 400);
}

TEST_F(HighlighterTest, BoxAndIndicatorAreDrawnAndTheWiderAreaBlanked) {
  ControlHighlighter h;
  h.Init(0, 0, 0, 0, 1, 0xFFFF, 0x10, 2, 0xFF00, 0x20, 1, 0x808080, "\xBB  ", 8);
  EXPECT_EQ(h.INDICATORCHARACTER, "\xBB");
  w_.SetPenColor(0x55);
  FocusOn(h, 3);  // required: the required box colours
  // The reference follows the window's live list, so the operation added by Restore below shows up
  // as the third entry.
  const auto& d = w_.Drawing();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].kind, ui::DrawOp::Kind::Box);
  // Control 3 stands at 10, 40 and measures 60 by 12. Two units out on each side gives x 8, y 38,
  // width 64 and height 16.
  EXPECT_EQ((std::array<int, 4>{d[0].x, d[0].y, d[0].w, d[0].h}), (std::array<int, 4>{8, 38, 64, 16}));
  EXPECT_EQ(d[0].fill, 0xFF00);
  EXPECT_EQ(d[0].pen, 0x20);
  EXPECT_EQ(w_.PenColor(), 0x55);  // the pen is put back
  EXPECT_EQ(d[1].kind, ui::DrawOp::Kind::Show);
  EXPECT_EQ(d[1].x, 2);
  EXPECT_EQ(d[1].pen, 0x808080);
  h.Restore();
  ASSERT_EQ(d.size(), 3u);
  // The indicator (8 out) stands beyond the box (2 out): blank covers both.
  EXPECT_EQ(d[2].kind, ui::DrawOp::Kind::Blank);
  // Sideways the indicator's 8 units win: x is 10 - 8 = 2 and the width 60 + 16 = 76. Up and down
  // the box's 2 units still apply, giving 38 and 16.
  EXPECT_EQ((std::array<int, 4>{d[2].x, d[2].y, d[2].w, d[2].h}), (std::array<int, 4>{2, 38, 76, 16}));
}

// The indicator offset is 8 here too, but with an empty indicator text it does not widen the
// blanked area.
TEST_F(HighlighterTest, BoxOnlyBlanksTheBoxArea) {
  ControlHighlighter h;
  h.Init(0, 0, 0, 0, 1, 0xFFFF, 0, 2, 0xFFFF, 0, 0, 0, "", 8);
  FocusOn(h, 2);
  h.Restore();
  const auto& b = w_.Drawing().back();
  EXPECT_EQ(b.kind, ui::DrawOp::Kind::Blank);
  EXPECT_EQ((std::array<int, 4>{b.x, b.y, b.w, b.h}), (std::array<int, 4>{8, 18, 64, 16}));
}

TEST_F(HighlighterTest, RedrawEventsRecaptureTheSameControl) {
  ControlHighlighter h;
  Standard(h);
  FocusOn(h, 2);
  w_.SetProp(2, ui::prop::XPos, 30);  // the window was resized
  w_.Post(ui::event::Sized);
  ASSERT_TRUE(w_.Accept());
  h.TakeEvent();
  EXPECT_EQ(h.SCFIELD, 2);
  // The captured position follows the move from 10 to 30, so a later restore works from where the
  // control now stands.
  EXPECT_EQ(h.SCX, 30);
  EXPECT_EQ(Colour(2), 0xD9DBE6);
}

// The keyboard program under a temporary "drive" folder.
struct FakeDrive {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "tolvan_hl_drive";
  // Clears what an interrupted run may have left. The folder is not created here, so the keyboard
  // counts as missing until Install is called.
  FakeDrive() { std::filesystem::remove_all(root); }
  ~FakeDrive() { std::filesystem::remove_all(root); }
  // An empty folder name puts the program directly below root, which is then itself the common
  // files folder.
  void Install(const std::string& folder) {
    auto dir = root / folder / "Microsoft Shared" / "ink";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "TabTip.EXE") << "";
  }
};

TEST_F(HighlighterTest, TheTouchTestRunsOncePerProcessAndTheSetterOverridesIt) {
  HighlighterDesktopSettings().max_touches = 10;
  ControlHighlighter first;
  EXPECT_EQ(first.ENABLEOSK, 1);
  HighlighterDesktopSettings().max_touches = 0;
  ControlHighlighter second;  // no second test: the switch stays on
  EXPECT_EQ(second.ENABLEOSK, 1);
  second.SetTouchKeyboard(false, true);  // leave: the switch as it is
  EXPECT_EQ(second.ENABLEOSK, 1);
  second.SetTouchKeyboard(false, false);
  EXPECT_FALSE(ControlHighlighter::TouchKeyboardSwitch());
  ControlHighlighter third;
  EXPECT_EQ(third.ENABLEOSK, 0);
}

// Unlike the touch test, the folder is looked up by each new highlighter, so the second one sees
// the changed registry value. An empty registry value falls through to the shell's.
TEST_F(HighlighterTest, TheKeyboardFolderComesFromTheRegistryElseTheShell) {
  HighlighterDesktopSettings().registry_common_files = "";
  HighlighterDesktopSettings().shell_common_files = "D:\\Shared";
  EXPECT_EQ(ControlHighlighter()._POPUPTOUCHKEYBOARDFOLDER, "D:\\Shared");
  HighlighterDesktopSettings().registry_common_files = "E:\\Common";
  EXPECT_EQ(ControlHighlighter()._POPUPTOUCHKEYBOARDFOLDER, "E:\\Common");
}

TEST_F(HighlighterTest, AMissingKeyboardIsLookedForOnTheSameDriveThenGivenUp) {
  std::vector<std::string> tried;
  auto& desk = HighlighterDesktopSettings();
  desk.max_touches = 5;
  desk.registry_common_files = "D:\\Tools\\Common";
  desk.start_program = [&](const std::string& path) {
    tried.push_back(path);
    // Zero reports a started program and a negative result a failure. Only the path below the
    // standard folder succeeds, which forces the second try, built from the drive letter of the
    // first.
    return path.rfind("D:\\Program Files\\Common Files\\", 0) == 0 ? 0 : -4;
  };
  ControlHighlighter h;
  Standard(h);
  h.SetTouchKeyboard(true, false);
  FocusOn(h, 2);  // an entry takes typing
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_EQ(tried[0], "D:\\Tools\\Common\\Microsoft Shared\\ink\\TabTip.EXE");
  EXPECT_EQ(tried[1], "D:\\Program Files\\Common Files\\Microsoft Shared\\ink\\TabTip.EXE");
  EXPECT_EQ(h.ENABLEOSK, 1);

  desk.start_program = [&](const std::string& path) {
    tried.push_back(path);
    return -4;
  };
  // Drops the two paths tried for the first highlighter, so the counts below belong to g alone.
  tried.clear();
  ControlHighlighter g;
  Standard(g);
  g.SetTouchKeyboard(true, false);
  g._POPUPTOUCHKEYBOARDFOLDER = "C:\\Program Files\\Common Files";
  FocusOn(g, 3);
  EXPECT_EQ(tried.size(), 1u);  // already the standard folder: no second try
  EXPECT_EQ(g.ENABLEOSK, 0);    // and no try on every later focus
  FocusOn(g, 2);
  EXPECT_EQ(tried.size(), 1u);
}

TEST_F(HighlighterTest, TheDefaultStarterStartsOnlyAKeyboardThatExists) {
  FakeDrive drive;
  auto& desk = HighlighterDesktopSettings();
  desk.registry_common_files = drive.root.string();
  ControlHighlighter h;
  h.SetTouchKeyboard(true, false);
  h.Highlight(0);
  // Set by hand because no focus event is fed in this test; ShowTouchKeyboard is called directly.
  h.SCFIELD = 2;
  h.ShowTouchKeyboard();  // not installed: given up
  EXPECT_EQ(h.ENABLEOSK, 0);
  drive.Install("");
  ControlHighlighter g;
  // The failed start above turned the keyboard off, so it has to be switched on again before the
  // second attempt.
  g.SetTouchKeyboard(true, false);
  g.ShowTouchKeyboard();
  EXPECT_EQ(g.ENABLEOSK, 1);
  // The default starter leaves the path it started in the session's transcript, which is how the
  // test sees the start.
  EXPECT_NE(session_.GetTranscript().Lines().back().find("TabTip.EXE"), std::string::npos);
}

}  // namespace
}  // namespace tv::lib
