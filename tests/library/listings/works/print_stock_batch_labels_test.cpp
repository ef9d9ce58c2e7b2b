// The stock-batch labels run in the process over the demo data: the labels
// per tagged stock transaction from the criteria window's count, the host's
// selection left tagged and the run's disk copy gone afterwards.
#include "library/framework/tag_sets.h"
#include "library/listings/works/PrintStockBatchLabels_report.h"
#include "modules/dictionary/tags.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

constexpr std::int32_t kActivities = tagset::kStockTransactions;

class StockBatchLabelsTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintStockBatchLabels_report"});
    dict::NEWTAG_PTRM(kActivities);
    dict::R_D = {};
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(kActivities);
    LabourTest::TearDown();
  }
  // The "issued batch" line of each label, in order.
  std::vector<std::string> Run(const std::vector<std::int32_t>& tagged, int per_item) {
    for (auto id : tagged) dict::SetTag_PtrM(kActivities, id);
    PutIni("PrintStockBatchLabels", "NoLabels", Value(per_item), std::string(dict::GLO::LocalINIFile.view()));
    std::string error;
    auto script = ui::Script::Parse(
        "press ?PAUSE\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintStockBatchLabels();
    std::vector<std::string> batches;
    std::istringstream lines(ReadText(dir_ / "out.txt"));
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find("Batch (issued):");
      if (at == std::string::npos) continue;
      std::istringstream words(line.substr(at + 15));
      std::string batch;
      words >> batch;
      batches.push_back(batch);
    }
    return batches;
  }
};

TEST_F(StockBatchLabelsTest, LabelsPerTaggedTransactionAndTheHostsSelectionKept) {
  struct Case {
    std::vector<std::int32_t> tagged;
    int per_item;
    std::vector<std::string> batches;
  };
  const Case cases[] = {
      {{24001, 24003}, 1, {"B-1001", "B-2001"}},
      {{24002}, 3, {"B-1002", "B-1002", "B-1002"}},
      {{24999}, 2, {}},  // a transaction that is gone prints nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batches.size());
    dict::NEWTAG_PTRM(kActivities);
    EXPECT_EQ(Run(c.tagged, c.per_item), c.batches);
    EXPECT_EQ(dict::CNTTAG_PTRM(kActivities), static_cast<std::int32_t>(c.tagged.size()));
    EXPECT_EQ(dict::CNTTAG_(tagset::kStockBatchLabels), 0);
  }
}

}  // namespace
}  // namespace tv::lib::testing
