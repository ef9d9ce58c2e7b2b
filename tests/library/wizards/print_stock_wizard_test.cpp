// The stock report: stock materials only, under every sort; conditions on
// keywords, owners and suppliers asked of the material through the child
// query, chosen by the labels the condition names.
#include <set>

#include "library/wizards/PrintStockWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_stock_wizard::StockWizardSpec;

class StockWizardTest : public WizardProbeTest {};

constexpr const char* kStockColumns = "columns MTL:CODE,MTL:DESCRIPTION,SUP:NAME";

std::set<std::string> Codes(const WizardProbe& p) {
  std::set<std::string> out;
  for (const auto& r : p.printed) out.insert(r.at(0));
  return out;
}

// The labels a condition names decide where it goes, in any case; a prefix
// inside a quoted constant names no file.
TEST_F(StockWizardTest, ChildConditionsByTheLabelsTheyName) {
  struct Case {
    const char* query;
    bool child;
    std::set<std::string> codes;
  } cases[] = {
      {"WOR:Keyword = 'recycled'", true, {"ST-SILK90", "ST-BOARD"}},
      {"wor:keyword = 'recycled'", true, {"ST-SILK90", "ST-BOARD"}},
      {"Wor:Keyword = 'premium' and MTL:Code = 'ST-FOIL'", true, {"ST-FOIL"}},
      {"OWN:ClientID = 1 and MTL:Code >= 'ST-'", true, {"ST-ENV-DL"}},
      {"SUP:Name = 'Northgate Card Co' and MTL:Code >= 'ST-'", true, {"ST-BOARD", "ST-ENV-DL", "ST-FOIL"}},
      {"MTL:Description = 'WOR:Keyword' or MTL:Code = 'ST-INK-C'", false, {"ST-INK-C"}},
      {"MTL:Code = 'own:1' or MTL:Code = 'ST-BOND80'", false, {"ST-BOND80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto probe = RunProbe(StockWizardSpec(), {"MTL:Code"}, kStockColumns, c.query);
    EXPECT_EQ(Codes(*probe), c.codes);
    EXPECT_EQ(probe->child_query, c.child);
  }
}

// A material that is not stock never shows, whatever the order the user
// picks; nor does another company's.
TEST_F(StockWizardTest, OnlyStockMaterialsUnderEverySort) {
  std::string error;
  const auto sorts = wizards::LoadSortChoices("STOCK", error);
  ASSERT_EQ(error, "");
  for (std::size_t n = 1; n <= sorts.size(); ++n) {
    SCOPED_TRACE(sorts[n - 1].caption);
    auto probe =
        RunProbe(StockWizardSpec(), {"MTL:Code"}, std::string(kStockColumns) + "; sort #" + std::to_string(n),
                 "WOR:Keyword = 'recycled'");
    EXPECT_EQ(Codes(*probe), (std::set<std::string>{"ST-SILK90", "ST-BOARD"}));
  }
  auto probe =
      RunProbe(StockWizardSpec(), {"MTL:Code"}, kStockColumns, "MTL:Code >= 'NS-' and MTL:Code < 'NT'");
  EXPECT_TRUE(probe->printed.empty());
}

// A sort order the table gives no caption is offered under its expression,
// and can be picked by it.
TEST_F(StockWizardTest, AnUncaptionedSortShowsItsExpression) {
  std::string error;
  const auto sorts = wizards::LoadSortChoices("STOCK", error);
  ASSERT_EQ(error, "");
  std::size_t blank = 0;
  for (std::size_t n = 1; n <= sorts.size(); ++n)
    if (sorts[n - 1].caption.find_first_not_of(' ') == std::string::npos) blank = n;
  ASSERT_NE(blank, 0u);
  auto probe =
      RunProbe(StockWizardSpec(), {"MTL:Code"},
               std::string(kStockColumns) + "; sort MTL:CLIENTID,UPPER(MTL:CODE)", "MTL:Code >= 'ST-'");
  EXPECT_TRUE(Noted("#" + std::to_string(blank) + " MTL:CLIENTID,UPPER(MTL:CODE)"));
  EXPECT_EQ(probe->Column(0).size(), 6u);
}

// An empty run says "No Records Found!" with the exclamation icon, and
// nothing after it; the previewer gets no corrections and no two- or
// four-up pages.
TEST_F(StockWizardTest, NoRecordsAndPreviewer) {
  auto probe = RunProbe(StockWizardSpec(), {"MTL:Code"}, kStockColumns, "MTL:Code = 'NS-VINYL'", false);
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No Records Found!");
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[0].icon, ui::icon::Exclamation);

  probe = RunProbe(StockWizardSpec(), {"MTL:Code"}, kStockColumns, "MTL:Code = 'ST-FOIL'");
  const auto& g = probe->previewer_group;
  EXPECT_EQ(static_cast<std::int32_t>(g.LSIUPWIDTH2), 0);
  EXPECT_EQ(static_cast<std::int16_t>(g.LSIUPPAPER4), 0);
  EXPECT_EQ(static_cast<std::int16_t>(g.LSICOLCORRECTION), 0);
  EXPECT_EQ(StockWizardSpec().frame.previewer.options,
            (std::array<std::uint8_t, 6>{18, 0, 0, 128, 128, 114}));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace tv::lib::testing
