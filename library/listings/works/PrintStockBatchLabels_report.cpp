// The stock-batch labels: per tagged stock transaction its labels, on label
// sheets whose first sheet starts at the position the criteria window names.
// The host's selection stays tagged; the run reads its own disk copy.
#include "library/listings/works/PrintStockBatchLabels_report.h"

#include "library/framework/exports.h"
#include "library/listings/listing_rows.h"
#include "library/listings/works/label_catalogues.h"
#include "library/listings/works/stock_label_window.h"
#include "modules/dictionary/gen/records.h"
#include "platform/report/printer.h"

namespace tv::lib {
namespace print_stock_batch_labels {

namespace dict = tv::dictionary;

// The labels' packaging.
const DeclaredReads kReads{"PrintStockBatchLabels", {"MTL:SellPackType", "ORD:PackType"}};

ListingSpec LabelSpec() {
  // Tag rows of transactions that are gone drop out; the transaction's
  // balance, material, job and supplier come with it, each blank when it
  // names none.
  ListingSpec l =
      StockLabelSpec("PrintStockBatchLabels",
                     {InnerJoin("STOCKACTIVITY", "StockActivityIDKey", {"TF_:Ptr"}),
                      ViewJoin{"STOCKBALANCE", "StockBalanceIDKey", {"STA:StockBalanceID"}}.On(1).ToOne(),
                      ViewJoin{"MATERIAL", "MaterialIDKey", {"STA:MaterialID"}}.On(1).ToOne(),
                      ViewJoin{"ORDERS", "OrderIDKey", {"STA:OrderID"}}.On(1).ToOne(),
                      ViewJoin{"SUPPLIER", "SupplierIDKey", {"STA:SupplierID"}}.On(1).ToOne()},
                     StockBatchLabelsCatalogue());
  l.relate_files = {"STOCKACTIVITY", "STOCKBALANCE", "MATERIAL", "ORDERS", "SUPPLIER"};
  l.use_files = {"PACKAGING", "WAREHOUSE"};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class StockBatchLabels final : public StockLabelWindow {
 public:
  StockBatchLabels() : StockLabelWindow(LabelSpec()) {}

 protected:
  bool ConsumesSelection() const override { return false; }

  void PrintRecordBands() override {
    report::Printer::Default().copies = 1;
    LoadPackaging({dict::MTL.SellPackType.view(), dict::ORD.PackType.view()});
    PrintBandTimes(Spec().detail_band, PerItem());
  }
};

}  // namespace print_stock_batch_labels

void PrintStockBatchLabels() {
  print_stock_batch_labels::StockBatchLabels frame;
  frame.Run();
}

namespace print_stock_batch_labels {
const ListingRows kRows{&LabelSpec};
const Registration kRegistration = Exported<&PrintStockBatchLabels>("PrintStockBatchLabels");
}  // namespace print_stock_batch_labels

}  // namespace tv::lib
