// The value-added report over the demo data's jobs invoiced in May 2025:
// the invoice range, and the group and run rates of the printed sums.
#include <sstream>

#include "library/listings/costing/PrintValueAdded_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ValueAddedTest : public StockSalesTest {
 protected:
  ValueAddedTest() : StockSalesTest({"report$PrintValueAdded_report"}) {}
  // May typed in through the calendars, then `more` (a sort, the boxes).
  std::string Run(const std::string& more = "") {
    std::string text;
    EXPECT_EQ(
        RunWith(
            Script("press 11\nchoose SELECTDATE 2025-05-02\npress 13\nchoose SELECTDATE 2025-05-31\n" + more),
            [] { PrintValueAdded(); }, &text),
        1);
    return text;
  }
  static std::vector<std::string> Jobs(const std::string& text) {
    return Leading(text, {"998", "999", "1000", "1001", "1002", "1003", "1004"});
  }
  static std::vector<std::string> Footers(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Records:") != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(ValueAddedTest, CostedJobsInvoicedInTheRangeBothEndsIncluded) {
  // 1000 is invoiced on the range's last day, 1002 the day after; 1001 in April.
  const std::string text = Run();
  EXPECT_EQ(Jobs(text), (std::vector<std::string>{"998", "999", "1000"})) << text;
}

TEST_F(ValueAddedTest, GroupRatesAreRatesOfTheGroupsPrintedSums) {
  const std::string text = Run("pick 19 2\ncheck 20\n");
  EXPECT_NE(text.find("ACME - Acme Widgets Ltd"), std::string::npos) << text;
  const std::vector<std::string> footers = Footers(text);
  ASSERT_EQ(footers.size(), 2u) << text;
  // ACME: value added 1,680.00 and profit 580.00 over 2,310.00; the jobs'
  // own rates (69.05%, 73.54%) average otherwise.
  EXPECT_NE(footers[0].find("\xA3"
                            "1,680.00"),
            std::string::npos)
      << footers[0];
  EXPECT_NE(footers[0].find("72.73%"), std::string::npos) << footers[0];
  EXPECT_NE(footers[0].find("25.11%"), std::string::npos) << footers[0];
  EXPECT_NE(footers[1].find("58.62%"), std::string::npos) << footers[1];
  EXPECT_NE(footers[1].find("17.24%"), std::string::npos) << footers[1];
}

TEST_F(ValueAddedTest, TheTotalBandPrintsTheRunsTotals) {
  // With groups on, the last group's rates would otherwise close the run.
  for (const std::string more : {"", "pick 19 2\ncheck 20\n"}) {
    SCOPED_TRACE(more);
    const std::string total = LineWith(Run(more), "Total:");
    // 1,765.00 and 605.00 over 2,455.00.
    EXPECT_NE(total.find("\xA3"
                         "2,455.00"),
              std::string::npos)
        << total;
    EXPECT_NE(total.find("\xA3"
                         "1,765.00"),
              std::string::npos)
        << total;
    EXPECT_NE(total.find("71.89%"), std::string::npos) << total;
    EXPECT_NE(total.find("24.64%"), std::string::npos) << total;
  }
}

TEST_F(ValueAddedTest, SummaryPrintsNoDetailLineButCountsEveryJob) {
  const std::string text = Run("pick 19 2\ncheck 20\ncheck 21\n");
  EXPECT_TRUE(Jobs(text).empty()) << text;
  EXPECT_NE(LineWith(text, "Total:").find(" 3 "), std::string::npos) << text;
}

TEST_F(ValueAddedTest, RepGroupsAreHeadedByTheRepsName) {
  const std::string text = Run("pick 19 5\ncheck 20\n");
  EXPECT_NE(text.find("Jane Rep"), std::string::npos) << text;
}

TEST_F(ValueAddedTest, ATypedJobTypeNotOnFileOpensTheList) {
  // LEAFLETX is no job type: the list opens and LEAFLET is chosen.
  const std::string text = Run("type 18 LEAFLETX\nchoose SELECTJOBTYPE LEAFLET\n");
  EXPECT_EQ(Jobs(text), (std::vector<std::string>{"1000"})) << text;
}

TEST_F(ValueAddedTest, SubtotalsStartOnSoASummaryNeedsNoMore) {
  const std::string text = Run("check 21\n");
  EXPECT_TRUE(Jobs(text).empty()) << text;
  EXPECT_NE(LineWith(text, "Total:").find(" 3 "), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
