// The purchase-order status report over the demo orders: the status boxes,
// owner, job, suppliers and queries that narrow it, the order of its sorts,
// its totals against sqlite3's, and the query fields it offers.
#include <algorithm>

#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintPOStatusReport_report.h"
#include "modules/dictionary/query_definitions.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

TEST(POQueryFields, OfferNoSecretAndTheSchemasPictures) {
  const std::string defs = print_po_status_report::POQueryDefinitions();
  const auto labels = dictionary::DefinitionLabels(defs);
  for (const char* wanted :
       {"CLI:Code", "HDR:Reference", "HDR:Status", "ITM:Unit", "LBR:Code", "MTL:Code", "OW:Code", "SUP:Name",
        "CLI:InvoiceClientID", "HDR:AddressGroup", "HDR:TaxCodeAnalysisGroup", "ITM:TenderBidGroup"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted;
  for (const auto& l : labels)
    for (const char* secret : {"WebPassword", "WebResetToken", "TransferSecret"})
      EXPECT_EQ(l.find(secret), std::string::npos) << l;
  // Each row: label, 0, label, picture, ... separated by 0xA6.
  const auto picture = [&](const std::string& label) {
    const std::string lead = label +
                             "\xA6"
                             "0\xA6" +
                             label + "\xA6";
    const auto at = defs.find(lead);
    if (at == std::string::npos) return std::string("(none)");
    const auto from = at + lead.size();
    return defs.substr(from, defs.find('\xA6', from) - from);
  };
  EXPECT_EQ(picture("HDR:Net"), "@n-13.2");
  EXPECT_EQ(picture("HDR:RequiredAt"), "@T7B");
  EXPECT_EQ(picture("SUP:BalanceBF"), "@n14.2");
  EXPECT_EQ(picture("HDR:Status"), "@s15");
}

class POStatusTest : public StockSalesTest {
 protected:
  POStatusTest() : StockSalesTest({"report$PrintPOStatusReport_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    dict::NEWTAG_PTRM(tagset::kSuppliers);
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kSuppliers);
    StockSalesTest::TearDown();
  }
  // Runs over the orders of April 2025 with every status box set first,
  // then `more` window lines.
  int Run(const std::string& more, std::string* text) {
    return RunWith(
        Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\ncheck LOC:Pending 1\n"
               "check LOC:Held 1\ncheck LOC:Part 1\ncheck LOC:Delivered 1\ncheck LOC:Invoiced 1\n" +
               more),
        [] { PrintPOStatusReport(); }, text);
  }
};

struct Case {
  const char* name;
  const char* window;
  std::vector<const char*> listed, left_out;
};

TEST_F(POStatusTest, CriteriaNarrowTheOrders) {
  const std::vector<Case> cases = {
      // Company 1's orders of April: two open ones and one of each status,
      // their numbers printed as numbers.
      {"all",
       "",
       {"13,021", "13,022", "15,401", "15,402", "15,403", "15,404", "15,405"},
       {"15,406", "13,023", "13,024", "RIVERSIDE"}},
      {"held off", "check LOC:Held 0\n", {"15,401", "15,403"}, {"15,402"}},
      // Every box off: only the orders of none of the five statuses.
      {"all off",
       "check LOC:Pending 0\ncheck LOC:Held 0\ncheck LOC:Part 0\ncheck LOC:Delivered 0\ncheck LOC:Invoiced "
       "0\n",
       {"13,021", "13,022"},
       {"15,401", "15,402", "15,403", "15,404", "15,405"}},
      {"owner", "type LOC:Owner EST\n", {"13,021", "15,401", "15,405"}, {"15,402", "15,403", "15,404"}},
      {"job", "type LOC:Order 999\n", {"15,403"}, {"15,401", "15,402", "13,021"}},
      {"suppliers",
       "press \"&Supplier(s)\"\nchoose SELECTSUPPLIER \"tag INKWORKS\"\n",
       {"13,022", "15,402", "15,404"},
       {"15,401", "15,403", "15,405"}},
      // A condition on the client narrows the view through the joined client.
      {"client query",
       "press \"&Query\"\nchoose TC_QWIZARD \"CLI:Code = 'CAFE'\"\n",
       {"15,402", "15,404"},
       {"15,401", "15,403", "13,021"}},
      // One on the items behind the lines is asked of each order's lines.
      {"material query",
       "press \"&Query\"\nchoose TC_QWIZARD \"MTL:Code = 'FSC300'\"\n",
       {"15,403"},
       {"15,401", "15,402", "15,404"}},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
  }
}

TEST_F(POStatusTest, TheStatusBoxesAreRememberedForTheNextRun) {
  std::string text;
  ASSERT_EQ(Run("check LOC:Held 0\n", &text), 1);
  ASSERT_EQ(RunWith(
                Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n"),
                [] { PrintPOStatusReport(); }, &text),
            1);
  EXPECT_EQ(LineWith(text, "15,402"), "") << text;
  EXPECT_NE(LineWith(text, "15,401"), "") << text;
}

TEST_F(POStatusTest, GrandTotalsEqualSqliteSums) {
  const auto sums =
      Sql("SELECT COUNT(*) || ' ' || printf('%.2f', SUM(Net) / 100.0) || ' ' || printf('%.2f', SUM(Tax) / "
          "100.0) || ' ' "
          "|| printf('%.2f', SUM(Total) / 100.0) FROM HEADER WHERE Type = 'PO' AND CompanyNo IN (0, 1) AND "
          "Date BETWEEN "
          "'2025-04-01' AND '2025-04-30'");
  ASSERT_EQ(sums.size(), 1u);
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Records:") != std::string::npos) last = line;
  std::istringstream words(last);
  std::string squeezed;
  for (std::string w; words >> w;)
    if (w != "|" && w != "|Records:" && w != "Records:" && w != "Totals:")
      squeezed += (squeezed.empty() ? "" : " ") + w;
  EXPECT_EQ(squeezed, sums[0]) << text;
}

TEST_F(POStatusTest, JobNumbersSortByValue) {
  std::string text;
  ASSERT_EQ(Run("pick LOC:SortBy 3\n", &text), 1);
  // 998, 999, 1000, 1001, 1004: never 1000 ahead of 998.
  std::size_t last = 0;
  for (const char* ref : {"15,401", "15,403", "15,402", "15,404", "15,405"}) {
    const auto at = text.find(ref);
    ASSERT_NE(at, std::string::npos) << ref;
    EXPECT_GT(at, last) << ref << "\n" << text;
    last = at;
  }
}

}  // namespace
}  // namespace tv::lib::testing
