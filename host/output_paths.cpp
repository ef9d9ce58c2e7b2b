/*
 * Judges a path by what the file system holds there now, without opening or creating anything.
 * Both checks compare it with the protected files first, then look at the entry with lstat, which
 * sees a link as a link. MakePrivate follows a passed check and narrows an entry that already
 * exists.
 */
#include "host/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/os/kept_files.h"

namespace fs = std::filesystem;

namespace tv::host {
namespace {

// Whether `path` is, or would become, one of the protected files.
bool IsProtected(const fs::path& path, std::span<const fs::path> protected_files, fs::path& which) {
  return os::IsKeptFile(path, protected_files, which);
}

std::string Quote(const std::string& p) { return "\"" + p + "\""; }

}  // namespace

std::string CheckOutputFile(std::string_view what, const std::string& path,
                            std::span<const fs::path> protected_files) {
  const std::string w(what);
  if (path.empty()) return w + " needs a file name";
  fs::path which;
  if (IsProtected(path, protected_files, which))
    return w + " " + Quote(path) + " is " + which.string() + ", which this run uses: choose another file";
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // A new name, in a folder that has to exist.
    std::error_code ec;
    // Made absolute first, since a bare "out.pdf" has an empty parent path; this way its parent is
    // the current folder.
    const fs::path parent = fs::absolute(path, ec).parent_path();
    if (!fs::is_directory(parent, ec)) return w + " " + Quote(path) + ": no folder " + parent.string();
    return {};
  }
  if (S_ISDIR(st.st_mode)) return w + " " + Quote(path) + " is a folder, not a file";
  if (S_ISLNK(st.st_mode)) return w + " " + Quote(path) + " is a link: name the file itself";
  if (!S_ISREG(st.st_mode)) return w + " " + Quote(path) + " is a device, FIFO or socket, not a file";
  return {};
}

std::string CheckOutputFolder(std::string_view what, const std::string& path,
                              std::span<const fs::path> protected_files) {
  const std::string w(what);
  if (path.empty()) return w + " needs a folder name";
  fs::path which;
  if (IsProtected(path, protected_files, which))
    return w + " " + Quote(path) + " is " + which.string() + ", which this run uses: choose a folder";
  struct stat st {};
  // Unlike for a file, the parent is not asked about: a/b/c passes even when a is missing.
  if (::lstat(path.c_str(), &st) != 0) return {};  // a new folder
  if (S_ISDIR(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {};  // a link to a folder is that folder
  }
  return w + " " + Quote(path) + " is not a folder";
}

// Touches only what the effective user owns. chmod follows links, so a link, being neither file
// nor folder to lstat, has to fall through.
void MakePrivate(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return;
  if (S_ISREG(st.st_mode))
    ::chmod(path.c_str(), 0600);
  else if (S_ISDIR(st.st_mode))
    ::chmod(path.c_str(), 0700);
}

}  // namespace tv::host
