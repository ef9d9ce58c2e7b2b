#pragma once
// The job-item wizard report: the items of jobs with their job, delivery
// point, layer and material. The procedure, and the wizard spec its run
// uses.

namespace tv::lib {

void PrintOrderitemWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_orderitem_wizard {
WizardSpec OrderitemWizardSpec();
}  // namespace print_orderitem_wizard

}  // namespace tv::lib
