// The frame's small routines: the window shade, the company filter and the
// tag filters, evaluated through the expression engine as a view would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "library/framework/filter_ids.h"
#include "library/framework/record_filters.h"
#include "library/framework/report_colour.h"
#include "library/framework/tag_sets.h"
#include "library/framework/tagged_copy.h"
#include "platform/core/layout.h"
#include "platform/expr/bind.h"
#include "platform/expr/expression.h"

namespace tv::lib {
namespace {

TEST(LightenColour, MovesEachByteTowardsWhite) {
  struct Case {
    std::int32_t colour, percent, expected;
  };
  const Case cases[] = {
      {0x000000, 92, 0xEAEAEA},  // 255 * 0.92 = 234.6, the fraction dropped
      {0x998877, 92, 0xF6F5F4},
      {0xFFFFFF, 92, 0xFFFFFF},
      {0x000000, 0, 0x000000},
      {0x123456, 100, 0xFFFFFF},
      {0x0000FF, 40, 0x6666FF},                              // red stays in the lowest byte
      {static_cast<std::int32_t>(0x80000005), 0, 0x000005},  // the system colour's flag goes
      {0x808080, 200, 0xFFFFFF},  // held at white, never spilling into the next byte
      {0x808080, -200, 0x000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LightenColour(c.colour, c.percent), c.expected)
        << std::hex << c.colour << " by " << std::dec << c.percent;
}

TEST(EmptyHook, NeverStopsInit) {
  EXPECT_FALSE(EmptyHook(0x80000005));
  EXPECT_FALSE(EmptyHook(0xEAEAEA));
}

TEST(CompanyFilter, TextForEachSetting) {
  EXPECT_EQ(CompanyFilter("LBR", 1, 3), "NOT LBR:CompanyNo OR LBR:CompanyNo = '3'");
  EXPECT_EQ(CompanyFilter("ORD", 1, 12), "NOT ORD:CompanyNo OR ORD:CompanyNo = '12'");
  EXPECT_EQ(CompanyFilter("LBR", 1, 0), "");
  EXPECT_EQ(CompanyFilter("LBR", 0, 3), "");
  EXPECT_EQ(CompanyFilter("LBR", 2, 3), "");  // only 1 means multi-site
}

TEST(CompanyFilter, RefusesAPrefixThatIsNotALabel) {
  EXPECT_THROW(CompanyFilter("LBR:CompanyNo OR 1", 1, 3), std::invalid_argument);
  EXPECT_THROW(CompanyFilter("", 1, 3), std::invalid_argument);
  EXPECT_THROW(CompanyFilter("LB'R", 1, 3), std::invalid_argument);
}

// Which records of companies 0, 1 and 2 the filter admits, evaluated over a
// bound company field as the view evaluates it.
TEST(CompanyFilter, AdmitsOwnCompanyAndCompanyZero) {
  struct Case {
    std::int64_t multi_site, company;
    std::set<int> admitted;
  };
  const Case cases[] = {
      {1, 0, {0, 1, 2}},
      {1, 2, {0, 2}},
      {1, 3, {0}},
      {0, 2, {0, 1, 2}},
  };
  std::uint8_t record_company = 0;
  expr::BindTable table;
  table.Bind("LBR:CompanyNo", RefOf(record_company));
  expr::Scope scope;
  scope.Add(table);
  for (const auto& c : cases) {
    std::string text = CompanyFilter("LBR", c.multi_site, c.company);
    std::set<int> admitted;
    for (int rc : {0, 1, 2}) {
      record_company = static_cast<std::uint8_t>(rc);
      if (text.empty()) {
        admitted.insert(rc);
        continue;
      }
      expr::Error err;
      auto e = expr::Expression::Compile(text, scope, &err);
      ASSERT_TRUE(e) << err.Describe();
      if (e->Holds()) admitted.insert(rc);
    }
    EXPECT_EQ(admitted, c.admitted) << "multi-site " << c.multi_site << " company " << c.company;
  }
}

TEST(TagFilters, TextsAndShapes) {
  EXPECT_EQ(TagRangeFilter(17, 4), "TF_:Usr=17 AND TF_:Tbl=4");
  EXPECT_EQ(TagRangeFilter(-1, 7), "TF_:Usr=(-1) AND TF_:Tbl=7");
  EXPECT_EQ(TagOrphanFilter("ORD:OrderID"), "ORD:OrderID=TF_:Ptr");
  EXPECT_THROW(TagOrphanFilter("1=1 OR ORD:OrderID"), std::invalid_argument);
  EXPECT_THROW(TagOrphanFilter("OrderID"), std::invalid_argument);
}

TEST(FilterIds, AllDistinctAndShaped) {
  std::set<std::string_view> seen(filter_id::kAll.begin(), filter_id::kAll.end());
  EXPECT_EQ(seen.size(), filter_id::kAll.size());
  for (auto id : filter_id::kAll) {
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(id[0] >= '1' && id[0] <= '8') << id;  // a number leads every id
  }
  EXPECT_EQ(filter_id::k1CompanyNoFilter, "1 CompanyNoFilter");
  EXPECT_EQ(filter_id::k2Clientfilter, "2 Clientfilter");
}

TEST(FilterIds, TheLibrarysOwnIdsAreNoneOfTheMainProgramsAndKeepTheirText) {
  // A spec row keeps its id as text: the constant gives the text itself.
  const std::string kept = filter_id::k2ClientFilter;
  EXPECT_EQ(kept, "2 ClientFilter");
  for (const filter_id::Id own :
       {filter_id::k2ClientFilter, filter_id::k2GroupFilter, filter_id::k2SubcategoryFilter,
        filter_id::k3JobFilter, filter_id::k3KindPOFilter, filter_id::k3KindSAFilter,
        filter_id::k3KindSRFilter, filter_id::k3KindSIFilter, filter_id::k3KindSJFilter})
    EXPECT_EQ(std::find(filter_id::kAll.begin(), filter_id::kAll.end(), own.text), filter_id::kAll.end())
        << own.text;
}

TEST(TagSets, NumbersAndCopyRules) {
  std::set<std::int32_t> numbers;
  for (const auto& t : tagset::kTagSets) EXPECT_TRUE(numbers.insert(t.number).second) << t.number;
  EXPECT_EQ(tagset::kLabour, 7);
  auto inv = tagset::FindTaggedCopy("outputinvoices");
  ASSERT_TRUE(inv);
  EXPECT_EQ(inv->memory_set, 8);
  EXPECT_EQ(inv->disk_set, 91);
  EXPECT_FALSE(inv->empty_memory_set);
  auto lib = tagset::FindTaggedCopy("PrintLibrary");
  ASSERT_TRUE(lib);
  EXPECT_TRUE(lib->keep_disk_rows);
  EXPECT_FALSE(tagset::FindTaggedCopy("PrintLabour"));  // tests its set in memory, walks no disk set
}

}  // namespace
}  // namespace tv::lib
