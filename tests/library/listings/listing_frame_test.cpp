/*
 * Checks FilterApplies against a table of values for two filters, one switched off by its excepted
 * value, one set only by its required value.
 */
#include "library/listings/listing_frame.h"

#include <gtest/gtest.h>

#include "platform/core/datetime.h"

namespace tv::lib {
namespace {

TEST(ListingFilter, SetOnlyForAValueAndNeverForTheExceptedOne) {
  // Trailing spaces don't count but case does: "Both  " leaves the filter off, while "both" sets
  // it.
  const ListingFilter type{"2 StockTypeFilter", "MTL:StockType = LOC:StockType", "LOC:StockType", "Both", ""};
  // With "1" in the last field, "2" and "255" leave the filter off just as "0" does.
  const ListingFilter stock{"2 StockFilter", "MTL:Stock = 1", "LOC:StockOnly", "", "1"};
  struct Case {
    const ListingFilter* filter;
    const char* value;
    bool set;
  };
  const Case cases[] = {
      {&type, "", false},
      {&type, "   ", false},
      {&type, "Both", false},
      {&type, "Both  ", false},
      {&type, "both", true},
      {&type, "BOTH", true},
      {&type, "Material", true},
      {&type, "x' OR 'a'='a", true},  // set, and compared as a value: it names no
                                      // material
      {&stock, "1", true},
      {&stock, "0", false},
      {&stock, "2", false},
      {&stock, "255", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterApplies(*c.filter, c.value), c.set) << c.filter->id << " " << c.value;
}

}  // namespace
}  // namespace tv::lib
