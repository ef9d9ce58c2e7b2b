#include "platform/os/kept_files.h"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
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

// A batch writes hundreds of files into one folder, and resolving each
// file's whole path asks the system about every folder above it again. The
// folder's resolution is kept with the folder it was (device and inode), and
// trusted only while the folder's name still leads to that folder: a folder
// replaced, or a link in its path turned elsewhere, is resolved anew.
struct Folder {
  fs::path resolved;
  dev_t dev = 0;
  ino_t ino = 0;
};
std::mutex folder_mutex;
std::unordered_map<std::string, Folder> folders;
constexpr std::size_t kFoldersKept = 64;

// As Resolved, for a path whose own name is no link; `self` is what lstat
// said of it (`self_found` whether it is there). Anything else, a link
// included, takes the full resolution.
fs::path ResolvedBeside(const fs::path& p, bool self_found, const struct stat& self) {
  if (self_found && S_ISLNK(self.st_mode)) return Resolved(p);
  std::error_code ec;
  const fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
  if (ec) return Resolved(p);
  const fs::path name = abs.filename();
  if (name.empty() || name == "." || name == "..") return Resolved(p);
  const fs::path parent = abs.parent_path();
  struct stat st {};
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Resolved(p);
  {
    std::lock_guard lock(folder_mutex);
    if (auto it = folders.find(parent.native());
        it != folders.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino)
      return it->second.resolved / name;
  }
  Folder f;
  f.resolved = fs::canonical(parent, ec);
  if (ec) return Resolved(p);
  // The folder resolved must be the one just seen, else it changed between.
  struct stat now {};
  if (::stat(f.resolved.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
    return Resolved(p);
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  fs::path mine = f.resolved / name;
  std::lock_guard lock(folder_mutex);
  if (folders.size() >= kFoldersKept) folders.clear();
  folders.insert_or_assign(parent.native(), std::move(f));
  return mine;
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

namespace {
// The kept file `path` is, or would become. `now`: another name of a kept
// file is found by looking at each kept file as it is now (a mail's
// attachment, checked once); else by the file each was when it was named,
// and a look at the kept name only where the numbers match (a batch's
// writes, one look at their own path each).
fs::path KeptFileFor(std::string_view path, bool now) {
  if (path.empty()) return {};
  {
    std::lock_guard lock(kept_mutex);
    if (kept_ids.empty()) return {};
  }
  const std::string named(path);
  struct stat st {};
  const bool found = ::lstat(named.c_str(), &st) == 0;
  const fs::path mine = ResolvedBeside(fs::path(named), found, st);
  // A link is judged by the file it leads to.
  const bool exists = found && (!S_ISLNK(st.st_mode) || ::stat(named.c_str(), &st) == 0);
  std::lock_guard lock(kept_mutex);
  for (const auto& k : kept_ids) {
    if (mine == k.resolved) return k.given;
    if (!exists) continue;
    // A kept file replaced since it was named (a settings file is written
    // anew under its name) leaves its old inode number free for the next
    // file made: the same number is the same file only while the kept
    // name still leads to it.
    if (!now && (!k.known || st.st_dev != k.dev || st.st_ino != k.ino)) continue;
    struct stat kept_now {};
    if (::stat(k.given.c_str(), &kept_now) != 0 || kept_now.st_dev != st.st_dev ||
        kept_now.st_ino != st.st_ino)
      continue;
    return k.given;
  }
  return {};
}
}  // namespace

fs::path KeptFileOf(std::string_view path) { return KeptFileFor(path, true); }

std::string KeptFileRefusal(std::string_view path) {
  const fs::path which = KeptFileFor(path, false);
  if (which.empty()) return {};
  if (which == fs::path(path)) return std::string(path) + " is a file this run uses: not written";
  return std::string(path) + " is " + which.string() + ", a file this run uses: not written";
}

}  // namespace tv::os
