// The invoices-pending report over the demo data: the complete jobs of the
// company, the quantity left to invoice, the approved-only and
// part-delivered rules, and the totals against sqlite3's.
#include "library/listings/status/PrintPendingReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class PendingReportTest : public StockSalesTest {
 protected:
  PendingReportTest() : StockSalesTest({"report$PrintPendingReport_report"}) {}
  void TearDown() override {
    dict::SY.Costing = 0;
    StockSalesTest::TearDown();
  }
  int Run(const std::string& window, std::string* text) {
    return RunWith(
        Script(window), [] { PrintPendingReport(); }, text);
  }
};

TEST_F(PendingReportTest, CriteriaNarrowTheCompleteJobs) {
  struct Case {
    const char* name;
    int costing;
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const std::vector<Case> cases = {
      // Complete jobs only, of this company: not the active or held ones, nor company 2's.
      {"all",
       0,
       "",
       {"Menu cards, laminated", "Surf school banners", "Board wax labels", "Beach clean posters"},
       {"Lifeguard rota cards", "Wetsuit hire forms", "6,202"}},
      // A system that does not cost its jobs never narrows to approved ones.
      {"approved, no costing", 0, "", {"Surf school banners"}, {}},
      {"approved",
       1,
       "",
       {"Menu cards, laminated", "Beach clean posters"},
       {"Surf school banners", "Board wax labels"}},
      {"approved box cleared", 1, "check LOC:ApprovedOnly 0\n", {"Surf school banners", "Menu cards"}, {}},
      {"part-delivered",
       0,
       "check LOC:PartDelivered\n",
       {"Surf school banners"},
       {"Board wax labels", "Menu cards"}},
  };
  for (const auto& c : cases) {
    dict::SY.Costing = static_cast<std::uint8_t>(c.costing);
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
  }
}

TEST_F(PendingReportTest, TheQuantityLeftToInvoice) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  // 200 of 1,000 still to follow: 800 to invoice; nothing to follow: the whole.
  EXPECT_NE(LineWith(text, "Surf school banners").find(" 800 "), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Board wax labels").find(" 1,000 "), std::string::npos) << text;
}

TEST_F(PendingReportTest, GroupAndRunTotalsEqualSqliteSums) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  const std::string dune = One(
      "SELECT printf('%.2f', SUM(ApprovedPrice) / 100.0) FROM ORDERS WHERE UPPER(Status) = 'COMPLETE' AND "
      "Code = 'DUNE' AND CompanyNo IN (0, 1)");
  const std::string all =
      One("SELECT printf('%.2f', SUM(ApprovedPrice) / 100.0) || ' ' || COUNT(*) FROM ORDERS WHERE "
          "UPPER(Status) = 'COMPLETE' AND CompanyNo IN (0, 1)");
  ASSERT_EQ(dune, "240.00");
  ASSERT_EQ(all, "385.00 5");
  // Client groups headed by code and name, each with its sub-total.
  const auto group = text.find("DUNE - Dune Surf Co");
  ASSERT_NE(group, std::string::npos) << text;
  EXPECT_NE(LineWith(text.substr(group), "Sub-total:")
                .find("\xA3"
                      "240.00"),
            std::string::npos)
      << text;
  const std::string total = LineWith(text, "Total:");
  EXPECT_NE(total.find("\xA3"
                       "385.00"),
            std::string::npos)
      << text;
  EXPECT_NE(total.find(" 5 "), std::string::npos) << text;
}

TEST_F(PendingReportTest, TheJobNumberSortHasNoGroups) {
  std::string text;
  ASSERT_EQ(Run("pick LOC:SortBy 2\n", &text), 1);
  EXPECT_EQ(text.find("DUNE - Dune Surf Co"), std::string::npos) << text;
  // By job number: 1000 before 6104, which has no client and leads the client order.
  const auto menu = text.find("Menu cards"), blank_client = text.find("6,104");
  ASSERT_NE(blank_client, std::string::npos) << text;
  EXPECT_LT(menu, blank_client) << text;
}

}  // namespace
}  // namespace tv::lib::testing
