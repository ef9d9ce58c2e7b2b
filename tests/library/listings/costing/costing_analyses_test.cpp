// The rules the costing analyses share: the job value, the variance
// threshold and the running groups whose footers print rates of totals.
#include "library/listings/costing/costing_analyses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "platform/data/pg/ddl.h"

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

// On a server a batch of jobs' entries is read from the index of the job
// key alone, not from the wide entries scattered over the table: the index
// holds every field the walk loads, whichever skips it makes. A walk that
// reads a field more than the index holds fails here, not as a slow run.
TEST(JobEntriesAhead, TheServersIndexOfTheJobKeyHoldsEveryFieldTheWalkLoads) {
  const data::pg::CoveredKey* cover = nullptr;
  for (const auto& c : data::pg::ReportCoveredKeys())
    if (std::string_view(c.file) == "ENTRIES" && std::string_view(c.key) == "OrderIDKey") cover = &c;
  ASSERT_NE(cover, nullptr);
  std::set<std::string> held = {"ORDERID"};  // the key's own field
  std::string name;
  for (const char* p = cover->fields;; ++p) {
    if (*p == ',' || *p == 0) {
      held.insert(name);
      name.clear();
      if (*p == 0) break;
    } else {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
  }
  EntryWalk walk;
  walk.reads = EntryCosts::Reads();
  for (auto s = static_cast<int>(EntrySkip::NotDirect); s <= static_cast<int>(EntrySkip::StartOutside); ++s)
    walk.skips.push_back(static_cast<EntrySkip>(s));
  std::vector<std::string> loaded = EntryWalkFields(walk);
  loaded.push_back("ENT:EntryID");
  for (const auto& label : loaded) {
    std::string field = label.substr(label.find(':') + 1);
    for (auto& ch : field) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(held.count(field)) << label << " is not held by the index of the entries' job key";
  }
}

}  // namespace
}  // namespace tv::lib::costing
