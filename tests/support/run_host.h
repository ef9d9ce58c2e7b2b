#pragma once
// Runs the built host as a user would, in a data folder of the test's own,
// and captures what it printed.
#include <filesystem>
#include <string>
#include <vector>

namespace tv::testing {

struct HostResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::filesystem::path BuildBin();  // the folder with tolvan and libtolvan.so

// argv without the program name; `env` entries are "NAME=value" added to the
// environment, each in place of the environment's own of that name.
HostResult RunHost(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// The same for another program (a copy of the host elsewhere).
HostResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

// A fresh, empty folder under the system's temporary folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tv::testing
