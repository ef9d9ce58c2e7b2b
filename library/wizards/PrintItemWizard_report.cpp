// The invoice-item report: the items of the current company's invoices and
// credit notes with their document, its contact, and their job.
#include "library/wizards/PrintItemWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/PrintEntryWizard_report.h"
#include "library/wizards/wizard_frame.h"

namespace tv::lib {
namespace print_item_wizard {

WizardSpec ItemWizardSpec() {
  WizardSpec w;
  w.procedure = "PrintItemWizard";
  w.wizard = w.procedure;
  // It keeps the entries report's printer memory, under that report's title.
  w.title = "PrintEntryWizard";
  w.tables = "ITEM";
  w.primary_file = "ITEMS";
  w.company_prefix = "ITM";
  // The contact is the document's (member 1), never whatever contact the
  // buffer last held.
  w.joins = {{"HEADER", "HeaderIDKey"},
             {"ORDERS", "OrderIDKey"},
             ViewJoin{"CONTACT", "ContactIDKey", {"HDR:ContactID"}}.On(1)};
  w.run_notices = true;
  print_entry_wizard::EntryHeader(w, 383);
  w.previewer = NumberedPreviewer(w.procedure, {18, 0, 1, 132, 128, 115}, 500, 10);
  PlainReportOutputs(w, "PrintEntryWizard", "Entry_wizard");
  return w;
}

}  // namespace print_item_wizard

void PrintItemWizard() {
  WizardFrame frame(print_item_wizard::ItemWizardSpec());
  frame.Run();
}

namespace print_item_wizard {
const Registration kRegistration = Exported<&PrintItemWizard>("PrintItemWizard");
}  // namespace print_item_wizard

}  // namespace tv::lib
