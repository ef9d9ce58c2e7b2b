// A listing's group run: counts and sums folded group by group, and their rates.
#include "library/listings/group_run.h"

#include <gtest/gtest.h>

namespace tv::lib {
namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

TEST(Rate, PartOfWholeInHundredthsHalfAwayFromZero) {
  struct Case {
    const char* part;
    const char* whole;
    const char* want;
  };
  const Case cases[] = {
      {"1", "3", "33.33"},      {"2", "3", "66.67"},
      {"1", "8", "12.50"},      {"0.5", "200", "0.25"},
      {"1", "800", "0.13"},     {"-1", "800", "-0.13"},  // .125 away from zero
      {"150", "100", "150.00"}, {"7", "0", "0"},
      {"0", "0", "0"},          {"1.333333", "1.333333", "100.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rate(D(c.part), D(c.whole)), D(c.want)) << c.part << " / " << c.whole;
}

TEST(GroupRun, AGroupChangeFoldsTheClosingGroupIntoTheRunFirst) {
  // Two measures: hours and direct hours; groups of 2, 1 and 3 records.
  GroupRun run(2);
  run.Add({D("1.5"), D("1.0")});
  run.Add({D("2.25"), D("2.25")});
  EXPECT_EQ(run.Group().count, 2);
  EXPECT_EQ(run.Run().count, 2);  // the open group counts in the run

  const GroupTotals first = run.Break();
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.sums[0], D("3.75"));
  EXPECT_EQ(first.sums[1], D("3.25"));
  EXPECT_EQ(run.Group().count, 0);
  EXPECT_EQ(run.Run().sums[0], D("3.75"));

  run.Add({D("1.333333"), D("0")});
  const GroupTotals second = run.Break();
  EXPECT_EQ(second.sums[0], D("1.333333"));
  EXPECT_EQ(GroupRun::RateOf(second, 1, 0), D("0"));

  for (const char* h : {"0.1", "0.2", "0.3"}) run.Add({D(h), D(h)});
  const GroupTotals third = run.Break();
  EXPECT_EQ(third.sums[0], D("0.6"));  // exact, not 0.6000000000000001

  const GroupTotals total = run.Run();
  EXPECT_EQ(total.count, 6);
  EXPECT_EQ(total.sums[0], D("5.683333"));
  EXPECT_EQ(total.sums[1], D("3.85"));
  // The run's rate is the rate of its totals, not a mean of the groups' rates.
  EXPECT_EQ(GroupRun::RateOf(total, 1, 0), Rate(D("3.85"), D("5.683333")));
  EXPECT_EQ(GroupRun::RateOf(total, 1, 0), D("67.74"));
  EXPECT_EQ(GroupRun::RateOf(total, 5, 0), D("0"));  // no such measure

  // A break with nothing open closes an empty group and changes no total.
  EXPECT_EQ(run.Break().count, 0);
  EXPECT_EQ(run.Run().count, 6);
  run.Start();
  EXPECT_EQ(run.Run().count, 0);
  EXPECT_EQ(run.Run().sums[0], D("0"));
}

TEST(GroupRun, MissingValuesAddNothing) {
  GroupRun run(3);
  run.Add({D("4")});
  EXPECT_EQ(run.Group().sums[0], D("4"));
  EXPECT_EQ(run.Group().sums[2], D("0"));
}

}  // namespace
}  // namespace tv::lib
