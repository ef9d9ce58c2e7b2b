// The job-type, department and operator enquiries run through the host on
// the demo data: their counts, sums and productivity are what sqlite3 finds
// in the same database, the rows tagged in the window's list narrow the run,
// and company 2's rows never show for company 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;

using tv::testing::Squeezed;

using tv::testing::Money;

class ProductivityEnquiries : public tv::testing::DemoSuiteTest {
 public:
  static std::vector<long long> Row(const std::string& sql) {
    return tv::testing::SqliteRow(Data(), sql, tv::testing::Reals::kRounded);
  }

  struct Result {
    int rc;
    std::string err, text;
  };
  // The April range typed, then the steps and "Print"; the pages to a PDF.
  Result Run(const std::string& procedure, const std::string& steps, const std::string& company = "1") {
    const fs::path script = Dir() / "s";
    const fs::path pdf = Dir() / "o.pdf";
    std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n"
                          << steps << "press Print\n";
    std::error_code ec;
    fs::remove(pdf, ec);
    auto r = RunHost({"--data", Data().string(), "--company", company, "run", procedure, "--script",
                      script.string(), "--to", "pdf", "--out", pdf.string()});
    return {r.exit_code, r.err, fs::exists(pdf) ? Squeezed(PdfText(pdf)) : std::string()};
  }
};

// The entries both shop-floor enquiries list for company 1 in April.
const std::string kListedEntries =
    "FROM ENTRIES WHERE Type IN ('L', 'M', 'O') AND Extra = 0 AND IsAttendance = 0 AND IsPaidBreak = 0 "
    "AND IsUnPaidBreak = 0 AND StartDate BETWEEN '2025-04-01' AND '2025-04-30' AND CompanyNo IN (0, 1)";
// Count, hours (in hundredths), direct hours, productivity (in hundredths
// of a percent) and the material and outwork quantity (in hundredths) of
// the entries `where` picks: the hours are the labour entries' time alone,
// the productivity direct over those hours, 0 for no hours. The enquiry
// holds each group's running hours to two places, so the productivity's
// hours are the groups' (the entries' `group` key) rounded hours, summed:
// the demo books at most one entry of finer hours in a group, so rounding
// the group's sum is rounding as it runs.
std::string Figures(const std::string& group, const std::string& where) {
  const std::string labour = "CASE WHEN Type = 'L' THEN Quantity ELSE 0 END";
  const std::string held = "SUM(CASE WHEN first = 1 THEN ROUND(grouped / 10000.0) ELSE 0 END)";
  return "SELECT COUNT(*), SUM(" + labour + ") / 10000.0, SUM(Direct), CASE WHEN " + held +
         " = 0 THEN 0 ELSE SUM(Direct) * 10000.0 / " + held +
         " END, SUM(CASE WHEN Type = 'L' THEN 0 ELSE Quantity END) / 10000.0 FROM (SELECT *, SUM(" + labour +
         ") OVER (PARTITION BY " + group + ") AS grouped, ROW_NUMBER() OVER (PARTITION BY " + group +
         ") AS first " + kListedEntries + " AND " + where + ")";
}

// One run: the steps before "Print", the rows sqlite3 counts, the group
// footers, a text that shows and one that does not.
struct Case {
  std::string steps;
  std::string where;
  int groups;
  const char* shown;
  const char* hidden;
};

