// The stock valuation over the demo data's stock items: its totals equal
// sqlite3's sums of what it lists, and the balances under each item.
#include "library/listings/stock/PrintStockValuation_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

// Runs the stock valuation from scripted window choices and compares the text it saves with what
// sqlite3 reads from the same database. A case pairs the lines typed in the window with the SQL
// that should select the same items, so a change to a filter or sort needs both sides changed. The
// last two tests look inside the text instead, at the balances under one item and at a subtotal
// line.
class StockValuationTest : public StockSalesTest {
 protected:
  StockValuationTest() : StockSalesTest({"report$PrintStockValuation_report"}) {}
};

// The item list and its order are checked first, then the total, so a wrong total can be told from
// a wrong selection.
TEST_F(StockValuationTest, EveryCompletedRunEndsWithTheTotalsOfWhatItListed) {
  struct Case {
    const char* window;
    const char* where;  // the items listed, in SQL
    const char* value;  // the value column
    // Ends in the code, so that items of equal value or supplier have one fixed order to compare.
    const char* order;
  };
  const Case cases[] = {
      {"pick LOC:SortBy 5\n", "StockType = 'Material' AND OnHand <> 0", "BalanceCost",
       "BalanceCost, UPPER(Code)"},
      {"pick LOC:SortBy 6\n", "StockType = 'Material' AND OnHand <> 0", "BalanceSell",
       "BalanceSell, UPPER(Code)"},
      {"pick LOC:StockType 3\npick LOC:SortBy 1\n", "OnHand <> 0", "BalanceCost", "UPPER(Code)"},
      {"pick LOC:SortBy 2\ncheck LOC:Subtotal\n", "StockType = 'Material' AND OnHand <> 0", "BalanceCost",
       "UPPER(Supplier), UPPER(Code)"},
  };
  // Taken without the stock or company condition, so an item listed by mistake is still recognised
  // and fails the comparison. DISTINCT matters because Leading adds a line once for each matching
  // entry in this list.
  const std::vector<std::string> codes = Sql("SELECT DISTINCT Code FROM MATERIAL");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    std::string text;
    ASSERT_EQ(RunWith(
                  Script(c.window), [] { PrintStockValuation(); }, &text),
              1);
    const std::string where = std::string("Stock = 1 AND CompanyNo IN (0, 1) AND ") + c.where;
    EXPECT_EQ(Leading(text, codes), Sql("SELECT Code FROM MATERIAL WHERE " + where + " ORDER BY " + c.order))
        << text;
    // The columns hold ten-thousandths: a sum of 12345600 becomes 1234.56. Dividing by 10000.0
    // rather than 10000 keeps the pence.
    const std::string total = One("SELECT printf('%.2f', SUM(" + std::string(c.value) +
                                  ") / 10000.0) FROM MATERIAL WHERE " + where);
    const std::string totals = LineWith(text, "Totals:");
    // The pound sign (byte A3) fixes where the amount starts, so 50.00 is not found inside 150.00.
    EXPECT_NE(totals.find("\xA3" + total), std::string::npos) << total << "\n" << totals;
    EXPECT_EQ(text.find("RIVERSIDE"), std::string::npos);
  }
}

TEST_F(StockValuationTest, AnItemsBalancesFollowItWithoutTheEmptyOnes) {
  struct Case {
    const char* window;
    bool zero_shown;
  };
  const Case cases[] = {{"", false}, {"check LOC:IgnoreIfZero 0\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    std::string text;
    ASSERT_EQ(
        RunWith(
            Script(std::string(c.window) + "pick LOC:SortBy 1\n"), [] { PrintStockValuation(); }, &text),
        1);
    // RO-076 holds 76 in MAIN and nothing in ANNEX (balance B14004).
    const auto item = text.find("RO-076");
    ASSERT_NE(item, std::string::npos) << text;
    // Sorting by code puts RO-080 after RO-076. If it were not listed, substr would stop at the
    // end of the text.
    const auto next = text.find("RO-080", item);
    const std::string block = text.substr(item, next - item);
    EXPECT_NE(block.find("B14003"), std::string::npos) << block;
    // One comparison serves both cases: the empty balance must be there when asked for and absent
    // otherwise.
    EXPECT_EQ(block.find("B14004") != std::string::npos, c.zero_shown) << block;
  }
}

// Each group footer leads with the average cost of its stock item.
TEST_F(StockValuationTest, GroupFootersLeadWithTheAverageCost) {
  std::string text;
  ASSERT_EQ(RunWith(
                Script("pick LOC:SortBy 2\ncheck LOC:Subtotal\n"), [] { PrintStockValuation(); }, &text),
            1);
  const std::string footer = LineWith(text, "Subtotal:");
  const auto subtotal = footer.find("Subtotal:");
  ASSERT_NE(subtotal, std::string::npos) << text;
  // Only the text left of the caption is searched, so an amount to its right cannot satisfy the
  // check.
  EXPECT_NE(footer.substr(0, subtotal).find('\xA3'), std::string::npos) << footer;
}

}  // namespace
}  // namespace tv::lib::testing
