/*
 * Registers byte arrays under names and looks them up again in any letter case.
 */
#include "platform/core/resource.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Resource, NamesAreCaseInsensitive) {
  static const unsigned char report[] = {'{', '}'};
  RegisterResource("P1$Report", report);
  EXPECT_EQ(FindResourceText("p1$REPORT"), "{}");
  // The lookup returns the registered array itself, not a copy, so the array must stay alive while
  // registered; here it is static.
  EXPECT_EQ(FindResource("P1$REPORT").data(), report);
  EXPECT_TRUE(FindResource("P2$REPORT").empty());
  static const unsigned char other[] = {'x'};
  RegisterResource("P1$REPORT", other);  // a reload replaces
  EXPECT_EQ(FindResourceText("P1$Report"), "x");
  UnregisterResource("p1$report");
  EXPECT_TRUE(FindResource("P1$REPORT").empty());
}

}  // namespace
}  // namespace tv
