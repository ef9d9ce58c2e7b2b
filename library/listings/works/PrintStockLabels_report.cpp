// The stock labels: per tagged material its labels, or per tagged balance of
// it its labels with the balance's warehouse, on label sheets whose first
// sheet starts at the position the criteria window names.
#include "library/listings/works/PrintStockLabels_report.h"

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_rows.h"
#include "library/listings/works/label_catalogues.h"
#include "library/listings/works/stock_label_window.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"
#include "platform/report/printer.h"

namespace tv::lib {
namespace print_stock_labels {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The labels' packaging and the item whose tagged balances print.
const DeclaredReads kReads{"PrintStockLabels", {"MTL:SellPackType", "MTL:MaterialID"}};

ListingSpec LabelSpec() {
  // Tag rows of materials that are gone drop out; the material's supplier
  // comes with it.
  ListingSpec l = StockLabelSpec("PrintStockLabels",
                                 {InnerJoin("MATERIAL", "MaterialIDKey", {"TF_:Ptr"}),
                                  ViewJoin{"SUPPLIER", "SupplierIDKey", {"MTL:SupplierID"}}.On(1).ToOne()},
                                 StockLabelsCatalogue());
  l.relate_files = {"MATERIAL", "SUPPLIER"};
  l.use_files = {"STOCKBALANCE", "WAREHOUSE", "PACKAGING"};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class StockLabels final : public StockLabelWindow {
 public:
  StockLabels() : StockLabelWindow(LabelSpec()) {}

 protected:
  bool ConsumesSelection() const override { return true; }

  int InitOwn() override {
    balances_ = dict::CNTTAG_PTRM(tagset::kStockBalances);
    return StockLabelWindow::InitOwn();
  }

  void PrintRecordBands() override {
    report::Printer::Default().copies = 1;
    LoadPackaging({dict::MTL.SellPackType.view()});
    if (balances_ <= 0) {
      PrintBandTimes(Spec().detail_band, PerItem());
      return;
    }
    // The material's tagged balances in warehouse order, each with its own
    // warehouse: nothing of the previous balance's stays on a label.
    const std::int32_t material = dict::MTL.MaterialID;
    auto& stock = dict::Access::STOCKBALANCE;
    stock.Clear();
    dict::STB.MaterialID = material;
    stock.SetKeyFrom(dict::STB_MaterialIDWarehouseKey);
    while (stock.Next() == lvl::Benign && dict::STB.MaterialID == material) {
      if (dict::GetTag_PtrM(tagset::kStockBalances, dict::STB.StockBalanceID) == 0) continue;
      LoadWarehouse(std::string(Clip(dict::STB.Warehouse.view())));
      PrintBandTimes(Spec().detail_band, PerItem());
    }
  }

 private:
  // The balance's warehouse into its buffer (cleared when it names none or
  // one not on file); the one already there is not read again.
  void LoadWarehouse(const std::string& code) {
    if (!code.empty() && code == Clip(dict::WH.Warehouse.view())) return;
    auto& wh = dict::Access::WAREHOUSE;
    wh.Clear();
    if (code.empty()) return;
    // Warehouses are few and have no key by code: the first with it.
    wh.SetKey(dict::WH_WarehouseIDKey);
    while (wh.Next() == lvl::Benign)
      if (Clip(dict::WH.Warehouse.view()) == code) return;
    wh.Clear();
  }

  std::int32_t balances_ = 0;
};

}  // namespace print_stock_labels

void PrintStockLabels() {
  print_stock_labels::StockLabels frame;
  frame.Run();
}

namespace print_stock_labels {
const ListingRows kRows{&LabelSpec};
const Registration kRegistration = Exported<&PrintStockLabels>("PrintStockLabels");
}  // namespace print_stock_labels

}  // namespace tv::lib
