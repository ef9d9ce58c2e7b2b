/*
 * Starts a program with given arguments and environment, waits for it, and returns its exit code
 * with both output streams. RunHost is RunProgram aimed at the built host. The streams go to files
 * in a TempDir, so the program cannot stall on a full pipe, and they are read before that folder
 * goes at the end of the call.
 */
#include "tests/support/run_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace tv::testing {
namespace fs = std::filesystem;

fs::path BuildBin() {
  const char* dir = std::getenv("TOLVAN_BINARY_DIR");
  return fs::path(dir ? dir : ".") / "bin";
}

namespace {
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

HostResult RunHost(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return RunProgram(BuildBin() / "tolvan", args, env);
}

HostResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  TempDir io;
  const fs::path out = io.path() / "out", err = io.path() / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);

  const std::string exe = program.string();
  std::vector<std::string> argv_s{exe};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  // An entry of `env` takes the place of the environment's own of that name.
  auto name_of = [](const std::string& e) { return e.substr(0, e.find('=')); };
  // With "LANG=C" in `env`, an inherited "LANG=en" is left out here and "LANG=C" is added after
  // the loop.
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& mine : env) replaced = replaced || name_of(mine) == name_of(entry);
    if (!replaced) env_s.push_back(entry);
  }
  env_s.insert(env_s.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // Pointers are taken once env_s is complete, since its growth could move the strings they point
  // into.
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  HostResult r;
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal follows the shell's convention: signal 9 gives 137.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

TempDir::TempDir() {
  std::random_device rd;
  path_ =
      fs::temp_directory_path() / ("tolvan-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

}  // namespace tv::testing
