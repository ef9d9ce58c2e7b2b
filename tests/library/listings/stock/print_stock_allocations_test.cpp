// The stock allocations report over the demo data's allocations: which it
// lists, and the group and run sums of what was allocated, issued and is
// outstanding, against sqlite3's.
#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintStockAllocations_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class StockAllocationsTest : public StockSalesTest {
 protected:
  StockAllocationsTest() : StockSalesTest({"report$PrintStockAllocations_report"}) {}
  std::string Run(const std::string& window, int* response = nullptr) {
    std::string text;
    const int r = RunWith(
        Script(window), [] { PrintStockAllocations(); }, &text);
    if (response) *response = r;
    return text;
  }
  // The count and the sums of allocated, issued and outstanding quantities
  // of the company's allocations of stocked items `where`, as the totals
  // band prints them.
  std::string Totals(const std::string& where) {
    return One(
        "SELECT printf('%d %.2f %.2f %.2f', COUNT(*), SUM(a.InQty) / 100.0, SUM(a.IssuedQty) / 1000000.0, "
        "SUM(a.BalanceQty) / 1000000.0) FROM STOCKACTIVITY a JOIN MATERIAL m ON m.MaterialID = a.MaterialID "
        "WHERE m.Stock = 1 AND UPPER(a.Type) = 'SA' AND a.CompanyNo IN (0, 1) AND " +
        where);
  }
};

std::string Squeeze(const std::string& line) {
  std::istringstream words(line);
  std::string out, w;
  while (words >> w)
    if (w != "|Totals:" && w != "Totals:" && w != "|") out += (out.empty() ? "" : " ") + w;
  if (!out.empty() && out.back() == '|') out.pop_back();
  return out;
}

TEST_F(StockAllocationsTest, TheOutstandingAllocationsOfTheStockTypeWithTheirSums) {
  struct Case {
    const char* window;
    const char* where;
    std::vector<const char*> listed, left_out;
  };
  const Case cases[] = {
      // Materials with something outstanding; Silk issued in full is left out.
      {"",
       "m.StockType = 'Material' AND a.BalanceQty > 0",
       {"Gloss for the catalogue", "SA movement"},
       {"Silk for the catalogue", "Mugs for the catalogue", "Mugs received"}},
      {"check LOC:OutstandingOnly 0\n",
       "m.StockType = 'Material'",
       {"Silk for the catalogue"},
       {"Mugs for the catalogue"}},
      {"pick LOC:StockType 3\n",
       "a.BalanceQty > 0",
       {"Mugs for the catalogue", "Gloss for the catalogue"},
       {}},
      {"pick LOC:StockType 2\ncheck LOC:OutstandingOnly 0\n",
       "m.StockType = 'Product'",
       {"Mugs for the catalogue"},
       {"Gloss for the catalogue"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    int response = 0;
    const std::string text = Run(c.window, &response);
    ASSERT_EQ(response, 1);
    for (const char* l : c.listed) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    for (const char* l : c.left_out) EXPECT_EQ(text.find(l), std::string::npos) << l << "\n" << text;
    // The totals band: count, then issued, outstanding and allocated as laid out.
    const std::string want = Totals(c.where);
    std::istringstream w(want);
    std::string count, allocated, issued, balance;
    w >> count >> allocated >> issued >> balance;
    EXPECT_EQ(Squeeze(LineWith(text, "Totals:")), count + " " + allocated + " " + issued + " " + balance)
        << want << "\n"
        << text;
  }
}

TEST_F(StockAllocationsTest, GroupedByJobWithTheJobsTitle) {
  const std::string text = Run("check LOC:OutstandingOnly 0\n");
  EXPECT_NE(text.find("998 Spring catalogue"), std::string::npos) << text;
  // The allocation of no job and the catalogue's two.
  EXPECT_NE(Squeeze(LineWith(text, "Subtotal:")).find("Subtotal: 1 5.00 0.00 105.00"), std::string::npos)
      << text;
}

TEST_F(StockAllocationsTest, ASummaryKeepsTheSumsWithoutTheLines) {
  const std::string text = Run("check LOC:OutstandingOnly 0\ncheck LOC:Summary\n");
  EXPECT_EQ(text.find("Gloss for the catalogue"), std::string::npos) << text;
  EXPECT_NE(text.find("998 Spring catalogue"), std::string::npos) << text;
  EXPECT_EQ(Squeeze(LineWith(text, "Totals:")), Totals("m.StockType = 'Material'")) << text;
}

TEST_F(StockAllocationsTest, SuppliersTaggedBeforeTheCallNarrowItItemsDoNot) {
  dict::SetTag_PtrM(tagset::kMaterials, 14002);
  std::string text = Run("");
  EXPECT_NE(text.find("Gloss for the catalogue"), std::string::npos) << text;
  dict::SetTag_PtrM(tagset::kSuppliers, 13001);  // no allocation names a supplier
  int response = 0;
  text = Run("", &response);
  EXPECT_EQ(response, 2);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tv::lib::testing
