// The designed listings run through the host on the demo data: the estimate
// library report over tagged estimates, and the supplier report in its
// orders and groups, tagged or narrowed by a handed-over query. What each
// lists, in its order, is what sqlite3 finds in the same database, and
// company 2's rows never reach company 1's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::RunHost;
using tv::testing::Slurp;

constexpr const char* kRiverside = "RIVERSIDE ONLY";

class DesignedListingsThroughHost : public tv::testing::DemoSuiteTest {
 protected:
  struct Run {
    int rc = -1;
    std::string text;  // what the run wrote; empty when it wrote nothing
    std::string err;
  };

  // One run to text: host options before "run", the procedure, a script.
  static Run Host(const std::vector<std::string>& options, const std::string& procedure,
                  const std::string& script, const std::string& company = "1") {
    const fs::path out = Dir() / "out.txt";
    const fs::path steps = Dir() / "script";
    std::error_code ec;
    fs::remove(out, ec);
    std::ofstream(steps) << script;
    std::vector<std::string> argv{"--data", Data().string(), "--company", company};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const std::string& a : {std::string("run"), procedure}) argv.push_back(a);
    if (!script.empty())
      for (const std::string& a : {std::string("--script"), steps.string()}) argv.push_back(a);
    for (const char* a : {"--to", "text", "--out"}) argv.emplace_back(a);
    argv.push_back(out.string());
    auto r = RunHost(argv);
    return {r.exit_code, fs::exists(out) ? Slurp(out) : std::string(), r.err};
  }

  // The first column sqlite3 finds for `sql`, as text.
  static std::vector<std::string> Column(const std::string& sql) {
    return tv::testing::SqliteColumn(Data(), sql);
  }
};

// ---------------------------------------------------------------------------
// The estimate library report

TEST_F(DesignedListingsThroughHost, LibraryPrintsTheCompanysTaggedEstimatesWithTheirTabs) {
  struct Case {
    const char* tags;
    const char* company;
    const char* ids;  // what sqlite3 is asked for
    std::vector<const char*> shows, hides;
  };
  const Case cases[] = {
      // 99999 names no estimate: its tag is dropped. Company 2's estimate
      // stays out of company 1's report however it was tagged.
      {"25=13003,13002,13001,99999",
       "1",
       "13001,13002,13003,99999",
       {"A5 folded to A6", "Size:"},
       {kRiverside, "RIVERSIDE ONLY size"}},
      {"25=13002", "1", "13002", {}, {"A5 folded to A6", kRiverside}},
      {"25=13003,13001", "2", "13001,13003", {kRiverside, "RIVERSIDE ONLY size"}, {}},
  };
  // Numbers as the design prints them: "9,001".
  auto grouped = [](std::vector<std::string> numbers) {
    for (auto& n : numbers)
      for (int i = static_cast<int>(n.size()) - 3; i > 0; i -= 3) n.insert(static_cast<std::size_t>(i), ",");
    return numbers;
  };
  const auto all = grouped(Column("SELECT Number FROM QUOTES ORDER BY Number"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tags) + " company " + c.company);
    const Run r = Host({"--tag", c.tags}, "PrintLibrary", "", c.company);
    ASSERT_EQ(r.rc, 0) << r.err << r.text;
    // In the order of the tag rows, which is the order of the ids.
    const auto want = grouped(Column(std::string("SELECT Number FROM QUOTES WHERE QuoteID IN (") + c.ids +
                                     ") AND CompanyNo IN (0, " + c.company + ") ORDER BY QuoteID"));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(tv::testing::LineStarts(r.text, all), want) << r.text;
    for (const char* s : c.shows) EXPECT_TRUE(Has(r.text, s)) << s << "\n" << r.text;
    for (const char* s : c.hides) EXPECT_FALSE(Has(r.text, s)) << s << "\n" << r.text;
  }
}

