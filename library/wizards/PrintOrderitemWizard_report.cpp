// The job-item report: the items of jobs with their job, delivery point,
// layer and material.
#include "library/wizards/PrintOrderitemWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/job_wizards.h"

namespace tv::lib {
namespace print_orderitem_wizard {

WizardSpec OrderitemWizardSpec() {
  WizardSpec w = JobWizardBase("PrintOrderitemWizard", "Orderitem_wizard");
  w.tables = "ORDERITEM";
  w.footer_band = 496;
  w.footer_line = 497;
  w.primary_file = "ORDERITEMS";
  // An item's own delivery point, not the job's first.
  w.joins = {{"ORDERS", "OrderIDKey"},
             {"CONTACT", "ContactIDKey", {}, 0},
             {"SPECTEXT", "OrderIDKey", {}, 0, true},
             {"ORDERPOINTS", "OrderPointIDKey"},
             {"LAYERS", "LayerIDKey"},
             {"MATERIAL", "MaterialIDKey"}};
  return w;
}

}  // namespace print_orderitem_wizard

void PrintOrderitemWizard() {
  WizardFrame frame(print_orderitem_wizard::OrderitemWizardSpec());
  frame.Run();
}

namespace print_orderitem_wizard {
const Registration kRegistration = Exported<&PrintOrderitemWizard>("PrintOrderitemWizard");
}  // namespace print_orderitem_wizard

}  // namespace tv::lib
