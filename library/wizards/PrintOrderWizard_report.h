#pragma once

namespace tv::lib {

void PrintOrderWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_order_wizard {
WizardSpec OrderWizardSpec();
}  // namespace print_order_wizard

}  // namespace tv::lib
