#pragma once

namespace tv::lib {

void PrintEntryWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_entry_wizard {
WizardSpec EntryWizardSpec();
// The header numbering and adjustments it shares with the invoice-item report,
// whose footer line is `footer_line`.
void EntryHeader(WizardSpec& w, int footer_line);
}  // namespace print_entry_wizard

}  // namespace tv::lib
