/*
 * Checks reading and rewriting of INI files at three levels: GetIni, GetIniLong and PutIni, which
 * take the path on each call; IniFile, which edits text held in memory; and INIClass, which Init
 * ties to one path. Most tests put exact text in a file in a fresh folder, then compare the values
 * read or the whole file after a write. Section and key names match whatever their case, and where
 * a name occurs twice the first one counts.
 */
#include "platform/ini/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ini/iniclass.h"
#include "platform/os/os.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char tmpl[] = "/tmp/tv_ini_test_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    file_ = dir_ + "/Local.ini";
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode keeps line ends as given. The temporary stream closes at the end of the statement,
  // so the text is on disk before the next call reads it.
  void Write(std::string_view text) { std::ofstream(file_, std::ios::binary) << text; }
  // The marker tells a missing file from an empty one, which reads as "".
  std::string Read() { return os::ReadFile(file_).value_or("<none>"); }
  std::string dir_, file_;
};

TEST_F(IniTest, ReadsCaseInsensitivelyWithDefaults) {
  // Covers blanks around the equals sign, which are dropped, quotes around a value, which are
  // removed, and one key in two sections.
  Write(
      "; settings\r\n[PDFAcknowledgements]\r\nLayoutNo = 12\r\nName=\"quoted "
      "value\"\r\n\r\n[Other]\r\nLayoutNo=3\r\n");
  EXPECT_EQ(GetIni("pdfacknowledgements", "layoutno", "", file_), "12");
  EXPECT_EQ(GetIni("PDFACKNOWLEDGEMENTS", "Name", "", file_), "quoted value");
  EXPECT_EQ(GetIni("Other", "LayoutNo", "", file_), "3");
  EXPECT_EQ(GetIni("Other", "Missing", "dflt", file_), "dflt");
  EXPECT_EQ(GetIni("Nowhere", "LayoutNo", "1", file_), "1");
  EXPECT_EQ(GetIni("Other", "LayoutNo", "x", dir_ + "/absent.ini"), "x");
  // The file name is found whatever its case, with Windows separators.
  EXPECT_EQ(GetIni("Other", "LayoutNo", "", dir_ + "\\LOCAL.INI"), "3");
}

TEST_F(IniTest, WholeNumbersReadAsTheRuntimeReadsThem) {
  Write("[S]\nA=42\nB=  7 days\nC=abc\nD=\nE=-3.9\n");
  struct Case {
    const char* key;
    std::int64_t def, want;
  };
  // The default applies only when the key is absent. A key that is present but empty or not
  // numeric gives 0, so C and D yield 0 and not 5. Text after the number is ignored, and -3.9 is
  // cut to -3, not rounded to -4.
  const Case cases[] = {{"A", 0, 42}, {"B", 0, 7},      {"C", 5, 0},     {"D", 5, 0},
                        {"E", 0, -3}, {"Absent", 0, 0}, {"Absent", 9, 9}};
  for (const auto& c : cases) EXPECT_EQ(GetIniLong("s", c.key, c.def, file_), c.want) << c.key;
}

TEST_F(IniTest, WritesPreserveEveryOtherLine) {
  const std::string before =
      "; comment stays\r\n[PrintQuoteEnquiry]\r\nWon=1\r\nlost = "
      "0\r\n\r\n[SelectLetters]\r\nAttachment1=a.pdf\r\n";
  Write(before);
  // The changed line is written afresh, so "lost = 0" becomes "lost=1" without its blanks.
  ASSERT_TRUE(PutIni("printquoteenquiry", "LOST", Value(1), file_));
  // The key keeps its spelling on disk; only the value changes.
  EXPECT_EQ(
      Read(),
      "; comment "
      "stays\r\n[PrintQuoteEnquiry]\r\nWon=1\r\nlost=1\r\n\r\n[SelectLetters]\r\nAttachment1=a.pdf\r\n");
  // A new key goes after the last key of its section, before the blank line that parts it from the
  // next.
  ASSERT_TRUE(PutIni("PrintQuoteEnquiry", "Pending", Value("1"), file_));
  // A new section goes at the end after a blank line, and the decimal 5.00 is written as 5.
  ASSERT_TRUE(PutIni("NewSection", "LayoutNo", Value(Decimal::Parse("5.00")), file_));
  EXPECT_EQ(
      Read(),
      "; comment stays\r\n[PrintQuoteEnquiry]\r\nWon=1\r\nlost=1\r\nPending=1\r\n\r\n[SelectLetters]\r\n"
      "Attachment1=a.pdf\r\n\r\n[NewSection]\r\nLayoutNo=5\r\n");
  EXPECT_EQ(GetIniLong("newsection", "layoutno", 0, file_), 5);
}

TEST_F(IniTest, WriteCreatesTheFileAndKeepsUnixLineEnds) {
  // A file that does not exist yet is created with Windows line ends; an existing one keeps the
  // kind it has.
  ASSERT_TRUE(PutIni("A", "k", Value("v"), file_));
  EXPECT_EQ(Read(), "[A]\r\nk=v\r\n");
  Write("[A]\nk=v\n");
  ASSERT_TRUE(PutIni("A", "k2", Value("w"), file_));
  EXPECT_EQ(Read(), "[A]\nk=v\nk2=w\n");
}

