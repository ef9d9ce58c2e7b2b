#include "platform/os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/core/cp1252.h"
#include "platform/core/strfun.h"

extern char** environ;

namespace tv::os {

namespace fs = std::filesystem;

std::string SystemPath(std::string_view path) {
  return IsUtf8BeyondAscii(path) ? std::string(path) : Utf8FromCp1252(path);
}
std::string ReportPath(std::string_view system_path) { return Cp1252FromUtf8(system_path); }

std::string NormalizePath(std::string_view path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    path.remove_prefix(2);
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  std::string x = NormalizePath(a), y = NormalizePath(b);
  if (x.empty()) return y;
  if (y.empty()) return x;
  if (x.back() == '/' && y.front() == '/') return x + y.substr(1);
  if (x.back() == '/' || y.front() == '/') return x + y;
  return x + "/" + y;
}

std::string FolderOf(std::string_view path) {
  std::string p = NormalizePath(path);
  auto k = p.rfind('/');
  return k == std::string::npos ? std::string{} : p.substr(0, k + 1);
}

std::string NameOf(std::string_view path) {
  std::string p = NormalizePath(path);
  auto k = p.rfind('/');
  return k == std::string::npos ? p : p.substr(k + 1);
}

std::string ExtensionOf(std::string_view path) {
  std::string n = NameOf(path);
  auto k = n.rfind('.');
  return k == std::string::npos || k == 0 ? std::string{} : n.substr(k);
}

namespace {

bool ExistsExact(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The bytes each byte equals when case is ignored, itself first.
const std::array<std::vector<char>, 256>& CaseClasses() {
  static const auto classes = [] {
    // The bytes by their capital, each byte's upper-cased once (a run that
    // looks for one missing file's name makes the table).
    std::array<std::vector<unsigned char>, 256> by_capital;
    for (int x = 0; x < 256; ++x)
      by_capital[UpperCp1252(static_cast<unsigned char>(x))].push_back(static_cast<unsigned char>(x));
    std::array<std::vector<char>, 256> c;
    for (int b = 0; b < 256; ++b) {
      auto& same = c[static_cast<std::size_t>(b)];
      same.push_back(static_cast<char>(b));
      for (const unsigned char x : by_capital[UpperCp1252(static_cast<unsigned char>(b))])
        if (x != b) same.push_back(static_cast<char>(x));
    }
    return c;
  }();
  return classes;
}

// Whether `a` comes before `b` (two spellings of `name`) in the order
// FindNoCase tries the spellings: the first byte they differ in decides,
// by its place in that byte's case class.
bool TriedBefore(const std::string& a, const std::string& b, const std::string& name) {
  const auto& classes = CaseClasses();
  for (std::size_t i = 0; i < name.size() && i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto& same = classes[static_cast<unsigned char>(name[i])];
    return std::find(same.begin(), same.end(), a[i]) < std::find(same.begin(), same.end(), b[i]);
  }
  return false;
}

// The names of the folders looked up in most, held by their capitals
// and kept true by the kernel's notice of every change to each folder
// (inotify), whoever makes it: a run that writes its documents one after
// another into a folder of thousands looks each new name up here, rather
// than under each of its spellings (a lookup each, that the folder's size
// makes slow) or by reading the folder. Only on file systems of this
// machine, whose every change the kernel sees; a shared one (NFS, SMB) is
// looked in as before. A folder is read once it has been looked in a few
// times; one renamed, removed or unmounted, or any loss of notices, is
// read again when next looked in often enough.
class FolderNames {
 public:
  static FolderNames& Instance() {
    // Kept to the program's end, never taken apart: other threads may look
    // names up while it ends.
    static FolderNames* const names = new FolderNames;
    return *names;
  }

  // Whether the folder's names are held: then `found` is its entry named
  // `name` in another case, or "" when it has none.
  bool Find(const std::string& folder, const std::string& name, std::string& found) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const Id id{st.st_dev, st.st_ino};
    std::lock_guard lock(mutex_);
    Drain();
    auto f = folders_.find(id);
    if (f == folders_.end()) {
      int& asked = asked_[id];
      if (asked < 0 || ++asked < kReadAfter) return false;
      // A folder that cannot be held (a shared file system, no notices to
      // be had) is looked in as before from now on, without asking again.
      if (!Local(folder) || !Read(folder, id)) {
        asked_[id] = -1;
        return false;
      }
      f = folders_.find(id);
    }
    found.clear();
    const auto entries = f->second.names.find(Upper(name));
    if (entries == f->second.names.end()) return true;
    for (const std::string& e : entries->second)
      if (e != name && e.size() == name.size() && (found.empty() || TriedBefore(e, found, name))) found = e;
    return true;
  }

 private:
  struct Id {
    dev_t dev;
    ino_t ino;
    bool operator==(const Id&) const = default;
  };
  struct IdHash {
    std::size_t operator()(const Id& id) const {
      return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(id.ino) * 0x9e3779b97f4a7c15ULL ^
                                        static_cast<std::uint64_t>(id.dev));
    }
  };
  struct Folder {
    // By its capitals (as FindNoCase compares names), each entry so named.
    std::unordered_map<std::string, std::vector<std::string>> names;
  };
  static constexpr int kReadAfter = 8;
  static constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  static constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

