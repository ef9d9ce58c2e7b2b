// The job costing report: each costing line of the current company's jobs,
// estimated against actual, with its labour, material, outwork, department
// and job.
#include "library/wizards/PrintCostingWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_costing_wizard {

WizardSpec CostingWizardSpec() {
  // A costing line belongs to its job's company; one whose job is gone
  // reads a blank job, company 0, and shows under every company.
  WizardSpec w = WizardDefaults("PrintCostingWizard", "COSTING", "COSTING", "ORD");
  // The department is the line's own (labour and outwork lines have one
  // without a material), else its material's.
  w.frame.view.joins = {
      {"OUTWORK", "OutworkIDKey"},   {"LABOUR", "LabourIDKey"},
      {"MATERIAL", "MaterialIDKey"}, ViewJoin{"DEPT", "DeptIDKey", {"CST:DeptID"}}.Else(3, {"MTL:DeptID"}),
      {"ORDERS", "OrderIDKey"},      ViewJoin{"SPECTEXT", "OrderIDKey"}.On(5).ToOne()};
  w.cancelled_query_ends_run = false;
  w.no_records.icon = ui::icon::Exclamation;
  // Its header names the query third, the page prompt and number fourth and
  // fifth, and each prompt before its stamp.
  w.header.query_desc = 3;
  w.header.page_prompt = 4;
  w.header.page_number = 5;
  w.header.date_prompt = 6;
  w.header.date_stamp = 7;
  w.header.time_prompt = 8;
  w.header.time_stamp = 9;
  // A changed width moves the right-hand texts and stretches the three
  // lines, the footer's too.
  w.adjust = {{12, 3},
              {13, 3},
              {10, 2},
              {11, 2},
              {8, 2},
              {7, 2},
              {6, 2},
              {4, 2},
              {5, 2},
              {9, 2},
              {kWizardFooterLine, 3}};
  w.progress_size_restored = true;
  w.frame.previewer.procedure = w.frame.procedure;
  w.frame.previewer.options = {18, 0, 25, 128, 128, 114};
  PlainReportOutputs(w, "PrintCostWizard", "Costing_wizard");
  return w;
}

}  // namespace print_costing_wizard

void PrintCostingWizard() {
  WizardFrame frame(print_costing_wizard::CostingWizardSpec());
  frame.Run();
}

namespace print_costing_wizard {
const WizardRows kRows{&CostingWizardSpec};
const Registration kRegistration = Exported<&PrintCostingWizard>("PrintCostingWizard");
}  // namespace print_costing_wizard

}  // namespace tv::lib
