/*
 * Plays scripted users against windows and checks which events the accept loop delivers, in what
 * order and with what side effects. A Session holds the script, a virtual clock and the
 * transcript, and a Session::Scope makes it current before a window opens. Each call of Accept
 * then brings one event, read through Current, until the window closes or the session gives up on
 * it. Message boxes and pickers take their answers from the same script. The later tests cover the
 * transcript file, the terminal's progress line and the refusal of an unreadable script.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::ui {
namespace {

// Builds the window without opening it, so a test can still disable, hide or bind controls first.
// A timer of 0 means no timer events, which leaves the script and the closing user as the only
// sources.
Window Progress(int timer) {
  Window w("P1$PROGRESSWINDOW");
  w.SetTimer(timer);
  w.Add(4, ctl::String).props[{prop::Text, 0}] = Value("0% Completed");
  w.Add(5, ctl::Button).props[{prop::Text, 0}] = Value("&Cancel");
  w.Add(6, ctl::Entry);
  return w;
}

// Runs the window's loop and keeps what arrived, until the window closes.
std::vector<Event> Drain(Window& w, int limit = 100) {
  // The limit is needed for windows with a timer, whose events never run out. Closing on
  // CloseWindow is what makes Accept return false and ends the loop; a window that ignored the
  // event would be asked again.
  std::vector<Event> out;
  while (static_cast<int>(out.size()) < limit && w.Accept()) {
    out.push_back(w.Current());
    if (w.Current().code == event::CloseWindow) w.Close();
  }
  return out;
}

TEST(EventLoop, OpenedFirstThenPostedThenScriptThenTimer) {
  // The press is held back until two timer events have gone by, which puts both ahead of Selected
  // and Accepted in the expected list.
  Session s(Script().AfterTimers(2).Press(5));
  Session::Scope scope(s);
  Window w = Progress(10);
  w.Open();
  w.Post(event::User);
  std::vector<int> codes;
  // The bound of eight keeps the timer from running this loop forever should Accepted fail to
  // come.
  while (w.Accept() && codes.size() < 8) {
    codes.push_back(w.Current().code);
    if (w.Current().code == event::Accepted) break;
  }
  EXPECT_EQ(codes, (std::vector<int>{event::OpenWindow, event::User, event::Timer, event::Timer,
                                     event::Selected, event::Accepted}));
  EXPECT_EQ(w.Current().field, 5);
}

TEST(EventLoop, TimersRunOnAVirtualClock) {
  Session s;
  Session::Scope scope(s);
  Window w = Progress(25);
  w.Open();
  // The opening event is taken first so that the clock and the thousand rounds below cover timer
  // events alone.
  ASSERT_TRUE(w.Accept());  // opened
  const auto start = s.Now();
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_TRUE(w.Accept());
    ASSERT_EQ(w.Current().code, event::Timer);
  }
  // The clock counts hundredths of a second and moves on by the timer's interval at each event:
  // 1000 times 25 is 25000.
  EXPECT_EQ(s.Now() - start, 25 * 1000);  // 250 seconds of timers, no waiting
  EXPECT_EQ(w.TimerCount(), 1000);
}

TEST(EventLoop, AWindowWithNothingLeftIsClosedByTheUser) {
  Session s;
  Session::Scope scope(s);
  // With no timer and no script there is nothing to deliver after OpenWindow, so the session
  // itself asks the window to close.
  Window w = Progress(0);
  w.Open();
  auto events = Drain(w);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].code, event::CloseWindow);
  EXPECT_FALSE(w.IsOpen());
}

TEST(EventLoop, AWindowThatKeepsRefusingToCloseDoesNotHang) {
  Session s;
  Session::Scope scope(s);
  Window w = Progress(0);
  w.Open();
  int closes = 0;
  while (w.Accept()) closes += w.Current().code == event::CloseWindow;  // refuses every close
  // After three refused requests Accept returns false although the window is still open, and the
  // reason goes to the transcript. Without that end the loop would spin forever.
  EXPECT_EQ(closes, 3);
  EXPECT_TRUE(w.IsOpen());
  EXPECT_NE(s.GetTranscript().Lines().back().find("refuses to close"), std::string::npos);
}

TEST(EventLoop, StepsWaitForTheirWindow) {
  // Each step belongs to the window named before it. The press waits for P1$CRITERIA while other
  // windows run on, and "*" frees the close for whichever window asks next.
  Session s(Script().Window("P1$CRITERIA").Press(5).Window("*").Close());
  Session::Scope scope(s);
  Window w = Progress(10);
  w.Open();
  ASSERT_TRUE(w.Accept());
  ASSERT_TRUE(w.Accept());
  EXPECT_EQ(w.Current().code, event::Timer);  // the press belongs to another window
  {
    // The lower-case name still matches the script's P1$CRITERIA.
    Window other("p1$criteria");
    other.Add(5, ctl::Button);
    other.Open();
    auto ev = Drain(other, 4);
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[2].code, event::Accepted);
    EXPECT_EQ(ev[3].code, event::CloseWindow);  // "window *": the next one asking
  }
  EXPECT_TRUE(s.GetScript().Empty());
}

TEST(EventLoop, DisabledHiddenAndMissingControlsIgnoreTheUser) {
  // Four ways to miss: 5 is disabled, 6 is hidden, 77 does not exist, and "Cancel" finds the
  // disabled button 5 again by its caption. Each press is used up and noted as ignored, so the
  // script moves on to the close.
  Session s(Script().Press(5).Press(6).Press(77).Press("Cancel").Close());
  Session::Scope scope(s);
  Window w = Progress(0);
  w.Enable(5, false);
  w.Hide(6);
  w.Open();
  auto ev = Drain(w);
  for (const auto& e : ev) EXPECT_NE(e.code, event::Accepted);
  const auto& lines = s.GetTranscript().Lines();
  int ignored = 0;
  for (const auto& l : lines) ignored += l.find("ignored") != std::string::npos;
  EXPECT_EQ(ignored, 4);
}

TEST(EventLoop, KeysArriveOnlyWhenAlerted) {
  Session s(Script().Key(key::F(5)).Key(key::F(5) + key::Ctrl).Key(key::Esc));
  Session::Scope scope(s);
  Window w = Progress(0);
  // Only plain F5 is alerted. Ctrl+F5 is another key code and brings no event, while Esc closes
  // the window without being alerted.
  w.Alert(key::F(5));
  w.Open();
  std::vector<int> keys;
  // Drain has finished before the body of this loop runs, so Keycode has to keep the alerted 116
  // through the two keys that followed it.
  for (const auto& e : Drain(w))
    if (e.code == event::AlertKey) keys.push_back(w.Keycode());
  EXPECT_EQ(keys, (std::vector<int>{116}));
  EXPECT_NE(s.GetTranscript().Lines().back().find("close"), std::string::npos);  // Esc closed it
}

TEST(EventLoop, TypedTextReachesTheVariableBeforeTheAcceptedEvent) {
  Session s(Script().Type(6, "Hello").Close());
  Session::Scope scope(s);
  Window w = Progress(0);
  char buf[8];
  std::memset(buf, ' ', sizeof buf);
  // A String field has a fixed length and no terminator: "Hello" in eight bytes is filled up with
  // three blanks.
  w.SetUse(6, FieldRef{buf, Kind::String, 0, 0, sizeof buf});
  w.Open();
  bool seen = false;
  while (w.Accept()) {
    if (w.Current().code == event::Accepted) {
      EXPECT_EQ(std::string(buf, 8), "Hello   ");
      seen = true;
    }
    if (w.Current().code == event::CloseWindow) w.Close();
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.Focus(), 6);
}

TEST(EventLoop, PickSetsTheRowAndTheVariable) {
  // The list has three rows, so the pick of row 9 brings no events and leaves row 2 selected.
  Session s(Script().Pick(7, 2).Pick(7, 9).Close());
  Session::Scope scope(s);
  Window w("W");
  w.Add(7, ctl::DropList);
  w.SetRows(7, {"Client", "Number", "Date"});
  char sort[10];
  w.SetUse(7, FieldRef{sort, Kind::String, 0, 0, sizeof sort});
  w.Open();
  std::vector<int> codes;
  for (const auto& e : Drain(w)) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<int>{event::OpenWindow, event::Selected, event::NewSelection, event::Accepted,
                                     event::CloseWindow}));
  // The variable gets the text of the row, not its number: "Number" and four blanks in the ten
  // bytes.
  EXPECT_EQ(std::string(sort, 10), "Number    ");
  EXPECT_EQ(w.Prop(7, prop::Selected).ToLong(), 2);
}

TEST(EventLoop, CloseDownReachesEveryOpenWindow) {
  Session s(Script().CloseDown());
  Session::Scope scope(s);
  Window outer("OUTER"), inner("INNER");
  outer.Open();
  ASSERT_TRUE(outer.Accept());
  inner.Open();
  ASSERT_TRUE(inner.Accept());  // opened
  // The script's close-down goes to the innermost window first. Once that one is closed, the outer
  // window receives the same event from its own loop.
  ASSERT_TRUE(inner.Accept());
  EXPECT_EQ(inner.Current().code, event::CloseDown);
  EXPECT_EQ(CurrentWindow(), &inner);
  inner.Close();
  EXPECT_EQ(CurrentWindow(), &outer);
  ASSERT_TRUE(outer.Accept());
  EXPECT_EQ(outer.Current().code, event::CloseDown);
}

TEST(EventLoop, AMovedOpenWindowStaysTheCurrentOne) {
  Session s;
  Session::Scope scope(s);
  Window a("A");
  a.Open();
  Window b = std::move(a);
  // The session keeps track of open windows by address, so the move has to hand b's address over
  // in place of a's.
  EXPECT_EQ(CurrentWindow(), &b);
  EXPECT_TRUE(b.IsOpen());
  EXPECT_FALSE(a.IsOpen());
}

TEST(MessageBox, DefaultButtonUnlessTheScriptAnswers) {
  // The second answer is used up even though the box does not offer Retry, which leaves nothing
  // for the third box.
  Session s(Script().Answer("No").Answer("Retry"));
  Session::Scope scope(s);
  EXPECT_EQ(Message("Continue?", "Question", icon::Question, button::Yes | button::No, button::Yes),
            button::No);
  // An answer not offered is not taken: the default button is.
  EXPECT_EQ(Message("|Report is empty!||Nothing to print or preview.|", "Please note...", icon::Exclamation),
            button::Ok);
  // No answer left: the default; a default that is not offered means the first button.
  EXPECT_EQ(Message("Sure?", "", "", button::Yes | button::No, button::Cancel), button::Yes);
  const auto& m = s.GetTranscript().Messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_TRUE(m[0].scripted);
  EXPECT_FALSE(m[1].scripted);
  EXPECT_EQ(m[1].caption, "Please note...");
  EXPECT_EQ(m[1].icon, "Exclamation");
  EXPECT_EQ(m[1].text, "|Report is empty!||Nothing to print or preview.|");
  EXPECT_NE(s.GetTranscript().Lines()[1].find("Retry is not offered"), std::string::npos);
}

TEST(Picker, ChoicesGoToThePickerTheyName) {
  Session s(Script().Choose("SELECTDESIGN", "12").Choose("SELECTDATE", "cancel"));
  Session::Scope scope(s);
  // Asked out of turn, a picker counts as cancelled without using up the step, so the design
  // chosen for the next picker is still there. The cancelled pick is recorded all the same, which
  // makes three.
  EXPECT_EQ(s.Choose("SELECTCLIENT"), std::nullopt);  // not its turn: cancelled, step kept
  EXPECT_EQ(s.Choose("selectdesign"), "12");
  EXPECT_EQ(s.Choose("SELECTDATE"), std::nullopt);
  EXPECT_TRUE(s.GetScript().Empty());
  EXPECT_EQ(s.GetTranscript().Picks().size(), 3u);
}

TEST(Transcript, WritesEveryLineToItsFileAsUtf8) {
  // mkstemp writes the final name over the X's, so this has to be a writable array.
  char path[] = "/tmp/tolvan_transcriptXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::string error;
    auto s = MakeHostSession("", path, &error);
    ASSERT_TRUE(s) << error;
    // Progress may be on only where standard error is a terminal. Put this way, the check holds
    // both on a console and in a build log.
    EXPECT_FALSE(s->TerminalProgress() && !isatty(2));
    Session::Scope scope(*s);
    // The literal is split after \xA3 because a hex escape takes in every hex digit that follows
    // and would swallow the 5.
    Message(
        "Price \xA3"
        "5",
        "Please note...", icon::Exclamation);  // Windows-1252 pound sign
  }
  // The session ended with the block above, so the transcript is complete when it is read.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("text=\"Price \xC2\xA3"
                          "5\""),
            std::string::npos)
      << ss.str();
  std::remove(path);
}

// A terminal's progress line is one row: cut short of the terminal's last
// column (a letter outside ASCII counted once), one percentage.
TEST(TerminalProgress, TheLineFitsOneRowOfTheTerminal) {
  struct Case {
    const char* what;
    std::string caption, text;
    int percent;
    std::size_t columns;
    std::string line;
  };
  const std::string bar66 = "[###################...........] 66%";
  const std::string bar100 = "[##############################] 100%";
  // The last column stays free. At 80 columns 79 are usable: caption and bar with their blanks
  // take 44, leaving 35 for the text. At 46, "Café", the bar and the blanks take 43 of 45, so two
  // of the three letters fit. At 11 the bar itself is cut after ten characters.
  const Case cases[] = {
      {"fits", "Labour", "Company 1", 66, 80, "Labour " + bar66 + " Company 1"},
      {"cut at the width", "Labour", std::string(100, 'x'), 66, 80,
       "Labour " + bar66 + " " + std::string(79 - 8 - bar66.size(), 'x')},
      {"letters outside ASCII", "Caf\xC3\xA9", "\xC3\xBC\xC3\xBC\xC3\xBC", 100, 46,
       "Caf\xC3\xA9 " + bar100 + " \xC3\xBC\xC3\xBC"},
      {"a narrow terminal", "Labour", "", 0, 11, "Labour [.."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLine(c.caption, c.percent, c.text, c.columns), c.line) << c.what;
}

TEST(Transcript, AHostSessionRefusesABadScript) {
  std::string error;
  EXPECT_EQ(MakeHostSession("/nonexistent/script.txt", "", &error), nullptr);
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace tv::ui
