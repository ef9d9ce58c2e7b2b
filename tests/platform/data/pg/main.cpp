// The PostgreSQL tests share one cluster, started before the first test and
// stopped after the last (see cluster.h).
#include <gtest/gtest.h>

#include "tests/platform/data/pg/cluster.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tv::data::pg::testing::Cluster());
  return RUN_ALL_TESTS();
}
