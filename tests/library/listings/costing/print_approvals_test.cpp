// The costing approvals list over the demo data: which jobs wait for their
// costing to be approved, the completed-only choice as the local INI file
// keeps it, and the list's profit rate as the rate of its totals.
#include <optional>

#include "library/listings/costing/PrintApprovals_report.h"
#include "modules/dictionary/globals.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ApprovalsTest : public StockSalesTest {
 protected:
  ApprovalsTest() : StockSalesTest({"report$PrintApprovals_report"}) {}
  std::string Ini() const { return std::string(dict::GLO::LocalINIFile.view()); }
  int Run(const std::string& window, std::string* text) {
    return RunWith(
        Script(window), [] { PrintApprovals(); }, text);
  }
};

struct Case {
  const char* name;
  std::optional<const char*> kept;  // the INI value before the run; none: no key
  const char* window;
  std::vector<const char*> listed, left_out;
  const char* kept_after;
};

TEST_F(ApprovalsTest, TheCompletedOnlyChoiceAsKept) {
  const std::vector<Case> cases = {
      // Approved, invoiced and uncosted jobs never wait; a held job never does.
      {"no key",
       std::nullopt,
       "",
       {"Surf school banners", "Board wax labels"},
       {"Lifeguard rota cards", "Wetsuit hire forms", "Beach clean posters", "Loyalty cards"},
       "1"},
      // A value other than 0 ticks the box, so the status is filtered.
      {"kept 2", "2", "", {"Surf school banners"}, {"Lifeguard rota cards", "Wetsuit hire forms"}, "1"},
      {"kept 0", "0", "", {"Surf school banners", "Lifeguard rota cards"}, {"Wetsuit hire forms"}, "0"},
      {"cleared",
       std::nullopt,
       "check LOC:CompletedOnly 0\n",
       {"Lifeguard rota cards"},
       {"Wetsuit hire forms"},
       "0"},
  };
  for (const auto& c : cases) {
    EditIni(Ini(), [&](IniFile& ini) {
      ini.Remove("PrintApprovals", "CompletedOnly");
      if (c.kept) ini.Set("PrintApprovals", "CompletedOnly", *c.kept);
      return true;
    });
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    EXPECT_EQ(GetIni("PrintApprovals", "CompletedOnly", "", Ini()), c.kept_after) << c.name;
  }
}

TEST_F(ApprovalsTest, TheListsProfitRateIsTheRateOfItsTotals) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  // Profits 10 and 30 on expected selling prices of 100 each: 20 %, where
  // the mean of the jobs' own rates would be as much.
  const std::string sums =
      One("SELECT printf('%.2f %.2f %.2f', SUM(ActualCost) / 100.0, SUM(Profit) / 100.0, "
          "ROUND(SUM(Profit) * 100.0 / SUM(ApprovedPrice), 2)) FROM ORDERS WHERE Approved = 0 AND ActualCost "
          "<> 0 AND "
          "InvoicedFlag = 0 AND Status = 'Complete' AND CompanyNo IN (0, 1)");
  ASSERT_EQ(sums, "160.00 40.00 20.00");
  const std::string total = LineWith(text, "Records:");
  EXPECT_NE(total.find("\xA3"
                       "160.00"),
            std::string::npos)
      << text;
  EXPECT_NE(total.find("\xA3"
                       "40.00"),
            std::string::npos)
      << text;
  EXPECT_NE(total.find("20.00%"), std::string::npos) << text;
  // With the active job's loss: 20 on 280, not the mean of 10, 30 and -25.
  ASSERT_EQ(Run("check LOC:CompletedOnly 0\n", &text), 1);
  EXPECT_NE(LineWith(text, "Records:").find("7.14%"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
