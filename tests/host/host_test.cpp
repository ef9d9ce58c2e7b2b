// The host as a user meets it: its commands, and its one-line errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_host.h"
#include "tests/support/read_back.h"

using tv::testing::CountLines;

namespace {

namespace fs = std::filesystem;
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
      {{"--data", d, "--script", d, "run", "PrintLabour"}, {}, d + " is a folder, not a script"},
  };
  for (const auto& c : cases) {
    auto r = RunHost(c.args, c.env);
    EXPECT_EQ(r.exit_code, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
  }
}

// What the host prints must reach standard output: a full disk there is a
// failure said in one line, not a listing that seemed to complete.
TEST(Host, AStandardOutputThatTakesNothingFailsTheCommand) {
  TempDir data;
  const fs::path err = data.path() / "err.txt";
  for (const std::vector<std::string>& command : {std::vector<std::string>{"list"}, std::vector<std::string>{"--help"}}) {
    std::vector<std::string> args{(tv::testing::BuildBin() / "tolvan").string(), "--data",
                                  (data.path() / "d").string()};
    args.insert(args.end(), command.begin(), command.end());
    SCOPED_TRACE(args.back());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int out = ::open("/dev/full", O_WRONLY);
      const int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || log < 0) ::_exit(99);
      ::dup2(out, 1);
      ::dup2(log, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(98);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = tv::testing::Slurp(err);
    EXPECT_NE(said.find("cannot write to standard output"), std::string::npos) << said;
    EXPECT_EQ(CountLines(said), 1) << said;
  }
}

}  // namespace
