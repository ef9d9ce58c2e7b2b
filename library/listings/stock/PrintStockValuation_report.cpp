// The stock valuation: the stock items of the company, each followed by its
// warehouse balances, with the values the stock system keeps on the records.
// Under "Average" costing the rates are the average ones; sorted by sales
// value the rate, unit and value columns show the selling figures. Groups
// carry a count and sums of on-hand, available and value; every completed
// run ends with the same over the whole run.
#include "library/listings/stock/PrintStockValuation_report.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/stock/stock_reports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"
#include "platform/data/file.h"
#include "platform/data/packed_image.h"
#include "platform/data/records_ahead.h"
#include "platform/data/view.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_stock_valuation {

namespace dict = tv::dictionary;

enum Feq : int {
  kSupplier = 10,
  kSupplierLookup,
  kLocation,
  kLocationLookup,
  kStockType,
  kGroup,
  kGroupLookup,
  kCategory,
  kSubcategory,
  kPreInvoiced,
  kIgnoreIfZero,
  kStock,
  kQuery,
  kReset,
  kSortList,
  kSubtotals,
  kStart = 30,
};
enum Band : int { kBalanceHeading = 60, kBalanceLine = 61 };

std::vector<SortRow> Sorts() {
  const SortRow values[] = {
      UngroupedSort("Cost-value", "+MTL:BalanceCost,+UPPER(MTL:Code)"),
      UngroupedSort("Sales-value", "+MTL:BalanceSell,+UPPER(MTL:Code)"),
  };
  return stock_reports::ItemSorts({"Stock-code", "Supplier", "Location", "Group", "Cost-value", "Sales-value",
                                   "Stock-type", "Category", "Subcategory"},
                                  values);
}

// The pre-invoiced products' box belongs to products alone.
const stock_reports::StockWindow kWindow{.stock_type = kStockType,
                                         .category = kCategory,
                                         .subcategory = kSubcategory,
                                         .location = kLocation,
                                         .location_lookup = kLocationLookup,
                                         .group = kGroup,
                                         .group_lookup = kGroupLookup,
                                         .product_only = {{kPreInvoiced, "LOC:PreInvoiced"}}};

const DeclaredReads kReads{
    "PrintStockValuation",
    {"MTL:MaterialID", "MTL:AverageCost", "MTL:AverageSell", "MTL:CostRate1", "MTL:SellRate1", "MTL:CostPer",
     "MTL:SellPer", "MTL:BalanceCost", "MTL:BalanceSell"}};

ListingSpec ValuationSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintStockValuation", "MATERIAL", "MTL", "Stock_valuation", {18, 0, 0, 128, 128, 114});
  s.view.joins = {{"SUPPLIER", "SupplierIDKey", {"MTL:SupplierID"}}};
  // The record step's rates and values, and the item whose balances follow.
  s.record_reads = kReads.Labels();
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  c.fixed_filter = "MTL:Stock = 1";
  c.options = {{"IgnoreIfZero", "LOC:IgnoreIfZero", "", "1"}};
  c.lookups = {{1, kSupplier, kSupplierLookup, "LOC:Supplier", "SELECTSUPPLIER", "SUPPLIER", "CodeKey",
                "SUP:Code", std::string(filter_id::k3IfFilter), "MTL:Supplier = LOC:Supplier"}};
  c.query = stock_reports::StockQuery(kQuery, kReset, true);
  l.criteria = std::move(c);
  l.filters = {
      stock_reports::StockTypeFilter(),
      FilterOn(filter_id::k4IfFilter, "MTL:Group = LOC:Group", "LOC:Group"),
      FilterOn(filter_id::k5IfFilter, "MTL:Location = LOC:Location", "LOC:Location"),
      FilterOn(filter_id::k6IfFilter, "MTL:StockType = 'Product' AND MTL:InvoiceReqd <> 1", "LOC:PreInvoiced",
               "", "1"),
      FilterOn(filter_id::k7IfFilter, "MTL:SubCategory = LOC:Subcategory", "LOC:Subcategory"),
      FilterOn(filter_id::k8IfFilter, "MTL:Category = LOC:Category", "LOC:Category", "All"),
      FilterOn(filter_id::k3OnHandFilter, "MTL:OnHand <> 0", "LOC:IgnoreIfZero", "", "1"),
  };
  l.tag_tests = {{tagset::kMaterials, "MTL:MaterialID", 0, "", false, ""}};
  l.table_items = TableItemButton{kStock, "M"};
  l.relate_files = {"KEYWORDLINKS", "MATERIALALIAS"};
  l.use_files = {"STOCKBALANCE", "SUPPLIER", "LISTOPTIONS", "OWNERS", "DEFAULTS"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:Supplier", 11),      V::Byte("LOC:PreInvoiced", "0"),
                 V::Byte("LOC:IgnoreIfZero", "1"), V::Padded("LOC:SortBy", 21),
                 V::Byte("LOC:Subtotal", "0"),     V::Text("LOC:Query", 101)};
  stock_reports::AddStockTypeEntries(l, kWindow);
  l.query_use = "LOC:Query";
  return l;
}

