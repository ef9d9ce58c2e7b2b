// The estimate-workings report: the calculation lines of estimates with
// their section and their estimate's client, contact, currency and
// specification texts.
#include "library/wizards/PrintWorkingWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_working_wizard {

WizardSpec WorkingWizardSpec() {
  // A working belongs to its estimate's company; one whose estimate is gone
  // reads a blank estimate, company 0, and shows under every company.
  WizardSpec w = WizardDefaults("PrintWorkingWizard", "WORKING", "WORKINGS", "QTE");
  // The estimate's own client, contact, currency and first specification
  // text (member 2), so each working appears once.
  w.frame.view.joins = {{"SECTIONS", "SectionIDKey"},
                        {"QUOTES", "QuoteIDKey"},
                        ViewJoin{"CURRENCY", "CurrencyKey"}.On(2),
                        ViewJoin{"CONTACT", "ContactIDKey"}.On(2),
                        ViewJoin{"CLIENT", "ClientIDKey"}.On(2),
                        ViewJoin{"SPECTEXT", "QuoteIDKey"}.On(2).ToOne()};
  w.cancelled_query_ends_run = false;
  w.no_records.icon = ui::icon::Exclamation;
  w.frame.previewer = CorrectedPreviewer(NumberedPreviewer(w.frame.procedure, {16, 0, 1, 132, 128, 115}));
  // Its documents carry the job report's subject, as the job wizards' do.
  PlainReportOutputs(w, "PrintOrderWizard", "Working_wizard");
  return w;
}

}  // namespace print_working_wizard

void PrintWorkingWizard() {
  WizardFrame frame(print_working_wizard::WorkingWizardSpec());
  frame.Run();
}

namespace print_working_wizard {
const WizardRows kRows{&WorkingWizardSpec};
const Registration kRegistration = Exported<&PrintWorkingWizard>("PrintWorkingWizard");
}  // namespace print_working_wizard

}  // namespace tv::lib