TEST_F(DesignedListingsThroughHost, LibraryKeepsTheUsersSelectionOnDiskUntilItsNextRun) {
  // Every tag becomes a disk row of set 25, the one naming no estimate too;
  // the next run replaces them.
  auto rows = [] { return Column("SELECT Ptr FROM TAGFILE_ WHERE Tbl = 25 ORDER BY Ptr"); };
  ASSERT_EQ(Host({"--tag", "25=13002,99999"}, "PrintLibrary", "").rc, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"13002", "99999"}));
  ASSERT_EQ(Host({"--tag", "25=13001"}, "PrintLibrary", "").rc, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"13001"}));
}

TEST_F(DesignedListingsThroughHost, LibraryWithNothingTaggedEndsSilentlyAndWritesNothing) {
  for (const char* mode : {"0", "8"}) {
    SCOPED_TRACE(mode);
    const Run r = Host({"--print-mode", mode}, "PrintLibrary", "");
    EXPECT_EQ(r.rc, 2) << r.err;
    EXPECT_EQ(r.text, "");
    // Neither the empty nor the cancelled notice.
    EXPECT_FALSE(Has(r.err, "Report is empty")) << r.err;
    EXPECT_FALSE(Has(r.err, "canceled")) << r.err;
  }
}

// ---------------------------------------------------------------------------
// The supplier report

TEST_F(DesignedListingsThroughHost, SupplierOrdersListTheCompanysSuppliersAsSqliteOrdersThem) {
  struct Case {
    int pick;
    const char* order;  // the same order in SQL
    const char* company;
  };
  const Case cases[] = {
      {1, "UPPER(Code), UPPER(Name)", "1"},
      {1, "UPPER(Code), UPPER(Name)", "2"},
      {2, "UPPER(Name)", "1"},
      {5, "UPPER(Area), UPPER(Name)", "1"},
      {10, "Credit, UPPER(Name)", "1"},  // by value: 500 before 1,000
      {10, "Credit, UPPER(Name)", "2"},
      {15, "LastPOrderDate, UPPER(Name)", "1"},
      {17, "CreatedOn, UPPER(Name)", "1"},
  };
  const auto all = Column("SELECT Code FROM SUPPLIER");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pick) + " company " + c.company);
    const Run r = Host({}, "PrintSupplierReport",
                       "pick LOC:SortBy " + std::to_string(c.pick) + "\npress Print\n", c.company);
    ASSERT_EQ(r.rc, 0) << r.err << r.text;
    const auto want = Column(std::string("SELECT Code FROM SUPPLIER WHERE CompanyNo IN (0, ") + c.company +
                             ") ORDER BY " + c.order);
    ASSERT_GE(want.size(), 2u);
    EXPECT_EQ(tv::testing::LineStarts(r.text, all), want) << r.text;
    EXPECT_EQ(Has(r.text, kRiverside), std::string(c.company) == "2") << r.text;
  }
}

