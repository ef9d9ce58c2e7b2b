#pragma once
// The stock-activity wizard report: the current company's transactions of
// stock materials with their office, job, material, client and stock
// balance. The procedure, and the wizard spec its run uses.

namespace tv::lib {

void PrintStockActivityWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_stock_activity_wizard {
WizardSpec StockActivityWizardSpec();
}  // namespace print_stock_activity_wizard

}  // namespace tv::lib
