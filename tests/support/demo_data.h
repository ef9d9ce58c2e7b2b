#pragma once
// The demo data for host tests. `tolvan demo-data` builds the demo database
// and its files (designs, images, templates, attachments); building it takes
// a while, under the sanitizers several seconds, and nearly every host test
// needs it. It is built once for the build tree (again whenever the host or
// its libraries are rebuilt) and copied into each test's data folder, with the
// data folder's own path put where the demo records its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_host.h"

namespace tv::testing {

// Makes `data` hold the demo as `tolvan --data DATA demo-data --force` leaves
// it: the database replaced, the demo's files written, other files kept.
// False (with a test failure) when the demo could not be built.
bool CopyDemoData(const std::filesystem::path& data);
// Copies a demo folder as the demo left it (`from`) into `data`, with `data`'s
// own path put where the demo records its folder. False (with a test failure)
// when it cannot.
bool CopyDemoFolder(const std::filesystem::path& from, const std::filesystem::path& data);
// A folder of this build named `name`, made once for all the test programs
// of the build by `make` (given the empty folder; true when it made it):
// the first program to ask makes it while the others wait, and a rebuilt
// host or library makes it again. Empty when `make` fails (`make` says why).
std::filesystem::path SharedBuildFolder(const std::string& name,
                                        const std::function<bool(const std::filesystem::path&)>& make);

// A test's own data folder (<temporary folder>/data) holding the demo: the
// fixture the host's end-to-end tests share.
class DemoDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CopyDemoData(data())); }
  std::filesystem::path data() const { return dir.path() / "data"; }

  TempDir dir;
};

// A document procedure's end-to-end tests: the demo in the test's own data
// folder, runs through `--request ... run PROCEDURE @request`, and what a run
// leaves behind read back (database, outbox, transcript).
class DemoRunTest : public DemoDataTest {
 protected:
  // `tolvan --data D --transcript T EXTRA... --request REQUEST run PROCEDURE @request AFTER...`
  HostResult RunRequest(const std::string& procedure, const std::string& request,
                        const std::vector<std::string>& extra = {},
                        const std::vector<std::string>& after = {});
  std::string Transcript() const;
  // The first column of the first row: a number (-1 without a row) or text ("?" without one).
  long long SqlNumber(const std::string& sql) const;
  std::string SqlText(const std::string& sql) const;
  void Exec(const std::string& sql) const;
  // Every e-mail in the outbox, and one outbox file's text ("" when there is none).
  std::vector<std::string> Mails() const;
  std::string Outbox(const std::string& name) const;
  // A host script of these lines, for --script.
  std::filesystem::path WriteScript(const std::string& lines) const;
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
std::vector<long long> SqliteRow(const std::filesystem::path& data, const std::string& sql,
                                 Reals reals = Reals::kCut);

}  // namespace tv::testing
