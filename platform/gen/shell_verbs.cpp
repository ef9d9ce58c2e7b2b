#include "platform/gen/shell_verbs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tv::gen {
namespace {

std::mutex g_mutex;
std::filesystem::path g_outbox;

bool OnDesktop() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void Record(std::string_view verb, const std::filesystem::path& file) {
  std::lock_guard lock(g_mutex);
  std::ofstream out(OutboxPath(), std::ios::app);
  out << verb << '\t' << file.string() << '\n';
}

// Starts a program without waiting for it; a thread reaps it so that it does
// not linger as a zombie.
bool Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool Verb(std::string_view verb, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const auto absolute = std::filesystem::absolute(file, ec);
  Record(verb, ec ? file : absolute);
  if (!OnDesktop()) return true;
  if (verb == "open") return Spawn({"xdg-open", (ec ? file : absolute).string()});
  return Spawn({"lp", "--", (ec ? file : absolute).string()});
}

}  // namespace

void SetOutboxPath(const std::filesystem::path& path) {
  std::lock_guard lock(g_mutex);
  g_outbox = path;
}

std::filesystem::path OutboxPath() {
  if (!g_outbox.empty()) return g_outbox;
  if (const char* env = std::getenv("TOLVAN_OUTBOX"); env && *env) return env;
  return std::filesystem::temp_directory_path() / "tolvan-outbox.txt";
}

bool ShellOpen(const std::filesystem::path& file) { return Verb("open", file); }
bool ShellPrint(const std::filesystem::path& file) { return Verb("print", file); }

}  // namespace tv::gen
