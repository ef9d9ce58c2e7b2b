// Work in progress over the demo data at the end of April 2025: which jobs
// are in progress, and what each column and the total add up, against
// sqlite3's sums of the posted direct entries up to the cut-off.
#include "library/listings/costing/PrintWorkInProgress_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class WorkInProgressTest : public StockSalesTest {
 protected:
  WorkInProgressTest() : StockSalesTest({"report$PrintWorkInProgress_report"}) {}
  std::string Run(const char* cut_off = "2025-04-30", const std::string& more = "") {
    std::string text;
    EXPECT_EQ(RunWith(
                  Script(std::string("press 11\nchoose SELECTDATE ") + cut_off + "\n" + more),
                  [] { PrintWorkInProgress(); }, &text),
              1);
    return text;
  }
  // sqlite3's sum of the qualifying entries' `column` of one job (0 for all
  // jobs) and type over the costed jobs the window starts with, as the
  // report prints money.
  std::string Sum(const char* column, const char* type, int job = 0) {
    const std::string scale = std::string(column) == "Quantity" ? "1000000.0" : "100.0";
    return One(
        "SELECT printf('%.2f', COALESCE(SUM(" + std::string(column) + "), 0) / " + scale +
        ") FROM ENTRIES e JOIN ORDERS o ON o.OrderID = e.OrderID WHERE e.CostingType = 'D' AND "
        "e.Extra = 0 AND e.Posted = 1 AND e.Cost <> 0 AND e.Date <= '2025-04-30' AND o.Costed = 1 AND e.Type "
        "= '" +
        type +
        "' AND o.CompanyNo IN (0, 1) AND o.Status <> 'Dead' AND "
        "(o.InvoicedFlag <> 1 OR o.InvoiceDate > '2025-04-30') AND COALESCE(o.DateIn, '') <= '2025-04-30'" +
        (job ? " AND o.OrderID = " + std::to_string(job) : std::string()));
  }
  static std::string Money(std::string plain) {
    // 1234.50 as the report shows it: "£1,234.50".
    const auto dot = plain.find('.');
    std::string whole = plain.substr(0, dot);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<std::size_t>(at), ",");
    return "\xA3" + whole + plain.substr(dot);
  }
};

TEST_F(WorkInProgressTest, JobsInProgressAtTheCutOffOnly) {
  // Every job, costed or not.
  const std::string text = Run("2025-04-30", "check 16 0\n");
  // Invoiced before the cut-off (1001), dead (1002) and company 2's (1003) are not listed.
  EXPECT_NE(LineWith(text, "Spring catalogue"), "");
  EXPECT_NE(LineWith(text, "Trade show brochure"), "");
  EXPECT_NE(LineWith(text, "Summer posters"), "");  // entered on the cut-off day
  EXPECT_EQ(LineWith(text, "PO-1001"), "");
  EXPECT_EQ(LineWith(text, "Surf school flyers"), "");
  EXPECT_EQ(text.find("RIVERSIDE"), std::string::npos);
}

TEST_F(WorkInProgressTest, EachColumnIsTheSumOfThePostedDirectEntriesUpToTheCutOff) {
  const std::string text = Run();
  const std::string job = LineWith(text, "Spring catalogue");
  // Job 998: two labour entries of 1.333333 hours are 2.67 hours, not 2.66;
  // the entry after the cut-off, the unposted, indirect, extra and costless
  // ones are left out.
  EXPECT_NE(job.find(" 2.67 "), std::string::npos) << job;
  for (const char* type : {"L", "M", "O"})
    EXPECT_NE(job.find(Money(Sum("Cost", type, 13001))), std::string::npos) << type << ": " << job;
  EXPECT_NE(job.find(Money(Sum("Wages", "L", 13001))), std::string::npos) << job;
  EXPECT_NE(job.find("\xA3"
                     "242.50"),
            std::string::npos)
      << job;
  EXPECT_NE(LineWith(text, "Trade show brochure")
                .find("\xA3"
                      "85.50"),
            std::string::npos);
  const std::string total = LineWith(text, "Records: ");
  for (const char* type : {"L", "M", "O"})
    EXPECT_NE(total.find(Money(Sum("Cost", type))), std::string::npos) << type << ": " << total;
  EXPECT_NE(total.find(Money(Sum("Wages", "L"))), std::string::npos) << total;
  // Only 998 of the costed jobs has labour: its 2.67 hours.
  EXPECT_NE(total.find(" 2.67 "), std::string::npos) << total;
}

TEST_F(WorkInProgressTest, AnEntryDatedOnTheCutOffCountsOneDatedAfterItDoesNot) {
  // Job 998's labour of 2 May (30.00) joins its 142.50 at a cut-off of 2 May.
  EXPECT_NE(LineWith(Run("2025-05-02"), "Spring catalogue")
                .find("\xA3"
                      "172.50"),
            std::string::npos);
  const std::string before = LineWith(Run("2025-05-01"), "Spring catalogue");
  EXPECT_NE(before.find("\xA3"
                        "142.50"),
            std::string::npos)
      << before;
  EXPECT_EQ(before.find("\xA3"
                        "172.50"),
            std::string::npos)
      << before;
}

TEST_F(WorkInProgressTest, OnlyCostedJobsUnlessTheBoxIsCleared) {
  const struct {
    const char* box;
    bool uncosted;
  } cases[] = {{"", false}, {"check 16 1\n", false}, {"check 16 0\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const std::string text = Run("2025-04-30", c.box);
    EXPECT_NE(LineWith(text, "Spring catalogue"), "");
    EXPECT_EQ(LineWith(text, "Menu cards, laminated") != "", c.uncosted) << text;
  }
  // The window's default run: the two costed jobs, against sqlite3's sums.
  const std::string total = LineWith(Run(), "Records: ");
  EXPECT_NE(total.find(" 2 "), std::string::npos) << total;
  EXPECT_NE(total.find("\xA3"
                       "538.00"),
            std::string::npos)
      << total;
}

// Money shows the base currency's symbol, whatever the structure's pictures
// say: the window's default run in euros once the base currency is the euro.
TEST_F(WorkInProgressTest, MoneyShowsTheBaseCurrencysSymbol) {
  Change("UPDATE SYCONF SET BaseCurrency = 'EUR'");
  // The configuration is read as the user logs in.
  ASSERT_EQ(dict::LoadConfiguration(), 0);
  const std::string text = Run();
  const std::string total = LineWith(text, "Records: ");
  // The text output is UTF-8.
  EXPECT_NE(total.find("\xE2\x82\xAC"
                       "538.00"),
            std::string::npos)
      << total;
  EXPECT_EQ(text.find("\xC2\xA3"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
