// The estimate report: estimates of the current company with their five
// quantity blocks, client, contact, currency, specification texts and
// mark-up, in the columns, groups and totals chosen in the report wizard and
// narrowed in the query wizard.
#include "library/wizards/PrintQuoteWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_quote_wizard {

WizardSpec QuoteWizardSpec() {
  WizardSpec w = WizardDefaults("PrintQuoteWizard", "QUOTE", "QUOTES", "QTE");
  // The mark-up columns and conditions are the estimate's own mark-up: a
  // code without a row leaves them blank rather than showing another's.
  w.frame.view.joins = {{"CURRENCY", "CurrencyKey"},
                        {"CONTACT", "ContactIDKey"},
                        {"CLIENT", "ClientIDKey"},
                        ViewJoin{"SPECTEXT", "QuoteIDKey"}.ToOne(),
                        ViewJoin{"MARKUP", "MarkupKey", {"QTE:Markup"}}.ToOne()};
  // Leaving the query wizard asks for no narrowing: the report runs with
  // the query as the wizard left it.
  w.cancelled_query_ends_run = false;
  w.paper_value = WizardSpec::PaperValue::Units;
  w.no_records.icon = ui::icon::Exclamation;
  w.frame.previewer = CorrectedPreviewer(NumberedPreviewer(w.frame.procedure, {16, 0, 1, 132, 128, 115}));
  PlainReportOutputs(w, w.frame.procedure, "Quote_wizard");
  return w;
}

}  // namespace print_quote_wizard

void PrintQuoteWizard() {
  WizardFrame frame(print_quote_wizard::QuoteWizardSpec());
  frame.Run();
}

namespace print_quote_wizard {
const WizardRows kRows{&QuoteWizardSpec};
const Registration kRegistration = Exported<&PrintQuoteWizard>("PrintQuoteWizard");
}  // namespace print_quote_wizard

}  // namespace tv::lib
