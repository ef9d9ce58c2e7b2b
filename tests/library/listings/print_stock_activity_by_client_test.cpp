// The stock activity by client over the demo data's April movements of the
// two clients' mugs: the kinds it lists, its groups of one client each, the
// products' on-hand and balance at sell counted once, and the unattended
// PDF.
#include "library/listings/PrintStockActivityByClient_report.h"

#include "library/framework/tag_sets.h"
#include "library/output/output_request.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class StockByClientTest : public StockSalesTest {
 protected:
  StockByClientTest() : StockSalesTest({"report$PrintStockActivityByClient_report"}) {}
  static constexpr const char* kApril = "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n";
  // The run's text output; its answer in `response`.
  std::string Run(const std::string& window, int* response = nullptr) {
    std::string text;
    const int r = RunWith(Script(std::string(kApril) + window), [] { PrintStockActivityByClient(""); }, &text);
    if (response) *response = r;
    return text;
  }
  // Balances at sell in pounds, as sqlite3 holds them.
  std::string Sell(const std::string& ids) {
    return "\xA3" + One("SELECT printf('%.2f', SUM(BalanceSell) / 10000.0) FROM MATERIAL WHERE MaterialID IN (" + ids +
                        ")");
  }
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(StockByClientTest, TheTickedKindsOfClientProductsInAnyLetterCase) {
  struct Case {
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const Case cases[] = {
      // "sr" is a receipt; purchase-order lines, materials' lines and a May line never show.
      {"",
       {"Mugs received for Acme", "One mug broken", "Mugs returned by Acme", "SI movement", "Mugs received for Cafe",
        "Mugs sent to Cafe"},
       {"Mugs for the catalogue", "Mugs on order", "Mugs sent in May", "Gloss for the catalogue", "RIVERSIDE"}},
      {"check LOC:Allocations\n", {"Mugs for the catalogue"}, {"Mugs on order"}},
      {"check LOC:Receipts 0\n",
       {"One mug broken", "Mugs sent to Cafe"},
       {"Mugs received for Acme", "Mugs returned by Acme", "Mugs received for Cafe"}},
      {"type LOC:Office STORE\n", {"One mug broken"}, {"Mugs received for Acme", "Mugs sent to Cafe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    int response = 0;
    const std::string text = Run(c.window, &response);
    ASSERT_EQ(response, 1);
    for (const char* l : c.listed) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    for (const char* l : c.left_out) EXPECT_EQ(text.find(l), std::string::npos) << l << "\n" << text;
  }
}

TEST_F(StockByClientTest, EveryGroupIsOneClientsWhateverTheyShare) {
  // Both clients' mugs have the code MUG-LOGO, lines by JSR and all in the
  // MAIN warehouse: a group per client and value, never one across the two.
  struct Case {
    int sort;
    int groups;
  };
  for (const Case c : {Case{1, 2}, Case{4, 3}, Case{5, 4}, Case{9, 2}}) {
    SCOPED_TRACE(c.sort);
    const std::string text = Run("pick LOC:SortBy " + std::to_string(c.sort) + "\n");
    EXPECT_EQ(Count(text, "Subtotal:"), c.groups) << text;
    EXPECT_EQ(Count(text, "Totals:"), 1) << text;
  }
}

TEST_F(StockByClientTest, FootersAndTotalsCountEachProductOnce) {
  const std::string text = Run("");
  // Acme's four lines of one mug: its balance once.
  EXPECT_NE(text.find("Acme Widgets Ltd"), std::string::npos) << text;
  EXPECT_NE(text.find(Sell("14007")), std::string::npos) << Sell("14007") << "\n" << text;
  EXPECT_NE(text.find(Sell("14008")), std::string::npos) << Sell("14008") << "\n" << text;
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find(Sell("14007, 14008")), std::string::npos) << Sell("14007, 14008") << "\n" << totals;
  EXPECT_EQ(Count(text, "On-hand:"), 2) << text;
  EXPECT_NE(LineWith(text, "On-hand:").find("20.00"), std::string::npos) << text;
}

TEST_F(StockByClientTest, WithoutSubtotalsNoGroupsNorTotals) {
  const std::string text = Run("check LOC:Subtotal 0\n");
  EXPECT_EQ(Count(text, "Subtotal:"), 0) << text;
  EXPECT_EQ(Count(text, "Totals:"), 0) << text;
  EXPECT_NE(text.find("Mugs received for Cafe"), std::string::npos) << text;
}

TEST_F(StockByClientTest, ClientsTaggedBeforeTheCallNarrowItProductsDoNot) {
  dict::SetTag_PtrM(tagset::kClients, 3);
  dict::SetTag_PtrM(tagset::kMaterials, 14007);
  const std::string text = Run("");
  EXPECT_NE(text.find("Mugs received for Cafe"), std::string::npos) << text;
  EXPECT_EQ(text.find("Mugs received for Acme"), std::string::npos) << text;
  // The window's close empties the sets.
  EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kClients), 0);
}

}  // namespace
}  // namespace tv::lib::testing
