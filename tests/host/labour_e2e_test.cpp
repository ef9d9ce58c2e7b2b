// The labour list run through the host as a user runs it, read back from the
// files it wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::Capture;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::Slurp;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

class LabourThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
  std::string data() const { return (dir.path() / "data").string(); }
  tv::testing::HostResult Run(std::vector<std::string> extra) {
    std::vector<std::string> args{"--data", data(), "--transcript", (dir.path() / "transcript.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args);
  }
  std::string Transcript() const { return Slurp(dir.path() / "transcript.txt"); }
};

// Company 1 sees its own items and the shared ones (company 0), never company 2's.
TEST_F(LabourThroughHost, PdfHoldsTheCurrentCompanysItemsOnly) {
  const fs::path pdf = dir.path() / "labour.pdf";
  auto r = Run({"--company", "1", "run", "PrintLabour", "--to", "pdf", "--out", pdf.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf);
  for (const char* code : {"ART", "PROOF", "PLATE", "SM52", "SM74", "GUIL", "PACK", "LAM"})
    EXPECT_TRUE(Has(text, code)) << code << "\n" << text;
  for (const char* code : {"DIGI", "WIDE", "FOLD", "STITCH"}) EXPECT_FALSE(Has(text, code)) << code;
  // Printed in sequence order.
  EXPECT_LT(text.find("ART"), text.find("PLATE"));
  EXPECT_LT(text.find("PLATE"), text.find("LAM"));
  EXPECT_TRUE(Has(Capture({"qpdf", "--check", pdf.string()}), "No syntax or stream encoding errors"));
  // The demo is a metric printer: A4, not Letter.
  EXPECT_TRUE(Has(Capture({"pdfinfo", pdf.string()}), "(A4)")) << Capture({"pdfinfo", pdf.string()});
}

TEST_F(LabourThroughHost, CompanyZeroPrintsEveryItem) {
  const fs::path txt = dir.path() / "labour.txt";
  auto r = Run({"--company", "0", "run", "PrintLabour", "--to", "text", "--out", txt.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = Slurp(txt);
  for (const char* code : {"ART", "DIGI", "WIDE", "FOLD", "STITCH", "LAM"})
    EXPECT_TRUE(Has(text, code)) << code;
}

// Tagged in the main program's browse: only those items are listed.
TEST_F(LabourThroughHost, TaggedItemsOnly) {
  const fs::path txt = dir.path() / "t.txt";
  auto r = Run({"--tag", "7=3", "run", "PrintLabour", "--to", "text", "--out", txt.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = Slurp(txt);
  EXPECT_TRUE(Has(text, "PLATE")) << text;
  for (const char* code : {"ART", "PROOF", "SM52", "SM74", "GUIL", "PACK", "LAM"})
    EXPECT_FALSE(Has(text, code)) << code;
}

TEST_F(LabourThroughHost, HtmlAndSpreadsheetAreWritten) {
  const fs::path html = dir.path() / "labour.html";
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "html", "--out", html.string()}).exit_code, 0);
  EXPECT_TRUE(Has(Slurp(html), "Four-colour litho running"));

  const fs::path docs = dir.path() / "docs";
  fs::create_directories(docs);
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "xlsx", "--out", docs.string()}).exit_code, 0);
  const fs::path xlsx = docs / "Labour_report.xlsx";
  ASSERT_TRUE(fs::exists(xlsx));
  const std::string sheet = Capture({"unzip", "-p", xlsx.string(), "xl/worksheets/sheet1.xml"});
  EXPECT_TRUE(Has(sheet, "CTP plate output")) << sheet.substr(0, 400);
}

TEST_F(LabourThroughHost, PrinterSpoolsOnePdfAndPngDrawsEachPage) {
  const fs::path spool = dir.path() / "spool";
  auto r = Run({"run", "PrintLabour", "--to", "printer", "--out", spool.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  int spooled = 0;
  for (const auto& f : fs::recursive_directory_iterator(spool))
    if (f.path().extension() == ".pdf") {
      ++spooled;
      EXPECT_TRUE(Has(Capture({"pdftotext", f.path().string(), "-"}), "Guillotine"));
    }
  EXPECT_EQ(spooled, 1);

  const fs::path png = dir.path() / "png";
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "png", "--out", png.string()}).exit_code, 0);
  ASSERT_TRUE(fs::exists(png / "PrintLabour-1.png"));
  EXPECT_EQ(Slurp(png / "PrintLabour-1.png").substr(1, 3), "PNG");
}

