#include "platform/os/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

namespace tv::os {

namespace {

// Fixed slots, so that the signal handler reads them without taking a lock
// or touching the heap: a slot's path is written before it is marked in use.
// The folders holding staged files have the upper half, so that a run
// writing into many folders never takes the slots of its page folders.
constexpr int kSlots = 128;
constexpr int kStagedFolderSlots = kSlots / 2;
constexpr std::size_t kPathMax = 1024;
struct Slot {
  std::atomic<int> state{0};   // 0 free, 1 being written, 2 in use
  bool staged_folder = false;  // the path is a folder holding staged files
  char path[kPathMax];
};
Slot slots[kSlots];

// Set when a signal ends the run: no thread stages a file after it, so that
// none is left behind the handler's sweep.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// What a staged file of a run carries in its name.
constexpr std::string_view kStagedMark = ".~tolvan-";
// This run's mark, with its number: ".~tolvan-4711-".
char own_mark[64];

std::once_flag installed;
struct sigaction previous_int, previous_term;

void EmptyFolder(const char* path);

// Removes a folder's entries (one level: page folders hold only files) and
// the folder, or a file; only calls that are safe in a signal handler.
void RemoveNow(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path);
    return;
  }
  // Another thread of the run (the page saver) may still add a file while
  // the folder is emptied: empty it again until it can go.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    EmptyFolder(path);
    if (::rmdir(path) == 0 || errno == ENOENT) return;
  }
}

// Calls `act(dir, name)` for each entry of a folder but "." and "..", with
// only calls that are safe in a signal handler (no heap, no lock).
template <class Act>
void EachEntry(const char* path, Act act) {
  const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buf[4096];
  while (true) {
    const long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      struct Entry {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buf + at);
      at += e->reclen;
      if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0) continue;
      act(dir, e->name);
    }
  }
  ::close(dir);
}

void EmptyFolder(const char* path) {
  EachEntry(path, [](int dir, const char* name) { ::unlinkat(dir, name, 0); });
}

// Removes the entries of a folder whose names carry this run's mark.
void RemoveOwnStaged(const char* path) {
  EachEntry(path, [](int dir, const char* name) {
    if (name[0] == '.' && std::strstr(name, own_mark) != nullptr) ::unlinkat(dir, name, 0);
  });
}

// Scopes that hold SIGINT and SIGTERM back (DeferredSignals), and the
// signal that arrived meanwhile.
std::atomic<int> deferring{0};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int sig) {
  if (deferring.load() > 0) {
    // Taken up when the last such scope ends; a second signal (the handler
    // was reset) ends the run at once.
    deferred_signal.store(sig);
    return;
  }
  const int saved = errno;
  ending.store(true);
  // A thread in the middle of making a staged file finishes it and finds
  // the run ending (and removes it itself), or is swept below.
  const timespec settle{0, 20 * 1000 * 1000};
  ::nanosleep(&settle, nullptr);
  for (auto& s : slots) {
    if (s.state.load(std::memory_order_acquire) != 2) continue;
    if (s.staged_folder) {
      // Twice: a file renamed while the folder is read may be missed once.
      RemoveOwnStaged(s.path);
      RemoveOwnStaged(s.path);
    } else
      RemoveNow(s.path);
  }
  // Then the signal takes its course, as it would have without us.
  ::sigaction(sig, sig == SIGINT ? &previous_int : &previous_term, nullptr);
  errno = saved;
  ::raise(sig);
}

void Install() {
  struct sigaction act {};
  act.sa_handler = OnSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESETHAND;
  ::sigaction(SIGINT, nullptr, &previous_int);
  ::sigaction(SIGTERM, nullptr, &previous_term);
  // A signal the process ignores stays ignored.
  if (previous_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &act, nullptr);
  if (previous_term.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &act, nullptr);
}

