#include "platform/os/kept_files.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace tv::os {
namespace {

std::mutex kept_mutex;
std::vector<fs::path> kept;

// The path as the system resolves it, as far as it exists.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  const fs::path abs = fs::absolute(p, ec);
  if (ec) return p.lexically_normal();
  auto r = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : r;
}

}  // namespace

void SetKeptFiles(std::vector<fs::path> files) {
  std::lock_guard lock(kept_mutex);
  kept = std::move(files);
}

std::vector<fs::path> KeptFiles() {
  std::lock_guard lock(kept_mutex);
  return kept;
}

bool IsKeptFile(const fs::path& path, std::span<const fs::path> files, fs::path& which) {
  if (path.empty()) return false;
  const fs::path mine = Resolved(path);
  for (const auto& p : files) {
    if (p.empty()) continue;
    std::error_code ec;
    // By name, or as a hard link of the same file.
    if (mine == Resolved(p) || fs::equivalent(path, p, ec)) {
      which = p;
      return true;
    }
  }
  return false;
}

std::string KeptFileRefusal(std::string_view path) {
  const std::vector<fs::path> files = KeptFiles();
  fs::path which;
  if (!IsKeptFile(fs::path(path), files, which)) return {};
  if (which == fs::path(path)) return std::string(path) + " is a file this run uses: not written";
  return std::string(path) + " is " + which.string() + ", a file this run uses: not written";
}

}  // namespace tv::os
