#pragma once
// A demo database in a temporary folder, made the thread's database.
#include <gtest/gtest.h>

#include <filesystem>

#include "modules/dictionary/dictionary.h"
#include "tests/support/library_demo.h"

namespace tv::dictionary::testing {

class DemoDb : public tv::testing::DemoDatabaseTest {
 protected:
  DemoDb() : DemoDatabaseTest("tv_dict") {}
  void TearDown() override {
    DemoDatabaseTest::TearDown();
    SetErrorsOnAllFiles(nullptr);
  }
  std::filesystem::path path() const { return database(); }
};

}  // namespace tv::dictionary::testing
