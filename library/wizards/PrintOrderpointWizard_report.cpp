// The delivery-point report: every delivery point with its job and contact,
// or (any text in the argument) the points of the job in the caller's
// record buffer.
#include "library/wizards/PrintOrderpointWizard_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/wizards/job_wizards.h"
#include "library/wizards/wizard_rows.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_orderpoint_wizard {

WizardSpec OrderpointWizardSpec(bool job_mode) {
  WizardSpec w = JobWizardDefaults("PrintOrderpointWizard", "ORDERPOINT", "ORDERPOINTS", "Order_wizard");
  // Each point shows its own job, not whatever job the buffer held.
  w.frame.view.joins = {{"ORDERS", "OrderIDKey"}, {"CONTACT", "ContactIDKey"}};
  // Conditions on the job's document lines ask whether one of them holds.
  w.query.child_prefixes = {"ITM"};
  w.query.child_view.primary = "ITEMS";
  w.query.child_key = "ITM:OrderIDTypeDateKey";
  w.query.link = "ITM:OrderID = ORDP:OrderID";
  w.query_mode = job_mode ? QueryMode::None : QueryMode::Always;
  return w;
}

}  // namespace print_orderpoint_wizard

void PrintOrderpointWizard(std::string_view mode) {
  const bool job_mode = !Trim(mode).empty();
  // The job is the caller's, read before the view fills the buffer.
  const std::int32_t job = tv::dictionary::ORD.OrderID;
  WizardFrame frame(print_orderpoint_wizard::OrderpointWizardSpec(job_mode));
  if (job_mode) frame.SetJobFilter(filter_id::k2OrderIDFilter, "ORDP:OrderID = " + std::to_string(job));
  frame.Run();
}

namespace print_orderpoint_wizard {
const WizardRows kRows{[] { return OrderpointWizardSpec(false); }};
const WizardRows kJobRows{[] { return OrderpointWizardSpec(true); }};
const Registration kRegistration = Exported<&PrintOrderpointWizard>("PrintOrderpointWizard");
}  // namespace print_orderpoint_wizard

}  // namespace tv::lib
