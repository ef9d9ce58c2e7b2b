// The client report's turnover over the demo data: written once per run,
// for the clients the run lists, all or nothing.
#include "library/framework/tag_sets.h"
#include "library/listings/master/PrintClientReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ClientReportTest : public StockSalesTest {
 protected:
  ClientReportTest() : StockSalesTest({"report$PrintClientReport_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    auto type = designer::FindType(*db_, "Client reports");
    ASSERT_TRUE(type);
    auto design = designer::FindDesignByName(*db_, type->number, "Standard");
    ASSERT_TRUE(design);
    client_design_ = design->number;
  }
  // April 2025's turnover, sorted by it, with or without zero-sales clients.
  int Run(bool zero_sales, std::string* text) {
    ui::Script s =
        Script(std::string("pick LOC:SortBy 4\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n") +
               "check LOC:ZeroTurnover " + (zero_sales ? "1" : "0") + "\n");
    s.Choose("SELECTDESIGN", std::to_string(client_design_));
    return RunWith(
        std::move(s), [] { PrintClientReport(); }, text);
  }
  std::vector<std::string> Turnovers() {
    return Sql("SELECT Code || '=' || YearToDate || '/' || Turnover FROM CLIENT ORDER BY ClientID");
  }
  // What sqlite3 sums for the clients `which` selects; the others as they were.
  std::vector<std::string> Expected(const std::string& which) {
    return Sql("SELECT Code || '=' || (CASE WHEN " + which +
               " THEN COALESCE((SELECT SUM(Net) FROM HEADER WHERE "
               "HEADER.ClientID = CLIENT.ClientID AND Type = 'SI' AND Date BETWEEN '2025-04-01' AND "
               "'2025-04-30'), 0) "
               "ELSE YearToDate END) || '/' || (CASE WHEN " +
               which +
               " THEN COALESCE((SELECT SUM(Net) FROM HEADER WHERE "
               "HEADER.ClientID = CLIENT.ClientID AND Type = 'SI' AND Date BETWEEN '2025-04-01' AND "
               "'2025-04-30'), 0) "
               "ELSE Turnover END) FROM CLIENT ORDER BY ClientID");
  }
  int client_design_ = 0;
};

TEST_F(ClientReportTest, TheCompanysClientsTakeTheirPeriodsSalesOthersAreUntouched) {
  dict::GLO::NONTHREADED.CompanyNo = 1;
  const auto want = Expected("CompanyNo IN (0, 1)");
  std::string text;
  ASSERT_EQ(Run(false, &text), 1);
  EXPECT_EQ(Turnovers(), want);
  // Company 2's client had sales in April and keeps its 0.
  EXPECT_EQ(One("SELECT YearToDate FROM CLIENT WHERE Code = 'BLUE'"), "0");
  // Without zero-sales clients, by turnover, largest first.
  EXPECT_EQ(
      Leading(text, Sql("SELECT Code FROM CLIENT")),
      Sql("SELECT Code FROM CLIENT WHERE CompanyNo IN (0, 1) AND YearToDate <> 0 ORDER BY YearToDate DESC"))
      << text;
}

TEST_F(ClientReportTest, OnlyTheTaggedClientsAreWrittenWhenAnyAreTagged) {
  dict::GLO::NONTHREADED.CompanyNo = 1;
  dict::SetTag_PtrM(tagset::kClients, 1);  // ACME
  const auto want = Expected("ClientID = 1");
  std::string text;
  ASSERT_EQ(Run(true, &text), 1);
  EXPECT_EQ(Turnovers(), want);
  EXPECT_EQ(Leading(text, Sql("SELECT Code FROM CLIENT")), std::vector<std::string>{"ACME"}) << text;
}

TEST_F(ClientReportTest, ATotalItsTurnoverFieldCannotHoldWritesNothingAndStops) {
  dict::GLO::NONTHREADED.CompanyNo = 1;
  // Twenty million in one April invoice of DUNE: wider than CLI:Turnover.
  auto& headers = dict::Access::HEADER;
  ASSERT_EQ(headers.Open(), 0);
  headers.Clear();
  dict::HDR.HeaderID = 99001;
  dict::HDR.ClientID = 4;
  dict::HDR.Type = "SI";
  dict::HDR.Date = DateFromYmd(2025, 4, 15);
  dict::HDR.Net = Decimal::Parse("20000000.00");
  ASSERT_EQ(headers.TryInsert(), 0);
  headers.Close();
  const auto before = Turnovers();
  std::string text;
  EXPECT_EQ(Run(true, &text), 2);
  EXPECT_EQ(Turnovers(), before);
  EXPECT_TRUE(Noted("wider than its turnover field holds")) << text;
  EXPECT_TRUE(Noted("nothing was written"));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tv::lib::testing
