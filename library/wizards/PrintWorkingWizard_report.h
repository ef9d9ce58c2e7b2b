#pragma once

namespace tv::lib {

void PrintWorkingWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_working_wizard {
WizardSpec WorkingWizardSpec();
}  // namespace print_working_wizard

}  // namespace tv::lib
