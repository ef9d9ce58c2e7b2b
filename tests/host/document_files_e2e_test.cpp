// Where a run's documents go when their names come from a request or a
// record: never over a file the run keeps, never two documents into one
// file, and each record stamped with its own file only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::Slurp;

class DocumentFiles : public tv::testing::DemoRunTest {
 protected:
  fs::path quotes() const { return data() / "documents" / "quotes"; }
  std::vector<std::string> Files(const fs::path& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Printed() const {
    return SqlText(
        "SELECT group_concat(QuoteID) FROM (SELECT QuoteID FROM QUOTES WHERE Printed=1 ORDER BY QuoteID)");
  }
};

// The request's FILENAME names the file of one document: never the
// database, its journal, a settings file, the script or the transcript,
// however it is spelt.
TEST_F(DocumentFiles, FilenameNeverReplacesAFileTheRunKeeps) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "";
  std::ofstream(data() / "mail.ini") << "[Mail]\n";
  fs::create_hard_link(data() / "tolvan.db", dir.path() / "other-name.pdf");
  // The server's service file, which may hold a password.
  const fs::path services = dir.path() / "services.conf";
  std::ofstream(services) << "[shop]\nhost=/nonexistent\n";
  ::setenv("PGSERVICEFILE", services.c_str(), 1);
  const struct {
    std::string filename;
    fs::path kept;  // the file that must stay as it was (or stay absent)
  } cases[] = {
      {(data() / "tolvan.db").string(), data() / "tolvan.db"},
      {(data() / "documents" / ".." / "tolvan.db").string(), data() / "tolvan.db"},
      {(dir.path() / "other-name.pdf").string(), data() / "tolvan.db"},
      {(data() / "tolvan.db-journal").string(), data() / "tolvan.db-journal"},
      {(data() / "local.ini").string(), data() / "local.ini"},
      {(data() / "Rwizard.ini").string(), data() / "Rwizard.ini"},
      {(data() / "mail.ini").string(), data() / "mail.ini"},
      {script.string(), script},
      {services.string(), services},
      {(dir.path() / "t.txt").string(), dir.path() / "t.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    const bool existed = fs::exists(c.kept);
    const std::string before = existed ? Slurp(c.kept) : std::string();
    auto r = RunRequest("PDFDetailedQuotes", "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1;FILENAME=" + c.filename,
                        {"--current", "QUOTES=1", "--script", script.string()}, {"0", "", "0", "0", ""});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_TRUE(Has(r.err, "a file this run uses")) << r.err;
    EXPECT_EQ(fs::exists(c.kept), existed);
    // The transcript is written by the run itself, after the refusal.
    if (existed && c.kept != dir.path() / "t.txt") {
      EXPECT_EQ(Slurp(c.kept), before);
    }
    EXPECT_EQ(Printed(), "");
  }
  ::unsetenv("PGSERVICEFILE");
}

// A relative FILENAME is a file of the documents folder: when that folder is
// the data folder, the settings and the database are not among its names,
// whichever way the PDF is written.
TEST_F(DocumentFiles, ARelativeFilenameNeverReplacesAFileTheRunKeeps) {
  Exec("UPDATE TOLVAN SET DocumentsFolder='" + data().string() + "'");
  for (const char* progress : {"0", "1"}) {
    for (const char* name : {"tolvan.db", "local.ini"}) {
      SCOPED_TRACE(std::string(name) + " progress " + progress);
      const std::string before = Slurp(data() / name);
      auto r = RunRequest(
          "PDFDetailedQuotes",
          std::string("OUTPUTTO=PDF;OVERWRITE=1;DISPLAYPROGRESS=") + progress + ";FILENAME=" + name,
          {"--current", "QUOTES=1"}, {"0", "", "0", "0", ""});
      EXPECT_EQ(r.exit_code, 3);
      EXPECT_TRUE(Has(r.err, (data() / name).string() + " is a file this run uses")) << r.err;
      EXPECT_EQ(Slurp(data() / name), before);
    }
    auto r =
        RunRequest("PDFDetailedQuotes",
                   std::string("OUTPUTTO=PDF;OVERWRITE=1;DISPLAYPROGRESS=") + progress + ";FILENAME=own.pdf",
                   {"--current", "QUOTES=1"}, {"0", "", "0", "0", ""});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(Has(PdfText(data() / "own.pdf"), "A5 leaflets"));
    fs::remove(data() / "own.pdf");
  }
}

// A relative FILENAME is taken inside the documents folder, whatever folder
// the run starts in, and the stamp holds the whole path; one that leads out
// of that folder is refused with one line and creates nothing.
TEST_F(DocumentFiles, ARelativeFilenameIsInsideTheDocumentsFolderAndStampedWhole) {
  const tv::testing::TempDir dir;
  const fs::path start = dir.path() / "a" / "b" / "c";
  fs::create_directories(start);
  const fs::path before = fs::current_path();
  fs::current_path(start);
  const struct {
    const char* filename;
    int exit_code;
    std::string stamp;  // HDR:Document afterwards
  } cases[] = {
      {"fnout/x.pdf", 0, (data() / "documents" / "fnout" / "x.pdf").string()},
      {"fnout/../y.pdf", 0, (data() / "documents" / "y.pdf").string()},
      {"../../../outside2/x.pdf", 3, ""},
      {"fnout/../../z.pdf", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    Exec("UPDATE HEADER SET Document='' WHERE HeaderID=101");
    auto r =
        RunRequest("PDFInvoices", std::string("OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1;FILENAME=") + c.filename,
                   {"--current", "HEADER=101"}, {"0"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(SqlText("SELECT Document FROM HEADER WHERE HeaderID=101"), c.stamp);
    if (c.exit_code == 0) {
      EXPECT_EQ(r.out, c.stamp + "\n");
      EXPECT_TRUE(fs::is_regular_file(c.stamp));
    } else {
      EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
      EXPECT_TRUE(
          Has(r.err, std::string("FILENAME ") + c.filename + " is not a file inside the documents folder"))
          << r.err;
    }
  }
  // Nothing beside the folder the run started in, nor above it.
  EXPECT_EQ(Files(start), std::vector<std::string>{});
  EXPECT_EQ(Files(dir.path()), std::vector<std::string>{"a"});
  EXPECT_FALSE(fs::exists((data() / "documents" / "../../../outside2").lexically_normal()));
  EXPECT_FALSE(fs::exists(data() / "z.pdf"));
  fs::current_path(before);
}

// An unattended listing names its file in the documents folder; when that
// folder is the data folder, the database is not one of its names, in any
// case the writer resolves to it, and a file not written fails the run.
TEST_F(DocumentFiles, UnattendedListingNeverReplacesTheDatabase) {
  Exec("UPDATE TOLVAN SET DocumentsFolder='" + data().string() + "'");
  const std::string before = Slurp(data() / "tolvan.db");
  const std::string before_ini = Slurp(data() / "local.ini");
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"tolvan.db", "tolvan.db is a file this run uses"},
      {"TOLVAN.DB", "tolvan.db is a file this run uses"},
      {"Local.ini", "local.ini is a file this run uses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RunHost(
        {"--data", data().string(), "run", "PrintInvoiceEnquiry", "@request", "--request",
         std::string("AUTOMATED=1;DESCRIPTION=Enquiry;STARTING=2025-04-01;ENDING=2025-04-30;FILENAME=") +
             c.name});
    EXPECT_EQ(r.exit_code, 2) << r.err;  // refused before it runs
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_EQ(tv::testing::Count(r.err, "\n"), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Slurp(data() / "tolvan.db"), before);
    EXPECT_EQ(Slurp(data() / "local.ini"), before_ini);
  }
}

// A batch given one FILENAME: the documents procedure refuses it before
// anything is printed; the dispatcher writes it for the first document and
// refuses it to the others. No record is stamped with another's file.
TEST_F(DocumentFiles, ABatchTakesNoSingleFileName) {
  const fs::path one = dir.path() / "one.pdf";
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,2,6", "--request",
                    "OUTPUTTO=PDF;SETPRINTED=1;FILENAME=" + one.string(), "run", "PrintDetailedQuotes",
                    "@request", "0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(Has(r.err, "names one file, and several documents are tagged")) << r.err;
  EXPECT_FALSE(fs::exists(one));
  EXPECT_EQ(Printed(), "");

  r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,2,6", "--request",
               "OUTPUTTO=PDF;SETPRINTED=1;FILENAME=" + one.string(), "run", "OutputQuotes", "@request", "0",
               "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(Has(r.err, "quote 1002: FILENAME " + one.string() + " names one file")) << r.err;
  EXPECT_TRUE(Has(PdfText(one), "A5 leaflets"));
  EXPECT_EQ(Printed(), "1");

  // One tagged document may be given its own file.
  fs::remove(one);
  r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=2", "--request",
               "OUTPUTTO=PDF;FILENAME=" + one.string(), "run", "PrintDetailedQuotes", "@request", "0", "",
               "0", "0", ""});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(PdfText(one), "A4 brochure"));
}

