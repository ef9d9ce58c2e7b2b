// The estimate outcomes over the demo data's April estimates: only lost
// ones, the estimates without a result code on request, the tagged result
// codes, and each group's share of the whole run known before it prints.
#include <regex>

#include "library/listings/sales/PrintOutcomes_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class OutcomesTest : public StockSalesTest {
 protected:
  OutcomesTest() : StockSalesTest({"report$PrintOutcomes_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    dict::NEWTAG_PTRM(9);
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(9);
    StockSalesTest::TearDown();
  }
  std::string Run(const std::string& window) {
    std::string text;
    EXPECT_EQ(RunWith(
                  Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n" + window),
                  [] { PrintOutcomes(); }, &text),
              1);
    return text;
  }
};

bool Lists(const std::string& text, const char* number) { return text.find(number) != std::string::npos; }

TEST_F(OutcomesTest, LostEstimatesWithTheirResultCodeOrOnRequestWithout) {
  struct Case {
    const char* window;
    std::int32_t tagged;   // a result code tagged in set 9 before the run; 0: none
    bool priced, uncoded;  // 14005 (code PRICE) and 14006 (no code) listed
  };
  const Case cases[] = {
      {"", 0, true, false},
      {"check LOC:NoResult 1\n", 0, true, true},
      {"check LOC:NoResult 1\n", 14002, false, true},  // another code tagged: PRICE left out
      {"", 14001, true, false},
      {"", 14002, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + std::to_string(c.tagged));
    dict::NEWTAG_PTRM(9);
    if (c.tagged) dict::SetTag_PtrM(9, c.tagged);
    // An empty run prints no page and ends cancelled.
    if (!c.priced && !c.uncoded) {
      EXPECT_EQ(RunWith(Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n" +
                               std::string(c.window)),
                        [] { PrintOutcomes(); }),
                2);
      continue;
    }
    const std::string text = Run(c.window);
    EXPECT_EQ(Lists(text, "14005 "), c.priced) << text;
    EXPECT_EQ(Lists(text, "14006 "), c.uncoded) << text;
    // Won, pending and incomplete estimates never appear.
    for (const char* other : {"14001 ", "14002 ", "14003 ", "14007 ", "14008 ", "14009 "})
      EXPECT_FALSE(Lists(text, other)) << other << text;
  }
  // A selection of result codes lasts for one call.
  EXPECT_EQ(dict::CNTTAG_PTRM(9), 0);
}

TEST_F(OutcomesTest, AResultCodeGroupIsHeadedByTheCodeAndItsDescription) {
  const std::string text = Run("pick LOC:SortBy 1\n");
  EXPECT_NE(text.find("PRICE - Beaten on price"), std::string::npos) << text;
}

TEST_F(OutcomesTest, ALongNoteWrapsWhole) {
  ASSERT_TRUE(
      db_->Exec("UPDATE QUOTES SET ResultNote = 'Client chose a cheaper local printer after our second "
                "revision; revisit for the autumn run' WHERE QuoteID = 14005")
          .ok());
  const std::string text = Run("");
  EXPECT_NE(text.find("autumn run"), std::string::npos) << text;
}

TEST_F(OutcomesTest, EachGroupsShareOfTheWholeRunIsKnownAsItPrints) {
  // Grouped by result code, the two lost estimates are a group each: the
  // first footer already shows half of the run, counted before printing.
  const std::string text = Run("check LOC:NoResult 1\npick LOC:SortBy 1\n");
  std::vector<std::string> shares;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Proportion:") != std::string::npos) shares.push_back(line);
  ASSERT_EQ(shares.size(), 2u) << text;
  for (const auto& line : shares) {
    EXPECT_NE(line.find("50.00%"), std::string::npos) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(Records:\s+1\s)"))) << line;
  }
  // Each footer's profit rate is its own group's: 30 of 180, -5 of 55.
  EXPECT_TRUE(shares[0].find("16.67%") != std::string::npos || shares[1].find("16.67%") != std::string::npos)
      << text;
  EXPECT_TRUE(shares[0].find("-9.09%") != std::string::npos || shares[1].find("-9.09%") != std::string::npos)
      << text;
  // The run: 25 of 235.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Records:\s+2\s[^\n]*)"))) << text;
  const std::string total = m.str();
  EXPECT_NE(total.find("10.64%"), std::string::npos) << text;
  EXPECT_NE(total.find("235.00"), std::string::npos) << total;
}

}  // namespace
}  // namespace tv::lib::testing
