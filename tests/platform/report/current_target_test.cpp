// The current target: set for a scope, put back after it, one per thread.
#include "platform/report/current_target.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/report/structure.h"

namespace tv::report {
namespace {

// Reads CurrentTarget() before, inside and after TargetScope lifetimes, and compares addresses
// only, so the reports can stay empty.
TEST(CurrentTarget, ScopesNestAndRestore) {
  Report outer, inner;
  EXPECT_EQ(CurrentTarget(), nullptr);
  {
    TargetScope a(outer);
    EXPECT_EQ(CurrentTarget(), &outer);
    {
      TargetScope b(inner);
      EXPECT_EQ(CurrentTarget(), &inner);
    }
    EXPECT_EQ(CurrentTarget(), &outer);
  }
  EXPECT_EQ(CurrentTarget(), nullptr);
}

TEST(CurrentTarget, AnEarlyEndPutsBackThePreviousTarget) {
  Report outer, inner;
  TargetScope a(outer);
  try {
    TargetScope b(inner);
    // Unwinding destroys b before the handler runs, so the check after the catch already sees
    // outer again.
    throw std::runtime_error("layout failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(CurrentTarget(), &outer);
}

TEST(CurrentTarget, EachThreadHasItsOwn) {
  Report mine, theirs;
  TargetScope a(mine);
  // Starts as non-null, so the later null check also proves that the thread ran and stored its
  // reading.
  Report* seen_before = &mine;
  Report* seen_inside = nullptr;
  std::thread t([&] {
    seen_before = CurrentTarget();
    TargetScope b(theirs);
    seen_inside = CurrentTarget();
  });
  // The thread writes both locals by reference, so they may be read only after the join.
  t.join();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(seen_inside, &theirs);
  EXPECT_EQ(CurrentTarget(), &mine);
}

}  // namespace
}  // namespace tv::report
