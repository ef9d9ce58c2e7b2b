// The outbox: private to the user, never followed through a link, and a file
// written there is complete or absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gen/shell_verbs.h"

namespace tv::gen {
namespace {
namespace fs = std::filesystem;

// Gives each test its own scratch folder, named after the test and the process id so that tests
// running side by side do not share one. The outbox is a subfolder that SetUp names but does not
// create, so the first call that writes has to make it.
class Outbox : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tv_outbox_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; removing a path that does not
    // exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetOutboxFolder(dir_ / "outbox");
  }
  void TearDown() override {
    // The outbox folder is a setting of the whole process, so it goes back to the default here
    // rather than pointing later tests at a deleted folder.
    SetOutboxFolder({});
    fs::remove_all(dir_);
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static unsigned Mode(const fs::path& p) {
    // Uses lstat, so a link would report its own mode and not its target's.
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  fs::path dir_;
};

TEST_F(Outbox, FolderAndFilesArePrivate) {
  ASSERT_TRUE(AppendToOutbox("sms.txt", "a\n"));
  ASSERT_TRUE(AppendToOutbox("sms.txt", "b\n"));
  EXPECT_EQ(Slurp(dir_ / "outbox" / "sms.txt"), "a\nb\n");
  EXPECT_EQ(Mode(dir_ / "outbox"), 0700u);
  EXPECT_EQ(Mode(dir_ / "outbox" / "sms.txt"), 0600u);
  // A folder made readable by others is made private again on next use.
  fs::permissions(dir_ / "outbox", fs::perms::all);
  ASSERT_TRUE(AppendToOutbox("sms.txt", "c\n"));
  EXPECT_EQ(Mode(dir_ / "outbox"), 0700u);
}

TEST_F(Outbox, LinksAreNotFollowed) {
  fs::create_directories(dir_ / "elsewhere");
  // Here the outbox itself is a link to a real folder. Both ways of writing must refuse it, and
  // the empty target shows that nothing went through.
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "outbox");
  std::string error;
  EXPECT_FALSE(AppendToOutbox("sms.txt", "x\n", &error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  EXPECT_FALSE(WriteOutboxFile("mail", ".eml", "x"));
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));

  // A link in place of an outbox file is refused, and its target untouched.
  fs::remove(dir_ / "outbox");
  // The remove above took away only the link, so a real folder can take its name.
  fs::create_directories(dir_ / "outbox");
  std::ofstream(dir_ / "victim") << "keep";
  fs::create_symlink(dir_ / "victim", dir_ / "outbox" / "sms.txt");
  EXPECT_FALSE(AppendToOutbox("sms.txt", "x\n", &error));
  EXPECT_EQ(Slurp(dir_ / "victim"), "keep");
}

TEST_F(Outbox, NamesStayInsideTheOutbox) {
  for (const char* name : {"../escape.txt", "", ".", "..", "a/b"})
    EXPECT_FALSE(AppendToOutbox(name, "x")) << name;
  // From the outbox, "../escape.txt" would land here, one level up.
  EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
}

TEST_F(Outbox, WrittenFilesTakeTheNextFreeNumberAndLeaveNoPart) {
  auto first = WriteOutboxFile("quote-1001", ".eml", "one");
  auto second = WriteOutboxFile("quote-1001", ".eml", "two");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "quote-1001-1.eml");
  EXPECT_EQ(second->filename(), "quote-1001-2.eml");
  EXPECT_EQ(Slurp(*first), "one");
  EXPECT_EQ(Slurp(*second), "two");
  EXPECT_EQ(Mode(*second), 0600u);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "outbox")) {
    ++entries;
    // The iterator skips "." and ".." by itself, so a name starting with a dot would be a leftover
    // partial file.
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(Outbox, ShellVerbsAreRecordedInTheOutbox) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  std::ofstream(dir_ / "doc.pdf") << "%PDF";
  EXPECT_TRUE(ShellOpen(dir_ / "doc.pdf"));
  EXPECT_FALSE(ShellPrint(dir_ / "missing.pdf"));
  EXPECT_EQ(OutboxPath(), dir_ / "outbox" / "shell.txt");
  // One line per verb: the verb, a tab, the path. Comparing the whole text also shows that the
  // refused print of a missing file left no record.
  EXPECT_EQ(Slurp(OutboxPath()), "open\t" + (dir_ / "doc.pdf").string() + "\n");
}

TEST(OutboxDefault, IsTheUsersOwnFolderInTheTemporaryFolder) {
  SetOutboxFolder({});
  EXPECT_EQ(OutboxFolder(), fs::temp_directory_path() / ("tolvan-outbox-" + std::to_string(::geteuid())));
}

}  // namespace
}  // namespace tv::gen
