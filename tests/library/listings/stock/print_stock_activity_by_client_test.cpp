// The stock activity by client over the demo data's April movements of the
// two clients' mugs: the kinds it lists, its groups of one client each, the
// products' on-hand and balance at sell counted once, and the unattended
// PDF.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "library/framework/output_request.h"
#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintStockActivityByClient_report.h"
#include "library/listings/stock/stock_reports.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class StockByClientTest : public StockSalesTest {
 protected:
  StockByClientTest() : StockSalesTest({"report$PrintStockActivityByClient_report"}) {}
  static constexpr const char* kApril = "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n";
  // The run's text output; its answer in `response`.
  std::string Run(const std::string& window, int* response = nullptr) {
    std::string text;
    const int r = RunWith(
        Script(std::string(kApril) + window), [] { PrintStockActivityByClient(""); }, &text);
    if (response) *response = r;
    return text;
  }
  // Balances at sell in pounds, as sqlite3 holds them.
  std::string Sell(const std::string& ids) {
    return "\xA3" +
           One("SELECT printf('%.2f', SUM(BalanceSell) / 10000.0) FROM MATERIAL WHERE MaterialID IN (" + ids +
               ")");
  }
};

using tv::testing::Count;

TEST_F(StockByClientTest, TheTickedKindsOfClientProductsInAnyLetterCase) {
  struct Case {
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const Case cases[] = {
      // "sr" is a receipt; purchase-order lines, materials' lines and a May line never show.
      {"",
       {"Mugs received for Acme", "One mug broken", "Mugs returned by Acme", "SI movement",
        "Mugs received for Cafe", "Mugs sent to Cafe"},
       {"Mugs for the catalogue", "Mugs on order", "Mugs sent in May", "Gloss for the catalogue",
        "RIVERSIDE"}},
      {"check LOC:Allocations\n", {"Mugs for the catalogue"}, {"Mugs on order"}},
      {"check LOC:Receipts 0\n",
       {"One mug broken", "Mugs sent to Cafe"},
       {"Mugs received for Acme", "Mugs returned by Acme", "Mugs received for Cafe"}},
      {"type LOC:Office STORE\n", {"One mug broken"}, {"Mugs received for Acme", "Mugs sent to Cafe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    int response = 0;
    const std::string text = Run(c.window, &response);
    ASSERT_EQ(response, 1);
    for (const char* l : c.listed) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    for (const char* l : c.left_out) EXPECT_EQ(text.find(l), std::string::npos) << l << "\n" << text;
  }
}

TEST_F(StockByClientTest, EveryGroupIsOneClientsWhateverTheyShare) {
  // Both clients' mugs have the code MUG-LOGO, lines by JSR and all in the
  // MAIN warehouse: a group per client and value, never one across the two.
  struct Case {
    int sort;
    int groups;
  };
  for (const Case c : {Case{1, 2}, Case{4, 3}, Case{5, 4}, Case{9, 2}}) {
    SCOPED_TRACE(c.sort);
    const std::string text = Run("pick LOC:SortBy " + std::to_string(c.sort) + "\n");
    EXPECT_EQ(Count(text, "Subtotal:"), c.groups) << text;
    EXPECT_EQ(Count(text, "Totals:"), 1) << text;
  }
}

TEST_F(StockByClientTest, FootersAndTotalsCountEachProductOnce) {
  const std::string text = Run("");
  // Acme's four lines of one mug: its balance once.
  EXPECT_NE(text.find("Acme Widgets Ltd"), std::string::npos) << text;
  EXPECT_NE(text.find(Sell("14007")), std::string::npos) << Sell("14007") << "\n" << text;
  EXPECT_NE(text.find(Sell("14008")), std::string::npos) << Sell("14008") << "\n" << text;
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find(Sell("14007, 14008")), std::string::npos) << Sell("14007, 14008") << "\n" << totals;
  EXPECT_EQ(Count(text, "On-hand:"), 2) << text;
  EXPECT_NE(LineWith(text, "On-hand:").find("20.00"), std::string::npos) << text;
}

TEST_F(StockByClientTest, SubtotalsAndSummary) {
  struct Case {
    const char* window;
    int groups, totals;
    bool lines;
  };
  const Case cases[] = {
      {"check LOC:Subtotal 0\n", 0, 0, true},
      {"check LOC:Summary\n", 2, 1, false},  // the groups' sums without their lines
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const std::string text = Run(c.window);
    EXPECT_EQ(Count(text, "Subtotal:"), c.groups) << text;
    EXPECT_EQ(Count(text, "Totals:"), c.totals) << text;
    EXPECT_EQ(text.find("Mugs received for Cafe") != std::string::npos, c.lines) << text;
    if (c.totals) {
      EXPECT_NE(LineWith(text, "Totals:").find(" 7 "), std::string::npos) << text;
    }
  }
}

TEST_F(StockByClientTest, TheSubcategoryListOffersOneBlankRow) {
  auto& fm = dict::Access::LISTOPTIONS;
  ASSERT_EQ(fm.Open(), 0);
  for (const int id : {14190, 14191}) {
    fm.Clear();
    dict::LST.ListOptionID = id;
    dict::LST.FieldName = "PRD:Subcategory";
    dict::LST.Selection = "";
    ASSERT_EQ(fm.Insert(), 0);
  }
  fm.Close();
  const auto rows = stock_reports::ListOptionRows("PRD:Subcategory");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ""), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Mugs"), 1);
}

TEST_F(StockByClientTest, ClientsTaggedBeforeTheCallNarrowItProductsDoNot) {
  dict::SetTag_PtrM(tagset::kClients, 3);
  dict::SetTag_PtrM(tagset::kMaterials, 14007);
  const std::string text = Run("");
  EXPECT_NE(text.find("Mugs received for Cafe"), std::string::npos) << text;
  EXPECT_EQ(text.find("Mugs received for Acme"), std::string::npos) << text;
  // The window's close empties the sets.
  EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kClients), 0);
}

