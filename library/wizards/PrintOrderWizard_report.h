#pragma once
// The job wizard report: jobs in the columns, groups and totals chosen in the
// report wizard, narrowed in the query wizard. The procedure, and the wizard
// spec its run uses.

namespace tv::lib {

void PrintOrderWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_order_wizard {
WizardSpec OrderWizardSpec();
}  // namespace print_order_wizard

}  // namespace tv::lib
