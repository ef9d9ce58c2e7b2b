// Runs through the host under faults a user meets: runs started at once,
// a first label position past the sheet, a kept file offered for mail, a
// company the user may not run in, a web task the database refuses, a
// damaged late-loaded library. Each in the test's own data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::HostResult;
using tv::testing::PdfText;
using tv::testing::RunHost;

class Faults : public tv::testing::DemoRunTest {
 protected:
  HostResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--data", data().string()});
    return RunHost(args);
  }
  int FilesUnder(const fs::path& folder) const {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      n += it->is_regular_file() ? 1 : 0;
    return n;
  }
};

// Four unattended listings of the same minute, two clients each twice: four
// files, each caller handed its own client's report.
TEST_F(Faults, UnattendedListingsStartedAtOnceEachWriteTheirOwnFile) {
  const char* clients[] = {"ACME", "CAFE", "ACME", "CAFE"};
  HostResult results[4];
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i)
    runs.emplace_back([&, i] {
      results[i] =
          Run({"--request",
               std::string("AUTOMATED=1;STARTING=2025-01-01;ENDING=2025-12-31;CLIENT_FILTER=") + clients[i],
               "run", "PrintStockActivityByClient", "@request"});
    });
  for (auto& t : runs) t.join();
  std::set<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(clients[i]);
    ASSERT_EQ(results[i].exit_code, 0) << results[i].err;
    std::string path = results[i].out.substr(0, results[i].out.find('\n'));
    if (const auto quote = path.find('"'); quote != std::string::npos)
      path = path.substr(quote + 1, path.rfind('"') - quote - 1);
    ASSERT_TRUE(fs::is_regular_file(path)) << results[i].out;
    paths.insert(path);
    const std::string text = PdfText(path);
    const std::string other = clients[i] == std::string("ACME") ? "CAFE" : "ACME";
    EXPECT_TRUE(Has(text, clients[i]) && !Has(text, other)) << path << "\n" << text;
  }
  EXPECT_EQ(paths.size(), 4u);
}

// A first label position past the sheet's labels is refused before a page
// is made; one on the sheet still prints.
TEST_F(Faults, AFirstLabelPositionBeyondTheSheetIsRefused) {
  for (const char* procedure : {"PrintJobLabels", "PrintParcelLabels"}) {
    SCOPED_TRACE(procedure);
    const std::vector<std::string> tail =
        std::string(procedure) == "PrintJobLabels"
            ? std::vector<std::string>{"3", "FRAGILE", "2147483647", "0"}
            : std::vector<std::string>{"", "FRAGILE", "2147483647", "1", "0"};
    std::vector<std::string> args{"--tag", std::string(procedure) == "PrintJobLabels" ? "4=5001" : "26=7001",
                                  "run", procedure};
    args.insert(args.end(), tail.begin(), tail.end());
    args.insert(args.end(), {"--to", "pdf", "--out", (dir.path() / "labels.pdf").string()});
    const auto r = Run(args);
    EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
    EXPECT_TRUE(Has(r.err, "the first label position 2147483647 is beyond the sheet's")) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "labels.pdf"));
  }
}

// The database, the settings and the password files are never mailed, even
// when the user says Yes.
TEST_F(Faults, AKeptFileIsNeverEmailed) {
  const auto script = WriteScript("answer Yes\nchoose EMAILDIALOG \"send to x@y.invalid\"\n");
  const fs::path transcript = dir.path() / "transcript.txt";
  const auto r = Run({"--script", script.string(), "--transcript", transcript.string(), "run", "EmailReport",
                      (data() / "tolvan.db").string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(Has(tv::testing::Slurp(transcript), "a file this system keeps: not e-mailed"));
  // The run's one line says why, not only that it was cancelled.
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "EmailReport: " + (data() / "tolvan.db").string() + " is ")) << r.err;
  EXPECT_TRUE(Has(r.err, "a file this system keeps: not e-mailed")) << r.err;
  EXPECT_EQ(FilesUnder(data() / "outbox"), 0);
}

// A user of one company runs in it alone; a user who may see every
// company's data runs in any, or in all.
TEST_F(Faults, AUserRunsOnlyInTheCompaniesTheDatabaseGrants) {
  Exec("UPDATE \"SSEC::USER\" SET CompanyNo = 1, AllCompanies = 0 WHERE User = 'JSR'");
  Exec("UPDATE \"SSEC::USER\" SET AllCompanies = 1 WHERE User = 'ADM'");
  struct Case {
    const char* user;
    const char* company;
    int exit_code;
  } cases[] = {{"JSR", "2", 1}, {"JSR", "0", 1}, {"JSR", "1", 0}, {"ADM", "2", 0}, {"ADM", "0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " in " + c.company);
    const auto r = Run({"--user", c.user, "--company", c.company, "run", "PrintCostCentres", "--to", "text",
                        "--out", (dir.path() / "c.txt").string()});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.exit_code == 1) {
      EXPECT_TRUE(Has(r.err, std::string("user JSR may not run in"))) << r.err;
    }
  }
}

