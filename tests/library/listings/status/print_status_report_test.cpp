// The job status report over the demo data: which live jobs are listed in
// the due range, how the department, part-delivered and price rules narrow
// and show them, and the group totals against sqlite3's.
#include <algorithm>

#include "library/listings/status/PrintStatusReport_report.h"
#include "modules/dictionary/query_definitions.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class StatusReportTest : public StockSalesTest {
 protected:
  StatusReportTest() : StockSalesTest({"report$PrintStatusReport_report"}) {}
  // Runs over the jobs due in April to June 2025 with `more` window lines.
  int Run(const std::string& more, std::string* text) {
    return RunWith(
        Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/06/2025\n" + more),
        [] { PrintStatusReport(); }, text);
  }
};

TEST_F(StatusReportTest, CriteriaNarrowTheLiveJobs) {
  struct Case {
    const char* name;
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const std::vector<Case> cases = {
      // Only live jobs of the company: the invoiced 1001 and company 2's 1003 are not listed.
      {"all",
       "",
       {"Spring catalogue", "Trade show brochure", "Menu cards, laminated", "Summer posters"},
       {"Loyalty cards", "RIVERSIDE"}},
      {"client", "type LOC:Client CAFE\n", {"Menu cards, laminated"}, {"Spring catalogue", "Summer posters"}},
      // The category typed is matched, and narrows on its department's id.
      {"department",
       "type LOC:Dept Finishing\n",
       {"Menu cards, laminated"},
       {"Spring catalogue", "Summer posters"}},
      {"part-delivered",
       "check LOC:PartDelivered\n",
       {"Trade show brochure"},
       {"Spring catalogue", "Menu cards"}},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t;
  }
}

TEST_F(StatusReportTest, AnUnknownDepartmentListsNothingRatherThanJobsWithoutOne) {
  // Job 1004 has no department: a category that names none must not list it.
  std::string text;
  EXPECT_EQ(Run("type LOC:Dept NOSUCH\nchoose VIEWDEPTS cancel\n", &text), 2);
  EXPECT_EQ(LineWith(text, "Summer posters"), "");
}

TEST_F(StatusReportTest, HiddenPricesAndJobsNeedingNoInvoice) {
  std::string shown, hidden;
  ASSERT_EQ(Run("", &shown), 1);
  EXPECT_NE(LineWith(shown, "Spring catalogue")
                .find("\xA3"
                      "420.00"),
            std::string::npos)
      << shown;
  ASSERT_EQ(Run("check LOC:HidePrice\n", &hidden), 1);
  EXPECT_EQ(LineWith(hidden, "Spring catalogue").find("420.00"), std::string::npos);
  EXPECT_NE(hidden.find("Price"), std::string::npos);
}

TEST_F(StatusReportTest, ClientSubtotalsEqualSqliteSums) {
  std::string text;
  ASSERT_EQ(Run("check LOC:Subtotal\n", &text), 1);
  const std::string sum = One(
      "SELECT printf('%.2f', SUM(ApprovedPrice) / 100.0) FROM ORDERS WHERE Active = 1 AND Code = 'ACME' AND "
      "InvoiceReqd <> 0 AND CompanyNo IN (0, 1) AND Required BETWEEN '2025-04-01' AND '2025-06-30'");
  EXPECT_EQ(sum, "2310.00");
  EXPECT_NE(text.find("ACME - "), std::string::npos) << text;
  EXPECT_NE(text.find("\xA3"
                      "2,310.00"),
            std::string::npos)
      << sum << "\n"
      << text;
  // ACME's two live jobs are of "1,000" each: their quantities add up as shown.
  const std::string acme = LineWith(text.substr(text.find("ACME - ")), "Records:");
  EXPECT_NE(acme.find("2,000"), std::string::npos) << acme << "\n" << text;
}

// Without subtotals the jobs print ungrouped and the group footer closes the
// run once with its count, quantity and price; the total band waits for
// subtotals.
TEST_F(StatusReportTest, WithoutSubtotalsTheFooterClosesTheRunOnce) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  // Four live jobs due in the quarter, 4,000 pieces, £2,530.50.
  const std::string footer = LineWith(text, "Records:");
  for (const char* figure : {" 4 ", "4,000",
                             "\xA3"
                             "2,530.50"})
    EXPECT_NE(footer.find(figure), std::string::npos) << figure << "\n" << text;
  EXPECT_EQ(text.find("Records:"), text.rfind("Records:")) << text;
}

TEST(JobQueryFields, OfferNoSecret) {
  const auto labels = dictionary::DefinitionLabels(print_status_report::JobQueryDefinitions());
  ASSERT_FALSE(labels.empty());
  for (const auto& l : labels)
    for (const char* secret : {"WebPassword", "WebResetToken", "TransferSecret"})
      EXPECT_EQ(l.find(secret), std::string::npos) << l;
  EXPECT_NE(std::find(labels.begin(), labels.end(), "ORDA:Title"), labels.end());
  // The client's domain and the files' groups, each group just ahead of its
  // first member.
  const std::pair<const char*, const char*> offered[] = {{"CLI:DomainID", "CLI:WebID"},
                                                         {"CLI:AddressGroup", "CLI:Name"},
                                                         {"SPTXT:TextGroup", "SPTXT:Size"},
                                                         {"ORD:UserGroup", "ORD:UserRef1"},
                                                         {"ORD:DAddressGroup", "ORD:DName"}};
  for (const auto& [label, next] : offered) {
    const auto at = std::find(labels.begin(), labels.end(), label);
    ASSERT_NE(at, labels.end()) << label;
    ASSERT_NE(at + 1, labels.end()) << label;
    EXPECT_EQ(*(at + 1), next) << label;
  }
}

TEST_F(StatusReportTest, TheTitleIsTheWindowsCaptionAndTheSort) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  EXPECT_NE(text.find("Status report (Client)"), std::string::npos) << text;
  ASSERT_EQ(Run("press \"&Query\"\nchoose TC_QWIZARD \"ORD:Code = 'ACME'\"\n", &text), 1);
  EXPECT_NE(text.find(" (Client)"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
