// The sales commission report over the demo data's jobs invoiced in April
// 2025: which jobs it lists, their invoices' status, its orders, its rep
// list, its pages per rep and the rates of its printed sums.
#include <algorithm>
#include <regex>

#include "library/listings/sales/PrintCommissionReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class CommissionReportTest : public StockSalesTest {
 protected:
  CommissionReportTest() : StockSalesTest({"report$PrintCommissionReport_report"}) {}
  std::string Run(const std::string& more = "") {
    std::string text;
    EXPECT_EQ(RunWith(
                  Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n" + more),
                  [] { PrintCommissionReport(); }, &text),
              1);
    return text;
  }
  static std::vector<std::string> Jobs(const std::string& text) {
    return Leading(text, {"1001", "14021", "14022", "14201", "14202", "14203", "14204", "14205", "14206",
                          "14207", "14208"});
  }
};

TEST_F(CommissionReportTest, CostedJobsWithARepInvoicedInTheRangeOfTheCompany) {
  // Not the other company's 14206, 14207 without costs, 14208 invoiced in May.
  EXPECT_EQ(Jobs(Run()), (std::vector<std::string>{"1001", "14021", "14022", "14201", "14202", "14205",
                                                   "14203", "14204"}));
}

TEST_F(CommissionReportTest, PaidOnlyKeepsInvoiceOneAndInvoicesPaidInAnyLetterCase) {
  EXPECT_EQ(Jobs(Run("check 19\n")), (std::vector<std::string>{"14201", "14202"}));
}

TEST_F(CommissionReportTest, EveryJobShowsItsOwnInvoicesStatus) {
  const std::string text = Run();
  EXPECT_NE(LineWith(text, " 14201 ").find("Paid"), std::string::npos) << text;
  const std::string paid = LineWith(text, " 14202 ");
  EXPECT_NE(paid.find("paid      28/04/2025"), std::string::npos) << paid;
  // The unpaid job after the paid one shows its own invoice, not what the
  // paid one left behind; a job whose invoice is not on file shows none.
  EXPECT_NE(LineWith(text, " 14203 ").find("Outstandin 15/04/2025"), std::string::npos) << text;
  const std::string missing = LineWith(text, " 14204 ");
  EXPECT_EQ(missing.find("/04/2025", missing.find("20/04/2025") + 10), std::string::npos) << missing;
  EXPECT_EQ(missing.find("aid"), std::string::npos) << missing;
}

TEST_F(CommissionReportTest, AnInvoiceNumberedZeroIsNoneOfTheUnnumberedHeaders) {
  auto& jobs = dict::Access::ORDERS;
  ASSERT_EQ(jobs.Open(), 0);
  jobs.Clear();
  dict::ORD.OrderID = 14204;
  ASSERT_EQ(jobs.TryFetch(dict::ORD_OrderIDKey), 0);
  dict::ORD.InvoiceNo = "0";
  ASSERT_EQ(jobs.TryUpdate(), 0);
  jobs.Close();
  const std::string line = LineWith(Run(), " 14204 ");
  ASSERT_NE(line, "");
  // Blank from the invoice date to the profit.
  const std::size_t date = line.find("20/04/2025");
  ASSERT_NE(date, std::string::npos) << line;
  const std::string between = line.substr(date + 10, line.find("10.00", date) - date - 10);
  EXPECT_TRUE(std::none_of(between.begin(), between.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c));
  })) << line;
  EXPECT_EQ(Jobs(Run("check 19\n")), (std::vector<std::string>{"14201", "14202"}));
}

TEST_F(CommissionReportTest, CommissionValueOrdersByTheCommissionPrinted) {
  // By the printed commission: -2.00, 0, 5.00, 6.00, 30.00. Their costs
  // (1.00, 0, 40.00, 10.00, 5.00) would give another order.
  std::vector<std::string> jobs = Jobs(Run("pick LOC:SortBy 8\n"));
  std::erase_if(jobs, [](const std::string& j) { return j.size() < 5 || j.compare(0, 3, "142") != 0; });
  EXPECT_EQ(jobs, (std::vector<std::string>{"14205", "14204", "14201", "14202", "14203"}));
}

