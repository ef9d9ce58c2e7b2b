// The job report: jobs with the columns, groups and totals chosen in the
// report wizard, narrowed in the query wizard.
#include "library/wizards/PrintOrderWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/job_wizards.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_order_wizard {

WizardSpec OrderWizardSpec() {
  WizardSpec w = JobWizardDefaults("PrintOrderWizard", "ORDER", "ORDERS", "Order_wizard");
  w.frame.company_prefix = "ORD";
  // Each job once: its first delivery point and its specification text join
  // before the filters, so a job without one prints those columns blank.
  w.frame.view.joins = {{"CONTACT", "ContactIDKey"},
                        {"CURRENCY", "CurrencyKey"},
                        {"CLIENT", "ClientIDKey"},
                        {"DEPT", "DeptIDKey"},
                        ViewJoin{"SPECTEXT", "OrderIDKey"}.ToOne(),
                        ViewJoin{"ORDERPOINTS", "OrderIDKey"}.ToOne()};
  return w;
}

}  // namespace print_order_wizard

void PrintOrderWizard() {
  WizardFrame frame(print_order_wizard::OrderWizardSpec());
  frame.Run();
}

namespace print_order_wizard {
const WizardRows kRows{&OrderWizardSpec};
const Registration kRegistration = Exported<&PrintOrderWizard>("PrintOrderWizard");
}  // namespace print_order_wizard

}  // namespace tv::lib
