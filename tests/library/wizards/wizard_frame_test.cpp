// The wizard frame run in the process as the host would: calls that end
// before the report starts leave the printer and the disk as they were, and
// what a wizard's spec states (its filters, notices, header numbers and
// printer memory) holds in a run.
#include "library/wizards/PrintOrderWizard_report.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <tuple>

#include "library/wizards/job_wizards.h"
#include "library/wizards/wizard_frame.h"
#include "modules/dictionary/registry.h"
#include "tests/library/listings/labour_fixture.h"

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

// A job wizard of the test's own: what it printed, and the report as the
// build left it.
class ProbeWizard : public WizardFrame {
 public:
  using WizardFrame::WizardFrame;
  std::vector<std::pair<std::int64_t, std::string>> printed;  // job number, client's town
  std::map<int, report::Control> header;                      // the header's controls by number
  std::vector<int> footers;                                   // the footer bands' numbers
  std::int32_t footer_line_w = 0;                             // the width of the footer's line
  std::string device;  // the printer while the report was built

 protected:
  void PrintRecord() override {
    printed.emplace_back(dict::FindFieldRef("ORD:Number").Get().ToLong(),
                         dict::FindFieldRef("CLI:Town").Get().ToString());
    WizardFrame::PrintRecord();
  }
  void BuildReport() override {
    WizardFrame::BuildReport();
    for (const auto& c : report_->controls) {
      if (c.type == report::ControlType::Footer) {
        footers.push_back(c.no);
        if (!c.controls.empty()) footer_line_w = c.controls.front().w;
      }
      if (c.no == kHeaderBand)
        for (const auto& item : c.controls) header[item.no] = item;
    }
    device = report::Printer::Default().device;
  }
};

WizardSpec JobsAndClients() {
  WizardSpec w = JobWizardBase("PrintOrderWizard", "Order_wizard");
  w.tables = "ORDER";
  w.primary_file = "ORDERS";
  w.joins = {{"CLIENT", "ClientIDKey"}};
  return w;
}

constexpr const char* kNumberAndTown = "columns ORD:NUMBER,CLI:TOWN";
constexpr const char* kLiveJobs = "ORD:Status <> 'Dead' and ORD:Number >= 6101 and ORD:Number <= 6202";

