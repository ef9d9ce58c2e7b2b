#pragma once
// The job costing wizard report: each costing line of the current company's
// jobs, estimated against actual, with its labour, material, outwork,
// department and job. The procedure, and the wizard spec its run uses.

namespace tv::lib {

void PrintCostingWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_costing_wizard {
WizardSpec CostingWizardSpec();
}  // namespace print_costing_wizard

}  // namespace tv::lib