// The standard design's rates are numbers, each in a cell of its own.
TEST_F(LabourThroughHost, SpreadsheetHasANumericCellPerRate) {
  const fs::path docs = dir.path() / "docs";
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "xlsx", "--out", docs.string()}).exit_code, 0);
  const std::string sheet =
      Capture({"unzip", "-p", (docs / "Labour_report.xlsx").string(), "xl/worksheets/sheet1.xml"});
  // The row of ART: cost rate and sell rate 45, per and minimum charge 0.
  const auto at = sheet.find("<t>ART</t>");
  ASSERT_NE(at, std::string::npos) << sheet;
  const std::string row = sheet.substr(at, sheet.find("</row>", at) - at);
  std::size_t numbers = 0;
  for (auto v = row.find("<v>"); v != std::string::npos; v = row.find("<v>", v + 1)) ++numbers;
  EXPECT_EQ(numbers, 4u) << row;
  EXPECT_TRUE(Has(row, "<v>45</v>")) << row;
  EXPECT_FALSE(Has(row, "45.0000")) << row;
}

// A spreadsheet that cannot be made says so in the spreadsheet output's own
// messages, and the run is not reported as completed.
TEST_F(LabourThroughHost, SpreadsheetFailureShowsTheExcelReportErrorMessages) {
  std::ofstream(dir.path() / "plain") << "a file, not a folder";
  const fs::path docs = dir.path() / "plain" / "docs";
  auto r = Run({"run", "PrintLabour", "--to", "xlsx", "--out", docs.string()});
  EXPECT_EQ(r.exit_code, 3) << r.err;  // a failure, not a cancel
  const std::string t = Transcript();
  EXPECT_TRUE(
      Has(t,
          "caption=\"Excel Report Error\" icon=Exclamation buttons=Ok text=\"Sorry, the Excel Report could "
          "not be created. An internal Excel error occured when creating a new Workbook.\""))
      << t;
  EXPECT_TRUE(Has(t, "Sorry, the Excel report could not be opened, the file did not exist: ")) << t;
  EXPECT_FALSE(Has(t, "cannot create")) << t;
}

// Texts typed into a design print as typed in every output.
TEST_F(LabourThroughHost, ACaptionWithAPoundSignPrintsOnce) {
  const fs::path exported = dir.path() / "design.json";
  ASSERT_EQ(Run({"design", "export", "Labour list", "Standard", exported.string()}).exit_code, 0);
  std::string design = Slurp(exported);
  const auto title = design.find("\"Labour list\"", design.find("\"controls\""));
  ASSERT_NE(title, std::string::npos) << design;
  design.replace(title, 13, "\"Labour list \xC2\xA3 \xE2\x82\xAC \xC3\xA9\"");
  std::ofstream(exported, std::ios::binary | std::ios::trunc) << design;
  auto r = Run({"design", "import", exported.string(), "replace"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string typed = "Labour list \xC2\xA3 \xE2\x82\xAC \xC3\xA9";
  const fs::path pdf = dir.path() / "l.pdf", txt = dir.path() / "l.txt", html = dir.path() / "l.html";
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "pdf", "--out", pdf.string()}).exit_code, 0);
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "text", "--out", txt.string()}).exit_code, 0);
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "html", "--out", html.string()}).exit_code, 0);
  EXPECT_TRUE(Has(PdfText(pdf), typed));
  EXPECT_TRUE(Has(Slurp(txt), typed)) << Slurp(txt);
  EXPECT_TRUE(Has(Slurp(html), typed));
  EXPECT_FALSE(Has(Slurp(html), "\xC3\x82\xC2\xA3"));  // "Â£"
}