bool Alive(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

DeferredSignals::DeferredSignals() {
  std::call_once(installed, Install);
  deferring.fetch_add(1);
}

DeferredSignals::~DeferredSignals() {
  if (deferring.fetch_sub(1) != 1) return;
  if (const int sig = deferred_signal.exchange(0); sig != 0) OnSignal(sig);
}

bool DeferredSignals::Pending() { return deferred_signal.load() != 0; }

namespace {

int Remember(const std::filesystem::path& path, bool staged_folder) {
  const std::string& text = path.native();
  if (text.empty() || text.size() >= kPathMax) return -1;
  std::call_once(installed, Install);
  const int first = staged_folder ? kSlots - kStagedFolderSlots : 0;
  const int end = staged_folder ? kSlots : kSlots - kStagedFolderSlots;
  for (int i = first; i < end; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
    slots[i].staged_folder = staged_folder;
    std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
    slots[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

// The run's number in a staged file's name, or -1 when the name is not one.
long StagedRun(const std::string& name) {
  if (name.empty() || name[0] != '.') return -1;
  const std::size_t at = name.rfind(kStagedMark);
  if (at == std::string::npos) return -1;
  const char* digits = name.c_str() + at + kStagedMark.size();
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(digits, &end, 10);
  if (errno != 0 || end == digits || *end != '-' || *digits == '-' || *digits == '+') return -1;
  return pid;
}

}  // namespace

int RememberRunPath(const std::filesystem::path& path) { return Remember(path, false); }

void ForgetRunPath(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(0, std::memory_order_release);
}

std::filesystem::path MakeRunFolder(const std::filesystem::path& folder, std::string_view prefix) {
  std::string tmpl = (folder / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

std::filesystem::path MemoryFolder(std::uint64_t room) {
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return {};
  constexpr long kMemoryFileSystem = 0x01021994;  // tmpfs
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  for (const char* folder : {runtime, "/dev/shm"}) {
    if (!folder || *folder != '/') continue;
    struct statfs fs {};
    struct statvfs vfs {};
    struct stat st {};
    if (::statfs(folder, &fs) != 0 || static_cast<long>(fs.f_type) != kMemoryFileSystem) continue;
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder, W_OK | X_OK) != 0) continue;
    if (::statvfs(folder, &vfs) != 0) continue;
    if (static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize < room) continue;
    return folder;
  }
  return {};
}

int RemoveLeftRunFolders(const std::filesystem::path& folder, std::string_view prefix) {
  const std::string lead = std::string(prefix) + "-";
  int removed = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(lead, 0) != 0) continue;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(name.c_str() + lead.size(), &end, 10);
    if (errno != 0 || end == name.c_str() + lead.size() || *end != '-') continue;
    if (pid == ::getpid() || Alive(pid)) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::error_code rm;
    std::filesystem::remove_all(e.path(), rm);
    if (!rm) ++removed;
  }
  return removed;
}

int RemoveLeftStagedFiles(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const long pid = StagedRun(e.path().filename().string());
    if (pid < 0 || pid == ::getpid() || Alive(pid)) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    if (S_ISREG(st.st_mode)) {
      if (::unlink(e.path().c_str()) == 0) ++removed;
    } else if (S_ISDIR(st.st_mode)) {
      std::error_code rm;
      std::filesystem::remove_all(e.path(), rm);
      if (!rm) ++removed;
    }
  }
  return removed;
}

namespace {

// Each folder once a run: what killed runs left there goes, and this run's
// staged files there are removed on a signal.
void PrepareStagingIn(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  static std::mutex mutex;
  static std::vector<std::string> seen;
  static long marked = 0;
  std::lock_guard lock(mutex);
  // The mark names this process (a forked child stages files of its own).
  if (marked != static_cast<long>(::getpid())) {
    marked = static_cast<long>(::getpid());
    std::snprintf(own_mark, sizeof own_mark, "%s%ld-", std::string(kStagedMark).c_str(), marked);
  }
  std::error_code ec;
  const std::string key = fs::absolute(folder, ec).lexically_normal().string();
  if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
  seen.push_back(key);
  RemoveLeftStagedFiles(folder);
  Remember(fs::path(key), true);
}

// A staged name for `final_path`, its random part last but for `extension`.
std::string StagedTemplate(const std::filesystem::path& final_path, std::string_view extension) {
  const std::filesystem::path folder = final_path.has_parent_path() ? final_path.parent_path() : ".";
  // Of a long name, its start is enough to tell whose file it is: the
  // staged name must still fit where the final one does.
  const std::string name = "." + final_path.filename().string().substr(0, 100) + std::string(kStagedMark) +
                           std::to_string(::getpid()) + "-XXXXXX" + std::string(extension);
  return (folder / name).string();
}

}  // namespace

std::filesystem::path MakeStagedFolder(const std::filesystem::path& final_path, int& slot) {
  slot = -1;
  PrepareStagingIn(final_path.has_parent_path() ? final_path.parent_path() : ".");
  std::string tmpl = StagedTemplate(final_path, "");
  if (ending.load() || !::mkdtemp(tmpl.data())) return {};
  slot = RememberRunPath(tmpl);
  if (ending.load()) {
    ::rmdir(tmpl.c_str());
    return {};
  }
  return tmpl;
}

bool IsOwnStagedName(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return StagedRun(name) == static_cast<long>(::getpid());
}

int CreateStagedFile(const std::filesystem::path& final_path, std::string_view extension, std::string& path) {
  path.clear();
  PrepareStagingIn(final_path.has_parent_path() ? final_path.parent_path() : ".");
  std::string tmpl = StagedTemplate(final_path, extension);
  if (ending.load()) {
    errno = EINTR;
    return -1;
  }
  const int fd = ::mkostemps(tmpl.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (fd >= 0 && ending.load()) {
    ::unlink(tmpl.c_str());
    ::close(fd);
    errno = EINTR;
    return -1;
  }
  if (fd >= 0) path = std::move(tmpl);
  return fd;
}

}  // namespace tv::os
