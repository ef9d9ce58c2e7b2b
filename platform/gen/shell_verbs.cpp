/*
 * Keeps a private outbox folder and hands finished files to the desktop. ShellOpen and ShellPrint
 * go through Verb, which first records the request with AppendToOutbox and then, if a display is
 * present, spawns the program. AppendToOutbox and WriteOutboxFile take g_mutex, have OpenFolder
 * check the folder, and reach their files relative to the descriptor it returns.
 */
#include "platform/gen/shell_verbs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tv::gen {
namespace fs = std::filesystem;
namespace {

std::mutex g_mutex;  // the folder setting and every write into the outbox
fs::path g_folder;

bool OnDesktop() {
  // A variable that is set but empty counts as no display.
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string Reason(int err) { return std::strerror(err); }

// Owns one descriptor and closes it once: a move leaves -1 behind, which the destructor skips. A
// negative value also stands for a failed open.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The caller must hold g_mutex. The lock is not recursive, so code that already holds it calls
// this and not OutboxFolder, which would block.
fs::path FolderLocked() {
  if (!g_folder.empty()) return g_folder;
  return fs::temp_directory_path() / ("tolvan-outbox-" + std::to_string(::geteuid()));
}

// Opens the outbox folder, creating it 0700. A link in its place or a folder
// of another user is refused; a folder readable by others is made private.
Fd OpenFolder(std::string* error) {
  const fs::path folder = FolderLocked();
  std::error_code ec;
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  // An existing entry is accepted for now; the open and fstat below decide whether it is a usable
  // folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Fail(error, "cannot create the outbox " + folder.string() + ": " + Reason(errno));
    return Fd();
  }
  // From here on the checks look at the open descriptor, not the path, so they concern the very
  // folder the callers later write into even if the path is changed meanwhile.
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    Fail(error, "the outbox " + folder.string() + " is not a folder: " + Reason(errno));
    return Fd();
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    Fail(error, "the outbox " + folder.string() + " belongs to another user");
    return Fd();
  }
  // The mask picks the group and other bits: 0755 leaves 055 and is narrowed to 0700, while 0700
  // leaves 0 and needs no call.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
    Fail(error, "cannot make the outbox " + folder.string() + " private: " + Reason(errno));
    return Fd();
  }
  return fd;
}

// One write may take just part of the text, so the loop goes on with the rest. On false, errno
// still holds the cause for the caller's message.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A plain name inside the outbox, never a path out of it.
bool PlainName(std::string_view name) {
  // A NUL would cut the name short at c_str(), so the file opened would differ from the name
  // checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool Record(std::string_view verb, const fs::path& file) {
  std::string line(verb);
  line += '\t';
  line += file.string();
  line += '\n';
  return AppendToOutbox("shell.txt", line);
}

// Starts a program without waiting for it; a thread reaps it so that it does
// not linger as a zombie.
bool Spawn(std::vector<std::string> args) {
  // The pointers lead into the strings of args, which must stay unchanged until posix_spawnp
  // returns. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program reads an empty standard input instead of sharing the host's.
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

// A request that cannot be recorded is not carried out. Without a desktop the record alone counts
// as success; on one, the result tells whether the program could be started, not whether it opened
// or printed the file.
bool Verb(std::string_view verb, const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const auto absolute = fs::absolute(file, ec);
  const fs::path& path = ec ? file : absolute;
  if (!Record(verb, path)) return false;
  if (!OnDesktop()) return true;
  if (verb == "open") return Spawn({"xdg-open", path.string()});
  // The "--" ends the options, so a path beginning with a dash is still taken as a file.
  return Spawn({"lp", "--", path.string()});
}

}  // namespace

void SetOutboxFolder(const fs::path& folder) {
  std::lock_guard lock(g_mutex);
  g_folder = folder;
}

fs::path OutboxFolder() {
  std::lock_guard lock(g_mutex);
  return FolderLocked();
}

fs::path OutboxPath() { return OutboxFolder() / "shell.txt"; }

bool AppendToOutbox(std::string_view name, std::string_view text, std::string* error) {
  if (!PlainName(name)) return Fail(error, "not an outbox file name: " + std::string(name));
  std::lock_guard lock(g_mutex);
  Fd dir = OpenFolder(error);
  if (dir.get() < 0) return false;
  const std::string file(name);
  Fd fd(::openat(dir.get(), file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return Fail(error, "cannot write the outbox file " + file + ": " + Reason(errno));
  struct stat st {};
  // The name may have existed before, so its type and owner are checked on the open descriptor
  // before anything is appended.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return Fail(error, "the outbox file " + file + " is not the user's own file");
  if ((st.st_mode & 077) != 0) ::fchmod(fd.get(), 0600);
  if (!WriteAll(fd.get(), text))
    return Fail(error, "cannot write the outbox file " + file + ": " + Reason(errno));
  return true;
}

std::optional<fs::path> WriteOutboxFile(std::string_view stem, std::string_view extension,
                                        std::string_view contents, std::string* error) {
  const std::string base = std::string(stem) + "-";
  // The number put in later consists of digits, so checking the name without it is enough.
  if (!PlainName(base + std::string(extension))) {
    Fail(error, "not an outbox file name: " + base + std::string(extension));
    return std::nullopt;
  }
  std::lock_guard lock(g_mutex);
  Fd dir = OpenFolder(error);
  if (dir.get() < 0) return std::nullopt;
  // Guarded by g_mutex. Together with the process id it keeps hidden names apart: stem "sms" in
  // process 412 gives ".sms-412-1.part", then ".sms-412-2.part".
  static unsigned serial = 0;
  const std::string part = "." + base + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".part";
  {
    Fd fd(::openat(dir.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      Fail(error, "cannot write into the outbox: " + Reason(errno));
      return std::nullopt;
    }
    // The contents are flushed to disk before the final name appears. The message is built before
    // the unlink, which could change errno.
    if (!WriteAll(fd.get(), contents) || ::fsync(fd.get()) != 0) {
      Fail(error, "cannot write into the outbox: " + Reason(errno));
      ::unlinkat(dir.get(), part.c_str(), 0);
      return std::nullopt;
    }
  }
  // A link under the final name never replaces a file that is there: the
  // next free number is taken instead.
  for (unsigned n = 1; n < 1000000; ++n) {
    const std::string name = base + std::to_string(n) + std::string(extension);
    // With "sms-1.txt" and "sms-2.txt" present, the first two links fail with EEXIST and the third
    // makes "sms-3.txt". Removing the hidden name then leaves the file under its final one.
    if (::linkat(dir.get(), part.c_str(), dir.get(), name.c_str(), 0) == 0) {
      ::unlinkat(dir.get(), part.c_str(), 0);
      return FolderLocked() / name;
    }
    if (errno != EEXIST) {
      Fail(error, "cannot write into the outbox: " + Reason(errno));
      break;
    }
  }
  ::unlinkat(dir.get(), part.c_str(), 0);
  return std::nullopt;
}

bool ShellOpen(const fs::path& file) { return Verb("open", file); }
bool ShellPrint(const fs::path& file) { return Verb("print", file); }

}  // namespace tv::gen
