#pragma once
// The demo database for tests that drive the dictionary or the library in
// the process, and the globals the host sets before it runs a procedure.
// What a fixture needs beyond that it sets before or after calling SetUp,
// and undoes before calling TearDown.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/database.h"
#include "platform/designer/runtime.h"
#include "platform/ui/session.h"

namespace tv::testing {

// The demo database alone: a folder of the test's own,
// <temporary folder>/<prefix>_<process>_<test>, so that programs running at
// the same time never share one, holding the demo database, made the
// thread's database (opened on first use). The folder goes after the test.
class DemoDatabaseTest : public ::testing::Test {
 protected:
  explicit DemoDatabaseTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path database() const { return dir_ / "tolvan.db"; }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

// The demo database with the host's set-up for running a procedure.
class LibraryDemoTest : public DemoDatabaseTest {
 protected:
  struct Settings {
    std::string prefix = "demo";  // the folder's name begins so
    // The thread's database held open for the test (db_) with the designs
    // read from it (scope_).
    bool open_database = true;
    // The host's start: the local INI file and documents folder in the test's
    // folder, the company and login user, the configuration loaded, and no
    // design left from an earlier run.
    bool configure = true;
    std::int32_t company = 1;
    std::string user = "JSR";
    // Tag sets emptied before and after each test: the sets are the user's,
    // kept in memory across tests of one program.
    std::vector<std::int32_t> tag_sets{};
  };

  explicit LibraryDemoTest(Settings settings)
      : DemoDatabaseTest(settings.prefix), settings_(std::move(settings)) {}

  void SetUp() override;
  // Shows what the user was shown when the test failed, empties the tag sets
  // and closes the database before the folder goes.
  void TearDown() override;

  // Registers the library's resources from the source tree (a test links the
  // library's archive, in which nothing pulls the generated registration in):
  // the ones named, or every one when none is named; each once a program.
  static void RegisterLibraryResources(std::initializer_list<const char*> names = {});

  std::shared_ptr<data::Database> db_;
  std::unique_ptr<designer::DatabaseScope> scope_;
  std::unique_ptr<ui::Session> session_;

 private:
  Settings settings_;
};

}  // namespace tv::testing
