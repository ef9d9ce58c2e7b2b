/*
 * Tests windows loaded from JSON structures: how controls are numbered, nested and found, how
 * properties behave, and how values pass between variables and the screen. The fixture registers
 * one structure as a resource and keeps a session current, so a test can load the window by name.
 * Bound variables and screen texts are separate: Display copies towards the screen and Update
 * copies back. The last test runs a window through the accept loop to see what its progress bar
 * writes to the terminal.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/fstring.h"
#include "platform/core/resource.h"
#include "platform/ui/session.h"

namespace tv::ui {
namespace {

// Built to reach the special cases: controls 2 and 3 sit inside group 1, one use label is in lower
// case, combo 4 names control 5 as its list, and button 7 starts out disabled.
constexpr std::string_view kCriteria = R"({
  "structures": [
    {"kind": "report", "name": "P1$REPORT"},
    {"kind": "window", "name": "P1$PROGRESSWINDOW", "caption": "Estimate enquiry...",
     "at": [0, 0, 200, 120], "timer": 10,
     "controls": [
       {"type": 13, "feq": 1, "text": "Filter report by", "at": [4, 4, 190, 60],
        "controls": [
          {"type": 8, "feq": 2, "use": "LOC:Client", "picture": "@s10", "at": [60, 10, 60, 10], "required": true},
          {"type": 8, "feq": 3, "use": "loc:count", "picture": "@n6", "at": [60, 24, 40, 10]}
        ]},
       {"type": 15, "feq": 4, "use": "LOC:Sort", "from": ["Client", "Number"], "props": {"31250": 5}},
       {"type": 14, "feq": 5},
       {"type": 9, "feq": 6, "text": "&Print", "tip": "Start"},
       {"type": 9, "feq": 7, "text": "Cancel", "disabled": true}
     ]}
  ]})";

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The span only points at kCriteria, which lasts as long as the program, so the registered
    // bytes stay valid after the test.
    RegisterResource("report$test_criteria",
                     std::span(reinterpret_cast<const unsigned char*>(kCriteria.data()), kCriteria.size()));
  }
  Session session_;
  // Declared after session_ on purpose: members are destroyed in reverse order, so the scope ends
  // while its session still exists.
  Session::Scope scope_{session_};
};

TEST_F(WindowTest, LoadsTheNamedStructureFromAResource) {
  auto w = Window::Load("REPORT$TEST_CRITERIA", "p1$progresswindow");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Name(), "P1$PROGRESSWINDOW");
  EXPECT_EQ(w->Caption(), "Estimate enquiry...");
  EXPECT_EQ(w->Timer(), 10);
  // Nested controls are listed together with the rest, in the order of the structure; the nesting
  // survives only in each control's parent.
  EXPECT_EQ(w->Controls(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(w->Prop(2, prop::Type).ToLong(), 8);
  EXPECT_EQ(w->Prop(2, prop::XPos).ToLong(), 60);
  EXPECT_EQ(w->Prop(2, prop::Height).ToLong(), 10);
  EXPECT_TRUE(w->Prop(2, prop::Required).ToBool());
  EXPECT_FALSE(w->Enabled(7));
  EXPECT_EQ(w->Prop(4, prop::ListFeq).ToLong(), 5);
  EXPECT_EQ(w->Find(2)->parent, 1);
  EXPECT_EQ(w->FindByName("print"), 6);       // caption without '&', any case
  EXPECT_EQ(w->FindByName("LOC:CLIENT"), 2);  // use label, any case
  // An unknown structure and an unknown resource both give an empty result instead of an empty
  // window.
  EXPECT_FALSE(Window::Load("report$test_criteria", "P1$MISSING"));
  EXPECT_FALSE(Window::Load("no such resource", "P1$PROGRESSWINDOW"));
}

TEST(WindowJson, MalformedStructuresAreRefusedWithAReason) {
  // Each structure has one mistake, and the reason has to name it, so that an author can find the
  // spot.
  struct Case {
    const char* json;
    const char* why;
  } cases[] = {
      {R"({"kind":"window","name":"W","controls":[{"type":2}]})", "feq"},
      {R"({"kind":"window","name":"W","controls":[{"type":2,"feq":1},{"type":9,"feq":1}]})", "twice"},
      {R"({"kind":"window","name":"W","at":[1,2,3]})", "at"},
      {R"({"kind":"window","name":"W","controls":[{"feq":3}]})", "type"},
      {R"({"kind":"window", "name":)", "parse"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Window::FromJson(c.json, {}, &error)) << c.json;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.json << " -> " << error;
  }
}

TEST_F(WindowTest, HidingAGroupHidesWhatItHolds) {
  auto w = Window::Load("report$test_criteria", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Visible(2));
  w->Hide(1);
  // The control's own state has not changed; it is invisible because its group is. Showing the
  // group again therefore brings it back with no further call.
  EXPECT_FALSE(w->Visible(2));
  EXPECT_EQ(w->Prop(2, prop::Visible).ToLong(), 0);
  w->SetProp(1, prop::Hide, 0);
  EXPECT_TRUE(w->Visible(2));
}

TEST_F(WindowTest, ControlsShowAndTakeTheirVariables) {
  auto w = Window::Load("report$test_criteria", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(w);
  // Ten characters and a terminator, which sets how much text Update can store below.
  CString<11> client("ACME");
  std::int32_t count = 42;
  // Bind returns how many controls took the variable. The second call finds "loc:count" in spite
  // of the different case.
  EXPECT_EQ(w->Bind("LOC:Client", FieldRef{client.bytes.data(), Kind::CString, 0, 0, 11}), 1);
  EXPECT_EQ(w->Bind("LOC:Count", FieldRef{&count, Kind::Long, 0, 0, 4}), 1);
  w->Display();
  // The picture @s10 pads the four letters of the value to ten.
  EXPECT_EQ(w->ScreenText(2), "ACME      ");
  EXPECT_EQ(Value(w->ScreenText(3)).ToLong(), 42);

  w->SetScreenText(2, "A much longer client code");
  w->SetScreenText(3, "17");
  // Until this call the variables keep their old values; SetScreenText changes the screen alone.
  w->Update();
  EXPECT_EQ(client.view(), "A much lon");  // the variable's size wins
  EXPECT_EQ(count, 17);
}

TEST_F(WindowTest, ACombosListKeepsPaceWithTheComboUnlessSetApart) {
  auto w = Window::Load("report$test_criteria", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(w);
  // Setting the combo carries over to its list, but setting the list does not carry back, so the
  // two can be coloured apart by setting the list last.
  w->SetProp(4, prop::Background, 0x123456);
  EXPECT_EQ(w->Prop(5, prop::Background).ToLong(), 0x123456);
  w->SetProp(5, prop::Background, 0x654321);
  EXPECT_EQ(w->Prop(4, prop::Background).ToLong(), 0x123456);
}

TEST_F(WindowTest, PropertiesOfMissingControlsAreIgnored) {
  Window w("W");
  w.SetProp(99, prop::Text, "x");
  EXPECT_FALSE(w.Has(99));
  EXPECT_EQ(w.Prop(99, prop::Text).ToString(), "");
  // Control number 0 stands for the window itself.
  EXPECT_EQ(w.Prop(0, prop::Handle).ToLong(), 0);  // no handle before it opens
  w.Open();
  EXPECT_NE(w.Prop(0, prop::Handle).ToLong(), 0);
  // The write is dropped without an error, and the handle stays until Close sets it back to 0.
  w.SetProp(0, prop::Handle, 0);  // handles are the session's
  EXPECT_NE(w.Handle(), 0);
  w.Close();
  EXPECT_EQ(w.Handle(), 0);
}

TEST_F(WindowTest, TextsPassThroughATranslation) {
  auto w = Window::Load("report$test_criteria", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(w);
  // The brackets mark each text that went through the function, so one left out or translated
  // twice would show.
  w->TranslateTexts([](std::string_view s) { return "<" + std::string(s) + ">"; });
  EXPECT_EQ(w->Caption(), "<Estimate enquiry...>");
  EXPECT_EQ(w->Prop(6, prop::Text).ToString(), "<&Print>");
  EXPECT_EQ(w->Prop(6, prop::Tip).ToString(), "<Start>");
  EXPECT_EQ(w->Find(4)->rows[1], "<Number>");
  EXPECT_EQ(w->Prop(2, prop::Text).ToString(), "");  // nothing to translate stays nothing
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

TEST(WindowJson, ReportStyleNumbersAndTypeNamesLoadToo) {
  // Here controls are numbered by "no" instead of "feq" and typed by name in either case, the form
  // that report structures use.
  auto w = Window::FromJson(R"({"kind": "window", "name": "P1$PROGRESSWINDOW", "timer": 0,
    "controls": [{"no": 18, "type": "progress", "use": "LOC:Thermometer"},
                 {"no": 19, "type": "STRING", "text": "0% Completed", "hidden": true},
                 {"no": 20, "type": "button", "text": "&Cancel"}]})");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Prop(18, prop::Type).ToLong(), ctl::Progress);
  EXPECT_EQ(w->Prop(19, prop::Type).ToLong(), ctl::String);
  EXPECT_FALSE(w->Visible(19));
  EXPECT_EQ(w->FindByName("Cancel"), 20);
  std::string error;
  EXPECT_FALSE(Window::FromJson(R"({"kind":"window","controls":[{"no":1,"type":"hologram"}]})", {}, &error));
  EXPECT_NE(error.find("type"), std::string::npos);
}

TEST(Progress, ABarOnTheTerminalOnlyWhenAskedFor) {
  for (bool on : {false, true}) {
    Session s;
    Session::Scope scope(s);
    s.SetTerminalProgress(on);
    Window w("P1$PROGRESSWINDOW");
    w.SetCaption("Labour list");
    w.SetTimer(10);
    // The bar reads its percentage from this bound byte and not from the text of control 19.
    std::uint8_t thermometer = 45;
    w.Add(18, ctl::Progress).use = FieldRef{&thermometer, Kind::Byte, 0, 0, 1};
    w.Add(19, ctl::String).props[{prop::Text, 0}] = Value("45% Completed");
    w.Open();
    // Capturing starts after Open and ends after Close, so the output includes the clearing of the
    // line at the end.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(w.Accept());  // opened
    ASSERT_TRUE(w.Accept());  // timer
    w.Close();
    const std::string err = testing::internal::GetCapturedStderr();
    if (on) {
      EXPECT_NE(err.find("Labour list"), std::string::npos) << err;
      // One percentage: the window's own text of it is not shown again.
      EXPECT_NE(err.find("] 45%\x1b[K"), std::string::npos) << err;
      EXPECT_EQ(err.find("45% Completed"), std::string::npos) << err;
      // The last four bytes are a carriage return and the escape sequence that erases to the end
      // of the row, so later output starts on an empty line.
      EXPECT_EQ(err.substr(err.size() - 4), "\r\x1b[K") << "the line is cleared at the end";
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace tv::ui
