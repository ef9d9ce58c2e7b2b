// The profit summary over the demo data's jobs invoiced in May and June
// 2025: the price a job is shown at, and rates of the printed sums.
#include <sstream>

#include "library/framework/tag_sets.h"
#include "library/listings/costing/PrintProfitSummary_report.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/tags.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ProfitSummaryTest : public StockSalesTest {
 protected:
  ProfitSummaryTest() : StockSalesTest({"report$PrintProfitSummary_report"}) {}
  std::string Run(const std::string& more = "", const std::string& from = "2025-05-02",
                  const std::string& to = "2025-06-30") {
    std::string text;
    EXPECT_EQ(RunWith(
                  Script("press 11\nchoose SELECTDATE " + from + "\npress 13\nchoose SELECTDATE " + to +
                         "\n" + more),
                  [] { PrintProfitSummary(); }, &text),
              1);
    return text;
  }
  static std::vector<std::string> Jobs(const std::string& text) {
    return Leading(text, {"998", "999", "1000", "1001", "1002", "1003", "1004"});
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kJobTypes);
    StockSalesTest::TearDown();
  }
  // April typed in, then `more`.
  std::string April(const std::string& more = "") { return Run(more, "2025-04-01", "2025-04-30"); }
  static std::vector<std::string> AprilJobs(const std::string& text) {
    return Leading(text,
                   {"1001", "14021", "14022", "14023", "14201", "14202", "14203", "14204", "14205", "14207"});
  }
  static std::string Ini() { return std::string(dict::GLO::LocalINIFile.view()); }
};

TEST_F(ProfitSummaryTest, CostedJobsInvoicedInTheRangeOfTheirCompany) {
  EXPECT_EQ(Jobs(Run()), (std::vector<std::string>{"998", "999", "1000", "1002"}));
}

TEST_F(ProfitSummaryTest, AJobNeedingNoInvoiceShowsNoValue) {
  const std::string text = Run();
  // 1002 needs no invoice: its 500.00 is neither shown nor summed.
  EXPECT_EQ(LineWith(text, "Surf school")
                .find("\xA3"
                      "500.00  "),
            std::string::npos)
      << text;
  EXPECT_NE(LineWith(text, "Total:")
                .find("\xA3"
                      "2,455.00"),
            std::string::npos)
      << text;
}

TEST_F(ProfitSummaryTest, RatesAreRatesOfThePrintedSums) {
  const std::string text = Run("pick 19 2\ncheck 20\n");
  std::vector<std::string> footers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Records:") != std::string::npos) footers.push_back(line);
  ASSERT_EQ(footers.size(), 3u) << text;
  // ACME: 580.00 over 2,310.00.
  EXPECT_NE(footers[0].find("25.11%"), std::string::npos) << footers[0];
  // The run: 655.00 over the 2,455.00 printed, not over the 2,955.00 stored.
  const std::string total = LineWith(text, "Total:");
  EXPECT_NE(total.find("26.68%"), std::string::npos) << total;
  EXPECT_EQ(total.find("22.17%"), std::string::npos) << total;
}

TEST_F(ProfitSummaryTest, TheJobTypesAndTheQueryNarrowTheRun) {
  const struct {
    const char* criteria;
    std::vector<std::string> jobs;
  } cases[] = {
      {"press \"Job-type(s)\"\nchoose SELECTJOBTYPE BROCHURE\n", {"998", "999"}},
      {"press \"&Query\"\nchoose TC_QWIZARD \"ORD:Code = 'DUNE'\"\n", {"1002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    dict::NEWTAG_PTRM(tagset::kJobTypes);
    const std::string text = Run(c.criteria);
    EXPECT_EQ(Jobs(text), c.jobs) << text;
  }
  // The header counts the tagged job types.
  dict::NEWTAG_PTRM(tagset::kJobTypes);
  const std::string text = Run("press \"Job-type(s)\"\nchoose SELECTJOBTYPE \"BROCHURE LEAFLET\"\n");
  EXPECT_NE(LineWith(text, "Job-type:").find(" 2"), std::string::npos) << text;
}

TEST_F(ProfitSummaryTest, UncostedJobsComeInAsTheIniFileSaysAndTheBoxIsRemembered) {
  PutIni("PrintProfitSummary", "IncludeUncosted", Value(1), Ini());
  const std::vector<std::string> with = AprilJobs(April());
  EXPECT_EQ(with.size(), 10u);
  EXPECT_NE(std::find(with.begin(), with.end(), "14207"), with.end());
  EXPECT_NE(std::find(with.begin(), with.end(), "14023"), with.end());
  April("check LOC:IncludeUncosted 0\n");
  EXPECT_EQ(GetIniLong("PrintProfitSummary", "IncludeUncosted", -1, Ini()), 0);
  EXPECT_EQ(AprilJobs(April()).size(), 8u);
}

TEST_F(ProfitSummaryTest, TheTitleIsTheWindowsCaptionAndTheSort) {
  EXPECT_NE(April().find("Profit summary report (Job-no)"), std::string::npos);
  EXPECT_NE(April("pick LOC:SortBy 2\n").find("Profit summary report (Client)"), std::string::npos);
}

}  // namespace
}  // namespace tv::lib::testing
