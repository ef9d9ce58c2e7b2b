// The stock report: the current company's stock-controlled materials with
// their supplier and department; conditions on keywords, owners and
// suppliers ask whether one of the material's holds.
#include "library/wizards/PrintStockWizard_report.h"

#include "library/framework/exports.h"
#include "library/wizards/wizard_frame.h"
#include "library/wizards/wizard_rows.h"

namespace tv::lib {
namespace print_stock_wizard {

// The previewer and outputs the stock and stock-activity reports share.
void StockOutputs(WizardSpec& w) {
  w.frame.previewer = NumberedPreviewer(w.frame.procedure, {18, 0, 0, 128, 128, 114});
  w.frame.previewer.up_pages = false;
  PlainReportOutputs(w, "PrintStockQuery", "Stock_wizard");
  // Materials that are not stock never show, whatever the sort or query.
  w.base_filter = "MTL:Stock=1";
}

WizardSpec StockWizardSpec() {
  WizardSpec w = WizardDefaults("PrintStockWizard", "STOCK", "MATERIAL", "MTL");
  w.paper_value = WizardSpec::PaperValue::Units;
  w.frame.view.joins = {{"SUPPLIER", "SupplierIDKey"}, {"DEPT", "DeptIDKey"}};
  w.no_records.icon = ui::icon::Exclamation;
  StockOutputs(w);
  // A material has many keywords and owners: a condition on them holds when
  // one of the material's does.
  w.query.ChildOf("MTL", "MaterialID", "MATERIALALIAS", "MTLA", {"SUP", "WOR", "OWN"},
                  {{"SUPPLIER", "SupplierIDKey", {"MTLA:SupplierID"}},
                   {"KEYWORDLINKS", "MaterialIDKey", {"MTLA:MaterialID"}},
                   {"OWNERS", "MaterialIDKey", {"MTLA:MaterialID"}}});
  return w;
}

}  // namespace print_stock_wizard

void PrintStockWizard() {
  WizardFrame frame(print_stock_wizard::StockWizardSpec());
  frame.Run();
}

namespace print_stock_wizard {
const WizardRows kRows{&StockWizardSpec};
const Registration kRegistration = Exported<&PrintStockWizard>("PrintStockWizard");
}  // namespace print_stock_wizard

}  // namespace tv::lib