// A printer or picture folder that cannot be used ends the run as failed,
// with nothing written.
TEST_F(LabourThroughHost, PrinterAndPictureFailuresAreNotSuccess) {
  std::ofstream(dir.path() / "plain") << "a file, not a folder";
  auto r = Run({"run", "PrintLabour", "--to", "printer", "--out", (dir.path() / "plain" / "spool").string()});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "printing failed")) << r.err;
  r = Run({"run", "PrintLabour", "--to", "png", "--out", (dir.path() / "plain").string()});
  EXPECT_NE(r.exit_code, 0);
  // The host refuses a picture folder that is a file before the run starts.
  EXPECT_TRUE(Has(r.err + Transcript(), "folder")) << r.err << Transcript();
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().filename() == "plain" || e.path().filename() == "data" ||
                e.path().filename() == "transcript.txt")
        << e.path();
}

TEST_F(LabourThroughHost, CancelledDesignListEndsWithoutOutput) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "choose SELECTDESIGN cancel\n";
  const fs::path pdf = dir.path() / "labour.pdf";
  auto r = Run({"--script", script.string(), "run", "PrintLabour", "--to", "pdf", "--out", pdf.string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(Has(Transcript(), "Layout not found/selected")) << Transcript();
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(LabourThroughHost, WrongArgumentCountIsAOneLineError) {
  auto r = Run({"run", "PrintLabour", "extra"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "PRINTLABOUR takes 0 arguments")) << r.err;
}

TEST_F(LabourThroughHost, DemoWritesEveryOutputAndSaysWhere) {
  auto r = Run({"demo"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const fs::path reports = fs::path(data()) / "reports";
  for (const char* name : {"labour.pdf", "labour.html", "labour.txt", "Labour_report.xlsx"}) {
    EXPECT_TRUE(fs::exists(reports / name)) << name;
    EXPECT_TRUE(Has(r.out, (reports / name).string())) << r.out;
  }
  // The estimate enquiry's row answers its window with its own script.
  for (const char* name : {"enquiry.pdf", "enquiry.html", "enquiry.txt"}) {
    EXPECT_TRUE(fs::exists(reports / name)) << name;
    EXPECT_TRUE(Has(r.out, (reports / name).string())) << r.out;
  }
  EXPECT_TRUE(Has(r.out, "PrintQuoteEnquiry xlsx  " + reports.string())) << r.out;
  EXPECT_FALSE(Has(r.out, "not completed")) << r.out;
  std::ifstream text(reports / "enquiry.txt");
  const std::string listed((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(listed, "Acme Widgets Ltd")) << listed;
  EXPECT_TRUE(Has(listed, "Records:")) << listed;
}

TEST_F(LabourThroughHost, UnknownUserOrTargetIsRefused) {
  auto r = Run({"--user", "NOPE", "run", "PrintLabour"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "no user NOPE")) << r.err;
  r = Run({"run", "PrintLabour", "--to", "fax", "--out", "x"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "unknown target fax")) << r.err;
}

// A database made before its report type was added: the first run that asks
// for the type installs its standard design and prints what a database made
// with it prints; the next run finds it there.
TEST_F(LabourThroughHost, AReportTypeAddedAfterTheDatabaseWasMadeReachesIt) {
  const fs::path db = fs::path(data()) / "tolvan.db";
  const auto sql = [&](const char* text) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
  };
  const auto run = [&](const fs::path& txt) {
    return Run(
        {"--company", "1", "--unattended", "run", "PrintLabour", "--to", "text", "--out", txt.string()});
  };
  const fs::path made_with = dir.path() / "made-with.txt";
  ASSERT_EQ(run(made_with).exit_code, 0);
  sql("DELETE FROM R_DESIGNCTRL WHERE DesignNumber IN (SELECT DesignNumber FROM R_DESIGN JOIN R_TYPES"
      " USING (TypeNumber) WHERE TypeName = 'Labour list');"
      "DELETE FROM R_DESIGNBAND WHERE DesignNumber NOT IN (SELECT DesignNumber FROM R_DESIGNCTRL);"
      "DELETE FROM R_DESIGNRPT WHERE DesignNumber NOT IN (SELECT DesignNumber FROM R_DESIGNCTRL);"
      "DELETE FROM R_STDDES WHERE TypeNr IN (SELECT TypeNumber FROM R_TYPES WHERE TypeName = 'Labour list');"
      "DELETE FROM R_DESIGN WHERE TypeNumber IN (SELECT TypeNumber FROM R_TYPES WHERE TypeName = 'Labour "
      "list');"
      "DELETE FROM R_TYPES WHERE TypeName = 'Labour list';");
  for (const char* pass : {"installs", "finds"}) {
    SCOPED_TRACE(pass);
    const fs::path txt = dir.path() / (std::string(pass) + ".txt");
    auto r = run(txt);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(Slurp(txt).empty());
    EXPECT_EQ(Slurp(txt), Slurp(made_with));
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(
                h,
                "SELECT count(*), sum(R_STDDES.StandardDesign > 0) FROM R_TYPES JOIN R_STDDES ON TypeNr ="
                " TypeNumber WHERE TypeName = 'Labour list'",
                -1, &q, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 1);  // one type, whatever the runs
  EXPECT_EQ(sqlite3_column_int(q, 1), 1);
  sqlite3_finalize(q);
  sqlite3_close(h);
}

// A database damaged by hand is said for what it is, in one line, and no
// output is written: never an empty report, never a row that does not fit
// printed as some other value, never another company's row.
TEST_F(LabourThroughHost, ADamagedDatabaseIsSaidForWhatItIs) {
  ASSERT_EQ(Run({"demo-data"}).exit_code, 0);
  const fs::path db = fs::path(data()) / "tolvan.db";
  const fs::path pristine = dir.path() / "pristine.db";
  fs::copy_file(db, pristine);
  struct Case {
    const char* name;
    const char* sql;  // what a tool did to the database; empty: overwritten with text
    int exit_code;
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"missing table", "DROP TABLE LABOUR", 3, "the table LABOUR is missing from the database"},
      {"missing configuration table", "DROP TABLE SYCONF", 1,
       "the table SYCONF is missing from the database"},
      {"missing index", "DROP INDEX LABOUR_SequenceKey", 3, "the index LABOUR_SequenceKey is missing"},
      {"not a database", "", 1, "is not a database"},
      {"company too wide", "UPDATE LABOUR SET CompanyNo = 257 WHERE Code = 'DIGI'", 3,
       "of LBR:CompanyNo is too wide for BYTE"},
      {"company not a number", "UPDATE LABOUR SET CompanyNo = 'one' WHERE Code = 'DIGI'", 3,
       "of LBR:CompanyNo is not a number for BYTE"},
      {"rate too wide", "UPDATE LABOUR SET CostRate1 = 9223372036854775807 WHERE Code = 'ART'", 3,
       "of LBR:CostRate1 is too wide for DECIMAL"},
      {"standard design missing", "DELETE FROM R_DESIGN WHERE DesignNumber = 11", 3,
       "Layout not found/selected"},
      // A missing type is installed by the run that asks for it; a database
      // that refuses the write keeps the refusal.
      {"report type missing, not to be written",
       "DELETE FROM R_TYPES WHERE TypeName = 'Labour list';"
       "CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END",
       3, "Report type not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(pristine, db, fs::copy_options::overwrite_existing);
    if (*c.sql) {
      sqlite3* h = nullptr;
      ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
      char* err = nullptr;
      EXPECT_EQ(sqlite3_exec(h, c.sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
      sqlite3_free(err);
      sqlite3_close(h);
    } else {
      std::ofstream(db, std::ios::trunc) << std::string(4096, 'x');
    }
    const fs::path txt = dir.path() / "labour.txt";
    fs::remove(txt);
    auto r = Run({"--company", "1", "run", "PrintLabour", "--to", "text", "--out", txt.string()});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // A host error (1) or a failure the library reports (3): one line on standard error either way.
    const std::string said = r.err + Transcript();
    EXPECT_TRUE(Has(said, c.says)) << said;
    EXPECT_FALSE(Has(said, "cannot read the configuration")) << said;
    EXPECT_FALSE(Has(said, "Report is empty")) << said;
    EXPECT_FALSE(Has(said, "is not open")) << said;
    EXPECT_FALSE(fs::exists(txt));
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
