#pragma once
// A PostgreSQL cluster of the test run's own: initdb into a temporary folder
// (as an unprivileged user: when the tests run as root, as "nobody"), a Unix
// socket in that folder and no TCP port, password logins. Started once for
// the test binary by a GoogleTest environment and stopped and removed at its
// end, failed tests or not. When no cluster can be made, tests skip with the
// reason.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tv::data::pg::testing {

class Cluster : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // Null when the cluster is running; else why not.
  static const std::string* Unavailable();
  // A URL to a new, empty database of that name (dropped first if present).
  static std::string FreshDatabase(const std::string& name);
  // A URL to a database on the cluster (existing or not).
  static std::string Url(const std::string& database, const std::string& user = "tolvan");
  // The socket folder (for a URL of a server that is not there).
  static std::filesystem::path Root();
  static const char* Password() { return "tv-secret-Pw9"; }
};

}  // namespace tv::data::pg::testing

// Skips the calling test when the cluster is not running.
#define TV_NEED_CLUSTER()                                                                           \
  do {                                                                                               \
    if (auto* why = ::tv::data::pg::testing::Cluster::Unavailable()) GTEST_SKIP() << *why;           \
  } while (0)