// A revision is cleaned like the number: no character of it makes a folder
// of the name or leaves the documents folder.
TEST_F(DocumentFiles, ARevisionIsPartOfTheNameOnly) {
  const struct {
    const char* revision;
    const char* file;
  } cases[] = {{"/", "1001_.pdf"}, {".", "1001_.pdf"}, {"B", "1001B.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revision);
    fs::remove_all(quotes());
    Exec(std::string("UPDATE QUOTES SET Revision='") + c.revision + "' WHERE QuoteID=1");
    auto r = RunRequest("PDFDetailedQuotes", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "QUOTES=1"},
                        {"0", "", "0", "0", ""});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, (quotes() / c.file).string() + "\n");
    EXPECT_EQ(Files(quotes()), std::vector<std::string>{c.file});
  }
}

// A documents folder longer than its field reads back cut, and the cut
// folder is another one: nothing is written there, each run says so.
TEST_F(DocumentFiles, ADocumentsFolderLongerThanItsFieldIsRefused) {
  const fs::path parent = dir.path() / std::string(150, 'c');
  const fs::path documents = parent / std::string(150, 'd');
  Exec("UPDATE TOLVAN SET DocumentsFolder='" + documents.string() + "'");
  const struct {
    std::vector<std::string> args;
    const char* says;
    int exit_code = 3;  // a document run fails; an unattended listing is refused before it runs
  } cases[] = {
      {{"--current", "QUOTES=1", "--request", "OUTPUTTO=PDF;SETPRINTED=1", "run", "PDFDetailedQuotes",
        "@request", "0", "", "0", "0", ""},
       "the PDF path of the document does not fit"},
      {{"--company", "0", "--tag", "3=1,2", "--request", "OUTPUTTO=PDF;SETPRINTED=1", "run",
        "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""},
       "estimate 1001A: its PDF path does not fit"},
      {{"run", "PrintInvoiceEnquiry", "@request", "--request",
        "AUTOMATED=1;DESCRIPTION=Enquiry;STARTING=2025-04-01;ENDING=2025-04-30"},
       "fills its field and may have been cut",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"--data", data().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunHost(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_FALSE(fs::exists(parent)) << "written under a cut folder";
    EXPECT_EQ(Printed(), "");
  }
}

// A workstation keeps its own documents folder, named in its local INI file,
// over the shared settings record's (an old office's, say): its documents go
// there (a relative folder is the data folder's), the record is left as it
// was, and a blank setting leaves the record's. A folder the record cannot
// hold is refused before anything is written.
TEST_F(DocumentFiles, AWorkstationKeepsItsOwnDocumentsFolder) {
  const fs::path office = dir.path() / "old-office" / "documents";
  Exec("UPDATE TOLVAN SET DocumentsFolder='" + office.string() + "'");
  const std::string ini = Slurp(data() / "local.ini");
  const auto workstation = [&](const std::string& line) {
    std::ofstream(data() / "local.ini") << ini << "\n[Workstation]\n" << line << "\n";
  };
  const struct {
    const char* setting;  // the line in [Workstation]
    fs::path pdf;         // where the quote goes
  } cases[] = {
      {"DocumentsFolder=own docs", data() / "own docs" / "quotes" / "1001A.pdf"},
      {"DocumentsFolder=", office / "quotes" / "1001A.pdf"},
      {"", office / "quotes" / "1001A.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    fs::remove_all(dir.path() / "old-office");
    fs::remove_all(data() / "own docs");
    workstation(c.setting);
    auto r = RunRequest("PDFDetailedQuotes", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "QUOTES=1"},
                        {"0", "", "0", "0", ""});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.pdf.string() + "\n");
    EXPECT_TRUE(fs::is_regular_file(c.pdf));
    EXPECT_EQ(SqlText("SELECT DocumentsFolder FROM TOLVAN"), office.string());
  }
  fs::remove_all(dir.path() / "old-office");
  const std::string too_long = (dir.path() / std::string(300, 'w')).string();
  workstation("DocumentsFolder=" + too_long);
  auto r = RunRequest("PDFDetailedQuotes", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "QUOTES=1"},
                      {"0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tolvan: " + (data() / "local.ini").string() +
                       ": [Workstation] DocumentsFolder names a folder of " +
                       std::to_string(too_long.size()) +
                       " characters; the documents folder holds 259 at most\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir.path() / "old-office"));
}

// A document's folder that cannot be made is said with the system's reason,
// whether the PDFs are written as the run goes or under a progress window.
TEST_F(DocumentFiles, AFolderThatCannotBeMadeSaysWhy) {
  const bool root = ::geteuid() == 0;  // permissions do not hold the superuser back
  for (const char* progress : {"0", "1"}) {
    SCOPED_TRACE(progress);
    fs::remove_all(quotes());
    std::ofstream(quotes()) << "a file where the folder should be";
    auto r =
        RunRequest("PDFDetailedQuotes", std::string("OUTPUTTO=PDF;OVERWRITE=1;DISPLAYPROGRESS=") + progress,
                   {"--current", "QUOTES=1"}, {"0", "", "0", "0", ""});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(Has(r.err, "cannot write " + (quotes() / "1001A.pdf").string() + ": cannot make the folder " +
                               quotes().string() + ": "))
        << r.err;
    // The line names the procedure once.
    EXPECT_TRUE(Has(r.err, "tolvan: PDFDetailedQuotes: cannot write")) << r.err;
    fs::remove(quotes());
    if (root) continue;
    fs::permissions(data() / "documents", fs::perms::owner_read | fs::perms::owner_exec);
    r = RunRequest("PDFDetailedQuotes", std::string("OUTPUTTO=PDF;OVERWRITE=1;DISPLAYPROGRESS=") + progress,
                   {"--current", "QUOTES=1"}, {"0", "", "0", "0", ""});
    fs::permissions(data() / "documents", fs::perms::owner_all);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_TRUE(Has(r.err, "cannot make the folder " + quotes().string() + ": Permission denied")) << r.err;
  }
}

// The demo names folders under the data folder: one too long for its field
// is refused, not stored cut.
TEST(DemoData, AFolderLongerThanItsFieldIsRefused) {
  tv::testing::TempDir dir;
  const fs::path data = dir.path() / std::string(130, 'a') / std::string(130, 'b');
  auto r = RunHost({"--data", data.string(), "demo-data"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "does not fit the field")) << r.err;
  EXPECT_FALSE(fs::exists(data / "tolvan.db"));
}

// A batch ended by SIGTERM while its documents are written leaves none of
// its staged PDFs in the documents folder, and the signal still ends it.
TEST_F(DocumentFiles, ABatchEndedBySigtermLeavesNoStagedFiles) {
  std::string sql = "BEGIN; CREATE TEMP TABLE copy AS SELECT * FROM QUOTES WHERE QuoteID=1;";
  std::string ids;
  for (int i = 1; i <= 1000; ++i) {
    sql += "UPDATE copy SET QuoteID=" + std::to_string(100000 + i) +
           ", Number=" + std::to_string(200000 + i) + "; INSERT INTO QUOTES SELECT * FROM copy;";
    ids += (ids.empty() ? "" : ",") + std::to_string(100000 + i);
  }
  Exec(sql + "COMMIT;");
  const std::string exe = (tv::testing::BuildBin() / "tolvan").string();
  std::vector<std::string> args{exe,
                                "--data",
                                data().string(),
                                "--company",
                                "0",
                                "--tag",
                                "3=" + ids,
                                "--request",
                                "OUTPUTTO=PDF",
                                "run",
                                "PrintDetailedQuotes",
                                "@request",
                                "0",
                                "",
                                "0",
                                "0",
                                ""};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  auto staged = [&] {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(quotes(), ec))
      if (e.path().filename().string().find(".~tolvan-") != std::string::npos)
        out.push_back(e.path().filename().string());
    return out;
  };
  // Until the run has staged PDFs (or has ended).
  int status = 0;
  bool ended = false;
  while (staged().empty()) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    ::usleep(1000);
  }
  ASSERT_FALSE(ended) << "the batch ended before it staged a PDF";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(staged(), std::vector<std::string>{});
  EXPECT_EQ(Printed(), "");
}

// What a killed run left beside the files it was writing (its documents'
// staged PDFs, an output's file before its rename) goes with the next run
// that writes there; another living run's files stay.
TEST_F(DocumentFiles, TheNextRunRemovesWhatAKilledRunStaged) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) std::_Exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), living = std::to_string(::getpid());
  const fs::path out = dir.path() / "out";
  fs::create_directories(quotes());
  fs::create_directories(out);
  const fs::path left[] = {quotes() / (".1001A.pdf.~tolvan-" + dead + "-abcdef.part"),
                           quotes() / (".1002.pdf.~tolvan-" + dead + "-ghijkl.part"),
                           out / (".l.pdf.~tolvan-" + dead + "-mnopqr")};
  const fs::path others[] = {quotes() / (".1003.pdf.~tolvan-" + living + "-abcdef.part"),
                             out / (".l.pdf.~tolvan-" + living + "-stuvwx")};
  for (const auto& p : left) std::ofstream(p) << "half";
  for (const auto& p : others) std::ofstream(p) << "being written";

  auto r = RunRequest("PDFDetailedQuotes", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "QUOTES=1"},
                      {"0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = RunHost(
      {"--data", data().string(), "run", "PrintLabour", "--to", "pdf", "--out", (out / "l.pdf").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const auto& p : left) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(quotes() / "1001A.pdf"));
  EXPECT_TRUE(fs::exists(out / "l.pdf"));
}

}  // namespace
