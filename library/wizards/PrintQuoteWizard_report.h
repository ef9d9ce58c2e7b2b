#pragma once
// The estimate wizard report: estimates of the current company with their
// quantity blocks, client, contact, currency, specification texts and
// mark-up. The procedure, and the wizard spec its run uses.

namespace tv::lib {

void PrintQuoteWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_quote_wizard {
WizardSpec QuoteWizardSpec();
}  // namespace print_quote_wizard

}  // namespace tv::lib
