// The time-sheet batch report over the demo data's batches: one batch per
// run of headers with the same number, each batch's totals and
// productivity, the run's productivity from its totals, and the two passes,
// the first of which a cancel ends.
#include "library/framework/tag_sets.h"
#include "library/listings/status/PrintSheetBatches_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class SheetBatchesTest : public StockSalesTest {
 protected:
  SheetBatchesTest() : StockSalesTest({"report$PrintSheetBatches_report"}) {}
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kSheetBatches);
    StockSalesTest::TearDown();
  }
  void Tag(const std::vector<std::int32_t>& ids) {
    dict::NEWTAG_PTRM(tagset::kSheetBatches);
    for (std::int32_t id : ids) dict::SetTag_PtrM(tagset::kSheetBatches, id);
  }
  int Run(const std::vector<std::int32_t>& ids, std::string* text) {
    Tag(ids);
    return RunWith(
        Script(""), [] { PrintSheetBatches(); }, text);
  }
  static int Count(const std::string& text, std::string_view what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The sums line of each batch's footer, then the run's: the last line
  // with figures above each "Total: " line (a rule stands between).
  static std::vector<std::string> Sums(const std::string& text) {
    std::vector<std::string> out, seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line); seen.push_back(line)) {
      const auto from = line.find_first_not_of(" |");
      if (from == std::string::npos || !line.substr(from).starts_with("Total: ")) continue;
      for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->find_first_of("0123456789") != std::string::npos) {
          out.push_back(*it);
          break;
        }
    }
    return out;
  }
};

TEST_F(SheetBatchesTest, HeadersOfOneNumberAreOneBatchAndTheRunRatesItsTotals) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> tags;
    int batches;
    std::vector<const char*> footers;  // each batch's "% Productivity:" value, in order
    const char* run;                   // the run's
  };
  const Case cases[] = {
      // 7001 on two sheets: 6.50 direct of 7.00 hours; 7002: 1.25 of 2.00.
      // The run is 7.75 of 9.00 hours, not the mean of 92.86 and 62.50.
      {"both batches", {15601, 15602, 15603}, 2, {"92.86%", "62.50%"}, "86.11%"},
      {"the first sheet alone", {15601}, 1, {"87.50%"}, "87.50%"},
      {"the second batch alone", {15603}, 1, {"62.50%"}, "62.50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    ASSERT_EQ(Run(c.tags, &text), 1);
    EXPECT_EQ(Sums(text).size(), static_cast<std::size_t>(c.batches) + 1) << text;
    EXPECT_EQ(Count(text, "Olly Operator"), c.tags.front() == 15603 ? 0 : 1) << text;
    std::vector<std::string> rates;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (const auto at = line.find("% Productivity:"); at != std::string::npos) {
        std::istringstream rest(line.substr(at + 15));
        std::string rate;
        rest >> rate;
        rates.push_back(rate);
      }
    std::vector<std::string> expected(c.footers.begin(), c.footers.end());
    expected.emplace_back(c.run);
    EXPECT_EQ(rates, expected) << text;
  }
}

TEST_F(SheetBatchesTest, ABatchSumsItsColumnsAndTheRunSumsEveryLine) {
  std::string text;
  ASSERT_EQ(Run({15601, 15602, 15603}, &text), 1);
  // Standard 6.00 and overtime 1.00 hours, £300.00 for 7001; the run's
  // £360.00 over 9.00 hours.
  const auto sums = Sums(text);
  ASSERT_EQ(sums.size(), 3u) << text;
  const std::string& first = sums.front();
  EXPECT_NE(first.find("6.00"), std::string::npos) << first;
  EXPECT_NE(first.find("\xA3"
                       "300.00"),
            std::string::npos)
      << first;
  const std::string& run = sums.back();
  EXPECT_NE(run.find("8.00"), std::string::npos) << run;
  EXPECT_NE(run.find("\xA3"
                     "360.00"),
            std::string::npos)
      << run;
  EXPECT_NE(text.find("9.00"), std::string::npos) << text;
  // The direct and indirect hours stand hidden beside their labels: 7001's
  // 6.50 direct hours, the run's 7.75, print nowhere.
  EXPECT_NE(text.find("Direct"), std::string::npos) << text;
  EXPECT_EQ(text.find("6.50"), std::string::npos) << text;
  EXPECT_EQ(text.find("7.75"), std::string::npos) << text;
}

TEST_F(SheetBatchesTest, AnotherCompanysBatchIsLeftOut) {
  auto& fm = dict::Access::HEADER;
  ASSERT_EQ(fm.Open(), 0);
  fm.Clear();
  dict::HDR.HeaderID = 90999;
  dict::HDR.CompanyNo = 2;
  dict::HDR.Type = "TS";
  dict::HDR.Reference = "9876";
  dict::HDR.Operator = "ROP";
  ASSERT_EQ(fm.Insert(), 0);
  fm.Close();
  std::string text;
  ASSERT_EQ(Run({90999, 15603}, &text), 1);
  EXPECT_EQ(Sums(text).size(), 2u) << text;
  EXPECT_EQ(text.find("9,876"), std::string::npos) << text;
  EXPECT_EQ(text.find("Rosa Operator"), std::string::npos) << text;
}

TEST_F(SheetBatchesTest, NothingTaggedSaysSoAndReadsNothing) {
  std::string text;
  dict::NEWTAG_PTRM(tagset::kSheetBatches);
  EXPECT_EQ(RunWith(
                Script(""), [] { PrintSheetBatches(); }, &text),
            2);
  EXPECT_EQ(text, "");
  const auto said = MessageTexts();
  EXPECT_NE(std::find(said.begin(), said.end(), "No tags found!  Aborting..."), said.end());
}

TEST_F(SheetBatchesTest, TheTagsGoOnceTheRunHasStarted) {
  std::string text;
  ASSERT_EQ(Run({15603}, &text), 1);
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kSheetBatches), 0);
  // A tag of no header prints nothing, and is gone as well.
  ASSERT_EQ(Run({99999}, &text), 2);
  EXPECT_EQ(text, "");
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kSheetBatches), 0);
}

TEST_F(SheetBatchesTest, CancelInTheFirstPassEndsTheRunWithNothingPrinted) {
  // More headers than one timer event reads, so the first pass spans several.
  auto& fm = dict::Access::HEADER;
  ASSERT_EQ(fm.Open(), 0);
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 400; ++i) {
    fm.Clear();
    dict::HDR.HeaderID = 90000 + i;
    dict::HDR.CompanyNo = 1;
    dict::HDR.Type = "TS";
    dict::HDR.Reference = std::to_string(8000 + i);
    dict::HDR.Operator = "OPR";
    ASSERT_EQ(fm.Insert(), 0);
    ids.push_back(90000 + i);
  }
  fm.Close();
  Tag(ids);
  ui::Script s;
  s.Window("*").Press("&Print").AfterTimers(2).Press(5);
  s.Choose("RPM_REPORTPREVIEW", "save Text");
  s.Choose("RPM_REPORTPREVIEW", "close");
  std::string text;
  EXPECT_EQ(RunWith(
                std::move(s), [] { PrintSheetBatches(); }, &text),
            2);
  EXPECT_EQ(text, "");
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kSheetBatches), 0);
  EXPECT_EQ(PageFolders(), pages_before_);
}

}  // namespace
}  // namespace tv::lib::testing
