#pragma once
// The PostgreSQL tests share one cluster (tests/support/pg_cluster.h),
// started before the first test and stopped and removed after the last,
// failed tests or not. When no cluster can be made, tests skip with the reason.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pg_cluster.h"

namespace tv::data::pg::testing {

class Cluster : public ::testing::Environment {
 public:
  void SetUp() override { tv::testing::PgCluster::Start(); }
  void TearDown() override { tv::testing::PgCluster::Stop(); }

  static const std::string* Unavailable() { return tv::testing::PgCluster::Unavailable(); }
  static std::string FreshDatabase(const std::string& name) {
    std::string error;
    std::string url = tv::testing::PgCluster::FreshDatabase(name, error);
    EXPECT_FALSE(url.empty()) << error;
    return url;
  }
  static std::string Url(const std::string& database, const std::string& user = "tolvan") {
    return tv::testing::PgCluster::Url(database, user);
  }
  static const char* Password() { return tv::testing::PgCluster::kPassword; }
};

}  // namespace tv::data::pg::testing

// Skips the calling test when the cluster is not running.
#define TV_NEED_CLUSTER()                                                                  \
  do {                                                                                     \
    if (auto* why = ::tv::data::pg::testing::Cluster::Unavailable()) GTEST_SKIP() << *why; \
  } while (0)
