#pragma once
// A demo database in a temporary folder, made the thread's database.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "modules/dictionary/dictionary.h"

namespace tv::dictionary::testing {

class DemoDb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tv_dict_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    auto r = CreateDemoDatabase(path());
    ASSERT_TRUE(r.ok) << r.message;
    SetDatabasePath(path());
  }
  void TearDown() override {
    CloseThreadDatabase();
    SetErrorsOnAllFiles(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path path() const { return dir_ / "tolvan.db"; }
  std::filesystem::path dir_;
};

}  // namespace tv::dictionary::testing
