#pragma once

namespace tv::lib {

void PrintQuoteWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_quote_wizard {
WizardSpec QuoteWizardSpec();
}  // namespace print_quote_wizard

}  // namespace tv::lib
