// The wizard frame run in the process as the host would: calls that end
// before the report starts leave the printer and the disk as they were, and
// what a wizard's spec states (its filters, notices, header numbers and
// printer memory) holds in a run.
#include "library/wizards/wizard_frame.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "library/framework/output_targets.h"
#include "library/wizards/PrintCostingWizard_report.h"
#include "library/wizards/PrintEntryWizard_report.h"
#include "library/wizards/PrintItemWizard_report.h"
#include "library/wizards/PrintOrderWizard_report.h"
#include "library/wizards/PrintOrderitemWizard_report.h"
#include "library/wizards/PrintOrderpointWizard_report.h"
#include "library/wizards/PrintQuoteWizard_report.h"
#include "library/wizards/PrintStockActivityWizard_report.h"
#include "library/wizards/PrintStockWizard_report.h"
#include "library/wizards/PrintWorkingWizard_report.h"
#include "library/wizards/job_wizards.h"
#include "modules/dictionary/registry.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/picture.h"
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
      {"query refused", {{"URBROWSE", "columns ORD:NUMBER"}, {"TC_QWIZARD", "ORD:Nope = 1"}}, "ORD:Nope"},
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
  std::string device;                                         // the printer while the report was built
  // The page as the units left it, before the layout: the body, the bands
  // (header, structure's detail, footer) and the paper.
  report::Report before_layout;
  std::int32_t body_w = 0;  // the body's width after the layout
  std::int32_t body_y = 0;  // the body's top after the layout
  int printer_paper = 0;    // the printer's paper while the report was built
  // A structure drawn in landscape at this x (0: as the resource has it).
  std::int32_t landscape_x = 0;

 protected:
  void ApplyUnits(report::Report& report, report::Printer& printer, std::string_view units) override {
    if (landscape_x) {
      report.landscape = true;
      report.x = landscape_x;
    }
    WizardFrame::ApplyUnits(report, printer, units);
  }
  void PrintRecord() override {
    printed.emplace_back(dict::FindFieldRef("ORD:Number").Get().ToLong(),
                         dict::FindFieldRef("CLI:Town").Get().ToString());
    WizardFrame::PrintRecord();
  }
  void BuildReport() override {
    before_layout = *Structure();
    printer_paper = report::Printer::Default().paper;
    WizardFrame::BuildReport();
    body_w = Structure()->w;
    body_y = Structure()->y;
    for (const auto& c : Structure()->controls) {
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
  WizardSpec w = JobWizardDefaults("PrintOrderWizard", "ORDER", "ORDERS", "Order_wizard");
  w.frame.view.joins = {{"CLIENT", "ClientIDKey"}};
  return w;
}

constexpr const char* kNumberAndTown = "columns ORD:NUMBER,CLI:TOWN";
constexpr const char* kLiveJobs = "ORD:Status <> 'Dead' and ORD:Number >= 6101 and ORD:Number <= 6202";

class WizardSpecTest : public WizardFrameTest {
 protected:
  std::unique_ptr<ProbeWizard> RunProbe(WizardSpec spec, ui::Script script, std::int32_t landscape_x = 0) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    auto probe = std::make_unique<ProbeWizard>(std::move(spec));
    probe->landscape_x = landscape_x;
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
      {"joined file, job number order",
       "; sort #1",
       "CLI:Town = 'Northgate'",
       "ORD",
       {6101, 6102, 6104, 6105, 6107}},
      {"joined file, title order",
       "; sort UPPER(ORD:TITLE)",
       "CLI:Town = 'Northgate'",
       "ORD",
       {6101, 6102, 6104, 6105, 6107}},
      {"primary file, descending", "; sort -ORD:NUMBER", "ORD:Total > 500", "ORD", {6101, 6103, 6104}},
      {"no company filter", "; sort #1", "", "", {6101, 6102, 6103, 6104, 6105, 6107, 6201, 6202}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WizardSpec w = JobsAndClients();
    w.base_filter = c.base_filter;
    w.frame.company_prefix = c.company;
    auto probe = RunProbe(std::move(w), Choose(std::string(kNumberAndTown) + c.sort, kLiveJobs));
    EXPECT_EQ(Jobs(*probe), c.jobs);
    if (!c.base_filter.empty() && c.base_filter[0] == 'C') {
      for (const auto& [job, town] : probe->printed) EXPECT_EQ(town, "Northgate") << job;
    }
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
       [](WizardSpec& w) {
         w.no_records = {"No Records Found!", "", ui::icon::Exclamation};
       },
       "ORD:Number = 1",
       2,
       {{"No Records Found!", "", ui::icon::Exclamation}},
       0},
      {"the closing pair",
       [](WizardSpec& w) { w.frame.run_messages = true; },
       "ORD:Number = 1",
       2,
       {{std::string(kReportEmpty), std::string(kNoticeCaption), ui::icon::Exclamation}},
       0},
      {"a cancelled query ends the run with its message",
       [](WizardSpec& w) {
         w.cancelled_query_ends_run = true;
         w.query_cancelled = {"No query, no report.", "Jobs", ui::icon::Hand};
       },
       "cancel",
       2,
       {{"No query, no report.", "Jobs", ui::icon::Hand}},
       0},
      {"a cancelled query lets the run go on over every record",
       [](WizardSpec& w) { w.cancelled_query_ends_run = false; },
       "cancel",
       1,
       {},
       7},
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
  w.adjust = {{12, 3},
              {13, 3},
              {10, 2},
              {11, 2},
              {8, 2},
              {7, 2},
              {6, 2},
              {4, 2},
              {5, 2},
              {9, 2},
              {kWizardFooterLine, 3}};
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
       std::vector<std::tuple<const char*, int, int>>{{"query", 5, 3},
                                                      {"page prompt", 3, 4},
                                                      {"page", 4, 5},
                                                      {"date", 6, 7},
                                                      {"date prompt", 7, 6},
                                                      {"time", 8, 9},
                                                      {"time prompt", 9, 8},
                                                      {"user", 11, 11},
                                                      {"line", 12, 12}}) {
    EXPECT_EQ(ch.at(costing_no).x, jh.at(job_no).x) << role;
    EXPECT_EQ(ch.at(costing_no).w, jh.at(job_no).w) << role;
  }
  // The footer's rule spans the body whether or not the list names it.
  EXPECT_EQ(job->footer_line_w, job->body_w);
  EXPECT_EQ(costing->footer_line_w, costing->body_w);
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
    w.frame.procedure = c.procedure;
    w.frame.previewer.report_title = c.title;
    ui::Script s = Choose(kNumberAndTown, kLiveJobs);
    s.Choose("RPM_REPORTPREVIEW", "close");
    auto probe = RunProbe(std::move(w), std::move(s));
    EXPECT_EQ(probe->device, c.device);
    EXPECT_EQ(report::Printer::Default().device, "Office laser") << "given back after the run";
  }
}

