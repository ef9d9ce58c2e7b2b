// The profit summary over the demo data's jobs invoiced in May and June
// 2025: the price a job is shown at, and rates of the printed sums.
#include "library/listings/PrintProfitSummary_report.h"

#include <sstream>

#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ProfitSummaryTest : public StockSalesTest {
 protected:
  ProfitSummaryTest() : StockSalesTest({"report$PrintProfitSummary_report"}) {}
  std::string Run(const std::string& more = "") {
    std::string text;
    EXPECT_EQ(RunWith(Script("press 11\nchoose SELECTDATE 2025-05-02\npress 13\nchoose SELECTDATE 2025-06-30\n" + more),
                      [] { PrintProfitSummary(); }, &text),
              1);
    return text;
  }
  static std::vector<std::string> Jobs(const std::string& text) {
    return Leading(text, {"998", "999", "1000", "1001", "1002", "1003", "1004"});
  }
};

TEST_F(ProfitSummaryTest, CostedJobsInvoicedInTheRangeOfTheirCompany) {
  EXPECT_EQ(Jobs(Run()), (std::vector<std::string>{"998", "999", "1000", "1002"}));
}

TEST_F(ProfitSummaryTest, AJobNeedingNoInvoiceShowsNoValue) {
  const std::string text = Run();
  // 1002 needs no invoice: its 500.00 is neither shown nor summed.
  EXPECT_EQ(LineWith(text, "Surf school").find("\xA3" "500.00  "), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Total:").find("\xA3" "2,455.00"), std::string::npos) << text;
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

}  // namespace
}  // namespace tv::lib::testing
