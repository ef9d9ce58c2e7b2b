#pragma once

namespace tv::lib {

void PrintOrderitemWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_orderitem_wizard {
WizardSpec OrderitemWizardSpec();
}  // namespace print_orderitem_wizard

}  // namespace tv::lib
