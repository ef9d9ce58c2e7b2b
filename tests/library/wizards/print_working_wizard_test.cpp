// The estimate-workings report: each working with its estimate's company,
// the repeated base-quantity controls printing their own fields, and its
// header and previewer as the wizards' shared structure numbers them.
#include "library/wizards/PrintWorkingWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_working_wizard::WorkingWizardSpec;

class WorkingWizardTest : public WizardProbeTest {};

constexpr const char* kJuneWorkings = "QTW:Description <> ''";

// A working belongs to its estimate's company; one whose estimate is gone
// counts as company 0 and shows under every company.
TEST_F(WorkingWizardTest, TheEstimatesCompanyDecides) {
  ASSERT_TRUE(db_->Exec("INSERT INTO WORKINGS (WorkingID, QuoteID, Description, Cost1) "
                        "VALUES (17099, 99999, 'Orphan working', 5)")
                  .ok());
  struct Case {
    std::int32_t company;
    std::vector<std::string> estimates;  // of the June workings and the orphan, in working order
  } cases[] = {
      {1, {"7001", "7001", "7001", "7001", "7002", "7002", "7003", "7003", "7003", "0"}},
      {2, {"7004", "7004", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe = RunProbe(WorkingWizardSpec(), {"QTE:Number", "QTW:Description"},
                          "columns QTE:NUMBER,QTW:DESCRIPTION; sort QTW:WORKINGID", "QTW:Cost1 > 0");
    EXPECT_EQ(probe->Column(0), c.estimates);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The third to fifth base quantities and the fifth total have controls of
// their own, offered once each, and print the working's own values.
TEST_F(WorkingWizardTest, RepeatedControlsPrintTheirOwnFields) {
  auto probe = RunProbe(
      WorkingWizardSpec(), {"QTW:Description", "QTW:BaseQuantity3", "QTW:BaseQuantity5", "QTE:Total5"},
      "columns QTE:NUMBER,QTW:DESCRIPTION,QTW:BASEQUANTITY3,QTW:BASEQUANTITY4,QTW:BASEQUANTITY5,"
      "QTE:TOTAL5; sort QTW:WORKINGID",
      "QTW:Description = 'Poster: wide-format print'");
  ASSERT_EQ(probe->printed.size(), 1u);
  EXPECT_EQ(probe->printed[0][1], "250");
  EXPECT_EQ(probe->printed[0][2], "1000");
  EXPECT_EQ(probe->printed[0][3], "1140");  // 950.00 and its 20 % tax
  std::string error;
  const auto controls = wizards::LoadControls("WORKING", error);
  ASSERT_EQ(error, "");
  std::map<int, std::string> bound;
  for (const auto& c : controls) bound[c.equate] = c.desc;
  EXPECT_EQ(bound[261], "QTW:BaseQuantity3");
  EXPECT_EQ(bound[272], "QTW:BaseQuantity4");
  EXPECT_EQ(bound[278], "QTW:BaseQuantity5");
  EXPECT_EQ(bound[316], "QTE:Total5");
}

// The shared structure's header numbering, the footer after control 369,
// and the progress window left shrunk once the pages went to their target.
TEST_F(WorkingWizardTest, HeaderFooterAndProgressWindow) {
  auto probe = RunProbe(WorkingWizardSpec(), {}, "columns QTE:NUMBER,QTW:DESCRIPTION", kJuneWorkings);
  ASSERT_TRUE(probe->header.count(5) && probe->header.count(4) && probe->header.count(6));
  EXPECT_EQ(probe->header.at(5).use, "LOC:QueryDesc");
  EXPECT_EQ(probe->header.at(3).text, "Page:");
  EXPECT_EQ(probe->header.at(6).use, "LOC:PrintDate");
  EXPECT_EQ(probe->footers, (std::vector<int>{370}));
  EXPECT_EQ(probe->footer_items, (std::vector<int>{371}));
  EXPECT_EQ(probe->progress_width, -100);
  const WizardSpec w = WorkingWizardSpec();
  EXPECT_EQ(w.adjust.size(), 10u);
  EXPECT_EQ(w.frame.previewer.options, (std::array<std::uint8_t, 6>{16, 0, 1, 132, 128, 115}));
  EXPECT_EQ(w.frame.previewer.connector_text, "");
  EXPECT_EQ(w.frame.output.pdf_subject, "PrintOrderWizard");
  EXPECT_EQ(w.frame.output.spreadsheet_stem, "Working_wizard");
}

}  // namespace
}  // namespace tv::lib::testing
