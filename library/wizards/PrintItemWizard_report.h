#pragma once

namespace tv::lib {

void PrintItemWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_item_wizard {
WizardSpec ItemWizardSpec();
}  // namespace print_item_wizard

}  // namespace tv::lib
