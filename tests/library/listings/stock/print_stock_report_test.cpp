// The stock list over the demo data's stock items: which items it lists for
// each criterion, and its group and run counts, against sqlite3's.
#include <algorithm>

#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintStockReport_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class StockReportTest : public StockSalesTest {
 protected:
  StockReportTest() : StockSalesTest({"report$PrintStockReport_report"}) {}
  std::string Run(const std::string& window, int* response = nullptr) {
    std::string text;
    const int r = RunWith(
        Script(window), [] { PrintStockReport(); }, &text);
    if (response) *response = r;
    return text;
  }
  // The codes of the company's stocked items `where`, in code order.
  std::vector<std::string> Codes(const std::string& where) {
    return Sql("SELECT Code FROM MATERIAL WHERE Stock = 1 AND CompanyNo IN (0, 1) AND " + where +
               " ORDER BY UPPER(Code)");
  }
};

// The first word of each line that is one of `codes`, in order.
std::vector<std::string> Listed(const std::string& text, std::vector<std::string> codes) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return Leading(text, codes);
}

TEST_F(StockReportTest, TheItemsEachCriterionKeeps) {
  struct Case {
    const char* window;
    const char* where;
  };
  const Case cases[] = {
      {"", "StockType = 'Material'"},
      {"type LOC:Supplier MILL\n", "StockType = 'Material' AND Supplier = 'MILL'"},
      {"check LOC:OnHandOnly\n", "StockType = 'Material' AND OnHand > 0"},
      {"pick LOC:StockType 2\n", "StockType = 'Product'"},
      {"pick LOC:StockType 3\n", "1"},
      {"type LOC:Location SHELF-B\n", "StockType = 'Material' AND Location = 'SHELF-B'"},
      {"pick LOC:Category 6\n", "StockType = 'Material' AND Category = 'Sundry'"},
      // Products have no categories of their own: a category chosen before narrows nothing.
      {"pick LOC:Category 6\npick LOC:StockType 2\n", "StockType = 'Product'"},
      // A query on the supplier is asked of each item through its alias.
      {"press 21\nchoose TC_QWIZARD \"SUP:Code = 'MILL'\"\n", "StockType = 'Material' AND Supplier = 'MILL'"},
  };
  const std::vector<std::string> every = Codes("1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    int response = 0;
    const std::string text = Run(c.window, &response);
    ASSERT_EQ(response, 1) << text;
    EXPECT_EQ(Listed(text, every), Codes(c.where)) << text;
    EXPECT_EQ(text.find("RS-"), std::string::npos) << text;
  }
}

TEST_F(StockReportTest, GroupsCountTheirItemsAndTheRunAll) {
  // By supplier with subtotals: MILL's two, and every material.
  const std::string text = Run("pick LOC:SortBy 2\n");
  const std::string all =
      One("SELECT COUNT(*) FROM MATERIAL WHERE Stock = 1 AND CompanyNo IN (0, 1) AND "
          "StockType = 'Material'");
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find(" " + all), std::string::npos) << all << "\n" << text;
  int groups = 0;
  for (auto at = text.find("Subtotal:"); at != std::string::npos; at = text.find("Subtotal:", at + 1))
    ++groups;
  EXPECT_EQ(
      std::to_string(groups),
      One("SELECT COUNT(DISTINCT UPPER(Supplier)) FROM MATERIAL WHERE Stock = 1 AND CompanyNo IN (0, 1) AND "
          "StockType = 'Material'"))
      << text;
  // Without subtotals neither groups nor totals.
  const std::string plain = Run("pick LOC:SortBy 2\ncheck LOC:Subtotal 0\n");
  EXPECT_EQ(LineWith(plain, "Subtotal:"), "");
  EXPECT_EQ(LineWith(plain, "Totals:"), "");
}

TEST_F(StockReportTest, OnlyTheItemsPickedInTheCallNarrowIt) {
  // Items tagged before the call do not narrow it: the set starts empty.
  dict::SetTag_PtrM(tagset::kMaterials, 14001);
  const std::string text = Run("");
  EXPECT_EQ(Listed(text, Codes("1")), Codes("StockType = 'Material'")) << text;
  EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kMaterials), 0);
}

}  // namespace
}  // namespace tv::lib::testing
