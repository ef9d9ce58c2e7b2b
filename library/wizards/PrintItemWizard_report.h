#pragma once
// The invoice-item wizard report: the items of the current company's
// invoices and credit notes with their document, its contact and their job.
// The procedure, and the wizard spec its run uses.

namespace tv::lib {

void PrintItemWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_item_wizard {
WizardSpec ItemWizardSpec();
}  // namespace print_item_wizard

}  // namespace tv::lib