TEST_F(IniTest, FailedWriteLeavesTheOldFile) {
  Write("[A]\nk=v\n");
  // A read-only folder refuses the temporary file: nothing changes.
  ::chmod(dir_.c_str(), 0500);
  bool ok = PutIni("A", "k", Value("changed"), file_);
  ::chmod(dir_.c_str(), 0700);
  // Root may write whatever the folder's mode, so the refusal is checked only for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(), "[A]\nk=v\n");
  }
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) (void)e, ++files;
  // Only the INI file may remain, with no temporary file beside it, whether or not the write
  // succeeded.
  EXPECT_EQ(files, 1);
}

TEST_F(IniTest, AttachmentListStopsAtTheFirstEmpty) {
  Write("[SelectLetters]\nAttachment1=a.pdf\nAttachment2=b.pdf\nAttachment4=d.pdf\n");
  std::vector<std::string> got;
  for (int n = 1; n <= 99; ++n) {
    std::string v = GetIni("SelectLetters", "Attachment" + std::to_string(n), "", file_);
    // Attachment3 is missing, so the loop ends there and Attachment4 is never reached.
    if (v.empty()) break;
    got.push_back(v);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a.pdf", "b.pdf"}));
}

TEST_F(IniTest, ConcurrentWritersLoseNoKey) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The keys run from k0 to k39 without overlap, so 40 must survive. Each call changes a file
      // the others are changing too; if reading and writing back were not one guarded step, a
      // thread could write back an older copy and drop another's key.
      for (int i = 0; i < 10; ++i) PutIni("S", "k" + std::to_string(t * 10 + i), Value(i), file_);
    });
  for (auto& t : threads) t.join();
  IniFile ini = IniFile::Load(file_);
  EXPECT_EQ(ini.Keys("S").size(), 40u);
}

TEST_F(IniTest, IniFileEditing) {
  IniFile ini("[A]\nx=1\nx=2\n[a]\ny=3\n");
  EXPECT_EQ(ini.Get("a", "X").value_or(""), "1");  // the first wins
  EXPECT_FALSE(ini.Get("A", "y").has_value());     // only the first [A] section is read
  // Removes one entry, not all of that name, so the second x then shows through.
  EXPECT_TRUE(ini.Remove("A", "x"));
  EXPECT_EQ(ini.Get("A", "x").value_or(""), "2");
  // Likewise only the first matching section goes, and the later [a] with its y becomes the one
  // that is read.
  EXPECT_TRUE(ini.RemoveSection("A"));
  EXPECT_EQ(ini.Get("A", "y").value_or(""), "3");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"a"}));
}

TEST_F(IniTest, IniClass) {
  Write("[Window]\nPos=10,20,300,400\nCount=7\nName=abc\n");
  INIClass ini;
  // The second argument of Init selects the storage: 0 is an INI file, and 1, used at the end of
  // this test, is another kind.
  ini.Init(file_, 0, 0);
  EXPECT_EQ(ini.Fetch("window", "name"), "abc");
  EXPECT_EQ(ini.Fetch("window", "missing"), "");
  // Fields are split at commas and counted from 1, so field 3 of 10,20,300,400 is 300. A number
  // past the last field gives an empty string.
  EXPECT_EQ(ini.FetchField("Window", "Pos", 3), "300");
  EXPECT_EQ(ini.FetchField("Window", "Pos", 5), "");
  EXPECT_EQ(ini.TryFetchField("Window", "Pos", 1), "10");
  EXPECT_TRUE(ini.Has("Window", "Count"));
  EXPECT_FALSE(ini.Has("Window", "Nope"));
  int count = 0;
  EXPECT_TRUE(ini.Fetch("Window", "Count", count));
  EXPECT_EQ(count, 7);
  std::int32_t untouched = 99;
  // A fetch of a missing key returns false and leaves the caller's variable as it was.
  EXPECT_FALSE(ini.Fetch("Window", "Nope", untouched));
  EXPECT_EQ(untouched, 99);
  char buf[5] = {};
  // The last value is the size of the buffer, 5 bytes, which holds "abc" and its terminating zero.
  FieldRef ref{buf, Kind::CString, 0, 0, 5};
  EXPECT_TRUE(ini.Fetch("Window", "Name", ref));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(ini.Update("Window", "Count", Value(8)));
  EXPECT_EQ(ini.Fetch("Window", "Count"), "8");
  EXPECT_TRUE(ini.DeleteKey("Window", "Count"));
  EXPECT_FALSE(ini.Has("Window", "Count"));
  EXPECT_TRUE(ini.DeleteSection("window"));
  EXPECT_EQ(Read(), "");
  // Storage kinds other than an INI file answer empty and write nothing.
  INIClass reg;
  reg.Init(file_, 1, 0);
  EXPECT_FALSE(reg.Update("A", "B", Value(1)));
  EXPECT_EQ(reg.Fetch("A", "B"), "");
}

}  // namespace
}  // namespace tv
