// The stock-activity report: the transactions of stock materials with their
// own stock balance, the current company's only; keyword and owner
// conditions asked of the material.
#include "library/wizards/PrintStockActivityWizard_report.h"

#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_stock_activity_wizard::StockActivityWizardSpec;

class StockActivityWizardTest : public WizardProbeTest {};

constexpr const char* kActivityColumns = "columns STA:DATE,MTL:CODE,STB:ONHAND,STA:QUANTITY; sort #1";

TEST_F(StockActivityWizardTest, StockTransactionsWithTheirBalance) {
  struct Case {
    const char* query;
    std::int32_t company;
    bool child;
    std::vector<std::vector<std::string>> printed;  // material, balance on hand, quantity
  } cases[] = {
      {"STA:Date >= 2025-06-01", 1, false,
       {{"ST-SILK90", "7500", "10000"},
        {"ST-SILK90", "7500", "-2500"},
        {"ST-BOARD", "380", "500"},
        {"ST-BOARD", "380", "-120"},
        {"ST-BOND80", "19990", "-10"}}},
      {"wor:Keyword = 'recycled' and STA:Date >= 2025-06-01", 1, true,
       {{"ST-SILK90", "7500", "10000"},
        {"ST-SILK90", "7500", "-2500"},
        {"ST-BOARD", "380", "500"},
        {"ST-BOARD", "380", "-120"}}},
      {"STA:Date >= 2025-06-01", 2, false, {{"RS-CARD", "300", "300"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe =
        RunProbe(StockActivityWizardSpec(), {"MTL:Code", "STB:OnHand", "STA:Quantity"}, kActivityColumns, c.query);
    EXPECT_EQ(probe->printed, c.printed);
    EXPECT_EQ(probe->child_query, c.child);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The client alias's fields are not offered: a condition on one is refused
// by the query wizard, saying which, and nothing runs.
TEST_F(StockActivityWizardTest, ClientAliasConditionsAreRefused) {
  auto probe = RunProbe(StockActivityWizardSpec(), {}, kActivityColumns, "CLIA:Name = 'Acme'", false);
  EXPECT_TRUE(probe->printed.empty());
  const auto shown = MessageTexts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("CLIA:Name"), std::string::npos) << shown[0];
  EXPECT_EQ(dict::GlobalResponse, 2);
}

TEST_F(StockActivityWizardTest, NoRecordsInforms) {
  RunProbe(StockActivityWizardSpec(), {}, kActivityColumns, "STA:Reference = 'NONE'", false);
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No Records Found!");
  EXPECT_EQ(shown[0].icon, ui::icon::Asterisk);
}

}  // namespace
}  // namespace tv::lib::testing
