#pragma once
// What every quotation letter of an estimate does on the document frame,
// detailed or summary: the estimate's records fetched afresh, the supplier
// of a request for quotation, the approval gate's exemption, the price
// lines, the specification lines, the web-portal row and the
// customer-relations link. A letter's procedure file adds its design
// choice and its bands.
#include <cstdint>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/quotes/PrintDetailedQuotes_report.h"
#include "library/documents/quotes/price_lines.h"

namespace tv::lib {

class QuotationLetter : public DocumentFrame {
 public:
  QuotationLetter(DocumentSpec spec, const OutputRequest& request, DetailedQuoteArgs args);

 protected:
  void OpenFiles() override;
  // Beyond the kind's rows: the tab texts of the window's estimates, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.window().ids()); }
  bool GateExempt() override;
  void FetchRelated() override;
  void FillRow(DocumentRow& row) override;
  int WebTasks(const DocumentRow&) override;
  void LinkDocument() override;
  std::vector<CatalogueLocal> CatalogueLocals() override;

  // Whether the letter is a request for quotation to the supplier in the buffer.
  bool SupplierRequest() const { return args_.request_for_quote == 1; }
  // The estimate's price lines by `style` (columns level in the design's
  // own controls); `workings` as PriceLineInputs says. Answers whether the
  // estimate is to be skipped.
  bool BuildPrices(const PriceLineStyle& style, QuoteWorkingRows* workings);
  // The "Title:" line, then one line per specification tab with a text for
  // the estimate (the job type's linked tabs in their order, else every
  // tab in sequence), each printed in `band` through the tab columns.
  void PrintTabLines(int band);

  DetailedQuoteArgs args_;
  std::int32_t supplier_contact_ = 0;
  std::int32_t extras_qty_ = 0, extras_text_ = 0, extras_prices_ = 0, line_item_text_ = 0,
               line_item_prices_ = 0, line_item_qty_ = 0, line_item_rate_ = 0, line_item_per_ = 0;
  PriceLineOutputs prices_;

 private:
  std::int32_t* SpecialControl(std::string_view name);
  bool StockJob();
  TabTextsAhead tab_texts_{TabTextsAhead::Of::Estimates};
};

}  // namespace tv::lib