  FolderNames() = default;

  // File systems whose every change this machine's kernel makes, and
  // notices: ext2-4, XFS, Btrfs, F2FS, tmpfs and an overlay of them.
  static bool Local(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
      case 0xEF53u:      // ext2, ext3, ext4
      case 0x58465342u:  // XFS
      case 0x9123683Eu:  // Btrfs
      case 0xF2F52010u:  // F2FS
      case 0x01021994u:  // tmpfs
      case 0x794C7630u:  // overlay
        return true;
      default:
        return false;
    }
  }

  static void Add(Folder& f, std::string name) {
    auto& same = f.names[Upper(name)];
    if (std::find(same.begin(), same.end(), name) == same.end()) same.push_back(std::move(name));
  }
  static void Remove(Folder& f, const std::string& name) {
    const auto at = f.names.find(Upper(name));
    if (at == f.names.end()) return;
    std::erase(at->second, name);
    if (at->second.empty()) f.names.erase(at);
  }

  // Watched first, then read: a change while it is read comes as a notice
  // after it, which Drain applies.
  bool Read(const std::string& folder, const Id& id) {
    if (notices_ < 0 && !broken_) notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices_ < 0) {
      broken_ = true;
      return false;
    }
    const int watch = ::inotify_add_watch(notices_, folder.c_str(), kChanges | kGone | IN_ONLYDIR);
    if (watch < 0) return false;
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
      ::inotify_rm_watch(notices_, watch);
      return false;
    }
    struct stat st;
    // The folder read is the one watched (not one put in its place between).
    if (::fstat(::dirfd(d), &st) != 0 || Id{st.st_dev, st.st_ino} != id) {
      ::closedir(d);
      ::inotify_rm_watch(notices_, watch);
      return false;
    }
    Folder f;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      if (n != "." && n != "..") Add(f, std::string(n));
    }
    ::closedir(d);
    folders_.emplace(id, std::move(f));
    watched_.emplace(watch, id);
    asked_.erase(id);
    Drain();
    return folders_.count(id) > 0;
  }

  void Forget(int watch) {
    const auto w = watched_.find(watch);
    if (w == watched_.end()) return;
    folders_.erase(w->second);
    watched_.erase(w);
  }

  void ForgetAll() {
    for (const auto& [watch, id] : watched_) ::inotify_rm_watch(notices_, watch);
    folders_.clear();
    watched_.clear();
  }

  // Every notice the kernel holds, applied in turn.
  void Drain() {
    if (notices_ < 0 || watched_.empty()) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(notices_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Nothing more (EAGAIN), or notices no longer to be had: what is
        // held may be behind, and goes.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ForgetAll();
        return;
      }
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + e->len;
        if (e->mask & IN_Q_OVERFLOW) {
          ForgetAll();
          continue;
        }
        if (e->mask & kGone) {
          if (!(e->mask & IN_IGNORED)) ::inotify_rm_watch(notices_, e->wd);
          Forget(e->wd);
          continue;
        }
        const auto w = watched_.find(e->wd);
        if (w == watched_.end() || e->len == 0) continue;
        Folder& f = folders_[w->second];
        std::string name(e->name);  // padded with NULs to its length
        if (e->mask & (IN_CREATE | IN_MOVED_TO))
          Add(f, std::move(name));
        else if (e->mask & (IN_DELETE | IN_MOVED_FROM))
          Remove(f, name);
      }
    }
  }

  std::mutex mutex_;
  int notices_ = -1;
  bool broken_ = false;
  std::unordered_map<Id, Folder, IdHash> folders_;
  std::unordered_map<int, Id> watched_;
  // How often each folder not held was looked in.
  std::unordered_map<Id, int, IdHash> asked_;
};

