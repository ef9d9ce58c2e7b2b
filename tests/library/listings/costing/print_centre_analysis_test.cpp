// The cost-centre analysis over the demo data's April entries: the link
// walk reaches each entry once per centre, whatever number of links reach
// it, and the totals are sqlite3's over those entries.
#include "library/framework/tag_sets.h"
#include "library/listings/costing/PrintCentreAnalysis_report.h"
#include "library/listings/costing/costing_analyses.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class CentreAnalysisTest : public StockSalesTest {
 protected:
  CentreAnalysisTest() : StockSalesTest({"report$PrintCentreAnalysis_report"}) {}
  std::string Run(const std::string& more = "", const char* from = "2025-04-01",
                  const char* to = "2025-04-30") {
    std::string text;
    RunWith(
        Script(std::string("press 11\nchoose SELECTDATE ") + from + "\npress 13\nchoose SELECTDATE " + to +
               "\n" + more),
        [] { PrintCentreAnalysis(); }, &text);
    return text;
  }
};

TEST_F(CentreAnalysisTest, EachLinkKindReachesItsItemsEntriesOnce) {
  // Department 5 and labour item 8 both reach entry 13002; the machine
  // link reaches nothing (no labour item of that machine); the lower-case
  // "u" link is no operator link.
  const std::vector<std::int32_t> ids =
      costing::CentreEntries(15101, DateFromYmd(2025, 4, 1), DateFromYmd(2025, 4, 30));
  // The operator's entries come in the order of their dates.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{13002, 13007, 13008, 13015, 13003, 13017, 13004}));
  // The range bounds the start dates: 2 to 3 April keeps the material and the guillotine.
  EXPECT_EQ(costing::CentreEntries(15101, DateFromYmd(2025, 4, 2), DateFromYmd(2025, 4, 3)),
            (std::vector<std::int32_t>{13002, 13007}));
  EXPECT_TRUE(costing::CentreEntries(15103, DateFromYmd(2025, 4, 1), DateFromYmd(2025, 4, 30)).empty());
}

TEST_F(CentreAnalysisTest, TheDoublyLinkedEntryCountsOnceInTheTotal) {
  const std::string text = Run();
  const std::string cost =
      One("SELECT printf('%.2f', SUM(Cost) / 100.0) FROM ENTRIES WHERE EntryID IN "
          "(13002, 13007, 13008, 13003, 13017, 13004, 13015)");
  ASSERT_EQ(cost, "221.92");
  const std::string total = LineWith(text, "Total:");
  EXPECT_NE(total.find("\xA3" + cost), std::string::npos) << text;
  // One line for the guillotine, not two.
  std::size_t lines = 0;
  for (std::size_t at = text.find("Guillotine  "); at != std::string::npos;
       at = text.find("Guillotine  ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << text;  // its line and its code subtotal
  // Company 2's centre and the centre without links print nothing.
  EXPECT_EQ(text.find("RSCOST"), std::string::npos) << text;
  EXPECT_EQ(text.find("NOLINKS"), std::string::npos) << text;
}

TEST_F(CentreAnalysisTest, RatesAreRatesOfTheCentresTotals) {
  const std::string text = Run();
  // Direct 3.33 (1.33 + 0.5 + 1.5, the direct labour hours), budget 10.00:
  // variance -6.67, -66.70% of the budget.
  const std::string subtotal = LineWith(text, "Budgeted hrs/qty:");
  EXPECT_NE(subtotal.find("-6.67"), std::string::npos) << subtotal;
  EXPECT_NE(subtotal.find("-66.70%"), std::string::npos) << subtotal;
}

TEST_F(CentreAnalysisTest, SummaryPrintsNoEntryLines) {
  const std::string text = Run("check 14\n");
  EXPECT_EQ(LineWith(text, "04/04/2025 10:00"), "") << text;
  EXPECT_NE(LineWith(text, "Average(s):"), "") << text;
  EXPECT_NE(LineWith(text, "Total:")
                .find("\xA3"
                      "221.92"),
            std::string::npos)
      << text;
}

TEST_F(CentreAnalysisTest, ARangeWithoutEntriesPrintsNoCentre) {
  const std::string text = Run("", "2024-06-01", "2024-06-30");
  EXPECT_EQ(text.find("COSTLAB"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
