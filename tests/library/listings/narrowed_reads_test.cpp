// Listings that read only the fields they declare print what they print when
// every record is read whole: a field a step reads but no read names would
// show here as a difference rather than print blank.
#include <functional>
#include <regex>

#include "library/framework/tag_sets.h"
#include "library/listings/costing/PrintVarianceDetail_report.h"
#include "library/listings/sales/PrintAnalyses_report.h"
#include "library/listings/sales/PrintOutcomes_report.h"
#include "library/listings/sales/PrintQuoteVadded_report.h"
#include "library/listings/sales/PrintSalesRecoveryJob_report.h"
#include "library/listings/sales/PrintWinRate_report.h"
#include "library/listings/status/PrintVIZReport_report.h"
#include "library/listings/stock/PrintStockBatchReport_report.h"
#include "platform/data/file.h"
#include "tests/library/listings/stock_fixture.h"
#include "tests/support/costing_lines.h"

namespace tv::lib::testing {
namespace {

class NarrowedReadsTest : public StockSalesTest {
 protected:
  NarrowedReadsTest()
      : StockSalesTest({"report$PrintAnalyses_report", "report$PrintOutcomes_report",
                        "report$PrintQuoteVadded_report", "report$PrintSalesRecoveryJob_report",
                        "report$PrintStockBatchReport_report", "report$PrintWinRate_report",
                        "report$PrintVIZReport_report", "report$PrintVarianceDetail_report"}) {}
  void TearDown() override {
    data::ForceWholeReads(false);
    dict::NEWTAG_PTRM(tagset::kEstimates);
    dict::NEWTAG_PTRM(tagset::kStockTransactions);
    StockSalesTest::TearDown();
  }
};

TEST_F(NarrowedReadsTest, EachListingPrintsTheSameNarrowedAsWhole) {
  const std::string april = "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n";
  struct Case {
    const char* name;
    std::string window;
    std::function<void()> run;
    std::vector<std::int32_t> estimates, stock_lines;
    bool windowed = true;  // false: the run opens no criteria window
  };
  const Case cases[] = {
      {"analyses", "", [] { PrintAnalyses(0); }, {1, 2, 15201}, {}, false},
      {"outcomes", april + "check LOC:NoResult 1\n", [] { PrintOutcomes(); }, {}, {}},
      {"value added", april + "pick LOC:SortBy 1\n", [] { PrintQuoteVadded(); }, {}, {}},
      {"win rate", april + "pick LOC:SortBy 4\n", [] { PrintWinRate(); }, {}, {}},
      {"sales recovery by job",
       "type LOC:Starting 01/01/2025\ntype LOC:Ending 31/12/2025\n",
       [] { PrintSalesRecoveryJob(); },
       {},
       {}},
      {"stock batch", "", [] { PrintStockBatchReport("SI"); }, {}, {14001, 14002, 14003}},
  };
  // The page header's time of the run may differ between the runs.
  const auto pages = [](const std::string& text) {
    return std::regex_replace(text, std::regex("Time: +[0-9:]+|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?"), "");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out[2];
    for (bool whole : {false, true}) {
      data::ForceWholeReads(whole);
      for (std::int32_t id : c.estimates) dict::SetTag_PtrM(tagset::kEstimates, id);
      for (std::int32_t id : c.stock_lines) dict::SetTag_PtrM(tagset::kStockTransactions, id);
      ui::Script script = c.windowed ? Script(c.window)
                                     : ui::Script::Parse(
                                           "choose RPM_REPORTPREVIEW \"save Text\"\n"
                                           "choose RPM_REPORTPREVIEW \"close\"\n")
                                           .value();
      RunWith(std::move(script), c.run, &out[whole]);
    }
    data::ForceWholeReads(false);
    EXPECT_FALSE(out[0].empty());
    EXPECT_EQ(pages(out[0]), pages(out[1]));
  }
}

// The operator's log of entries, whose bands a step chooses by each
// entry's type and whose footers add up its quantities.
TEST_F(NarrowedReadsTest, TheOperatorsLogPrintsTheSameNarrowedAsWhole) {
  dict::INI.DocumentsFolder = (dir_ / "docs").string();
  dict::GLO::NONTHREADED.LoginUser = "JSR";
  dict::GLO::NONTHREADED.LoginUserNo = 2;
  std::string out[2];
  for (bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    RunWith(
        ui::Script::Parse("window *\npress 30\nchoose RPM_REPORTPREVIEW \"save Text\"\n"
                          "choose RPM_REPORTPREVIEW \"close\"\n")
            .value(),
        [] { PrintVIZReport("KTN", "FLOOR-1"); }, &out[whole]);
  }
  data::ForceWholeReads(false);
  EXPECT_FALSE(out[0].empty());
  const std::regex clock("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?");
  EXPECT_EQ(std::regex_replace(out[0], clock, ""), std::regex_replace(out[1], clock, ""));
}

// The row a listing's walk leaves narrowed is made whole as the run ends in
// a file its caller holds open; one the run alone opened is not read again.
TEST_F(NarrowedReadsTest, TheLastRowIsWholeInAFileTheCallerHoldsOpen) {
  const std::string window =
      "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\ncheck LOC:NoResult 1\n";
  auto& quotes = dict::Access::QUOTES;
  ASSERT_EQ(quotes.Open(), 0);
  std::string held;
  RunWith(
      Script(window), [] { PrintOutcomes(); }, &held);
  EXPECT_FALSE(held.empty());
  EXPECT_TRUE(quotes.File().IsOpen());
  EXPECT_NE(quotes.File().CurrentRow(), 0);
  EXPECT_FALSE(quotes.File().Partial());
  quotes.Close();
  std::string alone;
  RunWith(
      Script(window), [] { PrintOutcomes(); }, &alone);
  const std::regex clock("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?");
  EXPECT_EQ(std::regex_replace(held, clock, ""), std::regex_replace(alone, clock, ""));
}

// The jobs' variance with their costing lines by department: the record
// test's rate and the job's value are the step's own reads.
TEST_F(NarrowedReadsTest, TheVarianceDetailPrintsTheSameNarrowedAsWhole) {
  dict::demo::Writer w(db_);
  ASSERT_TRUE(tv::testing::WriteJobCostingLines(w)) << w.error();
  std::string out[2];
  for (bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    RunWith(
        Script("press 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n"
               "check 17\n"),
        [] { PrintVarianceDetail(1); }, &out[whole]);
    dict::NEWTAG_PTRM(tagset::kJobs);
  }
  data::ForceWholeReads(false);
  EXPECT_FALSE(out[0].empty());
  const std::regex clock("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?");
  EXPECT_EQ(std::regex_replace(out[0], clock, ""), std::regex_replace(out[1], clock, ""));
}

}  // namespace
}  // namespace tv::lib::testing
