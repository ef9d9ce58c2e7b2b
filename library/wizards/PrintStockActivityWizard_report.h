#pragma once

namespace tv::lib {

void PrintStockActivityWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_stock_activity_wizard {
WizardSpec StockActivityWizardSpec();
}  // namespace print_stock_activity_wizard

}  // namespace tv::lib
