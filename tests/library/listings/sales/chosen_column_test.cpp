// The chosen column of an estimate: column 1 of each figure takes the
// column the customer chose, in the buffer only.
#include "library/listings/sales/chosen_column.h"

#include <gtest/gtest.h>

#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

Decimal D(const char* text) { return Decimal::Parse(text); }

// The index is clamped to 1 to 5: 0 and -3 give column 1, while 6 and 255, the most an unsigned
// byte holds, give 5.
TEST(ChosenColumnOf, NothingChosenIsTheFirstAndAnIndexPastTheLastIsTheLast) {
  const std::pair<std::int64_t, int> cases[] = {{0, 1}, {1, 1}, {2, 2},   {4, 4},
                                                {5, 5}, {6, 5}, {255, 5}, {-3, 1}};
  for (const auto& [index, column] : cases) EXPECT_EQ(ChosenColumnOf(index), column) << index;
}

TEST(ChosenColumn, ColumnOneHoldsTheChosenColumnsFigures) {
  struct Case {
    int index;
    const char* cost;
    const char* profit;
    std::int32_t quantity;
  };
  // Index 9 must bring the same figures as 5, since the clamp applies here too.
  const Case cases[] = {{0, "100.00", "10.00", 1000},
                        {1, "100.00", "10.00", 1000},
                        {2, "180.00", "30.00", 2000},
                        {5, "500.00", "55.00", 5000},
                        {9, "500.00", "55.00", 5000}};
  // Each name is given without its column digit. One rule serves every case, so Apply has to read
  // the index and figures afresh from the record buffer.
  ChosenColumn rule("QTE:JobIndex", {"QTE:OverallCost", "QTE:Profit", "QTE:Quantity"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Apply overwrites column 1, so it is refilled for each case; otherwise a case could pass or
    // fail on figures an earlier one left. Columns 3 and 4 stay unset, and no case here chooses
    // them.
    dict::QTE.OverallCost1 = D("100.00");
    dict::QTE.OverallCost2 = D("180.00");
    dict::QTE.OverallCost5 = D("500.00");
    dict::QTE.Profit1 = D("10.00");
    dict::QTE.Profit2 = D("30.00");
    dict::QTE.Profit5 = D("55.00");
    dict::QTE.Quantity1 = 1000;
    dict::QTE.Quantity2 = 2000;
    dict::QTE.Quantity5 = 5000;
    dict::QTE.JobIndex = static_cast<std::uint8_t>(c.index);
    rule.Apply();
    EXPECT_EQ(Decimal(dict::QTE.OverallCost1), D(c.cost));
    EXPECT_EQ(Decimal(dict::QTE.Profit1), D(c.profit));
    EXPECT_EQ(static_cast<std::int32_t>(dict::QTE.Quantity1), c.quantity);
    // The chosen column itself is left as it was.
    EXPECT_EQ(Decimal(dict::QTE.OverallCost2), D("180.00"));
  }
}

}  // namespace
}  // namespace tv::lib
