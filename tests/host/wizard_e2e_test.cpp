// The job, delivery-point and job-item wizard reports run through the host
// with a script, read back from the PDF, xlsx, HTML and text they wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"
#include "tests/support/scripted_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::Slurp;

// Standard output of a tool that reads what the run wrote.
std::string Tool(std::vector<std::string> argv) { return tv::testing::RunTool(std::move(argv)).out; }

constexpr const char* kJobsByStatus =
    "choose URBROWSE \"title Jobs by status; columns ORD:NUMBER,ORD:TITLE,CLI:NAME,ORD:STATUS,ORD:TOTAL; "
    "sort Job Number key; group ORD:STATUS footer count; total ORD:TOTAL; grand count\"\n"
    // Other families' demo jobs stay out: the numbers span this wizard's jobs of
    // every company, so the company filter still has company 2's to refuse.
    "choose TC_QWIZARD \"ORD:Status <> 'Dead' and ORD:Number >= 6101 and ORD:Number <= 6202\"\n";

class WizardThroughHost : public tv::testing::ScriptedHostRun {};

TEST_F(WizardThroughHost, JobsByStatusWithFootersAndGrandTotal) {
  auto r = Run("PrintOrderWizard", kJobsByStatus);
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(Has(text, "Jobs by status")) << text;
  EXPECT_TRUE(Has(text, "Dead")) << "the query description names the condition\n" << text;
  for (const char* heading : {"Job-no", "Status", "Total"})
    EXPECT_TRUE(Has(text, heading)) << heading << text;
  // Company 1 and shared jobs; not the dead one, not company 2's.
  for (const char* title : {"Annual report", "Menu cards", "Surf school posters", "Product brochure",
                            "Loyalty cards", "Shared letterheads"})
    EXPECT_TRUE(Has(text, title)) << title << "\n" << text;
  for (const char* title : {"Cancelled catalogue", "Florist price list", "Wedding stationery"})
    EXPECT_FALSE(Has(text, title)) << title;
  // A footer per status (Active, Complete, Held, Invoiced) and the grand count.
  EXPECT_EQ(Count(text, "Count:"), 5) << text;
  // 1,250.00 + 310.50 + 845.25 + 2,100.00 + 99.99 + 150.00
  EXPECT_TRUE(Has(text, "4,755.74")) << text;
  EXPECT_TRUE(Has(text, "Grand total")) << text;
  // The choice is remembered for the user.
  const std::string ini = Slurp(dir.path() / "data" / "Rwizard.ini");
  EXPECT_TRUE(Has(ini, "=title Jobs by status;")) << ini;

  // Offered again next time: a run without a choice takes it.
  r = Run("PrintOrderWizard",
          "choose TC_QWIZARD \"ORD:Status <> 'Dead' and ORD:Number >= 6101 and ORD:Number <= 6202\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(PdfText(out("pdf")), "Jobs by status"));
  EXPECT_TRUE(Has(Transcript(), "choose URBROWSE")) << "the transcript shows the offer and the choice";
}

// "page" on the status group: each of the four statuses on a page of its own.
TEST_F(WizardThroughHost, APageGroupPutsEachStatusOnItsOwnPage) {
  const std::string choice =
      "choose URBROWSE \"title Jobs by status; columns ORD:NUMBER,ORD:TITLE,ORD:STATUS,ORD:TOTAL; "
      "sort Job Number key; group ORD:STATUS footer page count; total ORD:TOTAL\"\n"
      "choose TC_QWIZARD \"ORD:Status <> 'Dead' and ORD:Number >= 6101 and ORD:Number <= 6202\"\n";
  auto r = Run("PrintOrderWizard", choice);
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  EXPECT_TRUE(std::regex_search(Tool({"pdfinfo", out("pdf").string()}), std::regex("Pages:\\s+4\\b")));
  EXPECT_EQ(Count(PdfText(out("pdf")), "Count:"), 4);
}

TEST_F(WizardThroughHost, TheSameRowsInEveryGridOutput) {
  for (const char* to : {"html", "text"}) {
    auto r = Run("PrintOrderWizard", kJobsByStatus, to);
    ASSERT_EQ(r.exit_code, 0) << to << r.err;
    std::string body = Slurp(out(to));
    if (std::string(to) == "html") {
      for (const auto& f : fs::directory_iterator(dir.path()))
        if (f.is_directory() && f.path().filename().string().find("_Files") != std::string::npos)
          for (const auto& page : fs::recursive_directory_iterator(f.path()))
            if (page.is_regular_file()) body += Slurp(page.path());
    }
    for (const char* title : {"Annual report", "Shared letterheads", "4,755.74"})
      EXPECT_TRUE(Has(body, title)) << to << " " << title;
    EXPECT_FALSE(Has(body, "Florist")) << to;
  }
}

TEST_F(WizardThroughHost, LetterPagesWhenTheUnitsAreNotMetric) {
  // A first run makes the demo database; then its units change.
  ASSERT_EQ(Run("PrintOrderWizard", kJobsByStatus).exit_code, 0);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "data" / "tolvan.db").c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, "UPDATE DEFAULTS SET Units = 'Imperial'", nullptr, nullptr, &err), SQLITE_OK)
      << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
  auto r = Run("PrintOrderWizard", kJobsByStatus);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(Tool({"pdfinfo", out("pdf").string()}), "612 x 792")) << "Letter";
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(Has(text, "4,755.74")) << text;
  EXPECT_TRUE(Has(text, "Page:")) << text;

  // Twenty-five columns: landscape Letter, every heading on the page.
  r = Run("PrintOrderWizard",
          "choose URBROWSE \"columns ORD:NUMBER,ORD:CODE,ORD:TITLE,ORD:STATUS,ORD:TOTAL,ORD:REP,ORD:QUANTITY,"
          "ORD:DATEIN,CLI:NAME,CLI:TOWN,CLI:CODE,CLI:COUNTY,CLI:POSTCODE,CLI:COUNTRY,CUR:CURRENCY,CUR:"
          "DESCRIPTION,"
          "DPT:NAME,DPT:CODE,SPTXT:SIZE,ORDP:NAME,ORDP:TOWN,ORDP:QUANTITY,ORD:ORDERNO,ORD:SUBREF,ORD:"
          "JOBTYPE\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(Tool({"pdfinfo", out("pdf").string()}), "792 x 612")) << "landscape Letter";
  EXPECT_TRUE(Has(PdfText(out("pdf")), "Delivery 1 of job 6101"));
}