// The paper the defaults' units ask for: metric keeps the A4 structure as
// drawn; any other units put report and printer on Letter with the
// structure's own measures, a portrait page 230 wider and 660 shorter, a
// landscape one 660 narrower and 230 taller and moved to the left edge.
TEST_F(WizardSpecTest, LetterInTheWizardsOwnMeasures) {
  struct Band {
    std::int32_t x, y, w;
  };
  struct Case {
    const char* name;
    const char* units;
    std::int32_t landscape_x;  // 0: the portrait structure
    int paper;
    std::int32_t x, w, h;
    Band header, detail, footer;
  } cases[] = {
      {"metric", "Metric", 0, 9, 250, 8250, 10550, {250, 200, 8250}, {0, 0, 8250}, {250, 11250, 8250}},
      {"portrait", "inches", 0, 1, 250, 8480, 9890, {250, 200, 8480}, {0, 0, 8480}, {250, 10590, 8480}},
      {"landscape beyond 5", "", 250, 1, 5, 7590, 10780, {0, 200, 7590}, {0, 0, 7590}, {0, 11480, 7590}},
      {"landscape within 5",
       "IMPERIAL",
       4,
       1,
       5,
       7590,
       10780,
       {246, 200, 7590},
       {0, 0, 7590},
       {246, 11480, 7590}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dict::DEF.Units = c.units;
    report::Printer::Default().paper = 9;
    ui::Script s = Choose(kNumberAndTown, kLiveJobs);
    s.Choose("RPM_REPORTPREVIEW", "close");
    auto probe = RunProbe(JobsAndClients(), std::move(s), c.landscape_x);
    const report::Report& r = probe->before_layout;
    EXPECT_EQ(r.paper, c.paper);
    EXPECT_EQ(probe->printer_paper, c.paper);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.w, c.w);
    EXPECT_EQ(r.h, c.h);
    for (const auto& [no, band] : {std::pair{kHeaderBand, c.header}, std::pair{kStructureDetail, c.detail},
                                   std::pair{482, c.footer}}) {
      const report::Control* b = r.Find(no);
      ASSERT_NE(b, nullptr) << no;
      EXPECT_EQ(b->x, band.x) << no;
      EXPECT_EQ(b->y, band.y) << no;
      EXPECT_EQ(b->w, band.w) << no;
    }
  }
}