class WizardSpecTest : public WizardFrameTest {
 protected:
  std::unique_ptr<ProbeWizard> RunProbe(WizardSpec spec, ui::Script script) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    auto probe = std::make_unique<ProbeWizard>(std::move(spec));
    probe->Run();
    return probe;
  }
  static ui::Script Choose(const std::string& columns, const std::string& query) {
    ui::Script s;
    s.Choose("URBROWSE", columns);
    s.Choose("TC_QWIZARD", query);
    return s;
  }
  static std::vector<std::int64_t> Jobs(const ProbeWizard& p) {
    std::vector<std::int64_t> out;
    for (const auto& [job, town] : p.printed) out.push_back(job);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The base filter holds whatever order the user picks, also when it names a
// joined file; the company filter follows the file the wizard names, or is absent.
TEST_F(WizardSpecTest, BaseAndCompanyFiltersHoldUnderEverySort) {
  struct Case {
    const char* name;
    const char* sort;
    std::string base_filter;
    std::string company;
    std::vector<std::int64_t> jobs;
  } cases[] = {
      {"no base filter", "", "", "ORD", {6101, 6102, 6103, 6104, 6105, 6107}},
      {"joined file, job number order", "; sort #1", "CLI:Town = 'Northgate'", "ORD", {6101, 6102, 6104, 6105, 6107}},
      {"joined file, title order", "; sort UPPER(ORD:TITLE)", "CLI:Town = 'Northgate'", "ORD",
       {6101, 6102, 6104, 6105, 6107}},
      {"primary file, descending", "; sort -ORD:NUMBER", "ORD:Total > 500", "ORD", {6101, 6103, 6104}},
      {"no company filter", "; sort #1", "", "", {6101, 6102, 6103, 6104, 6105, 6107, 6201, 6202}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WizardSpec w = JobsAndClients();
    w.base_filter = c.base_filter;
    w.company_prefix = c.company;
    auto probe = RunProbe(std::move(w), Choose(std::string(kNumberAndTown) + c.sort, kLiveJobs));
    EXPECT_EQ(Jobs(*probe), c.jobs);
    if (!c.base_filter.empty() && c.base_filter[0] == 'C')
      for (const auto& [job, town] : probe->printed) EXPECT_EQ(town, "Northgate") << job;
  }
}

// What a run that prints nothing says, and what a cancelled query does.
TEST_F(WizardSpecTest, NoticesOfAnEmptyRunAndOfACancelledQuery) {
  struct Case {
    const char* name;
    std::function<void(WizardSpec&)> spec;
    const char* query;
    int response;
    std::vector<ui::MessageRecord> says;
    std::size_t printed;  // records printed; 7 or more: the dead job too, every record
  } cases[] = {
      {"own message and icon",
       [](WizardSpec& w) { w.no_records = {"No Records Found!", "", ui::icon::Exclamation}; },
       "ORD:Number = 1",
       2,
       {{"No Records Found!", "", ui::icon::Exclamation}},
       0},
      {"the closing pair", [](WizardSpec& w) { w.run_notices = true; }, "ORD:Number = 1", 2,
       {{std::string(kReportEmpty), std::string(kNoticeCaption), ui::icon::Exclamation}}, 0},
      {"a cancelled query ends the run with its message",
       [](WizardSpec& w) { w.query_cancelled = {"No query, no report.", "Jobs", ui::icon::Hand}; }, "cancel", 2,
       {{"No query, no report.", "Jobs", ui::icon::Hand}}, 0},
      {"a cancelled query lets the run go on over every record",
       [](WizardSpec& w) { w.cancelled_query_ends_run = false; }, "cancel", 1, {}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WizardSpec w = JobsAndClients();
    c.spec(w);
    ui::Script s = Choose(kNumberAndTown, c.query);
    s.Choose("RPM_REPORTPREVIEW", "close");
    auto probe = RunProbe(std::move(w), std::move(s));
    EXPECT_EQ(dict::GlobalResponse, c.response);
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), c.says.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, c.says[i].text);
      EXPECT_EQ(shown[i].caption, c.says[i].caption);
      EXPECT_EQ(shown[i].icon, c.says[i].icon);
    }
    if (c.printed == 0) {
      EXPECT_TRUE(probe->printed.empty());
    } else {
      EXPECT_GE(probe->printed.size(), c.printed);
    }
  }
}

