// The stock labels run in the process over the demo data: labels per
// tagged material, or per tagged balance of it with its own warehouse; the
// labels per item and the start position from the criteria window, kept in
// the local INI file; the host's balance tags left as they were.
#include <algorithm>

#include "library/framework/tag_sets.h"
#include "library/listings/works/PrintStockLabels_report.h"
#include "modules/dictionary/tags.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

constexpr std::int32_t kMaterials = tagset::kMaterials;
constexpr std::int32_t kBalances = tagset::kStockBalances;

class StockLabelsTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintStockLabels_report"});
    for (auto set : {kMaterials, kBalances}) dict::NEWTAG_PTRM(set);
    dict::R_D = {};
  }
  void TearDown() override {
    for (auto set : {kMaterials, kBalances}) dict::NEWTAG_PTRM(set);
    LabourTest::TearDown();
  }
  // The labels' "code batch warehouse" lines, pages cut by "Page".
  std::vector<std::string> Run(const std::vector<std::int32_t>& materials,
                               const std::vector<std::int32_t>& balances, int per_item, int offset) {
    for (auto id : materials) dict::SetTag_PtrM(kMaterials, id);
    for (auto id : balances) dict::SetTag_PtrM(kBalances, id);
    const std::string ini(dict::GLO::LocalINIFile.view());
    PutIni("PrintStockLabels", "NoLabels", Value(per_item), ini);
    PutIni("PrintStockLabels", "LabelOffset", Value(offset), ini);
    std::string error;
    auto script = ui::Script::Parse(
        "press ?PAUSE\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintStockLabels();
    std::vector<std::string> labels;
    std::istringstream lines(ReadText(dir_ / "out.txt"));
    std::string code;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string bar, first;
      words >> bar >> first;
      if (first == "SILK170" || first == "FSC300") code = first;
      if (line.find("Batch:") != std::string::npos) {
        const auto at = line.find("Warehouse:");
        std::string house = at == std::string::npos ? "" : std::string(Trim(line.substr(at + 10)));
        if (!house.empty() && house.back() == '|') house.pop_back();
        std::istringstream b(line.substr(line.find("Batch:") + 6));
        std::string batch;
        b >> batch;
        if (batch == "Warehouse:") batch.clear();
        labels.push_back(code + " " + batch + " " + std::string(Trim(house)));
      }
      if (line.find("Page ") != std::string::npos) labels.push_back("--page--");
    }
    return labels;
  }
};

TEST_F(StockLabelsTest, PerTaggedBalanceWithItsOwnWarehouseOrPerMaterial) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> balances;
    int per_item;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // Dock before Main (warehouse order); the untagged Annex batch has
      // none; the batch in no warehouse shows none after one that had one.
      {"a label a tagged balance",
       {24001, 24002, 24004},
       1,
       {"SILK170 B-1002 Dock store", "SILK170 B-1001 Main store", "FSC300 B-2001 "}},
      {"two labels a balance, none for a material without a tagged balance",
       {24002},
       2,
       {"SILK170 B-1002 Dock store", "SILK170 B-1002 Dock store"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = Run({13001, 13002}, c.balances, c.per_item, 1);
    got.erase(std::remove(got.begin(), got.end(), "--page--"), got.end());
    EXPECT_EQ(got, c.labels);
    // The balances stay tagged in the host; the materials were consumed.
    EXPECT_EQ(dict::CNTTAG_PTRM(kBalances), static_cast<std::int32_t>(c.balances.size()));
    EXPECT_EQ(dict::CNTTAG_PTRM(kMaterials), 0);
    dict::NEWTAG_PTRM(kBalances);
  }
}

TEST_F(StockLabelsTest, MaterialLabelsFromTheStartPosition) {
  // Without tagged balances: three labels for each of three materials; the first sheet
  // starts at its fourth position, so it holds three labels fewer.
  auto first_sheet = [](const std::vector<std::string>& labels) {
    return std::find(labels.begin(), labels.end(), "--page--") - labels.begin();
  };
  const auto whole = Run({13001, 13002, 13004}, {}, 3, 1);
  const auto got = Run({13001, 13002, 13004}, {}, 3, 4);
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& l) { return l != "--page--"; }), 9);
  ASSERT_GT(first_sheet(whole), 3);
  EXPECT_EQ(first_sheet(got), first_sheet(whole) - 3);
  // The criteria are kept for the next run.
  const std::string ini(dict::GLO::LocalINIFile.view());
  EXPECT_EQ(GetIniLong("PrintStockLabels", "NoLabels", 0, ini), 3);
  EXPECT_EQ(GetIniLong("PrintStockLabels", "LabelOffset", 0, ini), 4);
}

}  // namespace
}  // namespace tv::lib::testing
