// The supplier report run in the process over the demo data: each of its
// seventeen orders lists the company's suppliers as sqlite3 orders them,
// numbers and dates by value, names breaking ties.
#include <sqlite3.h>

#include "library/listings/master/PrintSupplierReport_report.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class SupplierReportTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintSupplierReport_report"});
  }
  // The order picked, "&Print", and the text target.
  std::string Run(int pick) {
    const std::string s =
        "window *\npick 10 " + std::to_string(pick) +
        "\npress \"&Print\"\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintSupplierReport();
    return ReadText(dir_ / "out.txt");
  }
  std::vector<std::string> Codes(const std::string& sql) {
    sqlite3* h = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2((dir_ / "tolvan.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
  }
};

// The codes of `all` that start a line, in order.
std::vector<std::string> Listed(const std::string& text, const std::vector<std::string>& all) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    for (const auto& c : all)
      if (first == c) out.push_back(c);
  }
  return out;
}

// The query may name the contacts, currencies, the keyword, offices, the
// design files and the supplier, file by file in that order; never the
// child view's alias.
TEST(SupplierReportQuery, OffersItsFilesInOrder) {
  std::vector<std::string> prefixes;
  for (const auto& label : dictionary::DefinitionLabels(print_supplier_report::Definitions())) {
    const std::string prefix = label.substr(0, label.find(':'));
    if (prefixes.empty() || prefixes.back() != prefix) prefixes.push_back(prefix);
    if (prefix == "WOR") {
      EXPECT_EQ(label, "WOR:Keyword");
    }
  }
  EXPECT_EQ(prefixes, (std::vector<std::string>{"CON", "CUR", "WOR", "OFF", "R_D", "R_S", "R_T", "SUP"}));
}

TEST_F(SupplierReportTest, SeventeenOrdersAsSqliteOrdersThem) {
  const char* orders[] = {
      "UPPER(Code)",      "UPPER(Name)",   "UPPER(Rep)",         "UPPER(Category)", "UPPER(Area)",
      "UPPER(Town)",      "UPPER(County)", "UPPER(Postcode)",    "UPPER(Subref)",   "Credit",
      "UPPER(Nominal)",   "UPPER(Terms)",  "UPPER(AccountsRef)", "UPPER(Currency)", "LastPOrderDate",
      "LastPInvoiceDate", "CreatedOn",
  };
  const auto all = Codes("SELECT Code FROM SUPPLIER");
  for (int pick = 1; pick <= 17; ++pick) {
    SCOPED_TRACE(orders[pick - 1]);
    const std::string text = Run(pick);
    const auto want = Codes(std::string("SELECT Code FROM SUPPLIER WHERE CompanyNo IN (0, 1) ORDER BY ") +
                            orders[pick - 1] + ", UPPER(Name)");
    ASSERT_GE(want.size(), 2u);
    EXPECT_EQ(Listed(text, all), want) << text;
    EXPECT_EQ(text.find("RIVERSIDE ONLY"), std::string::npos) << text;
  }
}

// A query its caller hands over narrows the run when it names the report's
// query fields; one that does not parse or names a field the report does not
// offer is refused with a line saying why, and nothing is printed.
TEST_F(SupplierReportTest, AHandedOverQueryIsHeldToTheReportsQueryFields) {
  struct Case {
    const char* query;
    std::vector<std::string> listed;  // empty: refused
    const char* why;
  };
  const Case cases[] = {
      {"UPPER(SUP:Code) = 'MILL'", {"MILL"}, ""},
      {"SUP:Nothing = 1", {}, "SUP:NOTHING, which is not one of the report's query fields"},
      {"ORD:Number = 1", {}, "ORD:NUMBER, which is not one of the report's query fields"},
      {"SUP:Code = (", {}, "cannot be used"},
  };
  const auto all = Codes("SELECT Code FROM SUPPLIER");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    dict::GLO::THREADED.Query = c.query;
    const std::string text = Run(1);
    EXPECT_EQ(Listed(text, all), c.listed) << text;
    EXPECT_EQ(dict::GlobalResponse, c.listed.empty() ? 2 : 1);
    EXPECT_EQ(Noted(c.why), true);
    // Taken once: the next call runs without it.
    EXPECT_EQ(std::string(Trim(dict::GLO::THREADED.Query.view())), "");
  }
}

}  // namespace
}  // namespace tv::lib::testing
