// The wizard frame run in the process as the host would: calls that end
// before the report starts leave the printer and the disk as they were.
#include "library/wizards/PrintOrderWizard_report.h"

#include <cstring>

#include "tests/library/labour/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class WizardFrameTest : public LabourTest {
 protected:
  int RunWizard(ui::Script script) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    PrintOrderWizard();
    return dict::GlobalResponse;
  }
};

TEST_F(WizardFrameTest, EarlyEndsLeaveThePrinterAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> choices;
    const char* says;  // the one line shown; empty: none
  } cases[] = {
      {"picker cancelled", {{"URBROWSE", "cancel"}}, ""},
      {"secret column", {{"URBROWSE", "columns CON:WEBPASSWORD"}}, "CON:WEBPASSWORD"},
      {"unknown column", {{"URBROWSE", "columns ORD:NOPE"}}, "ORD:NOPE"},
      {"text totalled", {{"URBROWSE", "columns ORD:TITLE; total ORD:TITLE"}}, "ORD:TITLE"},
      {"query cancelled", {{"URBROWSE", "columns ORD:NUMBER"}, {"TC_QWIZARD", "cancel"}}, ""},
      {"pre-action gives up", {{"URBROWSE", "columns ORD:NUMBER"}, {"TC_QWPREACTION", "3"}}, ""},
  };
  auto& printer = report::Printer::Default();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer.device = "Office laser";
    printer.paper = 9;
    const auto mode = printer.GetDeviceMode();
    ui::Script s;
    for (const auto& [picker, value] : c.choices) s.Choose(picker, value);
    EXPECT_EQ(RunWizard(std::move(s)), 2);
    EXPECT_EQ(printer.device, "Office laser");
    EXPECT_EQ(printer.paper, 9);
    const auto after = printer.GetDeviceMode();
    EXPECT_EQ(std::memcmp(&mode, &after, sizeof mode), 0) << "the device mode is as it was";
    EXPECT_EQ(PageFolders(), pages_before_);
    std::vector<std::string> shown = MessageTexts();
    if (*c.says) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.says), std::string::npos) << shown[0];
      EXPECT_EQ(shown[0].find('\n'), std::string::npos);
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
  }
}

TEST_F(WizardFrameTest, NoRecordsSaysSoWithTheInformationIcon) {
  ui::Script s;
  s.Choose("URBROWSE", "columns ORD:NUMBER");
  s.Choose("TC_QWIZARD", "ORD:Status = Dead and ORD:Status = Held");
  EXPECT_EQ(RunWizard(std::move(s)), 2);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "No Records Found!");
  EXPECT_EQ(messages[0].icon, ui::icon::Asterisk);
}

}  // namespace
}  // namespace tv::lib::testing