// The header is numbered as the wizard's `WizardSpec` gives it, the footer follows its
// last field control, and a changed width moves exactly the listed controls.
TEST_F(WizardSpecTest, HeaderNumbersFooterAndAdjustments) {
  // Enough columns to turn the page: the width changes.
  const std::string wide =
      "columns ORD:NUMBER,ORD:CODE,ORD:TITLE,ORD:STATUS,ORD:TOTAL,ORD:REP,ORD:QUANTITY,ORD:DATEIN,ORD:TIMEIN,"
      "ORD:REQUIRED,ORD:ESTIMATEDCOST,ORD:PAPERCOST,ORD:PRINTCOST,ORD:TAX,ORD:SUBREF,ORD:ORDERNO,CLI:TOWN";
  ui::Script plain = Choose(wide, kLiveJobs);
  plain.Choose("RPM_REPORTPREVIEW", "close");
  auto job = RunProbe(JobsAndClients(), std::move(plain));
  const auto& jh = job->header;
  ASSERT_TRUE(jh.count(5) && jh.count(3) && jh.count(12));
  EXPECT_EQ(jh.at(5).use, "LOC:QueryDesc");
  EXPECT_EQ(jh.at(3).text, "Page:");
  EXPECT_EQ(job->footers, (std::vector<int>{482}));

  // The costing report's numbering: the query description third; its list
  // adjusts the right-hand items and stretches both lines, never 2 or 3.
  WizardSpec w = JobsAndClients();
  w.header.query_desc = 3;
  w.header.page_prompt = 4;
  w.header.page_number = 5;
  w.header.date_prompt = 6;
  w.header.date_stamp = 7;
  w.header.time_prompt = 8;
  w.header.time_stamp = 9;
  w.adjust = {{12, 3}, {13, 3}, {10, 2}, {11, 2}, {8, 2}, {7, 2}, {6, 2}, {4, 2}, {5, 2}, {9, 2}, {483, 3}};
  ui::Script s = Choose(wide, kLiveJobs);
  s.Choose("RPM_REPORTPREVIEW", "close");
  auto costing = RunProbe(std::move(w), std::move(s));
  const auto& ch = costing->header;
  ASSERT_TRUE(ch.count(3) && ch.count(4) && ch.count(5) && ch.count(7));
  EXPECT_EQ(ch.at(3).use, "LOC:QueryDesc");
  EXPECT_EQ(ch.at(4).text, "Page:");
  EXPECT_EQ(ch.at(5).special, jh.at(4).special);
  EXPECT_EQ(ch.at(7).use, "LOC:PrintDate");
  EXPECT_EQ(ch.at(6).text, "Date:");
  // The same controls stand in the same places under either numbering.
  for (const auto& [role, job_no, costing_no] :
       std::vector<std::tuple<const char*, int, int>>{{"query", 5, 3}, {"page prompt", 3, 4}, {"page", 4, 5},
                                                      {"date", 6, 7}, {"date prompt", 7, 6}, {"time", 8, 9},
                                                      {"time prompt", 9, 8}, {"user", 11, 11}, {"line", 12, 12}}) {
    EXPECT_EQ(ch.at(costing_no).x, jh.at(job_no).x) << role;
    EXPECT_EQ(ch.at(costing_no).w, jh.at(job_no).w) << role;
  }
  // Only the list that names the footer's line stretches it with the page.
  EXPECT_GT(costing->footer_line_w, job->footer_line_w);
}

// Every job wizard's footer comes after its last field control.
TEST(WizardFooter, FollowsTheLastFieldControl) {
  const std::pair<const char*, int> wizards[] = {{"ORDER", 482}, {"ORDERITEM", 496}, {"ORDERPOINT", 359}};
  for (const auto& [tables, footer] : wizards) {
    std::string error;
    auto controls = wizards::LoadControls(tables, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(WizardFooterBand(controls), footer) << tables;
  }
}

// The printer memory is kept under the title, not the procedure's name: the
// three job wizards share the job report's.
TEST_F(WizardSpecTest, PrinterMemoryUnderTheTitle) {
  std::ofstream(dir_ / "local.ini") << "[PrintOrderWizard15]\nPRN_Device=Memory laser\nPRN_Port=LPT9\n"
                                       "[Jobs by town15]\nPRN_Device=Other laser\nPRN_Port=LPT8\n";
  struct Case {
    const char* procedure;
    const char* title;
    const char* device;
  } cases[] = {{"PrintOrderitemWizard", "PrintOrderWizard", "Memory laser"},
               {"PrintOrderitemWizard", "Jobs by town", "Other laser"},
               {"PrintOrderWizard", "", "Memory laser"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure + std::string(" / ") + c.title);
    report::Printer::Default().device = "Office laser";
    WizardSpec w = JobsAndClients();
    w.procedure = c.procedure;
    w.title = c.title;
    ui::Script s = Choose(kNumberAndTown, kLiveJobs);
    s.Choose("RPM_REPORTPREVIEW", "close");
    auto probe = RunProbe(std::move(w), std::move(s));
    EXPECT_EQ(probe->device, c.device);
    EXPECT_EQ(report::Printer::Default().device, "Office laser") << "given back after the run";
  }
}

}  // namespace
}  // namespace tv::lib::testing