TEST_F(WizardThroughHost, SpreadsheetHasAColumnPerFieldAndTheTotalAsANumber) {
  // The spreadsheet goes into the documents folder under the wizard's name.
  auto r = Run("PrintOrderWizard", kJobsByStatus, "xlsx");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path book = out("xlsx") / "Order_wizard.xlsx";
  ASSERT_TRUE(fs::exists(book));
  const std::string sheet = Tool({"unzip", "-p", book.string(), "xl/worksheets/sheet1.xml"});
  EXPECT_TRUE(Has(sheet, "Annual report")) << sheet;
  // The heading "Total" and the job's 1,250.00 share a column; the value is a number.
  std::smatch heading;
  ASSERT_TRUE(std::regex_search(sheet, heading, std::regex("<c r=\"([A-Z]+)[0-9]+\"[^>]*><is><t>Total</t>")));
  std::smatch job, small;
  ASSERT_TRUE(std::regex_search(
      sheet, job, std::regex("<c r=\"" + heading[1].str() + "([0-9]+)\"( s=\"[0-9]+\")?><v>1250</v>")))
      << sheet;
  // One format for the column's 1,250.00 and 310.50.
  ASSERT_TRUE(std::regex_search(
      sheet, small, std::regex("<c r=\"" + heading[1].str() + "[0-9]+\"( s=\"[0-9]+\")?><v>310.5</v>")))
      << sheet;
  EXPECT_EQ(job[2].str(), small[1].str()) << sheet;
  // The job's row holds its five fields side by side from the first column:
  // no column stands empty between them.
  std::string cells;
  const std::regex cell("<c r=\"([A-Z]+)" + job[1].str() + "\"");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell); it != std::sregex_iterator(); ++it)
    cells += (*it)[1].str();
  EXPECT_EQ(cells, "ABCDE") << sheet;
  EXPECT_EQ(heading[1].str(), "E");
  // The grand total (and each status's) stands in a totals column of its
  // own: summing the Total column counts each job once.
  EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"G[0-9]+\"[^>]*><v>4755.74</v>"))) << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"G[0-9]+\"[^>]*><is><t>Total total</t>"))) << sheet;
  EXPECT_FALSE(std::regex_search(sheet, std::regex("<c r=\"E[0-9]+\"[^>]*><v>4755.74</v>"))) << sheet;
}

// A choice planted in the wizard's settings to name a secret is never
// offered again, and the run that finds it says so rather than ending mute.
TEST_F(WizardThroughHost, APlantedChoiceNamingASecretIsRefusedAloud) {
  std::ofstream(dir.path() / "data" / "Rwizard.ini")
      << "[Choice PrintOrderWizard]\nADM=columns ORD:NUMBER,CON:WEBPASSWORD\n";
  auto r = Run("PrintOrderWizard", "");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_FALSE(fs::exists(out("pdf")));
  EXPECT_EQ(
      r.err,
      "tolvan: Report Wizard: The choice kept for PrintOrderWizard is refused: CON:WEBPASSWORD may not be "
      "reported\n");
}