TEST_F(DesignedListingsThroughHost, SupplierGroupsShowTheirOwnHeaders) {
  struct Case {
    const char* steps;
    std::vector<const char*> shows, hides;
  };
  const Case cases[] = {
      // A supplier without a rep is " - ".
      {"pick LOC:SortBy 3", {"JSR - Jane Rep", "\n        -  "}, {}},
      // Created dates span years: their months are headed with the year;
      // the last order's month by its name alone.
      {"pick LOC:SortBy 17", {"January 2026", "February 2026"}, {}},
      {"pick LOC:SortBy 15", {"January"}, {"January 2025", "January 2026"}},
      {"pick LOC:SortBy 5", {"NORTH", "SOUTH"}, {}},
      // No groups: no group text, also with the box turned on by hand.
      {"pick LOC:SortBy 1", {}, {"January", "JSR - "}},
      {"check 11", {}, {"January", "JSR - "}},
      // Groups turned off again.
      {"pick LOC:SortBy 3\ncheck 11 0", {}, {"JSR - "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const Run r = Host({}, "PrintSupplierReport", std::string(c.steps) + "\npress Print\n");
    ASSERT_EQ(r.rc, 0) << r.err << r.text;
    for (const char* s : c.shows) EXPECT_TRUE(Has(r.text, s)) << s << "\n" << r.text;
    for (const char* s : c.hides) EXPECT_FALSE(Has(r.text, s)) << s << "\n" << r.text;
    EXPECT_FALSE(Has(r.text, kRiverside)) << r.text;
  }
}

TEST_F(DesignedListingsThroughHost, SupplierSelectionsByTagsAndHandedOverQueries) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{"--tag", "5=13002"}, {"INKWORKS"}},
      // A tagged supplier of company 2 is still not company 1's.
      {{"--tag", "5=13003,13001"}, {"PAPERCO"}},
      {{"--handover-query", "UPPER(SUP:Code) = 'PAPERCO'"}, {"PAPERCO"}},
      // A contact's field: tested supplier by supplier through the child view.
      {{"--handover-query", "CON:Firstname = 'Ink Desk'"}, {"INKWORKS"}},
      {{"--handover-query", "OFF:Town = 'Northgate'"}, {"PAPERCO"}},
      // A value that looks like a file's prefix names no file.
      {{"--handover-query", "SUP:Name = 'CON: none'"}, {}},
  };
  const auto all = Column("SELECT Code FROM SUPPLIER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1]);
    const Run r = Host(c.options, "PrintSupplierReport", "press Print\n");
    if (c.want.empty()) {
      EXPECT_EQ(r.rc, 2) << r.err << r.text;
      EXPECT_EQ(r.text, "");
      continue;
    }
    ASSERT_EQ(r.rc, 0) << r.err << r.text;
    EXPECT_EQ(tv::testing::LineStarts(r.text, all), c.want) << r.text;
    EXPECT_FALSE(Has(r.text, kRiverside));
  }
}

TEST_F(DesignedListingsThroughHost, SupplierSetupRemembersAPrinterForTheNextRun) {
  const fs::path ini = Data() / "local.ini";
  std::error_code ec;
  fs::remove(ini, ec);
  // Cancelled: nothing is written.
  ASSERT_EQ(
      Host({}, "PrintSupplierReport", "press Setup\nchoose \"Select Printer\" cancel\npress Print\n").rc, 0);
  EXPECT_FALSE(Has(Slurp(ini), "PRN_Device"));
  const Run r = Host({}, "PrintSupplierReport",
                     "press Setup\nchoose \"Select Printer\" \"Office laser|LPT1:|2|1\"\npress Print\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string text = Slurp(ini);
  EXPECT_TRUE(Has(text, "[PrintSupplierReport15]")) << text;
  EXPECT_TRUE(Has(text, "PRN_Device=Office laser")) << text;
  EXPECT_TRUE(Has(text, "PRN_Port=LPT1:")) << text;
}

// The invoice-date range answers only while the turnover box is on, and it
// narrows nothing: the same suppliers are listed either way.
TEST_F(DesignedListingsThroughHost, SupplierDatesFollowTheTurnoverBoxAndFilterNothing) {
  const fs::path transcript = Dir() / "transcript";
  const auto all = Column("SELECT Code FROM SUPPLIER");
  std::vector<std::string> first;
  for (const bool turnover : {false, true}) {
    SCOPED_TRACE(turnover);
    const Run r =
        Host({"--transcript", transcript.string()}, "PrintSupplierReport",
             std::string(turnover ? "check 12\n" : "") + "type LOC:Starting 01/01/2031\npress Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string shown = Slurp(transcript);
    EXPECT_EQ(Has(shown, "14: disabled or hidden, ignored"), !turnover) << shown;
    const auto listed = tv::testing::LineStarts(r.text, all);
    EXPECT_FALSE(listed.empty());
    if (first.empty()) first = listed;
    EXPECT_EQ(listed, first);
  }
}

// A query that cannot be read, or that names a secret (the wizard offers
// none), is one line and writes nothing.
TEST_F(DesignedListingsThroughHost, SupplierQueryThatCannotBeReadWritesNothing) {
  for (const char* query : {"SUP:Code = = 'x", "CON:WebPassword = 'x'", "SUP:TransferSecret <> ''"}) {
    SCOPED_TRACE(query);
    const Run r = Host({"--handover-query", query}, "PrintSupplierReport", "press Print\n");
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  }
}

}  // namespace
