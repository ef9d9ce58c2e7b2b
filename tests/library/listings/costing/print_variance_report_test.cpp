// The variance report over the demo data's jobs approved in April 2025: the
// threshold, the job value and its order, and the rates of the printed sums.
#include "library/listings/costing/PrintVarianceReport_report.h"
#include "platform/core/datetime.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class VarianceReportTest : public StockSalesTest {
 protected:
  VarianceReportTest() : StockSalesTest({"report$PrintVarianceReport_report"}) {}
  // April typed in through the calendars, then `more` (a sort, a threshold).
  std::string Run(const std::string& more = "", std::int32_t start = 0, std::int32_t end = 0,
                  double threshold = 0) {
    std::string text;
    const std::string april =
        start == 0 ? "press 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n" : "";
    EXPECT_EQ(RunWith(
                  Script(april + more), [&] { PrintVarianceReport(start, end, threshold); }, &text),
              1);
    return text;
  }
  // The job numbers in the order the report lists them.
  static std::vector<std::string> Jobs(const std::string& text) {
    return Leading(text, {"998", "999", "1000", "1001", "1002", "1003", "1004"});
  }
};

TEST_F(VarianceReportTest, CostedJobsApprovedInTheRangeOfTheirCompany) {
  const std::string text = Run();
  // 1003 is company 2's, 1004 was approved on 1 May and has no actual cost.
  EXPECT_EQ(Jobs(text), (std::vector<std::string>{"998", "999", "1001", "1002", "1000"})) << text;
}

TEST_F(VarianceReportTest, TheThresholdKeepsRatesAtLeastThatFarFromZeroOnEitherSide) {
  const struct {
    const char* threshold;
    std::vector<std::string> jobs;
  } cases[] = {
      {"11.11", {"1001", "1002", "1000"}},  // 11.11 and -11.11 are listed, -9.09 and 7.14 are not
      {"-11.11", {"1001", "1002", "1000"}},
      {"16.68", {}},
      {"0", {"998", "999", "1001", "1002", "1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    std::string text;
    const int response = RunWith(
        Script(
            std::string(
                "press 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\ntype 14 ") +
            c.threshold + "\n"),
        [] { PrintVarianceReport(0, 0, 0); }, &text);
    EXPECT_EQ(Jobs(text), c.jobs) << text;
    EXPECT_EQ(response, c.jobs.empty() ? 2 : 1);
  }
}

TEST_F(VarianceReportTest, ParametersPresetTheWindow) {
  // 1 to 20 April and 11: 1001 (11.11%, approved on the 20th) alone.
  const std::string text = Run("", DateFromYmd(2025, 4, 1), DateFromYmd(2025, 4, 20), 11);
  EXPECT_EQ(Jobs(text), (std::vector<std::string>{"1001"})) << text;
  EXPECT_NE(text.find("11.00%"), std::string::npos) << text;
}

TEST_F(VarianceReportTest, ADayNumberThatIsNoDateIsRefusedWithOneLine) {
  const struct {
    std::int32_t start, end;
    const char* line;
  } cases[] = {
      {-5, -1, "The period's start -5 is no date"},
      {2147483647, 2147483647, "The period's start 2147483647 is no date"},
      {-2147483648, 2147483647, "The period's start -2147483648 is no date"},
      {DateFromYmd(2025, 4, 1), MaxDayNumber() + 1, "The period's end 2994627 is no date"},
      {DateFromYmd(2025, 4, 1), 0, "The period's end 0 is no date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text;
    EXPECT_EQ(RunWith(
                  Script(""), [&] { PrintVarianceReport(c.start, c.end, 0); }, &text),
              2);
    EXPECT_EQ(text, "");  // nothing printed, not the jobs never approved
    const auto messages = MessageTexts();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_NE(messages.front().find(c.line), std::string::npos) << messages.front();
  }
}

TEST_F(VarianceReportTest, ValueOrderIsTheOrderOfTheValuesPrinted) {
  // 1001 has no selling price: its value is its approved 250.00, which
  // places it between 145.00 and 420.00.
  const std::string text = Run("pick 15 7\n");
  EXPECT_EQ(Jobs(text), (std::vector<std::string>{"1000", "1001", "998", "1002", "999"})) << text;
  EXPECT_NE(LineWith(text, "Loyalty cards")
                .find("\xA3"
                      "250.00"),
            std::string::npos);
  const std::string desc = Run("pick 15 8\n");
  EXPECT_EQ(Jobs(desc), (std::vector<std::string>{"999", "1002", "998", "1001", "1000"})) << desc;
}

TEST_F(VarianceReportTest, GroupAndRunRatesAreRatesOfThePrintedSums) {
  // By client code: ACME (998, 999), CAFE (1001, 1000), DUNE (1002).
  const std::string text = Run("pick 15 5\ncheck 16\n");
  EXPECT_NE(text.find("ACME - Acme Widgets Ltd"), std::string::npos) << text;
  std::vector<std::string> footers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Subtotal:") != std::string::npos) footers.push_back(line);
  ASSERT_EQ(footers.size(), 3u) << text;
  // ACME: variance 70.00 over 1,730.00 actual is 4.05%, profit 580.00 over
  // 2,310.00 value is 25.11%; not the average of the jobs' rates.
  EXPECT_NE(footers[0].find("4.05%"), std::string::npos) << footers[0];
  EXPECT_NE(footers[0].find("25.11%"), std::string::npos) << footers[0];
  // CAFE: 0.00 over 300.00, 95.00 over 395.00.
  EXPECT_NE(footers[1].find("0.00%"), std::string::npos) << footers[1];
  EXPECT_NE(footers[1].find("24.05%"), std::string::npos) << footers[1];
  EXPECT_NE(footers[2].find("-11.11%"), std::string::npos) << footers[2];
  const std::string total = LineWith(text, "Total:");
  // 20.00 over 2,480.00 and 725.00 over 3,205.00.
  EXPECT_NE(total.find(" 0.81%"), std::string::npos) << total;
  EXPECT_NE(total.find("22.62%"), std::string::npos) << total;
  EXPECT_NE(total.find("\xA3"
                       "3,205.00"),
            std::string::npos)
      << total;
}

}  // namespace
}  // namespace tv::lib::testing
