// What a run says it did, read back as a user would: the demo names only
// files it wrote, each once; a procedure that names its own files refuses a
// file to save to; the small procedures exit 0 when they completed and print
// their answer; the demo's attachments are whole PDFs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::RunHost;
using tv::testing::RunTool;

class RunReport : public tv::testing::DemoRunTest {
 protected:
  tv::testing::HostResult Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", data().string()});
    return RunHost(args);
  }
};

// The path a line of the demo names (after the procedure and the target).
std::string PathOf(const std::string& line) {
  std::istringstream in(line);
  std::string procedure, target, path;
  in >> procedure >> target;
  std::getline(in, path);
  path.erase(0, path.find_first_not_of(' '));
  if (const auto cut = path.find("  ("); cut != std::string::npos) path.erase(cut);
  return path;
}

TEST_F(RunReport, DemoNamesOnlyFilesItWroteEachOnce) {
  // A file an earlier run left under a demo name is not the demo's output.
  const fs::path reports = data() / "reports";
  fs::create_directories(reports);
  std::ofstream(reports / "quote.pdf") << "left over";
  const auto r = Host({"demo"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::set<std::string> seen;
  int files = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("Demo database:", 0) == 0 || line.rfind("Transcripts", 0) == 0) continue;
    SCOPED_TRACE(line);
    const std::string path = PathOf(line);
    EXPECT_FALSE(Has(line, "no file written"));
    EXPECT_TRUE(fs::is_regular_file(path)) << "not a file";
    EXPECT_TRUE(seen.insert(path).second) << "named twice";
    EXPECT_NE(path, (reports / "quote.pdf").string());
    ++files;
  }
  EXPECT_GT(files, 0) << r.out;
  // The spreadsheet rows name their workbook, not the folder it is in.
  EXPECT_FALSE(seen.count(reports.string())) << r.out;
  EXPECT_TRUE(seen.count((reports / "Labour_report.xlsx").string())) << r.out;
  // The documents are shown where they were written.
  EXPECT_TRUE(seen.count((data() / "documents" / "quotes" / "1001A.pdf").string())) << r.out;
  // Run again, the demo writes and names as many files (an order enquiry's
  // name holds the minute it was written).
  const auto again = Host({"demo"});
  EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_EQ(tv::testing::CountLines(again.out), tv::testing::CountLines(r.out)) << again.out;
  EXPECT_FALSE(Has(again.out, "no file written")) << again.out;
}