TEST_F(CommissionReportTest, TaggedRepsOnlyAndTheListOffersCommissionEarnersOnly) {
  // The list, by name: Jane Rep, Kim Lark, Rita Rep (web commission); not
  // the group with a plan, nor the user without one.
  EXPECT_EQ(Jobs(Run("pick 10 2\n")), (std::vector<std::string>{"14203", "14204"}));
  // "&Tag" adds the selected row and moves on: Kim, then Rita. "&Untag"
  // takes Kim away again; "Unta&g All" leaves every rep.
  EXPECT_EQ(Jobs(Run("pick 10 2\npress 31\npress 31\n")), (std::vector<std::string>{"14203", "14204"}));
  EXPECT_EQ(Jobs(Run("pick 10 1\npress 31\npress 32\n")),
            (std::vector<std::string>{"1001", "14021", "14022", "14201", "14202", "14205"}));
  EXPECT_EQ(Jobs(Run("pick 10 2\npress 34\n")).size(), 8u);
  // Rita's jobs are all the other company's: nothing to print.
  EXPECT_EQ(RunWith(Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick 10 3\n"),
                    [] { PrintCommissionReport(); }),
            2);
}

TEST_F(CommissionReportTest, EveryFootersRateIsThatOfItsOwnPrintedSums) {
  for (const char* sort : {"1", "3", "7"}) {
    SCOPED_TRACE(sort);
    const std::string text = Run(std::string("pick LOC:SortBy ") + sort + "\n");
    // Count, profit, rate, quoted, sell, commission.
    const std::regex sums(R"((Subtotal|Totals):\s+(\d+)\s+(\S+)\s+(-?[\d.]+)%\s+(\S+)\s+(\S+)\s+(\S+))");
    std::istringstream lines(text);
    int footers = 0;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, sums)) continue;
      ++footers;
      EXPECT_EQ(Decimal::Parse(m[4].str()), Rate(Amount(m[3]), Amount(m[6]))) << line;
    }
    EXPECT_GE(footers, 3) << text;
  }
  // Jane's jobs: 620.00 over the 1,150.00 printed, not over the 2,230.00 stored.
  const std::string jane = LineWith(Run(), "Subtotal:    6");
  EXPECT_NE(jane.find("53.91%"), std::string::npos) << jane;
}

TEST_F(CommissionReportTest, GroupsHeadedAsTheirSortSays) {
  const std::string plans = Run("pick LOC:SortBy 7\n");
  EXPECT_NE(plans.find("PREMIUM - Premium: 10% of sell"), std::string::npos) << plans;
  EXPECT_NE(plans.find("STD - Standard: 5% of profit"), std::string::npos) << plans;
  const std::string clients = Run("pick LOC:SortBy 3\n");
  EXPECT_NE(clients.find("\n     Dune Surf Co"), std::string::npos) << clients;
}

TEST_F(CommissionReportTest, OnePagePerRepStartsEachRepOnItsOwnPage) {
  auto pages = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("Sales commission report"); at != std::string::npos;
         at = text.find("Sales commission report", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(pages(Run()), 1u);
  const std::string text = Run("check 25\n");
  ASSERT_EQ(pages(text), 2u) << text;
  // Jane's subtotal closes the first page; Kim's jobs open the second.
  const std::size_t second = text.find("Sales commission report", text.find("Sales commission report") + 1);
  EXPECT_LT(text.find("Subtotal:    6"), second);
  EXPECT_GT(text.find(" 14203 "), second);
  // Under another order the box cannot be ticked.
  EXPECT_EQ(pages(Run("pick LOC:SortBy 3\ncheck 25\n")), 1u);
}

TEST_F(CommissionReportTest, TheOptionsAreKeptForTheNextCall) {
  Run("check 19\ncheck 24\n");
  // Paid only and summary again, untouched: no job line, two groups.
  const std::string text = Run();
  EXPECT_EQ(Jobs(text), std::vector<std::string>{}) << text;
  EXPECT_NE(text.find("Subtotal:    2"), std::string::npos) << text;
  EXPECT_NE(text.find("Totals:      2"), std::string::npos) << text;
}

TEST(CommissionReportSpec, TheRepListGrowsWithTheWindowAndItsButtonsFollowItsRightEdge) {
  const ListingSpec spec = CommissionReportSpec();
  auto factors = [&](int control) {
    for (const auto& row : spec.resize)
      for (int c : row.controls)
        if (c == control) return std::optional<dictionary::ResizeFactors>(row.factors);
    return std::optional<dictionary::ResizeFactors>();
  };
  EXPECT_EQ(factors(10), (dictionary::ResizeFactors{0, 0, 1, 1}));
  EXPECT_EQ(factors(11), (dictionary::ResizeFactors{1, 0, 0, 0}));
  EXPECT_EQ(factors(30), (dictionary::ResizeFactors{1, 1, 0, 0}));
}

}  // namespace
}  // namespace tv::lib::testing