// The paper step is told the printer's measurement units by the estimate,
// job-item, invoice-item and stock reports, the paper kind by the others.
TEST(WizardPaperStep, UnitsOrPaperKindByWizard) {
  using V = WizardSpec::PaperValue;
  const std::pair<WizardSpec (*)(), V> cases[] = {
      {&print_quote_wizard::QuoteWizardSpec, V::Units},
      {&print_orderitem_wizard::OrderitemWizardSpec, V::Units},
      {&print_item_wizard::ItemWizardSpec, V::Units},
      {&print_stock_wizard::StockWizardSpec, V::Units},
      {&print_order_wizard::OrderWizardSpec, V::Kind},
      {&print_costing_wizard::CostingWizardSpec, V::Kind},
      {&print_entry_wizard::EntryWizardSpec, V::Kind},
      {&print_working_wizard::WorkingWizardSpec, V::Kind},
      {&print_stock_activity_wizard::StockActivityWizardSpec, V::Kind},
  };
  for (const auto& [spec, value] : cases) {
    const WizardSpec w = spec();
    EXPECT_EQ(w.paper_value, value) << w.frame.procedure;
  }
}

// A query description wider than its place wraps within its width: its
// place grows down by the lines it takes, and the header's rule, the column
// headings and the body move down by as much; one that fits stays one line.
TEST_F(WizardSpecTest, ALongQueryDescriptionWrapsWithinItsPlace) {
  auto run = [&](const std::string& query) {
    ui::Script s = Choose(kNumberAndTown, query);
    s.Choose("RPM_REPORTPREVIEW", "close");
    return RunProbe(JobsAndClients(), std::move(s));
  };
  auto fits = run(kLiveJobs);
  auto wraps = run(std::string(kLiveJobs) +
                   " and ORD:Title <> 'Nowhere' and ORD:Title <> 'Elsewhere' and ORD:Title <> 'Anywhere'");
  ASSERT_TRUE(fits->header.count(5) && wraps->header.count(5));
  const report::Control& one = fits->header.at(5);
  const report::Control& more = wraps->header.at(5);
  EXPECT_EQ(one.type, report::ControlType::String);
  EXPECT_EQ(one.h, 177);
  EXPECT_EQ(more.type, report::ControlType::Text);
  EXPECT_EQ(more.x, one.x);
  EXPECT_EQ(more.y, one.y);
  EXPECT_EQ(more.w, one.w);
  const std::int32_t grown = more.h - one.h;
  EXPECT_GT(grown, 0);
  EXPECT_EQ(wraps->body_y - fits->body_y, grown);
  // Every control beside the description keeps its row; every one below it
  // moves down by the growth.
  ASSERT_EQ(wraps->header.size(), fits->header.size());
  for (const auto& [no, c] : fits->header) {
    if (no == 5) continue;
    ASSERT_TRUE(wraps->header.count(no)) << no;
    EXPECT_EQ(wraps->header.at(no).y - c.y, c.y >= one.y + one.h ? grown : 0) << no;
  }
  // The conditions it adds leave out no job.
  EXPECT_EQ(wraps->printed, fits->printed);
}

