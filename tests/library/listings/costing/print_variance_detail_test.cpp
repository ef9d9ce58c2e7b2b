// The detailed variance report over the demo data's April 2025 jobs: the
// range by approval or intake, the threshold, the tagged jobs, and each
// job's costing lines by department run, read the same way on either path.
#include "library/framework/tag_sets.h"
#include "library/listings/costing/PrintVarianceDetail_report.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "tests/library/listings/stock_fixture.h"
#include "tests/support/costing_lines.h"

namespace tv::lib::testing {
namespace {

// Runs the report through scripted window input, reads its text output and compares the job
// numbers found there with fixed lists or with a query on the same database. Tests change rows
// first where the demo data lacks the case they need. Job tags, the current company, the job
// buffer and the connection string are globals that outlive a run, so what a test sets there is
// emptied or restored. Tagged jobs print in place of those the typed range and threshold would
// pick, so a tag left behind would change a later run.
class VarianceDetailTest : public StockSalesTest {
 protected:
  VarianceDetailTest() : StockSalesTest({"report$PrintVarianceDetail_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    dict::demo::Writer w(db_);
    ASSERT_TRUE(tv::testing::WriteJobCostingLines(w)) << w.error();
  }
  void TearDown() override {
    // Run keeps the tags by default, so a test that tags jobs can end with some still set.
    dict::NEWTAG_PTRM(tagset::kJobs);
    StockSalesTest::TearDown();
  }
  // April typed in through the calendars, then `more`.
  std::string Run(const std::string& more, std::uint8_t keep = 1, int* response = nullptr) {
    std::string text;
    const int r = RunWith(
        Script("press 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n" + more),
        [&] { PrintVarianceDetail(keep); }, &text);
    if (response) *response = r;
    return text;
  }
  static std::vector<std::string> Jobs(const std::string& text) {
    // 9901 is not demo data but a job two of the tests insert; listed here, it is also noticed
    // when it prints where it should not.
    return Leading(text, {"998", "999", "1000", "1001", "1002", "1003", "1004", "9901"});
  }
  // The same jobs as sqlite3 selects them, in the approval-date order.
  std::vector<std::string> Selected(const char* date_field) {
    // BETWEEN takes in both end days. COALESCE turns a missing approval date into '', which sorts
    // before any date, so unapproved jobs come first; the number settles equal dates.
    return Sql(
        std::string("SELECT Number FROM ORDERS WHERE CompanyNo = 1 AND Costed = 1 AND QuoteID <> 0 AND ") +
        date_field + " BETWEEN '2025-04-01' AND '2025-04-30' ORDER BY COALESCE(ApprovedOn, ''), Number");
  }
};

TEST_F(VarianceDetailTest, TheRangeIsOfApprovalOrOfIntakeAsTheBoxSays) {
  // A costed job taken in on 18 April and not yet approved.
  ASSERT_TRUE(db_->Exec("INSERT INTO ORDERS (OrderID, Number, CompanyNo, Costed, QuoteID, DateIn, Code) "
                        "VALUES (99001, 9901, 1, 1, 1, '2025-04-18', 'ACME')")
                  .ok());
  const struct {
    const char* box;
    const char* field;
  } cases[] = {{"0", "ApprovedOn"}, {"1", "DateIn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string text = Run(std::string("check 18 ") + c.box + "\n");
    const auto want = Selected(c.field);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Jobs(text), want) << text;
  }
  // Shows that the intake case really held the unapproved job, first because it has no approval
  // date.
  EXPECT_EQ(Selected("DateIn").front(), "9901");
}

TEST_F(VarianceDetailTest, TheThresholdKeepsRatesAtLeastThatFarFromZero) {
  // The sign typed does not matter: -9.09 keeps 998, whose rate is exactly that, and drops 999 at
  // 7.14. Zero keeps every costed job of the range.
  const struct {
    const char* threshold;
    std::vector<std::string> jobs;
  } cases[] = {
      {"11.11", {"1001", "1002"}},  // 11.11 and -11.11; not -9.09 or 7.14
      {"-9.09", {"998", "1001", "1002"}},
      {"0", {"998", "999", "1001", "1002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    EXPECT_EQ(Jobs(Run(std::string("check 18 0\ntype 14 ") + c.threshold + "\n")), c.jobs);
  }
}

TEST_F(VarianceDetailTest, TaggedJobsPrintWhateverTheirDatesAndRatesAndTheTagsGoOnlyWhenAsked) {
  // 1000 is not costed and was approved on the last day; 1004 in May; the
  // threshold would leave both out.
  for (const std::uint8_t keep : {1, 0}) {
    // The plus promotes the byte to int, so the trace shows 1 or 0 and not an unprintable
    // character.
    SCOPED_TRACE(+keep);
    dict::NEWTAG_PTRM(tagset::kJobs);
    // The ids of jobs 1000 and 1004.
    for (std::int32_t id : {13003, 13007}) dict::SetTag_PtrM(tagset::kJobs, id);
    const std::string text = Run("type 14 50\n", keep);
    EXPECT_EQ(Jobs(text), (std::vector<std::string>{"1000", "1004"})) << text;
    // With keep at 1 both tags survive the run; with 0 the report empties the set.
    EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kJobs), keep ? 2 : 0);
  }
}

TEST_F(VarianceDetailTest, TheJobListOffersTheCurrentCompanysCostedJobsFromAnEstimate) {
  // Every job of the list tagged at once (by the key or the button), then
  // printed whatever its dates.
  const struct {
    std::int32_t company;
    const char* tag_all;
    std::vector<std::string> jobs;
  } cases[] = {{1, "key Ctrl+A\n", {}}, {2, "press 25\n", {"1003"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    dict::NEWTAG_PTRM(tagset::kJobs);
    std::string text;
    ASSERT_EQ(RunWith(
                  Script("press 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n" +
                         std::string(c.tag_all)),
                  [] { PrintVarianceDetail(0); }, &text),
              1);
    auto want = c.jobs;
    // Company 1's empty list in the table is filled here, by intake date, so it follows the demo
    // data; company 2 has the single job 1003.
    if (c.company == 1)
      want =
          Sql("SELECT Number FROM ORDERS WHERE CompanyNo = 1 AND Costed = 1 AND QuoteID <> 0 AND DateIn "
              "BETWEEN '2025-04-01' AND '2025-04-30' ORDER BY COALESCE(ApprovedOn, ''), Number");
    ASSERT_FALSE(want.empty());
    // Leading is given only the wanted numbers here, so this proves their order but would miss an
    // extra job; the count on the next line catches that.
    EXPECT_EQ(Leading(text, want), want) << text;
    EXPECT_EQ(Jobs(text).size(), want.size()) << text;
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

TEST_F(VarianceDetailTest, TheJobListTakesTheRangeTheApprovalTheThresholdAndTheJobTypes) {
  // 1002 not yet approved; a costed job taken in in May.
  ASSERT_TRUE(db_->Exec("UPDATE ORDERS SET Approved = 0 WHERE OrderID = 13005").ok());
  ASSERT_TRUE(db_->Exec("INSERT INTO ORDERS (OrderID, Number, CompanyNo, Costed, QuoteID, DateIn, Code) "
                        "VALUES (99001, 9901, 1, 1, 1, '2025-05-18', 'ACME')")
                  .ok());
  // Every job the list shows tagged, then printed.
  const struct {
    const char* criteria;
    std::vector<std::string> jobs;
  } cases[] = {
      {"check 18 1\n", {"998", "999", "1001", "1002"}},
      {"check 18 0\n", {"998", "999", "1001"}},
      {"check 18 1\ntype 14 11.11\n", {"1001", "1002"}},
      {"check 18 1\npress 19\nchoose SELECTJOBTYPE BROCHURE\n", {"998", "999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    dict::NEWTAG_PTRM(tagset::kJobs);
    // Job types chosen in one case would otherwise narrow the list in the next.
    dict::NEWTAG_PTRM(tagset::kJobTypes);
    // Button 25 tags every job the list shows, and tagged jobs print whatever their dates, so the
    // printed jobs are the list's own rows. 9901, taken in in May, must therefore be kept out by
    // the list itself.
    EXPECT_EQ(Jobs(Run(std::string(c.criteria) + "press 25\n", 0)), c.jobs);
  }
  // TearDown empties only the job tags.
  dict::NEWTAG_PTRM(tagset::kJobTypes);
}

TEST_F(VarianceDetailTest, JobsApprovedOnOneDayComeInTheOrderOfTheirApprovalTimes) {
  ASSERT_TRUE(db_->Exec("UPDATE ORDERS SET ApprovedOn = '2025-04-12', ApprovedAt = '15:00:00.00' "
                        "WHERE OrderID = 13001")
                  .ok());
  // Only the time is set, so 999 keeps its demo approval date, the 12 April given to 998 above. At
  // 09:00 against 15:00 it must print first, although its number is higher.
  ASSERT_TRUE(db_->Exec("UPDATE ORDERS SET ApprovedAt = '09:00:00.00' WHERE OrderID = 13002").ok());
  EXPECT_EQ(Jobs(Run("check 18 0\n")), (std::vector<std::string>{"999", "998", "1001", "1002"}));
}

TEST_F(VarianceDetailTest, TheTitleIsTheWindowsCaptionAndTheSort) {
  EXPECT_NE(Run("check 18 0\n").find("Variance report... (Approved-date)"), std::string::npos);
}

TEST_F(VarianceDetailTest, AJobInTheBufferOpensTheRangeSixtyDaysBeforeItCameIn) {
  dict::ORD.OrderID = 13001;
  // Sixty days back from 10 May is 11 March, the start expected below. The empty script types no
  // date, so the one printed is the window's own.
  dict::ORD.DateIn = DateFromYmd(2025, 5, 10);
  std::string text;
  RunWith(
      Script(""), [] { PrintVarianceDetail(0); }, &text);
  // The buffer is global; left filled, it would move the opening range of later runs.
  dict::ORD.OrderID = 0;
  dict::ORD.DateIn = 0;
  EXPECT_NE(LineWith(text, "Starting:").find("11/03/2025"), std::string::npos) << text;
}

TEST_F(VarianceDetailTest, EachRunOfADepartmentsLinesHasItsOwnSubtotal) {
  dict::NEWTAG_PTRM(tagset::kJobs);
  // The tag is set once for both runs below, as Run keeps tags unless told otherwise.
  dict::SetTag_PtrM(tagset::kJobs, 13001);
  const std::string text = Run("check 17\n");
  std::vector<std::string> subtotals;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Subtotal") != std::string::npos) subtotals.push_back(line);
  // Press room (two lines), finishing, press room again: three runs.
  ASSERT_EQ(subtotals.size(), 3u) << text;
  // -32.50 over 227.50 actual; 9.50 over 9.50; -32.50 over 65.00.
  EXPECT_NE(subtotals[0].find("-14.29%"), std::string::npos) << subtotals[0];
  // Were the two press room runs merged, there would be two subtotals, one of them -65.00 over
  // 292.50, or -22.22%.
  EXPECT_NE(subtotals[0].find("227.50"), std::string::npos) << subtotals[0];
  EXPECT_NE(subtotals[1].find("100.00%"), std::string::npos) << subtotals[1];
  EXPECT_NE(subtotals[2].find("-50.00%"), std::string::npos) << subtotals[2];
  // Without the analysis no line prints.
  EXPECT_EQ(Run("").find("Subtotal"), std::string::npos);
}

TEST_F(VarianceDetailTest, TheStatementAndTheKeyWalkReadTheSameLines) {
  // CostingLines is called directly here, outside a report run, so the test opens and closes the
  // file itself.
  ASSERT_EQ(dict::Access::COSTING.Open(), 0);
  const auto ids = [](const char* connection) {
    // The connection string picks the path: empty for the key walk, "SQL" for the statement.
    dict::GLO::CONNECTION = connection;
    std::vector<dict::COSTING_Record> lines;
    EXPECT_TRUE(print_variance_detail::CostingLines(13001, lines));
    std::vector<std::int32_t> out;
    for (const auto& l : lines) out.push_back(static_cast<std::int32_t>(l.CostingID));
    return out;
  };
  const auto walked = ids("");
  const auto selected = ids("SQL");
  dict::GLO::CONNECTION = "";
  dict::Access::COSTING.Close();
  // Fixed ids pin the order too; comparing the two paths alone would pass if both were wrong
  // alike.
  EXPECT_EQ(walked, (std::vector<std::int32_t>{15251, 15252, 15253, 15254}));
  EXPECT_EQ(selected, walked);
}

}  // namespace
}  // namespace tv::lib::testing
