// The invoice-item report: each item with its own document's contact, the
// current company's only, under the entries report's printer memory.
#include <fstream>

#include "library/wizards/PrintItemWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_item_wizard::ItemWizardSpec;

// Each test hands ItemWizardSpec, a column choice and a query to RunProbe, then compares what the
// returned probe recorded. The company number and the default printer are shared state that
// outlives a run, so the tests set them before it.
class ItemWizardTest : public WizardProbeTest {};

constexpr const char* kItemColumns = "columns HDR:REFERENCE,ITM:DESCRIPTION,CON:NAME,ITM:TOTAL; sort #1";
constexpr const char* kJuneItems = "ITM:Date >= 2025-06-01";

// The contact columns show the document's contact, item after item, also
// when the document before had another.
TEST_F(ItemWizardTest, EachItemShowsItsDocumentsContact) {
  struct Case {
    std::int32_t company;
    std::vector<std::vector<std::string>> printed;  // document, contact
  } cases[] = {
      {1,
       {{"INV43001", "Nora Ledger"},
        {"INV43001", "Nora Ledger"},
        {"INV43002", "Omar Tills"},
        {"CRN43003", "Pia Coupon"}}},
      {2, {{"RS43004", "Quinn Riverside"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe = RunProbe(ItemWizardSpec(), {"HDR:Reference", "CON:Name"}, kItemColumns, kJuneItems);
    EXPECT_EQ(probe->printed, c.printed);
  }
  // The company number is global, so company 2 from the last case would otherwise still filter
  // later runs.
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

TEST_F(ItemWizardTest, PrinterMemoryHeaderAndFooter) {
  // The stream is a temporary: it closes at the end of this statement, so the settings are on disk
  // before the run starts.
  std::ofstream(dir_ / "local.ini") << "[PrintEntryWizard15]\nPRN_Device=Entries laser\nPRN_Port=LPT9\n"
                                       "[PrintItemWizard15]\nPRN_Device=Wrong laser\nPRN_Port=LPT8\n";
  report::Printer::Default().device = "Office laser";
  auto probe = RunProbe(ItemWizardSpec(), {}, kItemColumns, kJuneItems);
  // Title and procedure differ here: the printer memory goes by the title, while the preview note
  // names the procedure.
  EXPECT_EQ(probe->previewer_group.LSIREPORTTITLE.clipped(), "PrintEntryWizard");
  EXPECT_EQ(probe->previewer_group.LSIPROCEDURENAME.clipped(), "PrintItemWizard");
  EXPECT_TRUE(Noted("preview of PrintItemWizard,"));
  EXPECT_EQ(report::Printer::Default().device, "Office laser") << "given back after the run";
  EXPECT_EQ(probe->footers, (std::vector<int>{382}));
  ASSERT_TRUE(probe->header.count(3));
  EXPECT_EQ(probe->header.at(3).use, "LOC:QueryDesc");
  // Asserted first because indexing a vector is unchecked; entry 8 is the ninth of eleven, control
  // 383 in footer band 382.
  ASSERT_EQ(probe->adjustments.size(), 11u);
  EXPECT_EQ(probe->adjustments[8], (std::pair<int, int>{383, 3}));
}

}  // namespace
}  // namespace tv::lib::testing
