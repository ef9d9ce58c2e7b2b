// The job costing report: each line with its own department (else its
// material's) and its job's company, the date/time sorts by entry date and
// time, and the costing header's own numbering.
#include "library/wizards/PrintCostingWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_costing_wizard::CostingWizardSpec;

class CostingWizardTest : public WizardProbeTest {};

constexpr const char* kCostingLines = "columns CST:CODE,DPT:NAME,CST:ACTUALCOST";

// A line shows its own department (labour and outwork lines have one
// without a material), else its material's; a line with neither shows none.
TEST_F(CostingWizardTest, EachLineShowsItsOwnDepartmentElseItsMaterials) {
  struct Case {
    const char* name;
    const char* sql;  // run first; empty: the demo as it is
    const char* unc100;
  } cases[] = {
      {"material without a department", "", ""},
      {"material in department 5", "UPDATE MATERIAL SET DeptID = 5 WHERE MaterialID = 102", "Finishing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.sql) {
      ASSERT_TRUE(db_->Exec(c.sql).ok());
    }
    auto probe = RunProbe(CostingWizardSpec(), {"CST:Code", "DPT:Name"},
                          std::string(kCostingLines) + "; sort #1", "CST:Code <> ''");
    std::map<std::string, std::string> dept;
    for (const auto& r : probe->printed) dept[r[0]] = r[1];
    EXPECT_EQ(dept["SM52"], "Litho press room");
    EXPECT_EQ(dept["LAMIN"], "Finishing");
    EXPECT_EQ(dept["UNC100"], c.unc100);
  }
}

// A line belongs to its job's company; one whose job is gone counts as
// company 0 and shows under every company.
TEST_F(CostingWizardTest, TheJobsCompanyDecides) {
  ASSERT_TRUE(
      db_->Exec(
             "INSERT INTO COSTING (CostingID, OrderID, Code, ActualCost) VALUES (17099, 99999, 'ORPHAN', 1)")
          .ok());
  struct Case {
    std::int32_t company;
    std::vector<std::string> codes;
  } cases[] = {{1, {"SM52", "UNC100", "LAMIN", "GUIL", "SM74", "PLATE", "ORPHAN"}}, {2, {"DIGI", "ORPHAN"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe = RunProbe(CostingWizardSpec(), {"CST:Code"}, std::string(kCostingLines) + "; sort #1",
                          "CST:Code <> ''");
    EXPECT_EQ(probe->Column(0), c.codes);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The sorts named after the start date and time order by the entry's date
// and time after their leading fields; the last sorts by them alone.
TEST_F(CostingWizardTest, StartDateAndTimeSorts) {
  struct Case {
    const char* sort;
    std::vector<std::string> codes;
  } cases[] = {
      // Job 6101 by its entries' dates and times, then job 6102.
      {"#16", {"UNC100", "SM74", "SM52", "LAMIN", "PLATE", "GUIL"}},
      {"OrderID & start date/time key", {"UNC100", "SM74", "SM52", "LAMIN", "PLATE", "GUIL"}},
      // No department, then departments 2, 3 and 5, each by entry.
      {"#18", {"UNC100", "PLATE", "SM74", "SM52", "GUIL", "LAMIN"}},
      // The entries' dates and times alone.
      {"#22", {"PLATE", "UNC100", "GUIL", "SM74", "SM52", "LAMIN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    auto probe = RunProbe(CostingWizardSpec(), {"CST:Code"}, std::string(kCostingLines) + "; sort " + c.sort,
                          "CST:Code <> ''");
    EXPECT_EQ(probe->Column(0), c.codes);
  }
}

// The costing header names the query third, the page fourth and fifth, each
// prompt before its stamp; its footer follows control 333; a changed width
// stretches the footer's line too; the progress window gets its size back.
TEST_F(CostingWizardTest, HeaderFooterAndProgressWindow) {
  auto probe =
      RunProbe(CostingWizardSpec(), {},
               "columns CST:CODE,CST:DESCRIPTION,DPT:NAME,CST:ESTIMATEDQTY,CST:ESTIMATEDCOST,CST:ACTUALQTY,"
               "CST:ACTUALCOST,CST:COSTVARIANCE,CST:QTYVARIANCE,ORD:NUMBER,ORD:TITLE,ORD:STATUS,CST:CATEGORY,"
               "CST:ENTRYDATE,CST:ENTRYTIME",
               "CST:Code <> ''");
  const auto& h = probe->header;
  for (int no : {3, 4, 5, 6, 7, 8, 9}) ASSERT_TRUE(h.count(no)) << no;
  EXPECT_EQ(h.at(3).use, "LOC:QueryDesc");
  EXPECT_EQ(h.at(4).text, "Page:");
  EXPECT_EQ(h.at(6).text, "Date:");
  EXPECT_EQ(h.at(7).use, "LOC:PrintDate");
  EXPECT_EQ(h.at(8).text, "Time:");
  EXPECT_EQ(h.at(9).use, "LOC:PrintTime");
  EXPECT_EQ(probe->footers, (std::vector<int>{334}));
  EXPECT_EQ(probe->footer_items, (std::vector<int>{335}));
  EXPECT_EQ(probe->progress_width, probe->progress_width_before);
  EXPECT_NE(probe->progress_width, -100);

  EXPECT_EQ(
      probe->adjustments,
      (std::vector<std::pair<int, int>>{
          {12, 3}, {13, 3}, {10, 2}, {11, 2}, {8, 2}, {7, 2}, {6, 2}, {4, 2}, {5, 2}, {9, 2}, {335, 3}}));
  const WizardSpec w = CostingWizardSpec();
  EXPECT_EQ(w.frame.previewer.options, (std::array<std::uint8_t, 6>{18, 0, 25, 128, 128, 114}));
  EXPECT_EQ(w.frame.previewer.page_text, "Page ###");
  EXPECT_EQ(w.frame.previewer.connector_text, "of");
  EXPECT_EQ(w.frame.previewer.restore_help, "Tolvan.hlp");
  EXPECT_EQ(w.frame.output.pdf_subject, "PrintCostWizard");
  EXPECT_EQ(w.frame.output.spreadsheet_stem, "Costing_wizard");
}

}  // namespace
}  // namespace tv::lib::testing
