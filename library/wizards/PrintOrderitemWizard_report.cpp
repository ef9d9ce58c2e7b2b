// The job-item report: the items of jobs with their job, delivery point,
// layer and material.
#include "library/wizards/PrintOrderitemWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/job_wizards.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_orderitem_wizard {

WizardSpec OrderitemWizardSpec() {
  WizardSpec w = JobWizardDefaults("PrintOrderitemWizard", "ORDERITEM", "ORDERITEMS", "Orderitem_wizard");
  w.paper_value = WizardSpec::PaperValue::Units;
  // Its own notices warn, and its header names the report in navy and the
  // query in maroon.
  w.no_records.icon = ui::icon::Exclamation;
  w.frame.output.spreadsheet_icon = ui::icon::Exclamation;
  report::FontSpec title;
  title.size = 11;
  title.weight = 700;
  title.italic = true;
  title.colour = 0x800000;  // navy, as 0x00BBGGRR
  w.report_desc_font = title;
  report::FontSpec query;
  query.colour = 0x000080;  // maroon
  w.query_desc_font = query;
  // An item's own delivery point, not the job's first; the contact and the
  // specification are the job's (member 1).
  w.frame.view.joins = {{"ORDERS", "OrderIDKey"},
                        ViewJoin{"CONTACT", "ContactIDKey"}.On(1),
                        ViewJoin{"SPECTEXT", "OrderIDKey"}.On(1).ToOne(),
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
const WizardRows kRows{&OrderitemWizardSpec};
const Registration kRegistration = Exported<&PrintOrderitemWizard>("PrintOrderitemWizard");
}  // namespace print_orderitem_wizard

}  // namespace tv::lib
