#pragma once
// The shop-floor entries wizard report: time, material and outwork entries of
// the current company with their department, labour, material, outwork,
// costing line and job. The procedure, the wizard spec its run uses and the
// header it shares with the invoice-item report.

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
