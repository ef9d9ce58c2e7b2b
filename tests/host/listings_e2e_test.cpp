// The designed master-data lists run through the host on the demo data:
// what each lists, in its order, is what sqlite3 finds in the same database.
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
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::Slurp;

// The demo database, made once for the suite.
class ListingsThroughHost : public tv::testing::DemoSuiteTest {
 protected:
  // Runs a list to text; answers the exit code and the text.
  std::pair<int, std::string> Run(std::vector<std::string> args, const std::string& company = "1") {
    const fs::path out = Dir() / "out.txt";
    std::error_code ec;
    fs::remove(out, ec);
    std::vector<std::string> argv{"--data", Data().string(), "--company", company, "run"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const char* a : {"--to", "text", "--out"}) argv.emplace_back(a);
    argv.push_back(out.string());
    auto r = RunHost(argv);
    return {r.exit_code, fs::exists(out) ? Slurp(out) : std::string()};
  }

  // The codes sqlite3 finds, in code order.
  static std::vector<std::string> Codes(const std::string& sql) {
    return tv::testing::SqliteColumn(Data(), sql);
  }
};

TEST_F(ListingsThroughHost, EachListShowsItsCompanysRowsInCodeOrder) {
  struct Case {
    const char* procedure;
    const char* table;
  };
  for (const Case& c : {Case{"PrintCostCentres", "CENTRE"}, Case{"PrintMachines", "MACHINE"},
                        Case{"PrintOutwork", "OUTWORK"}}) {
    SCOPED_TRACE(c.procedure);
    const auto all = Codes(std::string("SELECT Code FROM ") + c.table + " ORDER BY Code");
    for (const char* company : {"1", "2"}) {
      auto [rc, text] = Run({c.procedure}, company);
      ASSERT_EQ(rc, 0) << text;
      const auto want = Codes(std::string("SELECT Code FROM ") + c.table + " WHERE CompanyNo IN (0, " +
                              company + ") ORDER BY Code");
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(tv::testing::LineStarts(text, all), want) << text;
      EXPECT_EQ(text.find("RIVERSIDE ONLY") != std::string::npos, std::string(company) == "2") << text;
    }
  }
}

// Each outwork item prints with its own department's name.
TEST_F(ListingsThroughHost, OutworkItemsShowTheirDepartment) {
  const auto rows = tv::testing::SqliteColumn(
      Data(),
      "SELECT o.Code || ' ' || d.Name FROM OUTWORK o JOIN DEPT d ON d.DeptID = o.DeptID "
      "WHERE o.CompanyNo IN (0, 1) ORDER BY o.Code");
  ASSERT_FALSE(rows.empty());
  auto [rc, text] = Run({"PrintOutwork"});
  ASSERT_EQ(rc, 0) << text;
  EXPECT_TRUE(Has(text, "Department")) << text;
  for (const auto& row : rows) {
    const std::string code = row.substr(0, row.find(' '));
    const std::string dept = row.substr(row.find(' ') + 1);
    const auto line = text.find(code);
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(dept), std::string::npos) << text;
  }
}

TEST_F(ListingsThroughHost, MaterialSelectionsAreValuesNeverFilterText) {
  struct Case {
    std::vector<std::string> args;  // stock type, category, material type, stock only
    const char* where;              // the same selection in SQL
  };
  const Case cases[] = {
      {{"", "", "", "0"}, "1"},
      {{"Both", "", "", "0"}, "1"},
      {{"Product", "", "", "0"}, "StockType = 'Product'"},
      {{"product", "", "", "0"}, "StockType = 'product'"},  // no folding: nothing
      {{"", "Paper  ", "", "0"}, "Category = 'Paper'"},     // trailing blanks dropped
      {{"", "", "Sheet", "1"}, "Type = 'Sheet' AND Stock = 1"},
      {{"", "", "", "1"}, "Stock = 1"},
      {{"", "", "", "2"}, "1"},  // only 1 means stock only
      {{"Material", "Media", "", "0"}, "StockType = 'Material' AND Category = 'Media'"},
      {{"", "x' OR 'a'='a", "", "0"}, "0"},  // a value, not a condition
      {{"", "", "Sheet' OR MTL:Stock = 0 OR MTL:Type = '", "0"}, "0"},
  };
  const auto all = Codes("SELECT DISTINCT Code FROM MATERIAL ORDER BY Code");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + "|" + c.args[1] + "|" + c.args[2] + "|" + c.args[3]);
    std::vector<std::string> args{"PrintMaterials"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto [rc, text] = Run(args);
    const auto want = Codes(std::string("SELECT Code FROM MATERIAL WHERE CompanyNo IN (0, 1) AND ") +
                            c.where + " ORDER BY Code");
    if (want.empty()) {
      EXPECT_EQ(rc, 2);
      EXPECT_EQ(text, "");
    } else {
      ASSERT_EQ(rc, 0) << text;
      EXPECT_EQ(tv::testing::LineStarts(text, all), want) << text;
    }
    EXPECT_EQ(text.find("RIVERSIDE ONLY"), std::string::npos);
  }
}

TEST_F(ListingsThroughHost, TaggedMaterialsAreListedOnce) {
  // Tags and filters combine; the tags are gone after the run.
  auto [rc, text] = Run({"--tag", "2=13001,13003,13006", "PrintMaterials", "", "Paper", "", "0"});
  ASSERT_EQ(rc, 0) << text;
  const auto all = Codes("SELECT DISTINCT Code FROM MATERIAL ORDER BY Code");
  EXPECT_EQ(tv::testing::LineStarts(text, all), std::vector<std::string>{"SILK170"}) << text;
}

}  // namespace
