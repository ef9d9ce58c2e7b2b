// The stock re-order report: which items it lists and what it suggests, as
// rules and as a run over the demo data's stock items.
#include "library/listings/stock/PrintStockReorders_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

TEST(ReorderListed, TheLevelRaisedByTheItemsOwnMarginElseTheRuns) {
  struct Case {
    const char *level, *own, *run, *quantity;
    bool include_no_level, listed;
  };
  const Case cases[] = {
      {"100", "10", "0", "110", true, true},  // equal to the limit stays
      {"100", "10", "0", "110.000001", true, false},
      {"100", "0", "10", "110", true, true},   // no margin of its own: the run's
      {"100", "5", "10", "106", true, false},  // its own margin wins
      {"100", "-2", "10", "109", true, true},  // a negative margin is none
      {"100", "0", "0", "100", true, true},
      {"100", "0", "0", "80", false, true},
      {"0", "0", "0", "5000", true, true},  // no level: listed when such items are
      {"0", "0", "0", "0", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReorderListed(D(c.level), D(c.own), D(c.run), D(c.quantity), c.include_no_level), c.listed)
        << c.level << " " << c.own << " " << c.run << " " << c.quantity;
}

TEST(SuggestedQuantity, TheDifferenceUpToWholePacks) {
  struct Case {
    const char *quantity, *level, *pack;
    bool projected;
    const char* want;
  };
  const Case cases[] = {
      {"80", "100", "12", false, "24"},  {"80", "100", "12", true, "36"},  // one pack more projected
      {"76", "100", "12", false, "24"},  {"105", "100", "12", false, "12"},
      {"70", "100", "0", false, "30"},   // no pack size: as it is
      {"88", "100", "12", false, "12"},  // a whole pack already
      {"99.5", "100", "0", false, "1"},  // part of a unit is a unit
      {"0", "0", "6", false, "0"},       {"3", "0", "6", false, "6"},
      {"90", "100", "2.5", false, "10"}, {"91", "100", "2.5", false, "10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuggestedQuantity(D(c.quantity), D(c.level), D(c.pack), c.projected), D(c.want))
        << c.quantity << " " << c.level << " " << c.pack << " " << c.projected;
}

class StockReordersTest : public StockSalesTest {
 protected:
  StockReordersTest() : StockSalesTest({"report$PrintStockReorders_report"}) {}
};

TEST_F(StockReordersTest, TheDemoItemsBelowTheirLevelWithTheirSuggestions) {
  std::string text;
  ASSERT_EQ(RunWith(
                Script("pick LOC:SortBy 2\n"), [] { PrintStockReorders(); }, &text),
            1);
  const std::vector<std::string> codes = Sql("SELECT DISTINCT Code FROM MATERIAL");
  // (Decimals are stored as whole numbers of their last place.)
  // Materials of company 1 and of none, in stock, at or below their level
  // (within its 10 % where it has one), or with none, by code.
  const auto want =
      Sql("SELECT Code FROM MATERIAL WHERE Stock = 1 AND CompanyNo IN (0, 1) AND StockType = 'Material' AND "
          "(ReOrder = 0 OR Available / 1e6 <= ReOrder / 1e2 * (100 + (CASE WHEN ReOrderThreshold > 0 THEN "
          "ReOrderThreshold / 1e2 ELSE 0 END)) / 100) ORDER BY UPPER(Code)");
  EXPECT_EQ(Leading(text, codes), want) << text;
  for (const auto& [code, suggested] : std::vector<std::pair<std::string, std::string>>{
           {"RO-080", "24"}, {"RO-076", "24"}, {"RO-105", "12"}, {"RO-PACK0", "30"}}) {
    const std::string line = LineWith(text, " " + code + " ");
    ASSERT_FALSE(line.empty()) << code << "\n" << text;
    EXPECT_EQ(line.substr(line.find_last_not_of(' ') + 1 - suggested.size(), suggested.size()), suggested)
        << line;
  }
  EXPECT_EQ(text.find("RO-115"), std::string::npos);
  EXPECT_EQ(text.find("RIVERSIDE"), std::string::npos);
  // Stock-code is no group: no subtotal and no totals band.
  EXPECT_EQ(text.find("Totals:"), std::string::npos);
  // The header shows the comparison as a check box, not as a digit.
  const std::string header = LineWith(text, "Use projected stock in comparison");
  const auto box = header.find("comparison"), threshold = header.find("Threshold:");
  ASSERT_NE(threshold, std::string::npos) << header;
  EXPECT_EQ(header.substr(box + 10, threshold - box - 10).find_first_not_of(' '), std::string::npos)
      << header;
}

}  // namespace
}  // namespace tv::lib::testing