// A web-portal task the database refuses (here a check of its own) is said
// once, in one line that leads with the documents left without a task and
// gives the database's cause: no line of the file's own comes before it.
TEST_F(Faults, ARefusedWebTaskIsTheDocumentsOneLine) {
  Exec(
      "CREATE TRIGGER no_tasks BEFORE INSERT ON WEBTASK BEGIN SELECT RAISE(ABORT, 'the portal takes no "
      "tasks'); END");
  const auto r = RunRequest("PrintInvoices", "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", {"--tag", "8=101,102"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err,
            "tolvan: PrintInvoices: 2 written documents have no task (WEBTASK: the portal takes no tasks): " +
                (data() / "documents" / "invoices" / "1234.pdf").string() + ", " +
                (data() / "documents" / "invoices" / "1235.pdf").string() + "\n");
}

// An unattended run of any family meets no message box: a document without
// its design, a listing and a wizard whose table is missing each fail with
// their one line, and the transcript notes what the box would have said.
TEST_F(Faults, AnUnattendedRunThatFailsShowsNoBox) {
  const struct {
    const char* name;
    const char* sql;
    const char* undo;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      // A type the run may not install (the database refuses the write).
      {"a document",
       "UPDATE R_TYPES SET TypeName='X' WHERE TypeNumber=9;"
       "CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END",
       "UPDATE R_TYPES SET TypeName='Invoices' WHERE TypeNumber=9; DROP TRIGGER kept",
       {"--current", "HEADER=101", "--request", "OUTPUTTO=PDF", "run", "PDFInvoices", "@request", "0"},
       "tolvan: PDFInvoices: no design of the report type \"Invoices\""},
      {"a listing",
       "ALTER TABLE LABOUR RENAME TO LABOUR_GONE",
       "ALTER TABLE LABOUR_GONE RENAME TO LABOUR",
       {"run", "PrintLabour", "--to", "pdf", "--out", (dir.path() / "l.pdf").string()},
       "tolvan: PrintLabour: File Not Found (2) on LABOUR"},
      {"a wizard",
       "ALTER TABLE DEPT RENAME TO DEPT_GONE",
       "ALTER TABLE DEPT_GONE RENAME TO DEPT",
       {"--script", WriteScript("choose URBROWSE \"columns ORD:NUMBER,CST:CODE\"\n").string(), "run",
        "PrintCostingWizard", "--to", "pdf", "--out", (dir.path() / "w.pdf").string()},
       "tolvan: PrintCostingWizard: File Not Found (2) on DEPT"},
  };
  const fs::path transcript = dir.path() / "unattended.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    std::vector<std::string> args{"--unattended", "--transcript", transcript.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args);
    Exec(c.undo);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    const std::string said = tv::testing::Slurp(transcript);
    EXPECT_FALSE(Has(said, "message ")) << said;
    EXPECT_TRUE(Has(said, "note not shown, unattended: ")) << said;
  }
}

// A late-loaded library that is not a whole shared object (cut short, or a
// pipe in its place), beside the runtime or first on the search path, is
// refused with its cause and fails the command (the pdf command's exit 1, a
// run's exit 3), never a crash or a hang, and leaves no temporary file.
TEST_F(Faults, ADamagedLateLoadedLibraryIsOneLineAndLeavesNoTemporaryFile) {
  const fs::path pages = dir.path() / "pages";
  ASSERT_EQ(Run({"run", "PrintLabour", "--keep-pages", pages.string(), "--to", "pdf", "--out",
                 (dir.path() / "l.pdf").string()})
                .exit_code,
            0);
  std::vector<std::string> page_files;
  for (const auto& e : fs::directory_iterator(pages)) page_files.push_back(e.path().string());
  ASSERT_FALSE(page_files.empty());
  // A copy of the host and its runtime, with the plugin beside it as the case makes it.
  const fs::path host = dir.path() / "host";
  fs::create_directory(host);
  for (const char* f : {"tolvan", "libtolvan.so", "libtolvan_rt.so"})
    fs::copy_file(tv::testing::BuildBin() / f, host / f);
  const std::string plugin = tv::testing::Slurp(tv::testing::BuildBin() / "libtolvan_qpdf.so");
  ASSERT_GT(plugin.size(), 8192u);
  const fs::path libs = dir.path() / "libs";
  fs::create_directory(libs);
  std::ofstream(libs / "libxlsxwriter.so.4", std::ios::binary) << plugin.substr(0, 8192);
  const struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* said;
    fs::path out;
    int exit_code;
  } cases[] = {
      {"a plugin cut short",
       [&] { std::ofstream(host / "libtolvan_qpdf.so", std::ios::binary) << plugin.substr(0, 8192); },
       {"pdf", (dir.path() / "w.pdf").string(), page_files.front(), "--watermark", "DRAFT"},
       {},
       "libtolvan_qpdf.so is damaged or cut short",
       dir.path() / "w.pdf",
       1},
      {"a pipe in the plugin's place",
       [&] {
         fs::remove(host / "libtolvan_qpdf.so");
         ASSERT_EQ(::mkfifo((host / "libtolvan_qpdf.so").c_str(), 0600), 0);
       },
       {"pdf", (dir.path() / "w.pdf").string(), page_files.front(), "--watermark", "DRAFT"},
       {},
       "libtolvan_qpdf.so is not a regular file",
       dir.path() / "w.pdf",
       1},
      {"a system library cut short first on the search path",
       [] {},
       {"run", "PrintLabour", "--to", "xlsx", "--out", (dir.path() / "x").string()},
       {"LD_LIBRARY_PATH=" + libs.string()},
       "libxlsxwriter.so.4 is damaged or cut short",
       dir.path() / "x" / "Labour_report.xlsx",
       3},
  };
  fs::create_directory(dir.path() / "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    std::vector<std::string> args{"--data", data().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = c.env;
    env.push_back("TMPDIR=" + tmp.string());
    const auto r = tv::testing::RunProgram(host / "tolvan", args, env);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(Has(r.err, c.said)) << r.err;
    if (c.exit_code == 1) {  // the pdf command
      EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(c.out));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(tmp)) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    fs::remove_all(tmp);
  }
}

}  // namespace
