#pragma once
// The demo data for host tests. `tolvan demo-data` builds the demo database
// and its files (designs, images, templates, attachments); building it takes
// a while, under the sanitizers several seconds, and nearly every host test
// needs it. It is built once for the build tree (again whenever the host or
// its libraries are rebuilt) and copied into each test's data folder, with the
// data folder's own path put where the demo records its folder.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace tv::testing
