#include "platform/os/os.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace tv::os {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tv_os_test_XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void Touch(const std::string& p, std::string_view text = "x") { std::ofstream(p) << text; }

TEST(Paths, Normalise) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\Reports\\pdf\\x.pdf", "/Reports/pdf/x.pdf"},
      {".\\Rpm_trn.ini", "./Rpm_trn.ini"},
      {"\\orders\\", "/orders/"},
      {"a//b\\\\c", "a/b/c"},
      {"d:rel\\x", "rel/x"},
      {"/already/fine", "/already/fine"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
  EXPECT_EQ(JoinPath("a\\", "\\b.txt"), "a/b.txt");
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(FolderOf("C:\\x\\y\\Merge11.dbf"), "/x/y/");
  EXPECT_EQ(NameOf("C:\\x\\y\\Merge11.dbf"), "Merge11.dbf");
  EXPECT_EQ(ExtensionOf("a/b.tar.gz"), ".gz");
  EXPECT_EQ(ExtensionOf("a.b/c"), "");
  EXPECT_EQ(ExtensionOf(".hidden"), "");
}

// The reports' paths reach the system in UTF-8, once: their own Windows-1252
// names are converted, a name already in the system's form goes as it is.
TEST(Paths, SystemNamesAreUtf8ConvertedOnce) {
  struct Case {
    const char* held;
    const char* system;
  };
  const Case cases[] = {
      {"/data/quotes/1001.pdf", "/data/quotes/1001.pdf"},
      {"/data/\xDC"
       "berblick M\xE4rz.pdf",
       "/data/\xC3\x9C"
       "berblick M\xC3\xA4rz.pdf"},
      {"/home/j\xC3\xBCrgen/Caf\xC3\xA9/1001.pdf",
       "/home/j\xC3\xBCrgen/Caf\xC3\xA9/1001.pdf"},  // the system's already
      {"/data/\x80 list.pdf", "/data/\xE2\x82\xAC list.pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemPath(c.held), c.system) << c.held;
    EXPECT_EQ(SystemPath(SystemPath(c.held)), c.system) << c.held;
  }
  EXPECT_EQ(ReportPath("/data/\xC3\x9C"
                       "berblick.pdf"),
            "/data/\xDC"
            "berblick.pdf");
}

TEST(Paths, CaseInsensitiveLookup) {
  TempDir d;
  fs::create_directories(d / "Help/Sub");
  Touch(d / "Help/Sub/Tolvan.hlp");
  EXPECT_EQ(Resolve(d / "HELP\\sub\\TOLVAN.HLP"), d / "Help/Sub/Tolvan.hlp");
  EXPECT_TRUE(IsRegularFile(d / "help/SUB/tolvan.hlp"));
  EXPECT_TRUE(IsFolder(d / "HELP"));
  EXPECT_FALSE(IsRegularFile(d / "HELP"));
  EXPECT_FALSE(Exists(d / "help/missing.hlp"));
  EXPECT_EQ(Resolve(d / "nothere/x"), d / "nothere/x");
  // The folder as written, or in another case; the name there, in another
  // case, or new (then the path as written: a new name's folder is found by
  // whoever makes the file, as CreateTempFile does).
  const struct {
    std::string asked, found;
  } cases[] = {
      {"Help/Sub/TOLVAN.HLP", "Help/Sub/Tolvan.hlp"},
      {"Help/Sub/new.pdf", "Help/Sub/new.pdf"},
      {"help/sub/New.pdf", "help/sub/New.pdf"},
      {"Help/SUB/", "Help/Sub/"},
      {"Help/Sub/", "Help/Sub/"},
      {"Help/Sub/Tolvan.hlp/x", "Help/Sub/Tolvan.hlp/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(d / c.asked), d / c.found) << c.asked;
}

// Short names are found by trying their spellings, long ones by reading
// the folder: both find the entry in another case, letters and accented
// letters alike, and nothing where only another name is there.
// A path taken as it is named: the file there in its own case, and nothing
// else (a folder, another case, backslashes, an empty path).
TEST(Paths, RegularFileAsNamedTakesThePathAsItIs) {
  TempDir d;
  fs::create_directories(d / "Help/Sub");
  Touch(d / "Help/Sub/Tolvan.hlp");
  const struct {
    std::string path;
    bool named, looked_up;
  } cases[] = {
      {d / "Help/Sub/Tolvan.hlp", true, true},    {d / "help/SUB/tolvan.hlp", false, true},
      {d / "HELP\\sub\\TOLVAN.HLP", false, true}, {d / "Help/Sub", false, false},
      {d / "Help/Sub/missing.hlp", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRegularFileAsNamed(c.path), c.named) << c.path;
    EXPECT_EQ(IsRegularFile(c.path), c.looked_up) << c.path;
  }
}

TEST(Paths, CaseInsensitiveLookupOfShortAndLongNames) {
  TempDir d;
  fs::create_directories(d / "Docs");
  const std::string docs = d / "Docs";
  const std::string long_name = "Quotation for the Riverside Printing Company.pdf";
  for (const char* name : {"20001.Pdf", "\xc9t\xe9.txt", "a b.PDF"}) Touch(docs + "/" + name);
  Touch(docs + "/" + long_name);
  const struct {
    std::string asked, found;
  } cases[] = {
      {"20001.pdf", "20001.Pdf"},
      {"20001.PDF", "20001.Pdf"},
      {"20002.pdf", "20002.pdf"},
      {"\xe9T\xc9.TXT", "\xc9t\xe9.txt"},
      {"A B.pdf", "a b.PDF"},
      {"A  B.pdf", "A  B.pdf"},
      {"QUOTATION FOR THE RIVERSIDE PRINTING COMPANY.PDF", long_name},
      {"Quotation for the Riverside Printing Company.pdg",
       "Quotation for the Riverside Printing Company.pdg"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(docs + "/" + c.asked), docs + "/" + c.found) << c.asked;
}

// A folder looked in again and again is looked in from its names held:
// what others make, rename and remove there meanwhile (not through this
// library) is found as a fresh look would find it, and of two entries in
// other cases the one the spellings meet first, before the names are held
// and after.
TEST(Paths, FolderLookedInOftenStaysTrueToItsEntries) {
  TempDir d;
  fs::create_directories(d / "Docs");
  const std::string docs = d / "Docs";
  Touch(docs + "/a.PDF");
  Touch(docs + "/a.Pdf");
  const std::string long_name = "Quotation for the Riverside Printing Company.pdf";
  for (int round = 0; round < 12; ++round) {
    EXPECT_EQ(Resolve(docs + "/A.pdf"), docs + "/a.Pdf") << round;
    EXPECT_EQ(Resolve(docs + "/b.pdf"), docs + "/b.pdf") << round;
  }
  // Made, renamed and removed behind the library's back.
  Touch(docs + "/B.PDF");
  EXPECT_EQ(Resolve(docs + "/b.pdf"), docs + "/B.PDF");
  fs::rename(docs + "/B.PDF", docs + "/c.Pdf");
  EXPECT_EQ(Resolve(docs + "/b.pdf"), docs + "/b.pdf");
  EXPECT_EQ(Resolve(docs + "/C.PDF"), docs + "/c.Pdf");
  fs::remove(docs + "/a.Pdf");
  EXPECT_EQ(Resolve(docs + "/A.pdf"), docs + "/a.PDF");
  fs::remove(docs + "/a.PDF");
  EXPECT_EQ(Resolve(docs + "/A.pdf"), docs + "/A.pdf");
  Touch(docs + "/" + long_name);
  EXPECT_EQ(Resolve(docs + "/QUOTATION FOR THE RIVERSIDE PRINTING COMPANY.PDF"), docs + "/" + long_name);
  // The folder put aside and another made in its place: the new one's entries.
  fs::rename(docs, d / "Old");
  fs::create_directories(docs);
  Touch(docs + "/D.pdf");
  for (int round = 0; round < 12; ++round) {
    EXPECT_EQ(Resolve(docs + "/c.pdf"), docs + "/c.pdf") << round;
    EXPECT_EQ(Resolve(docs + "/d.PDF"), docs + "/D.pdf") << round;
  }
  Touch(docs + "/E.pdf");
  EXPECT_EQ(Resolve(docs + "/e.pdf"), docs + "/E.pdf");
}

TEST(Files, CopyRenameRemoveRead) {
  TempDir d;
  Touch(d / "a.txt", "hello");
  EXPECT_TRUE(CopyFile(d / "A.TXT", d / "b.txt"));
  EXPECT_EQ(ReadFile(d / "b.txt").value_or(""), "hello");
  EXPECT_TRUE(RenameFile(d / "b.txt", d / "c.txt"));
  EXPECT_FALSE(Exists(d / "b.txt"));
  EXPECT_TRUE(RemoveFile(d / "C.txt"));
  EXPECT_FALSE(RemoveFile(d / "c.txt"));
  EXPECT_FALSE(ReadFile(d / "c.txt").has_value());
  EXPECT_FALSE(CopyFile(d / "missing", d / "x"));
  EXPECT_TRUE(MakeFolders(d / "x/y/z"));
  EXPECT_TRUE(IsFolder(d / "x/y/z"));
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoLitter) {
  TempDir d;
  Touch(d / "f.ini", "old");
  ::chmod((d / "f.ini").c_str(), 0600);
  EXPECT_TRUE(WriteFileAtomic(d / "f.ini", "new contents"));
  EXPECT_EQ(ReadFile(d / "f.ini").value_or(""), "new contents");
  EXPECT_EQ(fs::status(d / "f.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  int files = 0;
  for (auto& e : fs::directory_iterator(d.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
  // A folder that does not exist fails cleanly.
  EXPECT_FALSE(WriteFileAtomic(d / "no/such/f.ini", "x"));
}

TEST(TempFiles, UniqueAcrossThreads) {
  TempDir d;
  constexpr int kThreads = 8, kEach = 50;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) names[t].push_back(CreateTempFile("rpt", ".pdf", d.path()));
    });
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (auto& v : names)
    for (auto& n : v) {
      EXPECT_FALSE(n.empty());
      EXPECT_EQ(ExtensionOf(n), ".pdf");
      EXPECT_EQ(NameOf(n).rfind("rpt", 0), 0u);
      all.insert(n);
    }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_TRUE(CreateTempFile("x", ".tmp", d / "missing").empty());
  // A folder named in another case than it has on disk is the same folder,
  // as for every other file operation.
  fs::create_directories(d / "documents");
  const std::string in_other_case = CreateTempFile("x", ".tmp", d / "Documents");
  ASSERT_FALSE(in_other_case.empty());
  EXPECT_TRUE(IsRegularFile(in_other_case));
  EXPECT_EQ(FolderOf(in_other_case), (d / "documents") + "/");
}

TEST(Folders, SpecialFolders) {
  EXPECT_EQ(TempFolder().back(), '/');
  EXPECT_TRUE(IsFolder(TempFolder()));
  ::setenv("TOLVAN_DOCUMENTS", "/srv/docs", 1);
  EXPECT_EQ(DocumentsFolder(), "/srv/docs/");
  ::unsetenv("TOLVAN_DOCUMENTS");
  EXPECT_EQ(DocumentsFolder().back(), '/');
  EXPECT_EQ(RegistryValue("HKLM\\x", "y"), "");
  EXPECT_EQ(MaximumTouches(), 0);
}

TEST(Folders, CurrentFolderAndLongPath) {
  TempDir d;
  std::string before = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(d.path()));
  EXPECT_EQ(fs::path(CurrentFolder()), fs::canonical(d.path()));
  EXPECT_EQ(LongPath(".\\sub\\report.txt"), fs::canonical(d.path()).string() + "/sub/report.txt");
  ASSERT_TRUE(SetCurrentFolder(before));
}

TEST(Spawn, ArgumentsStayWhole) {
  TempDir d;
  std::string out = d / "args.txt";
  // printf writes each argument on its own line: a blank or a quote inside
  // an argument never splits it, and ; or $() are not run.
  std::vector<std::string> args{"%s\\n%s\\n%s\\n", "two words", "it's \"quoted\"", "; echo pwned $(id)"};
  auto r =
      Spawn("/bin/sh",
            std::vector<std::string>{"-c", "printf \"$@\" > \"$0\"", out, args[0], args[1], args[2], args[3]},
            true);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFile(out).value_or(""), "two words\nit's \"quoted\"\n; echo pwned $(id)\n");
}

TEST(Spawn, FailureAndExitCodes) {
  EXPECT_EQ(StartProgram("/no/such/program", {}), -4);
  EXPECT_EQ(StartProgram("no-such-program-on-path-xyz", {}), -4);
  auto r = Spawn("false", {}, true);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 1);
  int pid = StartProgram("true", {});
  EXPECT_GT(pid, 0);
}

TEST(Desktop, HandOffsAreRecordedAndChecked) {
  TempDir d;
  Touch(d / "out.pdf");
  Touch(d / "out.docx");
  ClearDesktopLog();
  std::vector<DesktopRequest> seen;
  SetDesktopHandler([&](const DesktopRequest& r) {
    seen.push_back(r);
    return true;
  });
  EXPECT_TRUE(ShellOpen(d / "OUT.pdf"));
  EXPECT_TRUE(ShellOpen("https://example.invalid/portal"));
  EXPECT_FALSE(ShellOpen(d / "missing.pdf"));
  EXPECT_TRUE(ShellPrint(d / "out.pdf"));
  EXPECT_FALSE(ShellPrint(d / "out.docx"));
  SetDesktopHandler(nullptr);
  auto log = DesktopLog();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].verb, "open");
  EXPECT_EQ(log[0].target, fs::canonical(d / "out.pdf").string());
  EXPECT_EQ(log[2].verb, "open-refused");
  EXPECT_EQ(log[4].verb, "print-refused");
  EXPECT_EQ(seen.size(), 3u);  // refused requests never reach the desktop
}

}  // namespace
}  // namespace tv::os
