// The stock-activity report: the current company's transactions of stock
// materials with their office, job, material (its department and
// supplier), client and stock balance.
#include "library/wizards/PrintStockActivityWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/PrintStockWizard_report.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_stock_activity_wizard {

WizardSpec StockActivityWizardSpec() {
  WizardSpec w = WizardDefaults("PrintStockActivityWizard", "STOCKACTIVITY", "STOCKACTIVITY", "STA");
  // The department and supplier are the material's (member 3); the balance
  // is the transaction's own.
  w.frame.view.joins = {{"OFFICE", "OfficeIDKey"},
                        {"ORDERS", "OrderIDKey"},
                        {"MATERIAL", "MaterialIDKey"},
                        ViewJoin{"DEPT", "DeptIDKey"}.On(3),
                        ViewJoin{"SUPPLIER", "SupplierIDKey"}.On(3),
                        {"CLIENT", "ClientIDKey"},
                        {"STOCKBALANCE", "StockBalanceIDKey"}};
  print_stock_wizard::StockOutputs(w);
  w.frame.output.spreadsheet_icon = ui::icon::Asterisk;
  w.query.load_error_icon = ui::icon::Asterisk;
  // Its structure's body is 10 wider and 650 shorter than the shared one's.
  w.body = {250, 710, 8260, 9900};
  w.header_width = 8260;
  // Keywords and owners belong to the material: a condition on them holds
  // when one of the transaction's material's does.
  // The client alias's fields are listed, but no link to them is known.
  w.query_files_not_offered = {"CLIA"};
  w.query.ChildOf("STA", "MaterialID", "MATERIALALIAS", "MTLA", {"WOR", "OWN"},
                  {{"KEYWORDLINKS", "MaterialIDKey", {"MTLA:MaterialID"}},
                   {"OWNERS", "MaterialIDKey", {"MTLA:MaterialID"}}});
  return w;
}

}  // namespace print_stock_activity_wizard

void PrintStockActivityWizard() {
  WizardFrame frame(print_stock_activity_wizard::StockActivityWizardSpec());
  frame.Run();
}

namespace print_stock_activity_wizard {
const WizardRows kRows{&StockActivityWizardSpec};
const Registration kRegistration = Exported<&PrintStockActivityWizard>("PrintStockActivityWizard");
}  // namespace print_stock_activity_wizard

}  // namespace tv::lib
