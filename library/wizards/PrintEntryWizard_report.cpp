// The shop-floor entries report: time, material and outwork entries of the
// current company with their department, labour, material, outwork,
// costing line and job.
#include "library/wizards/PrintEntryWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_entry_wizard {

// The header the entries and invoice items share: the query third, the page
// fourth and fifth, each prompt before its stamp; a changed width moves the
// right-hand texts and stretches the footer's line and both header lines.
void EntryHeader(WizardSpec& w) {
  w.header.query_desc = 3;
  w.header.page_prompt = 4;
  w.header.page_number = 5;
  w.header.date_prompt = 6;
  w.header.date_stamp = 7;
  w.header.time_prompt = 8;
  w.header.time_stamp = 9;
  w.adjust = {{5, 2},  {7, 2}, {8, 2}, {10, 2}, {11, 2}, {6, 2}, {9, 2}, {4, 2}, {kWizardFooterLine, 3},
              {12, 3}, {13, 3}};
}

WizardSpec EntryWizardSpec() {
  WizardSpec w = WizardDefaults("PrintEntryWizard", "ENTRY", "ENTRIES", "ENT");
  // The specification texts are the job's (member 6), its first only.
  w.frame.view.joins = {{"DEPT", "DeptIDKey"},
                        {"OUTWORK", "OutworkIDKey"},
                        {"LABOUR", "LabourIDKey"},
                        {"MATERIAL", "MaterialIDKey"},
                        {"COSTING", "CostingIDKey"},
                        {"ORDERS", "OrderIDKey"},
                        ViewJoin{"SPECTEXT", "OrderIDKey"}.On(6).ToOne()};
  // Three fields have a control but no catalogue column: never offered.
  w.fields_not_offered = {"LBR:CATEGORY", "ORD:PAPERMARKUP", "ORD:CURRENCY"};
  // The closing notices say whether the report was empty or cancelled.
  w.frame.run_messages = true;
  EntryHeader(w);
  w.frame.previewer = CorrectedPreviewer(NumberedPreviewer(w.frame.procedure, {18, 0, 1, 132, 128, 115}));
  PlainReportOutputs(w, "PrintEntryWizard", "Entry_wizard");
  return w;
}

}  // namespace print_entry_wizard

void PrintEntryWizard() {
  WizardFrame frame(print_entry_wizard::EntryWizardSpec());
  frame.Run();
}

namespace print_entry_wizard {
const WizardRows kRows{&EntryWizardSpec};
const Registration kRegistration = Exported<&PrintEntryWizard>("PrintEntryWizard");
}  // namespace print_entry_wizard

}  // namespace tv::lib