// A shop-floor enquiry's run: its count, hours, direct hours and
// productivity are sqlite3's figures for the same entries.
// The department enquiry's footers count no records; the operator
// enquiry's do, and say their material and outwork quantity.
void ExpectShopFloor(ProductivityEnquiries& t, const char* procedure, const Case& c) {
  SCOPED_TRACE(c.steps);
  const bool counted = std::string(procedure) == "PrintOperatorEnquiry";
  const auto f = t.Row(Figures(counted ? "Operator" : "DeptID", c.where));
  ASSERT_EQ(f.size(), 5u);
  auto r = t.Run(procedure, c.steps);
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Count(r.text, "Total hours:"), c.groups + 1) << r.text;
  if (counted) {
    EXPECT_EQ(Count(r.text, "Records:"), c.groups + 1) << r.text;
    EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(f[0]) + " ")) << r.text;
    EXPECT_TRUE(Has(r.text, "Total hours: " + Money(f[1], false) + " Quantity: " + Money(f[4], false)))
        << r.text;
  } else {
    EXPECT_EQ(Count(r.text, "Records:"), 0) << r.text;
    EXPECT_TRUE(Has(r.text, "Total hours: " + Money(f[1], false) + " " + Money(f[4], false))) << r.text;
  }
  EXPECT_TRUE(Has(r.text, "Direct " + Money(f[2], false))) << r.text;
  EXPECT_TRUE(Has(r.text, "% Productivity: " + Money(f[3], false) + "%")) << r.text;
  EXPECT_TRUE(Has(r.text, c.shown)) << r.text;
  EXPECT_FALSE(Has(r.text, c.hidden)) << r.text;
  EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
}

TEST_F(ProductivityEnquiries, DepartmentsTotalAndTagAsSqliteDoes) {
  // The department list in its order: a row number picks a department.
  const Case cases[] = {
      {"", "1", 4, "Litho press room", "Attendance booked"},
      {"pick 21 3\n", "DeptID = 3", 1, "Press wash-up", "Artwork"},  // a click: LIT only
      {"pick 21 3\nkey Shift\npick 21 5\n", "DeptID IN (3, 4, 5)", 2, "Guillotine", "Artwork"},  // a range
      {"pick 21 3\nkey Ctrl\npick 21 1\n", "DeptID IN (1, 3)", 2, "Artwork", "Guillotine"},      // one more
      {"pick 21 3\nfocus 21\nkey 520\n", "1", 4, "Artwork", "Paid break"},                       // emptied
      {"focus 21\nkey Ctrl+A\n", "1", 4, "Artwork", "RIVERSIDE"},                                // all
      {"focus 21\nkey Ctrl+A\npick 21 2\nkey Ctrl+Space\n", "1", 4, "Artwork", "RIVERSIDE"},  // one reversed
      {"focus 21\nkey Ctrl+A\nkey Ctrl\npick 21 3\n", "DeptID <> 3", 3, "Artwork", "Press wash-up"},
      {"pick LOC:EntryType 1\n", "Type = 'L'", 4, "Press wash-up", "Silk 170gsm"},
      {"type LOC:Operator EST\n", "Operator = 'EST'", 4, "Artwork", "Guillotine"},
      {"pick 21 6\n", "DeptID = 6", 1, "Despatch check", "Artwork"},  // no hours
      // A summary: the same footers and total, no entry's line.
      {"check LOC:Summary 1\n", "1", 4, "Litho press room", "Press wash-up"},
  };
  for (const auto& c : cases) ExpectShopFloor(*this, "PrintDepartmentEnquiry", c);
  // A department of no hours shows 0.00%, never a failed division.
  auto r = Run("PrintDepartmentEnquiry", "pick 21 6\n");
  EXPECT_TRUE(Has(r.text, "% Productivity: 0.00%")) << r.text;
  // Company 2 sees its own entries only.
  r = Run("PrintDepartmentEnquiry", "", "2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  EXPECT_FALSE(Has(r.text, "Press wash-up")) << r.text;
  // A type typed with a quote is a value: nothing matches it.
  r = Run("PrintDepartmentEnquiry", "type LOC:EntryType \"L' OR 'a'='a\"\n");
  EXPECT_EQ(r.rc, 2) << r.text;
}

// Each department's footer shows its own running values: the press room's
// direct hours over its own hours, whatever department follows.
TEST_F(ProductivityEnquiries, EachFooterShowsItsOwnDepartment) {
  for (int dept : {1, 3, 5, 6}) {
    SCOPED_TRACE(dept);
    const auto f = Row(Figures("DeptID", "DeptID = " + std::to_string(dept)));
    ASSERT_EQ(f.size(), 5u);
    auto r = Run("PrintDepartmentEnquiry", "");
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string footer = "Total hours: " + Money(f[1], false) + " " + Money(f[4], false);
    EXPECT_TRUE(Has(r.text, footer)) << r.text;
    EXPECT_TRUE(Has(r.text, "% Productivity: " + Money(f[3], false) + "%")) << r.text;
  }
}

TEST_F(ProductivityEnquiries, OperatorsTotalAndFilterAsSqliteDoes) {
  // The operator list is in full-name order of the users that are no group.
  const auto olly =
      Row("SELECT COUNT(*) FROM \"SSEC::USER\" WHERE GroupFlag = 0 AND UPPER(Fullname) <= 'OLLY OPERATOR'");
  ASSERT_EQ(olly.size(), 1u);
  const std::string pick_olly = "pick 21 " + std::to_string(olly[0]) + "\n";
  const Case cases[] = {
      {"", "1", 2, "OPR: Olly Operator", "Attendance booked"},
      {pick_olly, "Operator = 'OPR'", 1, "Press wash-up", "Artwork"},
      {"pick LOC:Method 2\n", "Method = 'VIZ'", 2, "Guillotine", "Press wash-up"},
      {"pick LOC:EntryType 3\n", "Type = 'M'", 2, "Silk 170gsm", "Guillotine"},
      {"check LOC:Subtotal 0\n", "1", 0, "Artwork", "Paid break"},
  };
  for (const auto& c : cases) ExpectShopFloor(*this, "PrintOperatorEnquiry", c);
  // The operator heads each group under "User" and "Name"; the entries'
  // quantities are no column of theirs.
  auto r = Run("PrintOperatorEnquiry", "");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "User Name\n\nDate Time Method")) << r.text;
  EXPECT_FALSE(Has(r.text, "Hours")) << r.text;
  r = Run("PrintOperatorEnquiry", "", "2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  EXPECT_FALSE(Has(r.text, "Olly Operator")) << r.text;
}

