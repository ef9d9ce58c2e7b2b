// The estimate report: each estimate with its own mark-up, the current
// company's estimates only, and the texts it hands the previewer.
#include <algorithm>

#include "library/wizards/PrintQuoteWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_quote_wizard::QuoteWizardSpec;

class QuoteWizardTest : public WizardProbeTest {};

constexpr const char* kJuneEstimates = "QTE:Number >= 7001 and QTE:Number <= 7004";

// The mark-up columns show the estimate's own mark-up, blank for a code the
// mark-up file has no row for; conditions on them test that same record.
TEST_F(QuoteWizardTest, EachEstimateShowsItsOwnMarkup) {
  struct Case {
    const char* name;
    const char* query;
    std::vector<std::pair<std::string, std::string>> shown;  // number, mark-up description
  } cases[] = {
      {"every June estimate",
       kJuneEstimates,
       {{"7001", "Standard mark-up"}, {"7002", "Trade terms"}, {"7003", ""}}},
      {"a condition on the mark-up",
       "MU:Description = 'Trade terms' and QTE:Number >= 7001 and QTE:Number <= 7004",
       {{"7002", "Trade terms"}}},
      {"a condition on a mark-up field of the code without a row",
       "MU:Markup = '' and QTE:Number >= 7001 and QTE:Number <= 7004",
       {{"7003", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = RunProbe(QuoteWizardSpec(), {"QTE:Number", "MU:Description"},
                          "columns QTE:NUMBER,MU:DESCRIPTION; sort QTE:NUMBER", c.query);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& r : probe->printed) shown.emplace_back(r[0], r[1]);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(QuoteWizardTest, OnlyTheCurrentCompanysEstimates) {
  struct Case {
    std::int32_t company;
    std::vector<std::string> numbers;
  } cases[] = {{1, {"7001", "7002", "7003"}}, {2, {"7004"}}, {0, {"7001", "7002", "7003", "7004"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe =
        RunProbe(QuoteWizardSpec(), {"QTE:Number"}, "columns QTE:NUMBER; sort QTE:NUMBER", kJuneEstimates);
    EXPECT_EQ(probe->Column(0), c.numbers);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The layout is told the printer's measurement units: 1 once the report went
// to thousandths of an inch for defaults not metric, else 0; a wizard that
// tells the paper kind gives Letter (1) or the structure's A4 (9).
TEST_F(QuoteWizardTest, TheLayoutIsToldTheUnits) {
  struct Case {
    const char* units;
    WizardSpec::PaperValue value;
    int told;
  } cases[] = {
      {"Metric", WizardSpec::PaperValue::Units, 0},   {"", WizardSpec::PaperValue::Units, 1},
      {"Imperial", WizardSpec::PaperValue::Units, 1}, {"Metric", WizardSpec::PaperValue::Kind, 9},
      {"Imperial", WizardSpec::PaperValue::Kind, 1},
  };
  const std::string was = std::string(dict::DEF.Units.view());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.units) + (c.value == WizardSpec::PaperValue::Units ? " units" : " kind"));
    dict::DEF.Units = c.units;
    WizardSpec w = QuoteWizardSpec();
    if (c.value == WizardSpec::PaperValue::Kind) w.paper_value = c.value;
    auto probe =
        RunProbe(std::move(w), {"QTE:Number"}, "columns QTE:NUMBER; sort QTE:NUMBER", kJuneEstimates);
    EXPECT_EQ(probe->paper_size_value, c.told);
  }
  dict::DEF.Units = was;
  EXPECT_EQ(QuoteWizardSpec().paper_value, WizardSpec::PaperValue::Units);
}

TEST(QuoteWizardSpec, PreviewerOutputsAndFooter) {
  const WizardSpec w = QuoteWizardSpec();
  EXPECT_EQ(w.frame.previewer.options, (std::array<std::uint8_t, 6>{16, 0, 1, 132, 128, 115}));
  EXPECT_EQ(w.frame.previewer.page_text, "PageNumber##");
  EXPECT_EQ(w.frame.previewer.col_correction, 500);
  EXPECT_EQ(w.frame.previewer.row_correction, 10);
  EXPECT_EQ(w.frame.output.pdf_subject, "PrintQuoteWizard");
  EXPECT_EQ(w.frame.output.spreadsheet_stem, "Quote_wizard");
  std::string error;
  EXPECT_EQ(WizardFooterBand(wizards::LoadControls(w.tables, error)), 488);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace tv::lib::testing