// What each of the three job wizards says of its own: the company filter is
// the job report's alone, a run that finds nothing warns in the job-item
// report and informs in the other two, the job-item header has its own
// fonts.
TEST_F(WizardSpecTest, EachJobWizardsCompanyNoticesAndHeader) {
  struct Case {
    const char* name;
    std::function<WizardSpec()> spec;
    const char* columns;
    bool other_company;  // company 2's job 6201 is read
    const char* no_records_icon;
    double title_size;
    std::optional<bool> title_italic;
    std::optional<std::uint32_t> title_colour, query_colour;
  } cases[] = {
      {"jobs", print_order_wizard::OrderWizardSpec, "columns ORD:NUMBER", false, ui::icon::Asterisk, 12,
       std::nullopt, std::nullopt, std::nullopt},
      {"delivery points", [] { return print_orderpoint_wizard::OrderpointWizardSpec(false); },
       "columns ORD:NUMBER,ORDP:NAME", true, ui::icon::Asterisk, 12, std::nullopt, std::nullopt,
       std::nullopt},
      {"job items", print_orderitem_wizard::OrderitemWizardSpec, "columns ORD:NUMBER,ORDI:CODE", true,
       ui::icon::Exclamation, 11, true, 0x800000u, 0x000080u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Script s = Choose(c.columns, "ORD:Number = 6201");
    s.Choose("RPM_REPORTPREVIEW", "close");
    auto probe = RunProbe(c.spec(), std::move(s));
    EXPECT_EQ(!probe->printed.empty(), c.other_company);
    for (const auto& [job, town] : probe->printed) EXPECT_EQ(job, 6201);
    const WizardHeader h;
    ASSERT_TRUE(probe->header.count(h.report_desc) && probe->header.count(h.query_desc));
    const report::FontSpec& title = probe->header.at(h.report_desc).font;
    EXPECT_EQ(title.size, c.title_size);
    EXPECT_EQ(title.weight, 700);
    EXPECT_EQ(title.italic, c.title_italic);
    EXPECT_EQ(title.colour, c.title_colour);
    EXPECT_EQ(probe->header.at(h.query_desc).font.colour, c.query_colour);

    s = Choose(c.columns, "ORD:Number = 1");
    probe = RunProbe(c.spec(), std::move(s));
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No Records Found!");
    EXPECT_EQ(shown[0].caption, "");
    EXPECT_EQ(shown[0].icon, c.no_records_icon);
  }
}

// The spreadsheet output's failures: the job report and the delivery points
// inform, the job-item report warns; each names its own file.
TEST_F(WizardSpecTest, SpreadsheetFailuresCarryEachWizardsIcon) {
  struct Case {
    const char* name;
    WizardSpec spec;
    const char* icon;
    const char* file;
  } cases[] = {
      {"jobs", print_order_wizard::OrderWizardSpec(), ui::icon::Asterisk, "Order_wizard"},
      {"delivery points", print_orderpoint_wizard::OrderpointWizardSpec(false), ui::icon::Asterisk,
       "Order_wizard"},
      {"job items", print_orderitem_wizard::OrderitemWizardSpec(), ui::icon::Exclamation, "Orderitem_wizard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = std::make_unique<ui::Session>(ui::Script{});
    ui::Session::Scope scope(*session_);
    component::oiExcel automation;
    // A documents folder that is not there: the workbook cannot be made.
    ExcelOutput excel(c.spec.frame.output, automation, nullptr,
                      [] { return std::string_view("/nonexistent-wizard-docs/none"); });
    excel.Setup();
    excel.InitOffice();
    excel.KillOffice();
    const auto shown = Messages();
    ASSERT_FALSE(shown.empty());
    for (const auto& m : shown) {
      EXPECT_EQ(m.caption, kExcelErrorCaption);
      EXPECT_EQ(m.icon, c.icon) << m.text;
    }
    EXPECT_NE(shown.back().text.find(c.file), std::string::npos) << shown.back().text;
  }
}

// A field the catalogue has no row for is headed by a caption: its prompt
// without accelerator marks, else the words of its name; never its label.
TEST(WizardCaption, PromptElseTheNamesWords) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"CON:Name", "", "Name"},
      {"ORD:EstimatedPaperMarkup", "", "Estimated Paper Markup"},
      {"ORDI:ItemID", "", "Item ID"},
      {"ORD:IgnoreExtras", "Ignore e&xtra costs", "Ignore extra costs"},
      {"CLI:TypeClient", "Client?", "Client?"},
      {"ORD:Flag", " Bed && breakfast ", "Bed & breakfast"},
      {"SPTXT:Prepress", "   ", "Prepress"},
  };
  for (const auto& [label, prompt, caption] : cases)
    EXPECT_EQ(WizardCaption(label, prompt), caption) << label;
}

