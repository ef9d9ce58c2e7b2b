#pragma once
// The estimate-workings wizard report: the calculation lines of estimates
// with their section and their estimate's client, contact, currency and
// specification texts. The procedure, and the wizard spec its run uses.

namespace tv::lib {

void PrintWorkingWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_working_wizard {
WizardSpec WorkingWizardSpec();
}  // namespace print_working_wizard

}  // namespace tv::lib
