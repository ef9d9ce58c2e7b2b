/*
 * Checks that the step classes place a value between two limits as a whole percentage, for longs,
 * reals and strings.
 */
#include "platform/classlib/step_class.h"

#include <gtest/gtest.h>

namespace tv::classlib {
namespace {

TEST(StepClass, PercentileBetweenLimits) {
  StepLongClass l;
  l.Init(4);
  EXPECT_EQ(l.Options(), 4);
  EXPECT_EQ(l.GetPercentile(Value(5)), 0);  // no limits yet
  l.SetLimits(Value(100), Value(200));
  EXPECT_EQ(l.GetPercentile(Value(100)), 0);
  EXPECT_EQ(l.GetPercentile(Value(150)), 50);
  // 250 would be 150 percent of the way from 100 to 200, so the result is held at 100; 50 lies
  // below the range and gives 0.
  EXPECT_EQ(l.GetPercentile(Value(250)), 100);
  EXPECT_EQ(l.GetPercentile(Value(50)), 0);

  StepRealClass r;
  r.SetLimits(Value(0.0), Value(2.0));
  EXPECT_EQ(r.GetPercentile(Value(0.5)), 25);
}

TEST(StepClass, StringsStepInTextOrder) {
  StepStringClass s;
  s.Init(5, 3);
  s.SetCaseSensitive(false);
  s.SetLimits(Value("A"), Value("Z"));
  int a = s.GetPercentile(Value("apple")), m = s.GetPercentile(Value("Mango")),
      z = s.GetPercentile(Value("zz"));
  EXPECT_LT(a, m);
  EXPECT_LT(m, z);
  EXPECT_EQ(z, 100);
}

}  // namespace
}  // namespace tv::classlib
