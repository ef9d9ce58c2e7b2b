#include "platform/os/kept_files.h"

#include <sys/stat.h>

#include <mutex>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace tv::os {
namespace {

// Each kept file as named, as the system resolves that name, and the file
// it was when named (its device and inode), so that each write asks one
// resolution and one stat of its own path, not of every kept file again.
struct Kept {
  fs::path given, resolved;
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

std::mutex kept_mutex;
std::vector<fs::path> kept;
std::vector<Kept> kept_ids;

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
  std::vector<Kept> ids;
  for (const auto& f : files) {
    if (f.empty()) continue;
    Kept k;
    k.given = f;
    k.resolved = Resolved(f);
    struct stat st {};
    if (::stat(f.c_str(), &st) == 0) {
      k.known = true;
      k.dev = st.st_dev;
      k.ino = st.st_ino;
    }
    ids.push_back(std::move(k));
  }
  std::lock_guard lock(kept_mutex);
  kept = std::move(files);
  kept_ids = std::move(ids);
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
  if (path.empty()) return {};
  {
    std::lock_guard lock(kept_mutex);
    if (kept_ids.empty()) return {};
  }
  const fs::path mine = Resolved(fs::path(path));
  struct stat st {};
  const bool exists = ::stat(std::string(path).c_str(), &st) == 0;
  fs::path which;
  {
    std::lock_guard lock(kept_mutex);
    for (const auto& k : kept_ids) {
      if (mine != k.resolved && !(exists && k.known && st.st_dev == k.dev && st.st_ino == k.ino)) continue;
      // A kept file replaced since it was named (a settings file is written
      // anew under its name) leaves its old inode number free for the next
      // file made: the same number is the same file only while the kept
      // name still leads to it.
      if (mine != k.resolved) {
        struct stat now {};
        if (::stat(k.given.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
      }
      which = k.given;
      break;
    }
  }
  if (which.empty()) return {};
  if (which == fs::path(path)) return std::string(path) + " is a file this run uses: not written";
  return std::string(path) + " is " + which.string() + ", a file this run uses: not written";
}

}  // namespace tv::os