TEST_F(WizardThroughHost, RefusedOrCancelledChoicesWriteNothing) {
  struct Case {
    std::string steps;
    std::string names;  // what the refusal names; empty for a cancel
  } cases[] = {
      {"choose URBROWSE cancel\n", ""},
      {"choose URBROWSE \"columns ORD:NUMBER\"\nchoose TC_QWIZARD \"ORD:Nope = 1\"\n", "ORD:Nope"},
      {"choose URBROWSE \"columns CON:WEBPASSWORD\"\n", "CON:WEBPASSWORD"},
      {"choose URBROWSE \"columns ORD:NOPE\"\n", "ORD:NOPE"},
      {"choose URBROWSE \"columns ORD:NUMBER,ORD:TITLE; total ORD:TITLE\"\n", "ORD:TITLE"},
      {"choose URBROWSE \"title " + std::string(41, 'x') + "; columns ORD:NUMBER\"\n", "40"},
  };
  for (const auto& c : cases) {
    auto r = Run("PrintOrderWizard", c.steps);
    EXPECT_EQ(r.exit_code, 2) << c.steps << r.err;
    EXPECT_FALSE(fs::exists(out("pdf"))) << c.steps;
    if (!c.names.empty()) {
      EXPECT_TRUE(Has(Transcript(), c.names)) << Transcript();
      // The caller reads the reason as one line.
      EXPECT_TRUE(Has(r.err, c.names)) << r.err;
      EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
    } else {
      EXPECT_EQ(r.err, "tolvan: PrintOrderWizard was cancelled: nothing written\n") << c.steps;
    }
  }
}

// Leaving the query wizard without a query runs the report: the query is
// what the wizard left (nothing), the job report still reads the current
// company's jobs only, the delivery points and job items every company's;
// each names its own procedure to the previewer.
TEST_F(WizardThroughHost, ACancelledQueryRunsEachReportOverItsRecords) {
  struct Case {
    const char* procedure;
    std::vector<std::string> args;
    const char* columns;
    bool other_company;  // company 2's job 6201 is listed
  } cases[] = {
      {"PrintOrderWizard", {}, "ORD:NUMBER,ORD:TITLE", false},
      {"PrintOrderpointWizard", {""}, "ORD:NUMBER,ORDP:NAME", true},
      {"PrintOrderitemWizard", {}, "ORD:NUMBER,ORDI:CODE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    auto r = Run(c.procedure,
                 std::string("choose URBROWSE \"columns ") + c.columns + "\"\nchoose TC_QWIZARD cancel\n",
                 "pdf", {}, c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
    const std::string text = PdfText(out("pdf"));
    EXPECT_TRUE(Has(text, "6101")) << text;
    EXPECT_TRUE(Has(text, "6106")) << "no condition of the query's own: " << text;
    EXPECT_EQ(Has(text, "6201"), c.other_company) << text;
    EXPECT_TRUE(Has(Transcript(), std::string("preview of ") + c.procedure + ",")) << Transcript();
  }
}

TEST_F(WizardThroughHost, DeliveryPointsEachWithTheirOwnJob) {
  const std::string pick = "choose URBROWSE \"columns ORD:NUMBER,ORDP:NAME,ORDP:QUANTITY\"\n";
  auto r = Run("PrintOrderpointWizard", pick + "choose TC_QWIZARD \"ORDP:Quantity > 0\"\n", "pdf", {}, {""});
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(Has(text, "Delivery 1 of job 6101")) << text;
  EXPECT_TRUE(Has(text, "Delivery 2 of job 6105")) << text;
  // Each line its own job.
  EXPECT_TRUE(std::regex_search(text, std::regex("6104\\s+Delivery 1 of job 6104"))) << text;
  // Every company's points: the report has no company filter.
  EXPECT_TRUE(Has(text, "6201")) << text;

  // Job mode: the caller's job only, no query wizard.
  r = Run("PrintOrderpointWizard", pick, "pdf", {"--current", "ORDERS=101"}, {"X"});
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  text = PdfText(out("pdf"));
  EXPECT_EQ(Count(text, "Delivery "), 2) << text;
  EXPECT_FALSE(Has(text, "6104")) << text;
  EXPECT_FALSE(Has(Transcript(), "TC_QWIZARD"));
}

TEST_F(WizardThroughHost, JobItemsOfOneDeliveryPointOnceEach) {
  auto r = Run("PrintOrderitemWizard",
               "choose URBROWSE \"columns ORD:NUMBER,ORDI:CODE,MTL:DESCRIPTION\"\n"
               "choose TC_QWIZARD \"ORDP:Name = 'Delivery 2 of job 6101'\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  // Job 101's items 2 and 4 go to its second point.
  EXPECT_EQ(Count(text, "\n  6101 "), 2) << text;
  EXPECT_EQ(Count(text, "100gsm uncoated bond"), 1) << text;
  EXPECT_EQ(Count(text, "130gsm silk coated"), 1) << text;
  EXPECT_EQ(Count(text, "350gsm folding board"), 0) << text;
  EXPECT_FALSE(Has(text, "6104")) << text;
}

}  // namespace
