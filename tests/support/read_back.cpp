/*
 * Reads files whole, collects the output of external tools through a pipe, and counts or picks out
 * pieces of the text. PdfText rests on RunTool and keeps just the output, so a tool that could not
 * start looks like an empty document; callers that must tell the two apart need RunTool's status.
 */
#include "tests/support/read_back.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace tv::testing {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ToolResult RunTool(std::vector<std::string> args, bool with_errors) {
  ToolResult result;
  if (args.empty()) return result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (with_errors)
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to close, or the read loop below would never see the
  // end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits after the pipe is drained: a tool with more output than the pipe holds would otherwise
  // block and never exit.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string PdfText(const std::filesystem::path& pdf) {
  return RunTool({"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"}).out;
}

int Count(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
  int n = 0;
  // Steps on by one character, not by the length of `what`: "aa" is found twice in "aaa", at 0 and
  // 1.
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int CountLines(std::string_view text) { return Count(text, "\n"); }

std::vector<std::string> LineStarts(std::string_view text, const std::vector<std::string>& all) {
  std::vector<std::string> out;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // Compares the whole first word, so "AB12" does not match "AB1". A word listed twice in `all`
    // is added twice.
    for (const auto& w : all)
      if (first == w) out.push_back(w);
  }
  return out;
}

}  // namespace tv::testing
