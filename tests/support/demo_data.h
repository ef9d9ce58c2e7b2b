#pragma once
// The demo data for host tests. `tolvan demo-data` builds the demo database
// and its files (designs, images, templates, attachments); building it takes
// a while, under the sanitizers several seconds, and nearly every host test
// needs it. It is built once for the build tree (again whenever the host or
// its libraries are rebuilt) and copied into each test's data folder, with the
// data folder's own path put where the demo records its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_host.h"

namespace tv::testing {

// Makes `data` hold the demo as `tolvan --data DATA demo-data --force` leaves
// it: the database replaced, the demo's files written, other files kept.
// False (with a test failure) when the demo could not be built.
bool CopyDemoData(const std::filesystem::path& data);

// A test's own data folder (<temporary folder>/data) holding the demo: the
// fixture the host's end-to-end tests share.
class DemoDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CopyDemoData(data())); }
  std::filesystem::path data() const { return dir.path() / "data"; }

  TempDir dir;
};

// One data folder holding the demo for all the tests of a suite, for suites
// whose runs leave nothing behind that the next test would see.
class DemoSuiteTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_TRUE(CopyDemoData(Data()));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path Dir() { return dir_->path(); }
  static std::filesystem::path Data() { return Dir() / "data"; }

 private:
  static inline TempDir* dir_ = nullptr;
};

// What sqlite3 itself finds in a data folder's database, to check a report
// against. Column 0 of every row as text (NULL as "").
std::vector<std::string> SqliteColumn(const std::filesystem::path& data, const std::string& sql);
// The first row as whole numbers: reals rounded to the nearest, or cut toward
// zero as sqlite3 casts them.
enum class Reals { kCut, kRounded };
std::vector<long long> SqliteRow(const std::filesystem::path& data, const std::string& sql, Reals reals = Reals::kCut);

}  // namespace tv::testing