TEST_F(ProductivityEnquiries, JobTypesCountAverageAndSumAsSqliteDoes) {
  const auto leaflet = Row("SELECT COUNT(*) FROM JOBTYPE WHERE UPPER(JobType) <= 'LEAFLET'");
  ASSERT_EQ(leaflet.size(), 1u);
  const Case cases[] = {
      {"", "1", 3, "Spring catalogue", ""},
      {"pick LOC:SortBy 2\n", "1", 3, "Caf\xC3\xA9 Lumi\xC3\xA8re", ""},
      {"pick LOC:SortBy 3\n", "1", 0, "Summer posters", ""},
      {"pick 19 " + std::to_string(leaflet[0]) + "\n", "JobType = 'LEAFLET'", 1, "Menu cards",
       "Spring catalogue"},
      {"type LOC:Client CAFE\n", "Code = 'CAFE'", 2, "Loyalty cards", "Spring catalogue"},
      {"type LOC:Rep JSR\n", "Rep = 'JSR'", 3, "Trade show brochure", ""},
  };
  const std::string jobs =
      "FROM ORDERS WHERE DateIn BETWEEN '2025-04-01' AND '2025-04-30' AND CompanyNo IN (0, 1) AND JobType <> "
      "''";
  // The printed price: the approved price for a zero price, 0 when no invoice is wanted.
  const std::string price =
      "CASE WHEN InvoiceReqd = 0 THEN 0 WHEN SellingPrice = 0 THEN ApprovedPrice ELSE SellingPrice END";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto f = Row("SELECT COUNT(*), SUM(" + price + "), SUM(QuantityValue) " + jobs + " AND " + c.where);
    ASSERT_EQ(f.size(), 3u);
    auto r = Run("PrintJobTypeEnquiry", c.steps);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.text, "Records:"), c.groups + 1) << r.text;
    EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(f[0]) + " ")) << r.text;
    EXPECT_TRUE(Has(r.text, Money(f[1]))) << r.text;
    EXPECT_TRUE(Has(r.text, Money(f[2] * 100, false).substr(0, Money(f[2] * 100, false).size() - 3)))
        << r.text;
    EXPECT_TRUE(Has(r.text, c.shown)) << r.text;
    if (*c.hidden) {
      EXPECT_FALSE(Has(r.text, c.hidden)) << r.text;
    }
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  }
  // By job number: in number order, not as text.
  auto r = Run("PrintJobTypeEnquiry", "pick LOC:SortBy 3\n");
  const auto at = [&](const char* title) { return r.text.find(title); };
  EXPECT_LT(at("Spring catalogue"), at("Menu cards"));         // 998 before 1000
  EXPECT_LT(at("Trade show brochure"), at("Summer posters"));  // 999 before 1004
  r = Run("PrintJobTypeEnquiry", "", "2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  EXPECT_FALSE(Has(r.text, "Spring catalogue")) << r.text;
}

}  // namespace

