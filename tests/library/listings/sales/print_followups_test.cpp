// The estimate follow-up list over the demo data: the pending estimates due
// in the look-back window (the defaults' 14 days) that ends on the date typed.
#include "library/listings/sales/PrintFollowups_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class FollowupsTest : public StockSalesTest {
 protected:
  FollowupsTest() : StockSalesTest({"report$PrintFollowups_report"}) {}
};

TEST_F(FollowupsTest, ThePendingEstimatesDueInTheWindowEndingOnTheDateTyped) {
  dict::DEF.FollowupDays = 14;
  struct Case {
    const char* ending;
    const char* by;
    std::vector<std::string> listed;  // numbers as printed, with the revision
  };
  // 14003 and 14004 (revision A) are due on 14/04/2025 and followed up by JSR.
  const Case cases[] = {
      {"14/04/2025", "JSR", {"14003", "14004A"}},  // the last day counts
      {"28/04/2025", "JSR", {"14003", "14004A"}},  // so does the first
      {"29/04/2025", "JSR", {}},
      {"13/04/2025", "JSR", {}},
      {"20/04/2025", "EST", {}},  // another user's follow-ups
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ending) + " " + c.by);
    std::string text;
    const int response = RunWith(
        Script(std::string("type LOC:Ending ") + c.ending + "\ntype LOC:FollowupBy " + c.by +
               "\npick LOC:SortBy 2\n"),
        [] { PrintFollowups(); }, &text);
    EXPECT_EQ(response, c.listed.empty() ? 2 : 1);
    EXPECT_EQ(
        Leading(text, {"14001", "14002", "14003", "14004A", "14005", "14006", "14007", "14008", "14009"}),
        c.listed)
        << text;
    if (!c.listed.empty()) {
      EXPECT_NE(LineWith(text, "Records:").find(std::to_string(c.listed.size())), std::string::npos) << text;
      EXPECT_NE(LineWith(text, "Records:")
                    .find("\xA3"
                          "205.00"),
                std::string::npos)
          << text;
    }
  }
}

}  // namespace
}  // namespace tv::lib::testing
