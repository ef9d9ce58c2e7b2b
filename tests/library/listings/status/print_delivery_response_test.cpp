// The delivery punctuality report: how a delivery is rated, how groups and
// the run average their days, and runs over the demo jobs against sqlite3.
#include <algorithm>

#include "library/framework/tag_sets.h"
#include "library/listings/status/PrintDeliveryResponse_report.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/datetime.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

namespace pdr = print_delivery_response;

TEST(DeliveryRating, AgainstTheRequiredDate) {
  const std::int32_t due = DateFromYmd(2025, 5, 10);
  struct Case {
    const char* name;
    std::int32_t required, delivered;
    std::optional<pdr::Punctuality> punctuality;
    std::int32_t days;
  };
  const Case cases[] = {
      {"early", due, due - 3, pdr::Punctuality::Early, 3},
      {"on the day", due, due, pdr::Punctuality::OnTime, 0},
      {"late", due, due + 2, pdr::Punctuality::Late, 2},
      // Nothing to rate against: neither late nor early.
      {"no required date", 0, due, std::nullopt, 0},
      {"not delivered", due, 0, std::nullopt, 0},
      {"neither", 0, 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto r = pdr::Rate(c.required, c.delivered);
    ASSERT_EQ(r.has_value(), c.punctuality.has_value()) << c.name;
    if (!r) continue;
    EXPECT_EQ(r->punctuality, *c.punctuality) << c.name;
    EXPECT_EQ(r->days, c.days) << c.name;
  }
}

TEST(DeliveryRating, AveragesAreDaysOverCount) {
  // Three early jobs of 1, 2 and 3 days in one group, none in another: the
  // run's average is 2 days, not the mean of the groups' averages (1).
  pdr::Tally run;
  for (std::int32_t d : {1, 2, 3}) run.Add({pdr::Punctuality::Early, d});
  EXPECT_EQ(run.early, 3);
  EXPECT_EQ(run.EarlyAverage(), 2);
  EXPECT_EQ(run.LateAverage(), 0);
  // Whole days, to the nearest: 2 and 21 days early are 12 on average.
  pdr::Tally t;
  t.Add({pdr::Punctuality::Early, 2});
  t.Add({pdr::Punctuality::Early, 21});
  t.Add({pdr::Punctuality::Late, 4});
  t.Add({pdr::Punctuality::OnTime, 0});
  EXPECT_EQ(t.EarlyAverage(), 12);
  EXPECT_EQ(t.LateAverage(), 4);
  EXPECT_EQ(t.on_time, 1);
}

TEST(DeliveryResponseQuery, OffersTheJobItsClientAndJobTypeWithoutSecrets) {
  const auto labels = dictionary::DefinitionLabels(pdr::ResponseQueryDefinitions());
  for (const char* wanted : {"CLI:Code", "TYP:JobType", "ORD:Required", "ORD:Delivered"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted;
  for (const auto& l : labels) EXPECT_EQ(l.find("TransferSecret"), std::string::npos) << l;
}

class DeliveryResponseTest : public StockSalesTest {
 protected:
  DeliveryResponseTest() : StockSalesTest({"report$PrintDeliveryResponse_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    dict::NEWTAG_PTRM(tagset::kJobTypes);
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kJobTypes);
    StockSalesTest::TearDown();
  }
  // Runs over the jobs delivered in April and May 2025 with `more` window lines.
  int Run(const std::string& more, std::string* text) {
    return RunWith(
        Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 31/05/2025\n" + more),
        [] { PrintDeliveryResponse(); }, text);
  }
  // Takes the required date off a job, as stored.
  void Undated(std::int32_t id) {
    dict::Access::ORDERS.Clear();
    dict::ORD.OrderID = id;
    ASSERT_EQ(dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey), 0) << id;
    dict::ORD.Required = 0;
    ASSERT_EQ(dict::Access::ORDERS.Update(), 0);
  }
  // The run's total line as sqlite3 counts and averages the company's jobs
  // delivered in the range: every one is a record, only those with a
  // required date are rated.
  std::string Expected() {
    const std::string jobs =
        " FROM ORDERS WHERE CompanyNo IN (0, 1) AND StockCode = '' AND Delivered BETWEEN '2025-04-01' AND "
        "'2025-05-31'";
    const std::string rated = jobs + " AND Required <> ''";
    const std::string days = "julianday(Delivered) - julianday(Required)";
    return "Records: " + One("SELECT COUNT(*)" + jobs) +
           " Early: " + One("SELECT COUNT(*)" + rated + " AND Delivered < Required") + " Avg (days): " +
           One("SELECT IFNULL(CAST(ROUND(AVG(-(" + days + "))) AS INTEGER), 0)" + rated +
               " AND Delivered < Required") +
           " On-time: " + One("SELECT COUNT(*)" + rated + " AND Delivered = Required") +
           " Late: " + One("SELECT COUNT(*)" + rated + " AND Delivered > Required") + " Avg (days): " +
           One("SELECT IFNULL(CAST(ROUND(AVG(" + days + ")) AS INTEGER), 0)" + rated +
               " AND Delivered > Required");
  }
};

// The words of the last line that starts with "Records:", squeezed.
std::string TotalLine(const std::string& text) {
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find_first_not_of(" |");
    if (at != std::string::npos && line.compare(at, 8, "Records:") == 0) last = line;
  }
  std::istringstream words(last);
  std::string out;
  for (std::string w; words >> w;)
    if (w != "|") out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST_F(DeliveryResponseTest, RunTotalsAgreeWithSqlite) {
  // Among the demo jobs: 998 and 1001 early by 2 and 21 days, 999 on the
  // day, 1000 and 1004 late by 4 and 2; 1002 not delivered, company 2's
  // 1003 not listed.
  const std::string expected = Expected();
  // By client, in groups, and as one run: the run's averages are its days
  // over its count either way, never a mean of the groups' averages.
  for (const char* window :
       {"pick LOC:SortBy 3\n", "pick LOC:SortBy 3\ncheck LOC:Subtotal 0\n", "pick LOC:SortBy 2\n"}) {
    std::string text;
    ASSERT_EQ(Run(window, &text), 1) << window;
    EXPECT_EQ(TotalLine(text), expected) << window << "\n" << text;
    EXPECT_EQ(LineWith(text, "RIVERSIDE"), "") << window;
  }
}

TEST_F(DeliveryResponseTest, GroupsCountTheirOwnJobs) {
  std::string text;
  ASSERT_EQ(Run("pick LOC:SortBy 3\n", &text), 1);
  // Cafe's group: 1000 four days late, 1001 three weeks early.
  const auto cafe = text.find("Caf");
  ASSERT_NE(cafe, std::string::npos) << text;
  EXPECT_EQ(TotalLine(text.substr(cafe, text.find("Dune") - cafe)),
            "Records: 2 Early: 1 Avg (days): 21 On-time: 0 Late: 1 Avg (days): 4")
      << text;
  EXPECT_NE(LineWith(text, "Menu cards").find("Late"), std::string::npos);
  EXPECT_NE(LineWith(text, "Trade show brochure").find("Ontime"), std::string::npos);
}

TEST_F(DeliveryResponseTest, AJobWithoutARequiredDateIsListedButNotRated) {
  const std::string before = Expected();
  Undated(13003);
  const std::string after = Expected();
  // Still a record, no longer one of the late ones.
  ASSERT_NE(before, after);
  ASSERT_EQ(before.substr(0, before.find(" Early")), after.substr(0, after.find(" Early")));
  std::string text;
  ASSERT_EQ(Run("pick LOC:SortBy 2\n", &text), 1);
  const std::string menu = LineWith(text, "Menu cards");
  ASSERT_NE(menu, "") << text;
  EXPECT_EQ(menu.find("Late"), std::string::npos) << menu;
  EXPECT_EQ(TotalLine(text), after) << text;
}

TEST_F(DeliveryResponseTest, ThresholdAndQueryNarrowTheJobs) {
  struct Case {
    const char* name;
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const std::vector<Case> cases = {
      // A difference of at least three days: 21 early and 4 late stay.
      {"threshold",
       "type LOC:Threshold 3\n",
       {"Loyalty cards", "Menu cards"},
       {"Spring catalogue", "Trade show brochure", "Summer posters"}},
      {"query",
       "press \"&Query\"\nchoose TC_QWIZARD \"ORD:Code = 'CAFE'\"\n",
       {"Loyalty cards", "Menu cards"},
       {"Spring catalogue", "Summer posters"}},
      {"clients",
       "press \"&Clients\"\nchoose SELECTCLIENT \"tag DUNE,ACME\"\n",
       {"Spring catalogue", "Summer posters"},
       {"Loyalty cards", "Menu cards"}},
      {"job types",
       "press \"&Job-type(s)\"\nchoose SELECTJOBTYPE LEAFLET\n",
       {"Menu cards", "Summer posters"},
       {"Spring catalogue", "Loyalty cards"}},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t;
  }
}

}  // namespace
}  // namespace tv::lib::testing
