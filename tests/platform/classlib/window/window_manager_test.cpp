#include "platform/classlib/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini/translator.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv {
namespace {

constexpr int kCountFeq = 3;
constexpr int kCancelFeq = 5;
constexpr int kPerTimer = 10;

// A window that works through `total` items on its timer, as a report reads
// records, and answers F5, a Cancel button and a close-down guard.
class WorkWindow : public WindowManager {
 public:
  explicit WorkWindow(int total, int init_level = 0) : total_(total), init_level_(init_level) {
    window_.SetTimer(10);
    window_.Add(4, ui::ctl::String);
    window_.Add(kCountFeq, ui::ctl::String);
    window_.Add(kCancelFeq, ui::ctl::Button).props[{ui::prop::Text, 0}] = Value("&Cancel");
    window_.SetUse(kCountFeq, FieldRef{&shown_, Kind::Long, 0, 0, 4});
  }

  std::vector<std::string> calls;
  int done = 0;
  std::int32_t shown_ = 0;  // what the count control displays
  int guard = 0;            // the application's close guard
  int must_close = 0;

  int Init() override {
    calls.push_back("Init");
    int lvl = WindowManager::Init();
    if (lvl || init_level_) return init_level_;
    Open(window_);
    window_.Alert(ui::key::F(5));
    return 0;
  }
  int Ask() override {
    calls.push_back("Ask");
    return WindowManager::Ask();
  }
  int Kill() override {
    calls.push_back("Kill");
    return WindowManager::Kill();
  }
  int TakeWindowEvent() override {
    const int code = Event();
    if (code == ui::event::Timer) {
      for (int i = 0; i < kPerTimer && done < total_; ++i) ++done;
      if (done == total_) {
        Response = response::Completed;
        Post(ui::event::CloseWindow);
      }
    }
    if (code == ui::event::AlertKey && ui::Keycode() == ui::key::F(5)) {
      shown_ = done;
      Reset(true);
      ui::SetKeycode(0);
    }
    if (code == ui::event::CloseDown && guard) {
      must_close = 1;
      calls.push_back("refused");
      return level::Notify;
    }
    if (code == ui::event::CloseWindow) calls.push_back("close");
    return WindowManager::TakeWindowEvent();
  }
  int TakeAccepted() override {
    if (Field() == kCancelFeq &&
        ui::Message("Stop the run?", "Please note...", ui::icon::Question, ui::button::Yes | ui::button::No,
                    ui::button::No) == ui::button::Yes) {
      Response = response::Cancelled;
      Post(ui::event::CloseWindow);
    }
    return WindowManager::TakeAccepted();
  }
  int TakeCloseEvent() override {
    calls.push_back("TakeCloseEvent");
    return WindowManager::TakeCloseEvent();
  }

  ui::Window window_{"P1$PROGRESSWINDOW"};

 private:
  int total_;
  int init_level_;
};

TEST(WindowManager, AScriptedRunGoesToItsEnd) {
  auto script = ui::Script::Parse(R"(window P1$PROGRESSWINDOW
after 2 timers
key F5
closedown
press &Cancel
answer No
)");
  ASSERT_TRUE(script);
  ui::Session session(std::move(*script));
  ui::Session::Scope scope(session);
  WorkWindow w(95);
  w.guard = 1;

  EXPECT_EQ(w.Run(), response::Completed);
  EXPECT_EQ(w.done, 95);  // the timer work ran to its end
  // F5 reset the window: the count shows what was done after two timers.
  EXPECT_EQ(w.ResetCount(), 1);
  EXPECT_EQ(Value(w.window_.ScreenText(kCountFeq)).ToLong(), 20);
  // The close-down was refused and left to the guard.
  EXPECT_EQ(w.must_close, 1);
  // The question was recorded and answered by the script.
  const auto& m = session.GetTranscript().Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "Stop the run?");
  EXPECT_EQ(m[0].answer, ui::button::No);
  EXPECT_TRUE(m[0].scripted);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"Init", "Ask", "refused", "close", "TakeCloseEvent", "Kill"}));
  EXPECT_FALSE(w.window_.IsOpen());
  EXPECT_TRUE(session.GetScript().Empty());
}

TEST(WindowManager, CancelAnsweredYesEndsTheRunCancelled) {
  ui::Session session(ui::Script().AfterTimers(3).Press(kCancelFeq).Answer("Yes"));
  ui::Session::Scope scope(session);
  WorkWindow w(95);
  EXPECT_EQ(w.Run(), response::Cancelled);
  EXPECT_EQ(w.done, 30);
}

TEST(WindowManager, AnUnansweredQuestionTakesItsDefault) {
  ui::Session session(ui::Script().AfterTimers(1).Press(kCancelFeq));
  ui::Session::Scope scope(session);
  WorkWindow w(40);
  EXPECT_EQ(w.Run(), response::Completed);
  ASSERT_EQ(session.GetTranscript().Messages().size(), 1u);
  EXPECT_FALSE(session.GetTranscript().Messages()[0].scripted);
}

