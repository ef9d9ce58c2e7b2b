// The stock activity report: which kinds of line it lists, and its group and
// run values, each stock item counted once, over the demo data's April lines.
#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintStockActivity_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

// Tests the kind filter first as a plain function, then through whole report runs. In the runs a
// script fills the report's window, the report writes text, and the test searches or counts in
// that text. RunWith hands back the response, 1 for a run that listed something and 2 for one that
// found nothing, so the tests check it along with the text. Expected money values are summed from
// the database rather than written down.
TEST(StockKindListed, TheTickedKindsInAnyCaseAndEveryOtherType) {
  const StockKinds usual;  // receipts, issues and adjustments
  StockKinds all;
  all.orders = all.allocations = true;
  StockKinds none{false, false, false, false, false};
  struct Case {
    const char* type;
    const StockKinds& kinds;
    bool listed;
  };
  // Letter case and trailing spaces do not matter: "sr" and "SI " follow the receipts and issues
  // ticks. A type outside the five kinds, even a blank one, has no tick to hide it and is listed
  // with all ticks off.
  const Case cases[] = {
      {"PO", usual, false}, {"SA", usual, false}, {"SR", usual, true}, {"sr", usual, true},
      {"SI ", usual, true}, {"Sj", usual, true},  {"PO", all, true},   {"sa", all, true},
      {"SI", none, false},  {"XX", none, true},   {"", none, true},
  };
  for (const auto& c : cases) EXPECT_EQ(StockKindListed(c.type, c.kinds), c.listed) << "'" << c.type << "'";
}

class StockActivityTest : public StockSalesTest {
 protected:
  StockActivityTest() : StockSalesTest({"report$PrintStockActivity_report"}) {}
  // Ends in a newline so that a case can append its own window lines.
  static constexpr const char* kApril = "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n";
};

using tv::testing::Count;

TEST_F(StockActivityTest, TheTickedKindsOfTheStockTypeWithinTheRange) {
  struct Case {
    const char* window;
    int po, sa, sr, sr_lower, si, sj;
  };
  // Types 2 and 3 check each other: 3 issues by default and 2 of type 2 make the 5 of type 3. The
  // last case types Ending again after kApril's 30/04, and the later entry is the one that holds.
  const Case cases[] = {
      {"", 0, 0, 1, 1, 3, 1},
      {"check LOC:POrders\ncheck LOC:Allocations\n", 1, 1, 1, 1, 3, 1},
      {"check LOC:Issues 0\ncheck LOC:Receipts 0\n", 0, 0, 0, 0, 0, 1},
      {"pick LOC:StockType 3\n", 0, 0, 1, 1, 5, 1},  // the products' issues too
      {"pick LOC:StockType 2\n", 0, 0, 0, 0, 2, 0},
      {"type LOC:Ending 09/04/2025\ncheck LOC:POrders\n", 1, 0, 0, 0, 0, 0},  // the range's both ends count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    std::string text;
    ASSERT_EQ(RunWith(
                  Script(std::string(kApril) + c.window), [] { PrintStockActivity(); }, &text),
              1);
    EXPECT_EQ(Count(text, "PO movement"), c.po) << text;
    EXPECT_EQ(Count(text, "SA movement"), c.sa) << text;
    // The count minds letter case, so the receipt stored as "sr" is counted apart from the "SR"
    // one; both follow the one receipts tick.
    EXPECT_EQ(Count(text, "SR movement"), c.sr) << text;
    EXPECT_EQ(Count(text, "sr movement"), c.sr_lower) << text;
    EXPECT_EQ(Count(text, "SI movement"), c.si) << text;
    EXPECT_EQ(Count(text, "SJ movement"), c.sj) << text;
    EXPECT_EQ(text.find("RIVERSIDE"), std::string::npos);
  }
}

TEST_F(StockActivityTest, GroupsAndTheRunValueEachItemOnce) {
  std::string text;
  ASSERT_EQ(RunWith(
                Script(std::string(kApril) + "pick LOC:SortBy 3\ncheck LOC:Subtotal\n"),
                [] { PrintStockActivity(); }, &text),
            1);
  // RO-076 has an issue and a receipt in the PAPER group: its value counts once.
  const std::string paper =
      One("SELECT printf('%.2f', SUM(BalanceCost) / 10000.0) FROM MATERIAL WHERE MaterialID IN (14001, "
          "14002, 14003)");
  // The run holds one item more than the PAPER group, 14004, so its value differs from the
  // group's. It is looked for in the totals line alone.
  const std::string run =
      One("SELECT printf('%.2f', SUM(BalanceCost) / 10000.0) FROM MATERIAL WHERE MaterialID IN (14001, "
          "14002, 14003, "
          "14004)");
  EXPECT_NE(text.find("\xA3" + paper), std::string::npos) << paper << "\n" << text;
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find("\xA3" + run), std::string::npos) << run << "\n" << totals;
  EXPECT_NE(LineWith(text, "Subtotal:"), "");
}

TEST_F(StockActivityTest, WithoutSubtotalsNoGroupBandsNorTotals) {
  std::string text;
  ASSERT_EQ(RunWith(
                Script(kApril), [] { PrintStockActivity(); }, &text),
            1);
  EXPECT_EQ(LineWith(text, "Subtotal:"), "");
  EXPECT_EQ(LineWith(text, "Totals:"), "");
  // Shows that the lines were still printed, so the missing bands do not come from an empty
  // report.
  EXPECT_NE(text.find("RO-076"), std::string::npos) << text;
}

TEST_F(StockActivityTest, JobsOrSuppliersTaggedBeforeTheCallNarrowIt) {
  // No demo line names a job or a supplier: a tag in either set keeps none.
  for (const std::int32_t set : {tagset::kJobs, tagset::kSuppliers}) {
    SCOPED_TRACE(set);
    dict::SetTag_PtrM(set, 13001);
    std::string text;
    EXPECT_EQ(RunWith(
                  Script(kApril), [] { PrintStockActivity(); }, &text),
              2);
    EXPECT_EQ(text, "");
    // Empties the set before the next pass; a job tag left behind would by itself keep every line
    // out and hide whether the supplier tag works.
    dict::NEWTAG_PTRM(set);
  }
}

}  // namespace
}  // namespace tv::lib::testing
