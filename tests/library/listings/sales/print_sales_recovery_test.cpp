// The sales recovery reports over the demo data's jobs invoiced at the end
// of April: the selection they share, the by-job report's profit and rate
// per recovery category, and the list's totals and overall rate.
#include <regex>

#include "library/listings/sales/PrintSalesRecoveryJob_report.h"
#include "library/listings/sales/PrintSalesRecoveryList_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class SalesRecoveryTest : public StockSalesTest {
 protected:
  SalesRecoveryTest()
      : StockSalesTest({"report$PrintSalesRecoveryJob_report", "report$PrintSalesRecoveryList_report"}) {}
  template <class F>
  std::string Run(F procedure, const char* from = "26/04/2025", const char* to = "30/04/2025") {
    std::string text;
    EXPECT_EQ(RunWith(Script(std::string("type LOC:Starting ") + from + "\ntype LOC:Ending " + to + "\n"),
                      procedure, &text),
              1);
    return text;
  }
};

TEST_F(SalesRecoveryTest, BothListTheJobsInvoicedInTheRangeThatCarryACost) {
  for (bool by_job : {true, false}) {
    SCOPED_TRACE(by_job);
    const std::string text =
        by_job ? Run([] { PrintSalesRecoveryJob(); }) : Run([] { PrintSalesRecoveryList(); });
    EXPECT_NE(text.find("14021 "), std::string::npos) << text;
    EXPECT_NE(text.find("14022 "), std::string::npos) << text;  // invoiced on the ending day
    EXPECT_EQ(text.find("14023 "), std::string::npos) << text;  // no actual cost
    EXPECT_EQ(text.find("14024 "), std::string::npos) << text;  // invoiced the day after
    EXPECT_EQ(text.find("13004 "), std::string::npos) << text;  // the day before the start
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Records:\s+2\s)"))) << text;
  }
}

TEST_F(SalesRecoveryTest, EachCategoryShowsItsProfitAndItsRateOfTheSell) {
  const std::string text = Run([] { PrintSalesRecoveryJob(); });
  struct Case {
    const char* label;
    const char* profit;
    const char* rate;
  };
  // Job 14021, the first listed: each category's line.
  // A profit as printed: the sign before the currency, then the amount.
  const Case cases[] = {
      {"Material", R"([^-]\D{0,2}40\.00)", "40.00%"},
      {"Studio", R"(-\D{0,2}30\.00)", "-60.00%"},
      {"Repro", R"(\D0\.00 )", "0.00%"},        // nothing: profit 0.00 still shows
      {"Print", R"(-\D{0,2}25\.00)", "0.00%"},  // a cost without a sell: the negated cost, the run goes on
      {"Finishing", R"([^-]\D{0,2}50\.00)", "25.00%"},
      {"Outwork", R"([^-]\D{0,2}50\.00)", "16.67%"},
  };
  for (const auto& c : cases) {
    const std::string line = LineWith(text, c.label);
    EXPECT_TRUE(std::regex_search(line, std::regex(c.profit))) << c.label << ": " << line;
    EXPECT_NE(line.find(c.rate), std::string::npos) << c.label << ": " << line;
  }
  // The totals line is the job's own: its actual cost, not the categories' sum.
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find("575.00"), std::string::npos) << totals;
  EXPECT_NE(totals.find("1,000.00"), std::string::npos) << totals;
  EXPECT_NE(text.find("9021"), std::string::npos) << text;
  EXPECT_NE(text.find("Sales Recovery (Detailed)"), std::string::npos);
}

TEST_F(SalesRecoveryTest, AProfitPastNineDigitsKeepsItsSizeAndItsRate) {
  ASSERT_TRUE(
      db_->Exec("UPDATE ORDERS SET PaperSell = 1200000000, PaperCost = 0 WHERE OrderID = 14022").ok());
  const std::string text = Run([] { PrintSalesRecoveryJob(); });
  const auto at = text.find("14022 ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = LineWith(text.substr(at), "Material");
  EXPECT_NE(line.find("12,000,000.00"), std::string::npos) << line;
  EXPECT_NE(line.find("100.00%"), std::string::npos) << line;
}

TEST_F(SalesRecoveryTest, TheListsTotalsSumEveryColumnAndRateTheSums) {
  const std::string text = Run([] { PrintSalesRecoveryList(); });
  EXPECT_NE(text.find("Sales Recovery (Summary)"), std::string::npos);
  // The total band follows the jobs: its cost line, then its sell line.
  const std::size_t records = text.find("Records:");
  ASSERT_NE(records, std::string::npos) << text;
  const std::string band = text.substr(records);
  const std::string cost = LineWith(band, "Records:");
  const std::string sell = LineWith(band, "Sell");
  EXPECT_NE(cost.find("975.00"), std::string::npos) << cost;    // actual costs 575 + 400
  EXPECT_NE(cost.find("300.00"), std::string::npos) << cost;    // profits 200 + 100
  EXPECT_NE(cost.find("20.00%"), std::string::npos) << cost;    // 300 of 1,500
  EXPECT_NE(cost.find("160.00"), std::string::npos) << cost;    // material costs 60 + 100
  EXPECT_NE(sell.find("1,500.00"), std::string::npos) << sell;  // selling prices
  EXPECT_NE(sell.find("220.00"), std::string::npos) << sell;    // material sells 100 + 120
}

}  // namespace
}  // namespace tv::lib::testing
