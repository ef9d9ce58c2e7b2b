// The sales report over the demo data's April 2025 invoice lines: which
// lines it prints, the sub-office rule, the tagged lines, the client column,
// the nominal groups and the summary lines that name their own group.
#include "library/listings/sales/PrintSalesReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class SalesReportTest : public StockSalesTest {
 protected:
  SalesReportTest() : StockSalesTest({"report$PrintSalesReport_report"}) {}
  std::string Run(const std::string& more = "") {
    std::string text;
    EXPECT_EQ(RunWith(
                  Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n" + more),
                  [] { PrintSalesReport(); }, &text),
              1);
    return text;
  }
  // The invoice of every line printed, in order.
  static std::vector<std::string> Lines(const std::string& text) {
    return Leading(text, {"INV13001", "INV13002", "RS13003", "14202", "14203", "14209", "14210"});
  }
  // What the line of `text` holding `what` says after "Invoices:".
  static std::string Count(const std::string& text, std::string_view what) {
    const std::string line = LineWith(text, what);
    const std::size_t at = line.find("Invoices:");
    if (at == std::string::npos) return {};
    std::istringstream words(line.substr(at + 9));
    std::string n;
    words >> n;
    return n;
  }
};

TEST_F(SalesReportTest, ExportedSalesInvoiceLinesOfTheRangeAndTheCompany) {
  const std::string text = Run();
  // Not the other company's line, the line kept from export, the credit
  // note's line nor May's.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"INV13001", "INV13001", "14202", "14202", "INV13002",
                                                   "14203", "14203"}))
      << text;
  EXPECT_EQ(text.find("not for export"), std::string::npos);
  EXPECT_EQ(Count(text, "Totals:"), "7");
  EXPECT_NE(LineWith(text, "Totals:")
                .find("\xA3"
                      "1,355.50"),
            std::string::npos)
      << text;
}

TEST_F(SalesReportTest, TheSubOfficeNarrowsOnlyTheGivenClientsLines) {
  struct Case {
    const char* criteria;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"type LOC:Office HQ\n", {"INV13001", "INV13001", "14202", "14202", "INV13002", "14203", "14203"}},
      {"type LOC:Client ACME\n", {"INV13001", "INV13001", "14202", "14202"}},
      {"type LOC:Client ACME\ntype LOC:Office HQ\n", {"14202", "14202"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(Run(c.criteria)), c.lines) << c.criteria;
}

TEST_F(SalesReportTest, OnlyTheTaggedLinesOnceAnyIsTagged) {
  // The list shows the range's lines newest first: the first is INV13002's.
  const std::string text = Run("pick 24 1\n");
  EXPECT_EQ(Lines(text), std::vector<std::string>{"INV13002"}) << text;
  // "&Tag" adds the selected line and moves on to the next; "Tag &All"
  // tags every line of the range.
  EXPECT_EQ(Count(Run("pick 24 1\npress 31\npress 31\n"), "Totals:"), "2");
  EXPECT_EQ(Count(Run("press 33\n"), "Totals:"), "7");
}

TEST_F(SalesReportTest, TheClientColumnShowsTheChosenIdentifier) {
  struct Case {
    const char* pick;
    const char* shown;
  };
  for (const Case& c :
       {Case{"1", "Acme Widgets Ltd "}, Case{"2", "ACME "}, Case{"3", "ACME - Acme Widgets Ltd"}}) {
    const std::string line =
        LineWith(Run(std::string("pick LOC:ClientIdentifier ") + c.pick + "\n"), "Brochure design");
    EXPECT_NE(line.find(std::string("12/04/2025 ") + c.shown), std::string::npos) << line;
  }
}

TEST_F(SalesReportTest, NominalGroupsCollectTheirLinesAndTheSummaryNamesEachGroup) {
  // By the nominal account's group: 4000 and 4100 together under "Sales",
  // though 4900 ("Other income") lies between them by code.
  const std::string lines = Run("pick LOC:SortBy 12\n");
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"INV13001", "INV13001", "INV13002", "14203", "14202",
                                                    "14202", "14203"}))
      << lines;
  const std::string summary = Run("pick LOC:SortBy 12\ncheck LOC:Summary\n");
  EXPECT_EQ(Lines(summary), std::vector<std::string>{}) << summary;
  // Each footer carries its own group's name with its own sums.
  EXPECT_EQ(Count(summary, "     Other income      "), "1") << summary;
  EXPECT_NE(LineWith(summary, "     Other income      ")
                .find("\xA3"
                      "15.00"),
            std::string::npos)
      << summary;
  EXPECT_EQ(Count(summary, "     Sales      "), "3") << summary;
  EXPECT_NE(LineWith(summary, "     Sales      ")
                .find("\xA3"
                      "800.00"),
            std::string::npos)
      << summary;
  EXPECT_EQ(Count(summary, "Totals:"), "7");
}

TEST_F(SalesReportTest, GroupsAreHeadedByTheirCodeAndDescription) {
  const std::string tax = Run("pick LOC:SortBy 17\n");
  EXPECT_NE(tax.find("\n     S - Standard\n"), std::string::npos) << tax;
  EXPECT_NE(tax.find("\n     Z - Zero rated\n"), std::string::npos) << tax;
  const std::string nominal = Run("pick LOC:SortBy 11\n");
  EXPECT_NE(nominal.find("\n     4100 - Design sales\n"), std::string::npos) << nominal;
  const std::string rep = Run("pick LOC:SortBy 4\n");
  EXPECT_NE(rep.find("\n     KLR - Kim Lark\n"), std::string::npos) << rep;
  const std::string client = Run("pick LOC:SortBy 2\n");
  EXPECT_NE(client.find("\n     Acme Widgets Ltd (ACME)\n"), std::string::npos) << client;
}

TEST_F(SalesReportTest, TheValueOrderPrintsTheLinesUngroupedAndTheRunsTotals) {
  // By net value, without groups: the group footer closes the list once with
  // the run's totals, and the total band is not printed.
  const std::string text = Run("pick LOC:SortBy 10\n");
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"14203", "INV13001", "14202", "INV13002", "14203",
                                                   "INV13001", "14202"}))
      << text;
  EXPECT_EQ(Count(text, "Invoices:"), "7") << text;
  EXPECT_NE(LineWith(text, "Invoices:")
                .find("\xA3"
                      "1,355.50"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Totals:"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
