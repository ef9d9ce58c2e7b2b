// The rules the costing analyses share: the job value, the variance
// threshold and the running groups whose footers print rates of totals.
#include "library/listings/costing/costing_analyses.h"

#include <gtest/gtest.h>

namespace tv::lib::costing {
namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

TEST(JobValue, TheSellingPriceWhenAboveZeroElseTheApprovedPrice) {
  const struct {
    const char *selling, *approved, *value;
  } cases[] = {{"420.00", "400.00", "420.00"},
               {"0.00", "250.00", "250.00"},
               {"-5.00", "250.00", "250.00"},
               {"0.01", "250.00", "0.01"},
               {"0", "0", "0"}};
  for (const auto& c : cases) EXPECT_EQ(JobValue(D(c.selling), D(c.approved)), D(c.value)) << c.selling;
}

TEST(PassesThreshold, TheSizeOfTheRateAgainstTheSizeOfTheThreshold) {
  const struct {
    const char *rate, *threshold;
    bool passes;
  } cases[] = {
      {"-10.00", "10", true}, {"12.00", "10", true}, {"9.99", "10", false},   {"-10.00", "-10", true},
      {"9.99", "-10", false}, {"4.99", "-5", false}, {"5.00", "-5", true},    {"-7.50", "-5", true},
      {"0.00", "0", true},    {"-0.01", "0", true},  {"0.00", "0.01", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PassesThreshold(D(c.rate), D(c.threshold)), c.passes) << c.rate << " against " << c.threshold;
}

TEST(JobValueOrder, OrdersOnTheValueTheListPrints) {
  EXPECT_EQ(kJobValueOrder, "CHOOSE(ORD:SellingPrice > 0, ORD:SellingPrice, ORD:ApprovedPrice)");
}

// A new key closes the open group; the run's rates are rates of the run's
// totals, not averages of the groups' rates.
TEST(RatedGroups, EachGroupItsOwnTotalsAndTheRunAllOfThem) {
  RatedGroups g(2);
  g.Start();
  EXPECT_FALSE(g.Take("A", {D("10"), D("100")}));
  EXPECT_FALSE(g.Take("A", {D("30"), D("100")}));
  EXPECT_EQ(g.Group().count, 2);
  EXPECT_EQ(GroupRun::RateOf(g.Group(), 0, 1), D("20.00"));
  EXPECT_TRUE(g.Take("B", {D("1"), D("300")}));
  EXPECT_EQ(g.Group().count, 1);
  EXPECT_EQ(GroupRun::RateOf(g.Group(), 0, 1), D("0.33"));
  // 41 / 500, not the average of 20% and 0.33%.
  EXPECT_EQ(GroupRun::RateOf(g.Run(), 0, 1), D("8.20"));
  EXPECT_EQ(g.Run().count, 3);
  g.Start();
  EXPECT_EQ(g.Run().count, 0);
}

}  // namespace
}  // namespace tv::lib::costing