TEST(WindowManager, CloseDownWithoutTheGuardEndsTheRun) {
  ui::Session session(ui::Script().AfterTimers(1).CloseDown());
  ui::Session::Scope scope(session);
  WorkWindow w(95);
  EXPECT_EQ(w.Run(), response::Cancelled);  // closed before it completed
  EXPECT_EQ(w.done, 10);
  EXPECT_EQ(w.must_close, 0);
}

TEST(WindowManager, AFailedInitSkipsAskButStillKills) {
  for (int lvl : {level::Fatal, level::Notify}) {
    ui::Session session;
    ui::Session::Scope scope(session);
    WorkWindow w(10, lvl);
    w.Run();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"Init", "Kill"})) << lvl;
    EXPECT_EQ(w.done, 0);
    // A second Kill, as procedures sometimes do, is harmless.
    EXPECT_EQ(w.Kill(), level::Benign);
  }
}

TEST(WindowManager, AResponseButtonEndsTheWindow) {
  ui::Session session(ui::Script().Press(2));
  ui::Session::Scope scope(session);
  ui::Window win("W");
  win.Add(2, ui::ctl::Button);
  WindowManager m;
  m.Init();
  m.AddResponseButton(2, response::Cancelled);
  m.Open(win);
  m.Ask();
  EXPECT_EQ(m.Response, response::Cancelled);
  EXPECT_FALSE(win.IsOpen());
}

// Records which override each event reached.
class Router : public WindowManager {
 public:
  std::vector<std::string> seen;
  int TakeWindowEvent() override {
    seen.push_back("window " + std::to_string(Event()));
    return WindowManager::TakeWindowEvent();
  }
  int TakeAccepted() override {
    seen.push_back("accepted " + std::to_string(Field()));
    return WindowManager::TakeAccepted();
  }
  int TakeSelected() override {
    seen.push_back("selected " + std::to_string(Field()));
    return WindowManager::TakeSelected();
  }
  int TakeNewSelection() override {
    seen.push_back("newselection " + std::to_string(Field()));
    return WindowManager::TakeNewSelection();
  }
  int TakeCloseEvent() override {
    seen.push_back("close");
    return WindowManager::TakeCloseEvent();
  }
};

TEST(WindowManager, EventsReachTheirOverrides) {
  ui::Session session(ui::Script().Type(3, "x").Pick(4, 1).Close());
  ui::Session::Scope scope(session);
  ui::Window win("W");
  win.Add(3, ui::ctl::Entry);
  win.Add(4, ui::ctl::List);
  win.SetRows(4, {"a"});
  Router r;
  r.FirstField = 3;
  r.Init();
  r.Open(win);
  win.Post(ui::event::User);
  r.Ask();
  EXPECT_EQ(r.seen,
            (std::vector<std::string>{"window 515", "window 1706", "selected 3", "accepted 3", "selected 4",
                                      "newselection 4", "accepted 4", "window 513", "close"}));
  EXPECT_EQ(r.Response, response::Cancelled);  // closed by the user
}

TEST(WindowManager, TheTranslatorTranslatesTheWindowOnceWhenItOpens) {
  ui::Session session;
  ui::Session::Scope scope(session);
  TranslatorClass t;
  t.Init();
  t.AddTranslation("Cancel", "Abbrechen");
  t.AddTranslation("Abbrechen", "WRONG");  // must not chain
  ui::Window win("W");
  win.SetCaption("Progress");
  win.Add(5, ui::ctl::Button).props[{ui::prop::Text, 0}] = Value("Cancel");
  WindowManager m;
  m.Init();
  m.AddItem(t);
  m.Open(win);
  m.Ask();
  EXPECT_EQ(win.Prop(5, ui::prop::Text).ToString(), "Abbrechen");
  EXPECT_EQ(win.Caption(), "Progress");
}

TEST(WindowManager, ResetRedisplaysAndResetsItems) {
  struct Item : WindowComponent {
    std::vector<bool> resets;
    void Reset(bool force) override { resets.push_back(force); }
  } item;
  ui::Session session;
  ui::Session::Scope scope(session);
  ui::Window win("W");
  std::int32_t v = 1;
  win.Add(1, ui::ctl::String);
  win.SetUse(1, FieldRef{&v, Kind::Long, 0, 0, 4});
  WindowManager m;
  m.Init();
  m.AddItem(item);
  m.Open(win);
  v = 7;
  m.Reset(true);
  m.Reset();
  EXPECT_EQ(Value(win.ScreenText(1)).ToLong(), 7);
  EXPECT_EQ(item.resets, (std::vector<bool>{true, false}));
  m.Kill();
}

TEST(WindowManager, TheBaseLookupAnswersCancelled) {
  WindowManager m;
  EXPECT_EQ(m.Run(1, request::Select), response::Cancelled);
  EXPECT_EQ(m.Ask(), level::Fatal);  // no window to run
}

}  // namespace
}  // namespace tv
