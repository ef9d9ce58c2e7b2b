#pragma once
// The stock wizard report: the current company's stock-controlled materials
// with their supplier and department. The procedure, the wizard spec its run
// uses and the outputs and filter it shares with the stock-activity report.

namespace tv::lib {

void PrintStockWizard();

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_stock_wizard {
WizardSpec StockWizardSpec();
// The previewer, outputs, query settings and base filter it shares with the
// stock-activity report.
void StockOutputs(WizardSpec& w);
}  // namespace print_stock_wizard

}  // namespace tv::lib
