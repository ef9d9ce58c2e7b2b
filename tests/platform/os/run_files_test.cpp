// A run's temporary folders go when SIGINT or SIGTERM ends it, and what a
// run killed outright left is removed by the next one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/run_files.h"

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
  for (const auto& p : {mine, living, other_prefix, not_a_pid, kept / "data"}) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace tv::os