TEST_F(RunReport, AProcedureNamingItsOwnFilesRefusesAFileToSaveTo) {
  const fs::path out = dir.path() / "q.pdf";
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"--current", "QUOTES=1", "run", "PDFDetailedQuotes", "@request", "0", "", "0", "0", "", "--to", "pdf",
        "--out", out.string()}},
      {{"--current", "HEADER=7001", "run", "PDFDeliveryNotes", "@request", "--to", "text", "--out",
        out.string()}},
      {{"--tag", "3=1", "run", "PDFQuotes", "@request", "0", "--to", "pdf", "--out", out.string()}},
      // A batch previews each document on its own: one file cannot hold the run.
      {{"--tag", "3=1", "--request", "HARDCOPY=1", "run", "PDFQuotes", "@request", "0", "--to", "pdf",
        "--out", out.string()}},
      // The printed twin writes its PDFs and previews nothing unless it prints.
      {{"--current", "QUOTES=1", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", "", "--to",
        "pdf", "--out", out.string()}},
      // (The printed invoices always reach the previewer: their pages may
      // go to a file of the run.)
  };
  for (const auto& c : cases) {
    std::string traced;
    for (const auto& a : c.args) traced += a + " ";
    SCOPED_TRACE(traced);
    std::vector<std::string> args{"--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string before = SqlText("select Printed from QUOTES where QuoteID = 1");
    const auto r = Host(args);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "names itself: --to and --out ")) << r.err;
    EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
    EXPECT_FALSE(fs::exists(out));
    // Refused before the run: no document written, nothing stamped.
    EXPECT_FALSE(fs::exists(data() / "documents" / "quotes" / "1001A.pdf"));
    EXPECT_FALSE(fs::exists(data() / "documents" / "invoices" / "1234.pdf"));
    EXPECT_EQ(SqlText("select Printed from QUOTES where QuoteID = 1"), before);
  }
  // Printed, its pages reach the previewer, which saves them as asked.
  {
    const auto r = Host({"--request", "OUTPUTTO=PRINT", "--tag", "22=7002", "run", "PrintDeliveryNotes",
                         "@request", "--to", "pdf", "--out", out.string()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(tv::testing::PdfText(out), "Delivery note"));
    fs::remove(out);
  }
  // A printed invoice asked for no method prints: its pages are saved as asked.
  {
    const auto r =
        Host({"--tag", "8=101", "run", "PrintInvoices", "@request", "--to", "pdf", "--out", out.string()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_regular_file(out)) << r.err;
    fs::remove(out);
  }
  // A printed acknowledgement is previewed whatever the method: saved as asked.
  {
    const auto r = Host({"--request", "OUTPUTTO=EMAIL", "--tag", "4=5001", "run", "PrintAcknowledgements",
                         "@request", "--to", "pdf", "--out", out.string()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(tv::testing::PdfText(out), "A5 leaflets")) << tv::testing::PdfText(out);
    fs::remove(out);
  }
  // A PDF twin's hardcopy offers no spreadsheet: asked for one, the run says
  // so and does not end as a success.
  {
    const fs::path sheet = dir.path() / "q.xlsx";
    const auto r = Host({"--request", "OUTPUTTO=PDF;HARDCOPY=1;OVERWRITE=1", "--current", "QUOTES=1", "run",
                         "PDFDetailedQuotes", "@request", "0", "", "0", "0", "", "--to", "xlsx", "--out",
                         sheet.string()});
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "cannot be saved as Excel")) << r.err;
    EXPECT_FALSE(fs::exists(sheet));
  }
  // Without the option it runs and names what it wrote.
  const auto r =
      Host({"--current", "QUOTES=1", "run", "PDFDetailedQuotes", "@request", "0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "1001A.pdf")) << r.out;
}

TEST_F(RunReport, EmailReportExitsZeroWhenItsMailIsWritten) {
  const fs::path report = dir.path() / "labour.pdf";
  ASSERT_EQ(Host({"run", "PrintLabour", "--to", "pdf", "--out", report.string()}).exit_code, 0);
  const struct {
    const char* script;
    int exit_code;
    bool written;
  } cases[] = {
      {"answer Yes\nchoose EMAILDIALOG \"send to buyer@1.invalid\"\n", 0, true},
      {"answer No\n", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto r = Host({"--script", WriteScript(c.script).string(), "run", "EmailReport", report.string()});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    if (c.written) {
      // Its answer: what became of the message, and the message's file.
      ASSERT_TRUE(Has(r.out, "written ")) << r.out;
      const std::string eml = r.out.substr(r.out.find("written ") + 8, r.out.find('\n') - 8);
      EXPECT_TRUE(fs::is_regular_file(eml)) << eml;
      EXPECT_TRUE(Has(tv::testing::Slurp(eml), "buyer@1.invalid"));
    } else {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(RunReport, SwitchLayoutCompletesWithEitherAnswer) {
  // Design 1 is the labour list's; a design number that does not exist
  // leaves the design as it was. Both are answers of a completed call.
  for (const char* wanted : {"1", "99999"}) {
    SCOPED_TRACE(wanted);
    const auto r = Host({"run", "SwitchLayout", "@request", wanted});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(r.out == "0\n" || r.out == "1\n") << r.out;
  }
  EXPECT_EQ(Host({"run", "SwitchLayout", "@request", "99999"}).out, "0\n");
}

TEST_F(RunReport, TheDemosAttachmentsAreWholePdfs) {
  std::vector<fs::path> pdfs;
  for (const auto& e : fs::recursive_directory_iterator(data() / "attachments"))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
  for (const char* invoice : {"INV-9001.pdf", "INV-9002.pdf"})
    pdfs.push_back(data() / "documents" / "invoices" / invoice);
  EXPECT_GE(pdfs.size(), 10u);
  for (const auto& pdf : pdfs) {
    SCOPED_TRACE(pdf.string());
    EXPECT_EQ(RunTool({"qpdf", "--check", pdf.string()}).status, 0);
    const auto info = RunTool({"pdfinfo", pdf.string()});
    EXPECT_EQ(info.status, 0);
    EXPECT_TRUE(Has(info.out, "Pages:           1\n")) << info.out;
  }
  EXPECT_TRUE(
      Has(tv::testing::PdfText(data() / "documents" / "invoices" / "INV-9001.pdf"), "Invoice INV-9001"));
}

}  // namespace