// A field the catalogue and the dictionary leave without a picture prints
// in its type's: a date or time as one, a decimal to its places, grouped
// and signed; any other type as its plain value.
TEST(WizardFallbackPicture, ByType) {
  using T = data::FieldType;
  struct Case {
    T type;
    int digits, places;
    const char* picture;
    Value value;
    const char* shows;
  };
  const Case cases[] = {
      {T::Date, 0, 0, "@d17", Value(std::int64_t{DateFromYmd(2025, 6, 1)}), "01/06/2025"},
      {T::Time, 0, 0, "@t7", Value(std::int64_t{TimeFromHms(9, 15, 0)}), "09:15"},
      {T::Decimal, 11, 2, "@n-15.2", Value(Decimal::Parse("-7500.5")), "-7,500.50"},
      {T::Decimal, 15, 4, "@n-20.4", Value(Decimal::Parse("12.3456")), "12.3456"},
      {T::Decimal, 7, 0, "@n-10", Value(Decimal::Parse("-1234567")), "-1,234,567"},
      {T::Long, 0, 0, "", Value(81970), "81970"},
      {T::CString, 0, 0, "", Value("x"), "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FallbackPicture(c.type, c.digits, c.places), c.picture) << c.picture;
    EXPECT_EQ(Trim(Format(c.value, c.picture)), c.shows) << c.picture;
  }
}

TEST_F(WizardSpecTest, FieldsWithoutACatalogueRowAreHeadedByCaptions) {
  ui::Script s = Choose("columns ORD:NUMBER,CON:NAME,ORD:ESTIMATEDPAPERMARKUP,ORD:IGNOREEXTRAS", kLiveJobs);
  s.Choose("RPM_REPORTPREVIEW", "close");
  auto probe = RunProbe(print_orderitem_wizard::OrderitemWizardSpec(), std::move(s));
  std::set<std::string> headings;
  for (const auto& [no, c] : probe->header)
    if (no > 13 && !c.text.empty()) headings.insert(c.text);
  EXPECT_EQ(headings,
            (std::set<std::string>{"Job-no", "Name", "Estimated Paper Markup", "Ignore extra costs"}));
}

}  // namespace
}  // namespace tv::lib::testing
