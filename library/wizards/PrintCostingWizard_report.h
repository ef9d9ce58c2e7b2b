#pragma once

namespace tv::lib {

void PrintCostingWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_costing_wizard {
WizardSpec CostingWizardSpec();
}  // namespace print_costing_wizard

}  // namespace tv::lib
