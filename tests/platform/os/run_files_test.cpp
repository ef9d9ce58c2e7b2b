// A run's temporary folders go when SIGINT or SIGTERM ends it, and what a
// run killed outright left is removed by the next one.
#include "platform/os/run_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tv::os {
namespace {

namespace fs = std::filesystem;

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("run_files_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A child makes its folder and a loose file, fills the folder, and is ended
// by `sig` while it works.
TEST_F(RunFiles, SigintAndSigtermRemoveWhatTheRunRegistered) {
  for (int sig : {SIGINT, SIGTERM}) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fs::path folder = MakeRunFolder(dir_, "tolvan-pages");
      if (folder.empty() || RememberRunPath(folder) < 0) std::_Exit(10);
      for (int i = 0; i < 50; ++i) std::ofstream(folder / ("page" + std::to_string(i) + ".wmf")) << "page";
      const fs::path loose = dir_ / "out.pdf.part";
      std::ofstream(loose) << "half";
      if (RememberRunPath(loose) < 0) std::_Exit(11);
      (void)::write(ready[1], "r", 1);
      while (true) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The signal still ends the process as a signal does.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(fs::is_empty(dir_)) << "signal " << sig;
  }
}

// A signal that arrives while a step that must not be cut runs (the stamps
// of documents already in place) waits for the step's end, then takes its
// course: the step's last work is done, the run's paths go, the run ends.
TEST_F(RunFiles, ASignalWaitsForTheStepThatMustNotBeCut) {
  for (int sig : {SIGINT, SIGTERM}) {
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const fs::path loose = dir_ / "staged.part";
      std::ofstream(loose) << "half";
      if (RememberRunPath(loose) < 0) std::_Exit(11);
      {
        DeferredSignals hold;
        (void)::write(ready[1], "r", 1);
        char c = 0;
        (void)::read(go[0], &c, 1);  // the parent has sent the signal
        for (int i = 0; i < 100 && !DeferredSignals::Pending(); ++i) ::usleep(10000);
        if (!DeferredSignals::Pending()) std::_Exit(12);
        std::ofstream(dir_ / "stamped") << "the step finished";
      }
      std::_Exit(13);  // never reached: the signal ends the run
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, sig), 0);
    (void)::write(go[1], "g", 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(fs::exists(dir_ / "stamped")) << "signal " << sig;
    EXPECT_FALSE(fs::exists(dir_ / "staged.part")) << "signal " << sig;
    fs::remove(dir_ / "stamped");
  }
}

TEST_F(RunFiles, TheNextRunRemovesOnlyWhatDeadRunsLeft) {
  // A process that no longer exists.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) std::_Exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);

  const fs::path dead = dir_ / ("tolvan-pages-" + std::to_string(gone) + "-abc123");
  const fs::path mine = MakeRunFolder(dir_, "tolvan-pages");
  const fs::path living = dir_ / ("tolvan-pages-" + std::to_string(::getppid()) + "-def456");
  const fs::path other_prefix = dir_ / ("tolvan-spool-" + std::to_string(gone) + "-x");
  const fs::path not_a_pid = dir_ / "tolvan-pages-abc-x";
  for (const auto& p : {dead, living, other_prefix, not_a_pid}) fs::create_directories(p);
  ASSERT_FALSE(mine.empty());
  std::ofstream(dead / "page00001.wmf") << "page";
  // A link in a dead run's name is not followed nor removed.
  const fs::path kept = dir_ / "kept";
  fs::create_directories(kept);
  std::ofstream(kept / "data") << "keep";
  const fs::path link = dir_ / ("tolvan-pages-" + std::to_string(gone) + "-link");
  fs::create_directory_symlink(kept, link);

  EXPECT_EQ(RemoveLeftRunFolders(dir_, "tolvan-pages"), 1);
  EXPECT_FALSE(fs::exists(dead));
  for (const auto& p : {mine, living, other_prefix, not_a_pid, kept / "data"})
    EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(link));
}

// Files staged beside their final names (thousands in a batch of documents)
// go when SIGINT or SIGTERM ends the run; the finished files beside them and
// the files of other runs stay.
TEST_F(RunFiles, SignalsRemoveTheRunsStagedFiles) {
  for (int sig : {SIGINT, SIGTERM}) {
    const fs::path docs = dir_ / ("docs" + std::to_string(sig));
    fs::create_directories(docs);
    std::ofstream(docs / "1001.pdf") << "an earlier letter";
    const fs::path others = docs / ".1002.pdf.~tolvan-1-abcdef.part";  // run 1 is alive
    std::ofstream(others) << "theirs";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 200; ++i) {
        std::string path;
        const int fd = CreateStagedFile(docs / (std::to_string(2000 + i) + ".pdf"), ".part", path);
        if (fd < 0) std::_Exit(10);
        (void)::write(fd, "half", 4);
        ::close(fd);
      }
      std::string out;
      const int fd = CreateStagedFile(dir_ / "out.pdf", "", out);  // beside an --out
      if (fd < 0) std::_Exit(11);
      int slot = -1;
      const fs::path pages = MakeStagedFolder(dir_ / "out_Files", slot);  // an output's page folder
      if (pages.empty() || slot < 0) std::_Exit(12);
      std::ofstream(pages / "page_1.html") << "half";
      (void)::write(ready[1], "r", 1);
      while (true) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(docs)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".1002.pdf.~tolvan-1-abcdef.part", "1001.pdf"}))
        << "signal " << sig;
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename(), "out.pdf") << e.path();
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find("~tolvan-"), std::string::npos) << e.path();
  }
}

