// The host as a user meets it: its commands, and its one-line errors.
#include <gtest/gtest.h>

#include "tests/support/run_host.h"
#include "tests/support/read_back.h"

using tv::testing::CountLines;

namespace {

using tv::testing::RunHost;
using tv::testing::TempDir;

TEST(Host, HelpAndVersion) {
  auto help = RunHost({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: tolvan"), std::string::npos);
  auto version = RunHost({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("tolvan ", 0), 0u);
}

TEST(Host, ListShowsTheLifecycleEntries) {
  TempDir data;
  auto r = RunHost({"--data", data.path().string(), "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("REPORT:INIT"), std::string::npos);
  EXPECT_NE(r.out.find("REPORT:KILL"), std::string::npos);
}

TEST(Host, ErrorsAreOneLineAndNonZero) {
  TempDir data;
  const std::string d = data.path().string();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;
  } cases[] = {
      {{"--data", d, "run", "NoSuchProcedure"}, {}, "no procedure named NoSuchProcedure"},
      {{"--data", d, "run"}, {}, "run needs a procedure name"},
      {{"--data", d, "frobnicate"}, {}, "unknown command frobnicate"},
      {{"--bogus"}, {}, "unknown option --bogus"},
      {{"--data", d, "list"}, {"TOLVAN_LIBRARY=/nonexistent/libtolvan.so"}, "cannot load the report library"},
      {{"--data", d, "list"}, {"TOLVAN_LIBRARY=/etc/hostname"}, "cannot load the report library"},
  };
  for (const auto& c : cases) {
    auto r = RunHost(c.args, c.env);
    EXPECT_EQ(r.exit_code, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
  }
}

}  // namespace
