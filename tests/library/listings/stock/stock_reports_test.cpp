// The stock listings' shared sort table: rows named by caption, in the order
// named, a report's own rows before the shared ones.
#include "library/listings/stock/stock_reports.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tv::lib::stock_reports {
namespace {

TEST(ItemSorts, RowsComeInTheOrderNamed) {
  const auto rows = ItemSorts({"Supplier", "Stock-code", "Subcategory"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].order, "+UPPER(MTL:Supplier),+UPPER(MTL:Code)");
  EXPECT_EQ(rows[0].label, "SUP:Name");
  EXPECT_EQ(rows[1].order, "+UPPER(MTL:Code)");
  EXPECT_FALSE(rows[1].subtotal);
  EXPECT_EQ(rows[2].group_field, "MTL:SubCategory");
  EXPECT_EQ(rows[2].label, "MTL:SubCategory");
}

TEST(ItemSorts, AReportsOwnRowStandsWhereItIsNamed) {
  const SortRow own[] = {SortRow{"Cost-value", "+MTL:BalanceCost,+UPPER(MTL:Code)", "", "", "", false},
                         SortRow{"Group", "+MTL:Group", "", "", "", false}};
  const auto rows = ItemSorts({"Stock-code", "Cost-value", "Group"}, own);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].order, "+MTL:BalanceCost,+UPPER(MTL:Code)");
  // A report's own row of a shared caption is the one used.
  EXPECT_EQ(rows[2].order, "+MTL:Group");
}

TEST(ItemSorts, ACaptionNoTableHoldsIsRefused) {
  EXPECT_THROW(ItemSorts({"Stock-code", "Colour"}), std::invalid_argument);
}

}  // namespace
}  // namespace tv::lib::stock_reports