namespace {

// The material enquiry's "Order(s)" button: one job picked is tagged, tags
// narrow the run, and a list left without a choice lists every job again.
TEST_F(ProductivityEnquiries, MaterialEnquiryOrdersButtonNarrowsToTheChosenJobs) {
  struct Case {
    const char* steps;
    const char* where;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {"press \"&Order(s)\"\nchoose SELECTORDER 998\n", "\"Order\" = 998", "Silk 170gsm", "FSC board"},
      {"press \"&Order(s)\"\nchoose SELECTORDER \"tag 998 1001\"\n", "\"Order\" IN (998, 1001)", "FSC board",
       ""},
      {"press \"&Order(s)\"\nchoose SELECTORDER 998\npress \"&Order(s)\"\nchoose SELECTORDER 99999\n", "1",
       "FSC board", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto f =
        Row("SELECT COUNT(*), SUM(Cost) FROM ENTRIES WHERE Type = 'M' AND Extra = 0 AND Date BETWEEN "
            "'2025-04-01' AND "
            "'2025-04-30' AND CompanyNo IN (0, 1) AND " +
            std::string(c.where));
    ASSERT_EQ(f.size(), 2u);
    auto r = Run("PrintMaterialEnquiry", c.steps);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(f[0]) + " ")) << r.text;
    EXPECT_TRUE(Has(r.text, Money(f[1]))) << r.text;
    EXPECT_TRUE(Has(r.text, c.shown)) << r.text;
    if (*c.hidden) {
      EXPECT_FALSE(Has(r.text, c.hidden)) << r.text;
    }
  }
}

}  // namespace

