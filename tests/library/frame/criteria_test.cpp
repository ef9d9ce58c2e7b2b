// The criteria layer's date range and the query step's child decision.
#include <gtest/gtest.h>

#include "library/framework/criteria.h"
#include "library/framework/query_step.h"
#include "platform/classlib/view_manager.h"
#include "platform/core/datetime.h"

namespace tv::lib {
namespace {

TEST(CriteriaRange, MonthsEndOnTheirLastDayAcrossTheYear) {
  struct Case {
    int y, m, d;
    int last_y, last_m, last_d;
  };
  const Case cases[] = {{2026, 12, 13, 2026, 12, 31}, {2025, 2, 10, 2025, 2, 28}, {2024, 2, 29, 2024, 2, 29},
                        {2025, 3, 31, 2025, 3, 31}, {2025, 1, 1, 2025, 1, 31}};
  for (const auto& c : cases) {
    const auto day = DateFromYmd(c.y, c.m, c.d);
    EXPECT_EQ(FirstOfMonth(day), DateFromYmd(c.y, c.m, 1));
    EXPECT_EQ(LastOfMonth(day), DateFromYmd(c.last_y, c.last_m, c.last_d)) << c.y << "-" << c.m;
  }
  // Both end days are in: the upper bound is the day after, exclusive.
  const auto first = DateFromYmd(2025, 12, 1), last = DateFromYmd(2025, 12, 31);
  EXPECT_EQ(DateRangeFilter("QTE:Date", first, last),
            "QTE:Date => " + std::to_string(first) + " AND QTE:Date < " + std::to_string(last + 1));
}

// The child decision follows the labels the query names, in any case, not
// the letters of its text.
TEST(QueryStepChild, DecidedByTheLabelsNamed) {
  QuerySpec spec;
  spec.name = "QUOTEQUERY";
  spec.child_prefixes = {"QTEA", "CON", "QTW", "QTS", "SPTXT"};
  QueryStep step(spec, "PrintQuoteEnquiry", nullptr);
  classlib::ViewManager process;
  struct Case {
    const char* query;
    bool child;
    const char* filter;  // "6 Query" as set
  };
  const Case cases[] = {
      {"QTE:Title = 'ICON: CON:Email'", false, "QTE:Title = 'ICON: CON:Email'"},
      {"con:email = 'x'", true, ""},
      {"QTE:Status = 'Won' AND SPTXT:Text = 'x'", true, ""},
      {"CLI:Town = 'North'", false, "CLI:Town = 'North'"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    step.SetQuery(c.query, "");
    step.ApplyFilter(process);
    EXPECT_EQ(step.IsChildQuery(), c.child) << c.query;
    EXPECT_EQ(process.GetFilter("6 Query"), c.filter) << c.query;
  }
}

}  // namespace
}  // namespace tv::lib