// A run killed outright leaves its staged files: the next run that stages a
// file in that folder removes them, and only them.
TEST_F(RunFiles, TheNextRunRemovesStagedFilesDeadRunsLeft) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    std::string path;
    const int fd = CreateStagedFile(dir_ / "1001.pdf", ".part", path);
    std::_Exit(fd >= 0 ? 0 : 10);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string dead = std::to_string(gone);
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".1002.pdf.~tolvan-" + dead + "-abcdef.part", true},
      {".out.pdf.~tolvan-" + dead + "-ghijkl", true},
      {".1003.pdf.~tolvan-" + std::to_string(::getppid()) + "-abcdef.part", false},  // a living run's
      {"1004.pdf.~tolvan-" + dead + "-abcdef.part", false},  // not hidden: a user's file
      {".1005.pdf.~tolvan-x" + dead + "-abcdef.part", false},
      {".1006.pdf", false},
      {"1001.pdf", false},
  };
  for (const auto& c : cases) std::ofstream(dir_ / c.name) << "x";
  // A folder staged for an output's pages, with what it holds.
  const fs::path pages = dir_ / (".out_Files.~tolvan-" + dead + "-stuvwx");
  fs::create_directories(pages);
  std::ofstream(pages / "page_1.html") << "half";
  // A link in a dead run's name is neither followed nor removed.
  fs::create_symlink(dir_ / "1001.pdf", dir_ / (".link.~tolvan-" + dead + "-mnopqr"));
  std::string mine;
  const int fd = CreateStagedFile(dir_ / "2001.pdf", ".part", mine);
  ASSERT_GE(fd, 0);
  ::close(fd);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_FALSE(fs::exists(pages));
  EXPECT_TRUE(fs::is_symlink(dir_ / (".link.~tolvan-" + dead + "-mnopqr")));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_EQ(fs::path(mine).parent_path(), dir_);
  EXPECT_EQ(
      fs::path(mine).filename().string().rfind(".2001.pdf.~tolvan-" + std::to_string(::getpid()) + "-", 0),
      0u)
      << mine;
}

// The memory folder for a run's short-lived files: the user's runtime folder
// only when it is a memory file system, else /dev/shm; none with too little
// room, and none when TMPDIR says where such files go.
TEST_F(RunFiles, AMemoryFolderIsOneWithRoomUnlessTmpdirSaysOtherwise) {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994 || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no memory file system at /dev/shm";
  const std::string disk = dir_.string();  // the temporary folder is no memory file system here
  struct statfs on_disk {};
  ASSERT_EQ(::statfs(disk.c_str(), &on_disk), 0);
  if (on_disk.f_type == 0x01021994) GTEST_SKIP() << "the temporary folder is in memory";
  struct Case {
    const char* runtime;
    const char* tmpdir;
    std::uint64_t room;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, 1, "/dev/shm"},
      {disk.c_str(), nullptr, 1, "/dev/shm"},          // a runtime folder on a disk is passed over
      {"relative/run", nullptr, 1, "/dev/shm"},        // and one that is no absolute path
      {"/dev/shm", nullptr, 1, "/dev/shm"},            // a runtime folder in memory is taken
      {nullptr, nullptr, std::uint64_t{1} << 62, ""},  // no room
      {nullptr, disk.c_str(), 1, ""},                  // TMPDIR decides
      {nullptr, "", 1, "/dev/shm"},                    // an empty TMPDIR names no folder
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept_runtime = runtime ? runtime : "", kept_tmpdir = tmpdir ? tmpdir : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runtime ? c.runtime : "-") + " " + (c.tmpdir ? c.tmpdir : "-"));
    if (c.runtime)
      ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    if (c.tmpdir)
      ::setenv("TMPDIR", c.tmpdir, 1);
    else
      ::unsetenv("TMPDIR");
    EXPECT_EQ(MemoryFolder(c.room), fs::path(c.expected));
  }
  if (runtime)
    ::setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  if (tmpdir)
    ::setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tv::os
