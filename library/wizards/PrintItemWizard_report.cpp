// The invoice-item report: the items of the current company's invoices and
// credit notes with their document, its contact, and their job.
#include "library/wizards/PrintItemWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/PrintEntryWizard_report.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_item_wizard {

WizardSpec ItemWizardSpec() {
  WizardSpec w = WizardDefaults("PrintItemWizard", "ITEM", "ITEMS", "ITM");
  w.paper_value = WizardSpec::PaperValue::Units;
  // The contact is the document's (member 1), never whatever contact the
  // buffer last held.
  w.frame.view.joins = {{"HEADER", "HeaderIDKey"},
                        {"ORDERS", "OrderIDKey"},
                        ViewJoin{"CONTACT", "ContactIDKey", {"HDR:ContactID"}}.On(1)};
  w.frame.run_messages = true;
  print_entry_wizard::EntryHeader(w);
  w.frame.previewer = CorrectedPreviewer(NumberedPreviewer(w.frame.procedure, {18, 0, 1, 132, 128, 115}));
  // It keeps the entries report's printer memory, under that report's title.
  w.frame.previewer.report_title = "PrintEntryWizard";
  PlainReportOutputs(w, "PrintEntryWizard", "Entry_wizard");
  return w;
}

}  // namespace print_item_wizard

void PrintItemWizard() {
  WizardFrame frame(print_item_wizard::ItemWizardSpec());
  frame.Run();
}

namespace print_item_wizard {
const WizardRows kRows{&ItemWizardSpec};
const Registration kRegistration = Exported<&PrintItemWizard>("PrintItemWizard");
}  // namespace print_item_wizard

}  // namespace tv::lib