// The entry of `folder` named `name` in another case; "" when none. In a
// folder looked in often, from its names held (FolderNames). Else a name
// with few letters is looked for under each of its spellings; any other is
// read for with readdir (a documents folder holds thousands of files, and
// each new file's name is looked up in it).
std::string FindNoCase(const std::string& folder, const std::string& name) {
  if (std::string found; FolderNames::Instance().Find(folder, name, found)) return found;
  constexpr std::size_t kSpellingsTried = 64;
  const auto& classes = CaseClasses();
  std::size_t spellings = 1;
  for (char c : name) {
    spellings *= classes[static_cast<unsigned char>(c)].size();
    if (spellings > kSpellingsTried) break;
  }
  if (spellings <= kSpellingsTried) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string spelling = name;
    std::vector<std::size_t> at(name.size(), 0);
    // Every spelling but the name as written (known missing), in order.
    for (std::size_t n = 1; n < spellings; ++n) {
      for (std::size_t i = name.size(); i-- > 0;) {
        const auto& options = classes[static_cast<unsigned char>(name[i])];
        if (++at[i] < options.size()) {
          spelling[i] = options[at[i]];
          break;
        }
        at[i] = 0;
        spelling[i] = options[0];
      }
      if (ExistsExact(base + spelling)) return spelling;
    }
    return {};
  }
  DIR* d = ::opendir(folder.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry(e->d_name);
    if (entry.size() == name.size() && EqualsNoCase(entry, name)) {
      found = entry;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string Resolve(std::string_view path) {
  std::string p = NormalizePath(path);
  if (p.empty() || ExistsExact(p)) return p;
  // Walk the components from the first, keeping exact matches and looking up
  // the others case-insensitively in the folder found so far.
  std::string built;
  std::size_t i = 0;
  if (p.front() == '/') {
    built = "/";
    i = 1;
  }
  // Mostly the folder is there as written and only the name is new: the
  // walk starts at the name.
  if (const auto slash = p.rfind('/', p.size() - 2);
      slash != std::string::npos && slash > 0 && p.size() > 1 && ExistsExact(p.substr(0, slash))) {
    built = p.substr(0, slash + 1);
    i = slash + 1;
  }
  while (i <= p.size()) {
    auto next = p.find('/', i);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(i, next - i);
    bool last = next >= p.size();
    if (!comp.empty()) {
      std::string candidate = built + comp;
      // The whole path is known missing as written.
      if ((candidate == p || !ExistsExact(candidate)) && comp != "." && comp != "..") {
        const std::string found = FindNoCase(built.empty() ? "." : built, comp);
        if (found.empty()) return p;
        candidate = built + found;
      }
      built = candidate;
      if (!last) built += "/";
    } else if (!last) {
      // "//" was collapsed; nothing to do
    }
    if (last) break;
    i = next + 1;
  }
  if (!p.empty() && p.back() == '/' && (built.empty() || built.back() != '/')) built += "/";
  return built;
}

bool Exists(std::string_view path) { return ExistsExact(Resolve(path)); }

bool IsRegularFile(std::string_view path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRegularFileAsNamed(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool IsFolder(std::string_view path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view path) {
  std::string p = Resolve(path);
  return ::unlink(p.c_str()) == 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool overwrite) {
  std::error_code ec;
  auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(Resolve(from), Resolve(to), opt, ec) && !ec;
}

bool RenameFile(std::string_view from, std::string_view to) {
  return ::rename(Resolve(from).c_str(), Resolve(to).c_str()) == 0;
}

bool MakeFolders(std::string_view path) {
  std::error_code ec;
  std::string p = Resolve(path);
  fs::create_directories(p, ec);
  return IsFolder(p);
}

std::optional<std::string> ReadFile(std::string_view path) {
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

bool WriteFileAtomic(std::string_view path, std::string_view contents) {
  std::string target = Resolve(path);
  std::string folder = FolderOf(target);
  std::string name = NameOf(target);
  std::string tmp = CreateTempFile("." + name + ".", ".part", folder.empty() ? "./" : folder);
  if (tmp.empty()) return false;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  bool ok = true;
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Keep the permissions of the file being replaced.
  struct stat st;
  if (ok && ::stat(target.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else if (ok)
    ::fchmod(fd, 0644 & ~static_cast<mode_t>(CreationMask()));
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

namespace {
// The mask as the process last set it or found it; -1 before it is known.
std::atomic<int> g_creation_mask{-1};

// The mask the process runs with, as the system says it of the process
// (Linux 4.7 on); -1 where it does not say.
int ProcessMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<int>(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (const std::exception&) {
        return -1;
      }
    }
  return -1;
}
}  // namespace

unsigned CreationMask() {
  int mask = g_creation_mask.load();
  if (mask >= 0) return static_cast<unsigned>(mask);
  mask = ProcessMask();
  if (mask < 0) {
    // Only where the system says it no other way: read as it is set.
    static std::mutex reading;
    const std::lock_guard lock(reading);
    const mode_t m = ::umask(0);
    ::umask(m);
    mask = static_cast<int>(m & 0777);
  }
  g_creation_mask.store(mask);
  return static_cast<unsigned>(mask);
}

void SetCreationMask(unsigned mask) {
  ::umask(static_cast<mode_t>(mask & 0777));
  g_creation_mask.store(static_cast<int>(mask & 0777));
}

std::string LongPath(std::string_view path) {
  std::string p = Resolve(path);
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return p;
  std::string out = abs.lexically_normal().string();
  if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::string CurrentFolder() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string{} : p.string();
}

bool SetCurrentFolder(std::string_view path) { return ::chdir(Resolve(path).c_str()) == 0; }

namespace {
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string{};
}
}  // namespace

std::string TempFolder() {
  std::string t = Env("TMPDIR");
  if (t.empty() || !IsFolder(t)) t = "/tmp";
  return WithSlash(t);
}

std::string HomeFolder() {
  std::string h = Env("HOME");
  return WithSlash(h.empty() ? "/tmp" : h);
}

std::string DocumentsFolder() {
  std::string d = Env("TOLVAN_DOCUMENTS");
  if (!d.empty()) return WithSlash(d);
  d = Env("XDG_DOCUMENTS_DIR");
  if (d.empty()) {
    // ~/.config/user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents"
    std::string cfg = Env("XDG_CONFIG_HOME");
    if (cfg.empty()) cfg = HomeFolder() + ".config";
    if (auto text = ReadFile(JoinPath(cfg, "user-dirs.dirs"))) {
      std::istringstream in(*text);
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0) continue;
        std::string v = line.substr(18);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(v.size() > 5 && v[5] == '/' ? 6 : 5);
        d = v;
      }
    }
  }
  if (d.empty()) d = HomeFolder() + "Documents";
  return WithSlash(d);
}

std::string CreateTempFile(std::string_view prefix, std::string_view extension, std::string_view folder) {
  // The folder is found as every other file operation finds it, whatever
  // the case its name is written in.
  std::string dir = folder.empty() ? TempFolder() : WithSlash(Resolve(folder));
  std::string tmpl = dir + NormalizePath(prefix) + "XXXXXX" + std::string(extension);
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemps(buf.data(), static_cast<int>(extension.size()));
  if (fd < 0) return {};
  ::close(fd);
  return std::string(buf.data());
}

std::string CreateNumberedFile(std::string_view path) {
  const std::string first = NormalizePath(path);
  const std::string folder = FolderOf(first);
  const std::string name = first.substr(folder.size());
  const auto dot = name.rfind('.');
  const std::string stem = name.substr(0, dot == 0 ? std::string::npos : dot);
  const std::string extension = dot == 0 || dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string dir = Resolve(folder.empty() ? std::string(".") : folder);
  for (int n = 1; n < 10000; ++n) {
    const std::string file = n == 1 ? name : stem + "_" + std::to_string(n) + extension;
    const std::string candidate = JoinPath(dir, file);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return JoinPath(folder, file);
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

void SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SpawnResult Spawn(std::string_view program, std::span<const std::string> args, bool wait) {
  SpawnResult r;
  std::string prog = NormalizePath(program);
  std::vector<std::string> store;
  store.reserve(args.size() + 1);
  store.push_back(prog);
  for (const auto& a : args) store.push_back(a);
  std::vector<char*> argv;
  for (auto& s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = prog.find('/') == std::string::npos
               ? ::posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ)
               : ::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    r.error = rc;
    return r;
  }
  r.pid = static_cast<int>(pid);
  if (!wait) {
    // glibc's posix_spawn reports a failed exec through its return value, so
    // a started child is running the program.
    r.started = true;
    return r;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      r.error = errno;
      return r;
    }
  }
  // A child that could not exec exits with 127 (older C libraries).
  r.started = true;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

int StartProgram(std::string_view program, std::span<const std::string> args) {
  SpawnResult r = Spawn(program, args, false);
  return r.started ? r.pid : -4;
}

namespace {
struct Desktop {
  std::mutex mu;
  DesktopHandler handler;
  std::vector<DesktopRequest> log;
};
Desktop& TheDesktop() {
  static Desktop d;
  return d;
}
// Records the request; a refused one never reaches the handler.
bool Hand(DesktopRequest req, bool deliver = true) {
  auto& d = TheDesktop();
  DesktopHandler h;
  {
    std::lock_guard lock(d.mu);
    d.log.push_back(req);
    h = d.handler;
  }
  if (!deliver) return false;
  return h ? h(req) : true;
}
}  // namespace

void SetDesktopHandler(DesktopHandler handler) {
  auto& d = TheDesktop();
  std::lock_guard lock(d.mu);
  d.handler = std::move(handler);
}

bool ShellOpen(std::string_view target) {
  std::string t(target);
  // Addresses go as they are; files must exist.
  bool url = t.find("://") != std::string::npos || t.rfind("mailto:", 0) == 0;
  if (!url) {
    t = LongPath(t);
    if (!IsRegularFile(t)) {
      Hand({"open-refused", t}, false);
      return false;
    }
  }
  return Hand({"open", t});
}

bool ShellPrint(std::string_view path) {
  std::string p = LongPath(path);
  std::string ext = Lower(ExtensionOf(p));
  if (!IsRegularFile(p) || (ext != ".pdf" && ext != ".txt")) {
    Hand({"print-refused", p}, false);
    return false;
  }
  return Hand({"print", p});
}

std::vector<DesktopRequest> DesktopLog() {
  auto& d = TheDesktop();
  std::lock_guard lock(d.mu);
  return d.log;
}

void ClearDesktopLog() {
  auto& d = TheDesktop();
  std::lock_guard lock(d.mu);
  d.log.clear();
}

bool SystemDesktopHandler(const DesktopRequest& r) {
  if (r.verb == "open") {
    std::vector<std::string> a{r.target};
    return StartProgram("xdg-open", a) > 0;
  }
  if (r.verb == "print") {
    std::vector<std::string> a{"--", r.target};
    return Spawn("lp", a, true).exit_code == 0;
  }
  return false;
}

std::string RegistryValue(std::string_view, std::string_view) { return {}; }
int MaximumTouches() { return 0; }

}  // namespace tv::os
