// The job enquiry run through the host: interactively with a script, and
// unattended from an output request, read back from the PDF and checked
// against what sqlite3 finds in the same database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::Slurp;
using tv::testing::TempDir;

// Money in hundredths as the report prints it: "£2,780.50".
std::string Pounds(long long hundredths) {
  std::string whole = std::to_string(hundredths / 100);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
    whole.insert(static_cast<std::size_t>(i), ",");
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02lld", hundredths % 100);
  return "\xC2\xA3" + whole + "." + cents;
}

class OrderEnquiryThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
  fs::path data() const { return dir.path() / "data"; }
  fs::path pdf() const { return dir.path() / "o.pdf"; }

  tv::testing::HostResult Interactive(const std::string& steps, const std::string& company = "1") {
    const fs::path script = dir.path() / "s";
    std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n"
                          << steps << "press Print\n";
    std::error_code ec;
    fs::remove(pdf(), ec);
    return RunHost({"--data", data().string(), "--company", company, "run", "PrintOrderEnquiry", "",
                    "--script", script.string(), "--to", "pdf", "--out", pdf().string()});
  }
  tv::testing::HostResult Unattended(const std::string& request) {
    return RunHost({"--data", data().string(), "run", "PrintOrderEnquiry", "@request", "--request",
                    "AUTOMATED=1;DESCRIPTION=Jobs;" + request});
  }

  // What sqlite3 finds: the jobs of company 1 (and shared ones) raised in
  // April 2025, and their listed prices in hundredths.
  std::pair<long long, long long> Expected(const std::string& where = "1") {
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open_v2((data() / "tolvan.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string sql =
        "SELECT COUNT(*), TOTAL(CASE WHEN InvoiceReqd = 0 THEN 0 WHEN SellingPrice = 0 THEN ApprovedPrice "
        "ELSE SellingPrice END) FROM ORDERS WHERE DateIn BETWEEN '2025-04-01' AND '2025-04-30' "
        "AND (CompanyNo = 0 OR CompanyNo = 1) AND " +
        where;
    sqlite3_stmt* st = nullptr;
    std::pair<long long, long long> out{-1, -1};
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = {sqlite3_column_int64(st, 0), static_cast<long long>(sqlite3_column_double(st, 1))};
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
  }
  std::string RecordsLine(long long count, long long hundredths) {
    return std::to_string(count) + " " + Pounds(hundredths);
  }
};

using tv::testing::Squeezed;

TEST_F(OrderEnquiryThroughHost, AprilByJobNumberAgreesWithSqlite) {
  auto r = Interactive("pick LOC:SortBy 2\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  const auto [count, sum] = Expected();
  EXPECT_EQ(count, 6);
  EXPECT_EQ(sum, 278050);
  EXPECT_TRUE(Has(Squeezed(text), "Records: " + RecordsLine(count, sum))) << text;
  EXPECT_EQ(Count(text, "Records:"), 1) << text;
  EXPECT_FALSE(Has(text, "RIVERSIDE ONLY"));
  // In number order.
  std::size_t last = 0;
  for (const char* job : {" 998 ", " 999 ", " 1000 ", " 1001 ", " 1002 ", " 1004 "}) {
    const auto at = text.find(job, last);
    ASSERT_NE(at, std::string::npos) << job << "\n" << text;
    last = at;
  }
  // A job needing no invoice lists no price; one priced 0 lists its approved price.
  EXPECT_TRUE(Has(text,
                  "\xC2\xA3"
                  "250.00"));
  EXPECT_FALSE(Has(text,
                   "\xC2\xA3"
                   "500.00"));
}

TEST_F(OrderEnquiryThroughHost, SortsGroupAndTotalAsSqliteDoes) {
  struct Case {
    const char* steps;
    int footers;        // group footers and the total
    const char* where;  // the group whose footer is checked
    const char* shows;
  };
  const Case cases[] = {
      {"", 4, "Code = 'ACME'", "Acme Widgets Ltd"},                               // Client, with subtotals
      {"pick LOC:SortBy 10\n", 7, "Status = 'Held'", "Held"},                     // Status: one group each
      {"pick LOC:SortBy 11\n", 5, "DeptID = 4", "Digital print"},                 // Department, joined
      {"check LOC:Summary\n", 4, "Code = 'CAFE'", "Caf\xC3\xA9 Lumi\xC3\xA8re"},  // Client, summary only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Interactive(c.steps);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = Squeezed(PdfText(pdf()));
    EXPECT_EQ(Count(text, "Records:"), c.footers) << text;
    const auto [count, sum] = Expected(c.where);
    EXPECT_TRUE(Has(text, "Records: " + RecordsLine(count, sum))) << text;
    EXPECT_TRUE(Has(text, "Records: 6 " + Pounds(278050))) << text;
    EXPECT_TRUE(Has(text, c.shows)) << text;
    EXPECT_FALSE(Has(text, "RIVERSIDE ONLY"));
  }
  // The summary shows no detail line.
  auto r = Interactive("check LOC:Summary\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(pdf()), "Spring catalogue"));
}

TEST_F(OrderEnquiryThroughHost, EachCompanySeesOnlyItsOwnJobs) {
  auto r = Interactive("", "2");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "RIVERSIDE ONLY")) << text;
  EXPECT_FALSE(Has(text, "Spring catalogue")) << text;
  EXPECT_TRUE(Has(Squeezed(text), "Records: 1 " + Pounds(99999))) << text;
}

TEST_F(OrderEnquiryThroughHost, StatusBoxesAndFiltersNarrowTheJobs) {
  // A status that is none of the five ("On hold") shows whatever the boxes say.
  auto r = Interactive(
      "check LOC:Active 0\ncheck LOC:Held 0\ncheck LOC:Complete 0\ncheck LOC:Invoiced 0\n"
      "check LOC:Dead 0\ncheck LOC:Held 1\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "Trade show brochure")) << text;
  EXPECT_TRUE(Has(text, "Summer posters")) << text;
  EXPECT_FALSE(Has(text, "Spring catalogue")) << text;
  // The client filter, by a code typed and looked up.
  r = Interactive(
      "check LOC:Active 1\ncheck LOC:Complete 1\ncheck LOC:Invoiced 1\ncheck LOC:Dead 1\n"
      "type LOC:Client DUNE\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  text = Squeezed(PdfText(pdf()));
  const auto [count, sum] = Expected("Code = 'DUNE'");
  EXPECT_TRUE(Has(text, "Records: " + RecordsLine(count, sum))) << text;
  EXPECT_FALSE(Has(text, "Acme")) << text;
}

TEST_F(OrderEnquiryThroughHost, UnattendedWritesOnePdfAndAnswersItsPath) {
  auto r = Unattended("STARTING=2025-04-01;ENDING=2025-04-30;FILENAME=april.pdf");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path file = data() / "documents" / "april.pdf";
  EXPECT_EQ(r.out, file.string() + "\n");
  ASSERT_TRUE(fs::exists(file));
  const std::string text = Squeezed(PdfText(file));
  // No dead jobs, no groups, the client order.
  const auto [count, sum] = Expected("Status <> 'Dead'");
  EXPECT_TRUE(Has(text, "Records: " + RecordsLine(count, sum))) << text;
  EXPECT_EQ(Count(text, "Records:"), 1) << text;
  EXPECT_FALSE(Has(text, "Surf school flyers"));
  EXPECT_FALSE(Has(text, "RIVERSIDE ONLY"));
  // The boxes the user keeps are not overwritten by the run.
  std::ifstream ini(data() / "local.ini");
  std::stringstream s;
  s << ini.rdbuf();
  EXPECT_FALSE(Has(s.str(), "Dead=0")) << s.str();

  // Without FILENAME: a dated file under reports/orders; a job type narrows the run.
  r = Unattended("STARTING=2025-04-01;ENDING=2025-04-30;JOBTYPE_FILTER=LEAFLET");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  const fs::path dated = r.out.substr(0, r.out.size() - 1);
  EXPECT_EQ(dated.parent_path(), data() / "documents" / "reports" / "orders");
  EXPECT_TRUE(dated.filename().string().starts_with("orderenquiry_")) << dated;
  const std::string leaflets = PdfText(dated);
  EXPECT_TRUE(Has(leaflets, "Summer posters")) << leaflets;
  EXPECT_FALSE(Has(leaflets, "Spring catalogue")) << leaflets;
}

TEST_F(OrderEnquiryThroughHost, UnattendedEmptyAndFailedRunsAnswerNoPath) {
  // Empty: answer 2, no path, and the caller's file of that name untouched.
  ASSERT_EQ(Unattended("STARTING=2025-04-01;ENDING=2025-04-30;FILENAME=x.pdf").exit_code, 0);
  const fs::path own = data() / "documents" / "x.pdf";
  std::ofstream(own) << "the caller's";
  auto r = Unattended("STARTING=2024-01-01;ENDING=2024-01-31;FILENAME=x.pdf");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_TRUE(fs::exists(own));
  EXPECT_EQ(fs::file_size(own), 12u);

  // A PDF that cannot be written: blank path, no file.
  std::ofstream(data() / "documents" / "plain") << "a file, not a folder";
  r = Unattended("STARTING=2025-04-01;ENDING=2025-04-30;FILENAME=plain/out.pdf");
  EXPECT_EQ(r.out, "") << r.err;
  EXPECT_FALSE(fs::exists(data() / "documents" / "plain" / "out.pdf"));

  // A file outside the documents folder is refused before anything runs:
  // the hidden window shows no box, the caller reads one line and a cancel.
  const fs::path transcript = dir.path() / "transcript";
  for (const std::string& given : {(dir.path() / "elsewhere.pdf").string(), std::string("../escape.pdf")}) {
    SCOPED_TRACE(given);
    r = RunHost({"--data", data().string(), "--transcript", transcript.string(), "run", "PrintOrderEnquiry",
                 "@request", "--request",
                 "AUTOMATED=1;DESCRIPTION=Jobs;STARTING=2025-04-01;ENDING=2025-04-30;FILENAME=" + given});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, "PrintOrderEnquiry: the file " + given + " is not in the documents folder"))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    std::ifstream in(transcript);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(Has(shown, "message ")) << shown;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere.pdf"));
  EXPECT_FALSE(fs::exists(data() / "escape.pdf"));
}

}  // namespace