class Valuation final : public stock_reports::StockListing {
 public:
  Valuation() : StockListing(ValuationSpec(), {}, kWindow) {}

 protected:
  void RunBegins() override {
    balances_.Clear();
    balance_read_.reset();
    const SortRow* sort = ChosenSort();
    sales_value_ = sort && Upper(sort->order).find("MTL:BALANCESELL") != std::string::npos;
    average_ = Trim(dict::DEF.StockCosting.view()) == "Average";
    ignore_zero_ = Local("LOC:IgnoreIfZero").Get().ToLong() != 0;
  }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    StockListing::ApplyOwnFilters(process);
    // The items read ahead name the balances read with the next item's.
    if (data::View* view = process.View()) view->LooksAhead(true);
  }

  void RecordStep() override {
    // Only the printed buffer changes: no item is written.
    if (average_) {
      dict::MTL.CostRate1 = Decimal(dict::MTL.AverageCost);
      dict::MTL.SellRate1 = Decimal(dict::MTL.AverageSell);
    }
    if (sales_value_) {
      dict::MTL.CostRate1 = Decimal(dict::MTL.SellRate1);
      dict::MTL.CostPer = Decimal(dict::MTL.SellPer);
      dict::MTL.BalanceCost = Decimal(dict::MTL.BalanceSell);
    }
  }

  void PrintRecord() override {
    ListingFrame::PrintRecord();
    // The item's balances, warehouse by warehouse: on a server read with the
    // balances of the items the walk has read ahead, in one statement.
    const std::int32_t item = dict::MTL.MaterialID;
    auto& fm = dict::Access::STOCKBALANCE;
    data::File& file = fm.File();
    if (!balance_read_) {
      std::vector<FieldRef> used = FieldsTheRunReads();
      used.push_back(file.Field("STB:MaterialID"));
      used.push_back(file.Field("STB:Warehouse"));
      used.push_back(file.Field("STB:OnHand"));
      balance_read_ = file.ReadSetFor(used);
    }
    bool headed = false;
    const auto print = [&] {
      if (ignore_zero_ && Decimal(dict::STB.OnHand).IsZero()) return;
      if (!headed) PrintBand(kBalanceHeading);
      headed = true;
      PrintBand(kBalanceLine);
    };
    std::vector<data::File::Fetched> rows;
    data::Status st;
    if (balances_.Take(file, dict::STB_MaterialIDWarehouseKey.index, item, Process().View(), balance_read_,
                       {}, rows, st)) {
      if (!st.ok()) throw std::runtime_error("the stock balances cannot be read: " + st.message);
      for (const auto& row : rows) {
        Recall(file, row);
        print();
      }
      return;
    }
    fm.Clear();
    dict::STB.MaterialID = item;
    if (fm.SetKeyFrom(dict::STB_MaterialIDWarehouseKey, balance_read_) != 0) return;
    while (fm.Next() == 0 && dict::STB.MaterialID == item) print();
  }

 private:
  // Puts a balance read by batch (kept packed) into the buffer.
  void Recall(data::File& file, const data::File::Fetched& row) {
    unpacked_.resize(file.schema().size);
    if (!data::UnpackImage(row.image, unpacked_))
      throw std::runtime_error("a stock balance read ahead cannot be read back");
    file.Recall(unpacked_, row.row, balance_read_);
  }

  static constexpr std::size_t kBalanceBatch = 512;
  std::vector<std::byte> unpacked_;
  // The balances of the items the walk has read ahead, read together.
  data::RecordsAhead balances_{kBalanceBatch};
  std::shared_ptr<const data::ReadSet> balance_read_;
  bool sales_value_ = false, average_ = false, ignore_zero_ = true;
};

}  // namespace print_stock_valuation

void PrintStockValuation() {
  print_stock_valuation::Valuation frame;
  frame.Run();
}

namespace print_stock_valuation {
const ListingRows kRows{&ValuationSpec};
const Registration kRegistration = Exported<&PrintStockValuation>("PrintStockValuation");
}  // namespace print_stock_valuation

}  // namespace tv::lib
