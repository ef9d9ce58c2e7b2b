#pragma once

namespace tv::lib {

void PrintEntryWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_entry_wizard {
WizardSpec EntryWizardSpec();
// The header numbering and adjustments it shares with the invoice-item report.
void EntryHeader(WizardSpec& w);
}  // namespace print_entry_wizard

}  // namespace tv::lib
