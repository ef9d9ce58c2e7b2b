// The files a run keeps are refused to every writer under any of their
// names; other files, and a run that keeps none, are left to the writers.
#include "platform/os/kept_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tv::os {
namespace {

namespace fs = std::filesystem;

TEST(KeptFiles, RefusedUnderEveryNameOnly) {
  const fs::path dir = fs::temp_directory_path() / ("kept_files_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  const fs::path db = dir / "tolvan.db";
  std::ofstream(db) << "books";
  std::ofstream(dir / "other.pdf") << "x";
  fs::create_symlink(db, dir / "link.pdf");
  fs::create_hard_link(db, dir / "hard.pdf");
  EXPECT_EQ(KeptFileRefusal(db.string()), "");  // nothing kept yet
  SetKeptFiles({db, dir / "tolvan.db-journal"});
  const struct {
    fs::path path;
    bool refused;
  } cases[] = {
      {db, true},
      {dir / "sub" / ".." / "tolvan.db", true},
      {dir / "link.pdf", true},
      {dir / "hard.pdf", true},
      {dir / "tolvan.db-journal", true},  // not there yet: by its name
      {dir / "other.pdf", false},
      {dir / "new.pdf", false},
      {dir / "TOLVAN.DB", false},  // another file on a file system that tells case apart
  };
  for (const auto& c : cases) {
    const std::string why = KeptFileRefusal(c.path.string());
    EXPECT_EQ(!why.empty(), c.refused) << c.path << ": " << why;
    if (c.refused) {
      EXPECT_EQ(why.rfind(c.path.string(), 0), 0u) << why;
      EXPECT_NE(why.find("a file this run uses"), std::string::npos) << why;
    }
  }
  SetKeptFiles({});
  EXPECT_EQ(KeptFileRefusal(db.string()), "");
  fs::remove_all(dir);
}

// A kept file written anew under its name (settings are saved so) frees its
// old file, whose inode number the next file made may take: that file is
// not the kept one. Here the old file lives on under another name, so that
// it keeps its number for certain.
TEST(KeptFiles, AFileThatTookAReplacedKeptFilesPlaceIsNotKept) {
  const fs::path dir = fs::temp_directory_path() / ("kept_replaced_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path ini = dir / "local.ini", old = dir / "1001A.pdf";
  std::ofstream(ini) << "[a]";
  SetKeptFiles({ini});
  fs::rename(ini, old);
  std::ofstream(ini) << "[b]";
  EXPECT_EQ(KeptFileRefusal(old.string()), "");
  EXPECT_NE(KeptFileRefusal(ini.string()), "");
  SetKeptFiles({});
  fs::remove_all(dir);
}

// A batch writes many files into one folder, asked after one by one: the
// folder answered for first may be swapped for a link into the folder the
// run keeps its files in, and a kept file not there yet (a journal) is then
// refused under the folder's new meaning.
TEST(KeptFiles, AFolderTurnedIntoALinkIsSeenAnew) {
  const fs::path dir = fs::temp_directory_path() / ("kept_folder_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "out");
  const fs::path db = dir / "tolvan.db", journal = dir / "tolvan.db-journal";
  std::ofstream(db) << "books";
  SetKeptFiles({db, journal});
  const fs::path through = dir / "out" / "tolvan.db-journal";
  EXPECT_EQ(KeptFileRefusal((dir / "out" / "1001A.pdf").string()), "");
  EXPECT_EQ(KeptFileRefusal(through.string()), "");
  fs::remove(dir / "out");
  fs::create_directory_symlink(dir, dir / "out");
  EXPECT_NE(KeptFileRefusal(through.string()), "");
  EXPECT_NE(KeptFileRefusal((dir / "out" / "tolvan.db").string()), "");
  EXPECT_EQ(KeptFileRefusal((dir / "out" / "1001A.pdf").string()), "");
  // And back to a folder of its own: its files are written again.
  fs::remove(dir / "out");
  fs::create_directories(dir / "out");
  EXPECT_EQ(KeptFileRefusal(through.string()), "");
  SetKeptFiles({});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tv::os