// Unattended: hidden, the criteria from the output request, one PDF under
// the documents folder.
class StockByClientUnattendedTest : public StockByClientTest {
 protected:
  void SetUp() override {
    StockByClientTest::SetUp();
    dict::INI.DocumentsFolder = docs().string();
  }
  std::filesystem::path docs() const { return dir_ / "docs"; }
  std::filesystem::path stock() const { return docs() / "reports" / "stock"; }
  // Answers the path the run answered; its GlobalResponse in `response`.
  std::string Unattended(const std::map<std::string, std::string>& fields, int* response) {
    OutputRequest group{};
    std::string error;
    for (const auto& [field, value] :
         std::map<std::string, std::string>{{"AUTOMATED", "1"},
                                            {"STARTING", "2025-04-01"},
                                            {"ENDING", "2025-04-30"},
                                            {"DESCRIPTION", "Client stock for April"}})
      EXPECT_TRUE(SetRequestField(group, field, value, error)) << error;
    for (const auto& [field, value] : fields)
      EXPECT_TRUE(SetRequestField(group, field, value, error)) << error;
    session_ = std::make_unique<ui::Session>(ui::Script{});
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    const std::string path = PrintStockActivityByClient(RequestBytes(group));
    *response = dict::GlobalResponse;
    return path;
  }
  int Files(const std::filesystem::path& folder) const {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(StockByClientUnattendedTest, OneClientsProductsIntoANewPdfOfItsOwnEachRun) {
  dict::GLO::THREADED.PrintMode = 0;
  ASSERT_FALSE(std::filesystem::exists(stock()));
  std::string paths[2];
  for (auto& path : paths) {
    int response = 0;
    // Both clients' mugs share the code: the client names whose.
    path = Unattended({{"CLIENT_FILTER", "CAFE"}, {"PRODUCT_FILTER", "MUG-LOGO"}}, &response);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), stock());
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("stockactivitybyclient_2", 0), 0u)
        << path;
    // The caller's print destination is the caller's again.
    EXPECT_EQ(dict::GLO::THREADED.PrintMode, 0);
  }
  // Two runs of one minute: two files.
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(Files(stock()), 2);
  const std::string text = Capture("pdftotext", paths[1]);
  EXPECT_NE(text.find("Mugs received for Cafe"), std::string::npos) << text;
  EXPECT_EQ(text.find("Acme"), std::string::npos) << text;
  EXPECT_NE(text.find("Totals:"), std::string::npos) << text;
  EXPECT_NE(Capture("pdfinfo", paths[1]).find("Client stock for April"), std::string::npos);
}

TEST_F(StockByClientUnattendedTest, ACodeThatNamesNothingOrCannotBeHeldListsNothingAndDeletesNothing) {
  std::filesystem::create_directories(docs());
  std::ofstream(docs() / "kept.pdf") << "the caller's own file";
  std::filesystem::create_directories(docs() / "taken.pdf");  // a folder where the PDF would go
  struct Case {
    std::map<std::string, std::string> fields;
    const char* said;
  };
  const Case cases[] = {
      {{{"CLIENT_FILTER", "NOBODY"}, {"FILENAME", "kept.pdf"}},
       "the client NOBODY named by CLIENT_FILTER is not known"},
      {{{"PRODUCT_FILTER", "NO-SUCH"}, {"FILENAME", "kept.pdf"}},
       "the product NO-SUCH named by PRODUCT_FILTER"},
      {{{"OFFICE_FILTER", "HEADQUARTERS"}, {"FILENAME", "kept.pdf"}},
       "OFFICE_FILTER HEADQUARTERS is longer than the 10"},
      {{{"STARTING", "2025-05-01"}, {"FILENAME", "kept.pdf"}}, ""},  // no line in the range
      {{{"FILENAME", "taken.pdf"}}, ""},                             // the PDF cannot be written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    int response = 0;
    EXPECT_EQ(Unattended(c.fields, &response), "");
    EXPECT_EQ(response, 2);
    if (*c.said) {
      EXPECT_TRUE(Noted(c.said));
    }
    EXPECT_EQ(ReadText(docs() / "kept.pdf"), "the caller's own file");
  }
  EXPECT_FALSE(std::filesystem::exists(stock()));
}

}  // namespace
}  // namespace tv::lib::testing
