#pragma once
// A test that runs one procedure through the host on a copy of the demo
// data, answering its windows from a script, into one output file, and
// reads back what the host's transcript recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace tv::testing {

class ScriptedHostRun : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(CopyDemoData(dir.path() / "data")); }
  std::filesystem::path out(const std::string& ext) const { return dir.path() / ("w." + ext); }
  // `procedure` for company 1 with `steps` as its script, written `to` out();
  // `extra` goes before "run", `args` after the procedure's name.
  HostResult Run(const std::string& procedure, const std::string& steps, const std::string& to = "pdf",
                 std::vector<std::string> extra = {}, std::vector<std::string> args = {}) {
    const std::filesystem::path script = dir.path() / "script.txt";
    std::ofstream(script) << steps;
    std::error_code ec;
    std::filesystem::remove_all(out(to), ec);
    std::vector<std::string> argv = {"--data",       (dir.path() / "data").string(),
                                     "--company",    "1",
                                     "--transcript", (dir.path() / "transcript.txt").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {"run", procedure});
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--script", script.string(), "--to", to, "--out", out(to).string()});
    return RunHost(argv);
  }
  std::string Transcript() const { return Slurp(dir.path() / "transcript.txt"); }
};

}  // namespace tv::testing