namespace {

// The outwork enquiry: the total prints with or without subtotals, its job
// number narrows the run, and jobs tagged elsewhere do not.
TEST_F(ProductivityEnquiries, OutworkTotalsJobNumberAndNoJobTags) {
  const auto job999 = Row("SELECT OrderID FROM ORDERS WHERE Number = 999");
  ASSERT_EQ(job999.size(), 1u);
  struct Case {
    std::vector<std::string> tags;
    const char* steps;
    const char* where;
    int records;  // "Records:" lines: group footers and the total
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {{}, "check LOC:Subtotal 0\n", "1", 1, "Foil blocking", ""},
      {{"--tag", "4=" + std::to_string(job999[0])}, "", "1", 3, "Outwork lamination", ""},
      {{}, "type LOC:JobNo 1000\n", "\"Order\" = 1000", 2, "Outwork lamination", "Foil blocking"},
      {{},
       "type LOC:JobNo 999\ncheck LOC:Subtotal 0\n",
       "\"Order\" = 999",
       1,
       "Foil blocking",
       "Outwork lamination"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto f =
        Row("SELECT COUNT(*), SUM(Cost) FROM ENTRIES WHERE Type = 'O' AND Extra = 0 AND Date BETWEEN "
            "'2025-04-01' AND "
            "'2025-04-30' AND CompanyNo IN (0, 1) AND " +
            std::string(c.where));
    ASSERT_EQ(f.size(), 2u);
    const fs::path script = Dir() / "s";
    const fs::path pdf = Dir() / "o.pdf";
    std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n"
                          << c.steps << "press Print\n";
    std::error_code ec;
    fs::remove(pdf, ec);
    std::vector<std::string> args{"--data", Data().string()};
    args.insert(args.end(), c.tags.begin(), c.tags.end());
    args.insert(args.end(), {"run", "PrintOutworkEnquiry", "--script", script.string(), "--to", "pdf",
                             "--out", pdf.string()});
    auto r = RunHost(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = Squeezed(PdfText(pdf));
    EXPECT_EQ(Count(text, "Records:"), c.records) << text;
    EXPECT_TRUE(Has(text, "Records: " + std::to_string(f[0]) + " ")) << text;
    EXPECT_TRUE(Has(text, Money(f[1]))) << text;
    EXPECT_TRUE(Has(text, c.shown)) << text;
    if (*c.hidden) {
      EXPECT_FALSE(Has(text, c.hidden)) << text;
    }
  }
}

// The purchase-order enquiry's group and subcategory are list options: the
// "..." buttons offer the field's options, a typed option stands, and an
// answer that is no option of the field leaves the entry as it was.
TEST_F(ProductivityEnquiries, PurchaseOrderGroupAndSubcategoryFromTheListOptions) {
  struct Case {
    const char* steps;
    const char* where;
  };
  const Case cases[] = {
      {"pick LOC:Subtype 1\npress 32\nchoose SELECTLISTOPTION Board\n",
       "i.Subtype = 'M' AND m.\"Group\" = 'Board'"},
      {"pick LOC:Subtype 1\ntype LOC:Group Coated\n", "i.Subtype = 'M' AND m.\"Group\" = 'Coated'"},
      // Another item type clears the group: it narrows no line of "All" or "O".
      {"pick LOC:Subtype 1\ntype LOC:Group Coated\npick LOC:Subtype 4\n", "1"},
      {"pick LOC:Subtype 1\ntype LOC:Group Coated\npick LOC:Subtype 2\n", "i.Subtype = 'O'"},
      // Under "All" and "U" the group and the subcategory are shut: nothing
      // typed there takes.
      {"type LOC:Group Coated\n", "1"},
      {"pick LOC:Subtype 3\ntype LOC:Subcategory Silk\n", "i.Subtype = 'U'"},
      {"pick LOC:Subtype 1\npress 33\nchoose SELECTLISTOPTION Silk\n",
       "i.Subtype = 'M' AND m.SubCategory = 'Silk'"},
      // Outwork lines offer outwork's subcategories: "Silk" is none of them.
      {"pick LOC:Subtype 2\npress 33\nchoose SELECTLISTOPTION Silk\n", "i.Subtype = 'O'"},
      {"pick LOC:Subtype 2\npress 33\nchoose SELECTLISTOPTION Finishing\n",
       "i.Subtype = 'O' AND o.SubCategory = 'Finishing'"},
  };
  const std::string boxes =
      "check LOC:Pending 1\ncheck LOC:Held 1\ncheck LOC:Part 1\ncheck LOC:Delivered 1\ncheck LOC:Invoiced "
      "1\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto f =
        Row("SELECT COUNT(*), SUM(i.Net) FROM ITEMS i JOIN HEADER h ON h.HeaderID = i.HeaderID "
            "LEFT JOIN MATERIAL m ON m.MaterialID = i.MaterialID AND i.MaterialID <> 0 "
            "LEFT JOIN OUTWORK o ON o.OutworkID = i.OutworkID AND i.OutworkID <> 0 WHERE i.Type = 'PO' "
            "AND h.Date BETWEEN '2025-04-01' AND '2025-04-30' AND i.CompanyNo IN (0, 1) AND (" +
            std::string(c.where) + ")");
    ASSERT_EQ(f.size(), 2u);
    ASSERT_GT(f[0], 0);
    auto r = Run("PrintPOEnquiry", boxes + c.steps);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(f[0]) + " ")) << r.text;
    EXPECT_TRUE(Has(r.text, Money(f[1]))) << r.text;
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  }
}

}  // namespace
