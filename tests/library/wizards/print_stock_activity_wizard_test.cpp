// The stock-activity report: the transactions of stock materials with their
// own stock balance, the current company's only; keyword and owner
// conditions asked of the material.
#include "library/wizards/PrintStockActivityWizard_report.h"
#include "library/wizards/PrintStockWizard_report.h"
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
      {"STA:Date >= 2025-06-01",
       1,
       false,
       {{"ST-SILK90", "7500", "10000"},
        {"ST-SILK90", "7500", "-2500"},
        {"ST-BOARD", "380", "500"},
        {"ST-BOARD", "380", "-120"},
        {"ST-BOND80", "19990", "-10"}}},
      {"wor:Keyword = 'recycled' and STA:Date >= 2025-06-01",
       1,
       true,
       {{"ST-SILK90", "7500", "10000"},
        {"ST-SILK90", "7500", "-2500"},
        {"ST-BOARD", "380", "500"},
        {"ST-BOARD", "380", "-120"}}},
      {"STA:Date >= 2025-06-01", 2, false, {{"RS-CARD", "300", "300"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe = RunProbe(StockActivityWizardSpec(), {"MTL:Code", "STB:OnHand", "STA:Quantity"},
                          kActivityColumns, c.query);
    EXPECT_EQ(probe->printed, c.printed);
    EXPECT_EQ(probe->child_query, c.child);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The balance's dates, times and decimals have no picture of their own:
// they print in their type's; the body and header are the wizard's own.
TEST_F(StockActivityWizardTest, BalanceFieldsPrintInTheirTypesPictures) {
  auto probe =
      RunProbe(StockActivityWizardSpec(), {},
               "columns STA:REFERENCE,STB:BATCHDATE,STB:BATCHTIME,STB:ONHAND,STB:COST", "STA:Quantity <> 0");
  EXPECT_EQ(probe->column_pictures, (std::map<std::string, std::string>{{"STA:REFERENCE", "@s20"},
                                                                        {"STB:BATCHDATE", "@d17"},
                                                                        {"STB:BATCHTIME", "@t7"},
                                                                        {"STB:ONHAND", "@n-15.2"},
                                                                        {"STB:COST", "@n-20.4"}}));
  const auto shared =
      RunProbe(print_stock_wizard::StockWizardSpec(), {}, "columns MTL:CODE", "MTL:Code <> ''");
  EXPECT_EQ(probe->body[0], shared->body[0]);
  EXPECT_EQ(probe->body[1], shared->body[1]);
  EXPECT_EQ(probe->body[2], shared->body[2] + 10);
  EXPECT_EQ(probe->body[3], shared->body[3] - 650);
  EXPECT_EQ(probe->header_width, shared->header_width + 10);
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
