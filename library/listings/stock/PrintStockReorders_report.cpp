// The stock re-order report: the company's stock items that need ordering,
// in one of six orders, grouped on request with a count and the sum of the
// suggested quantities per group and for the run.
#include "library/listings/stock/PrintStockReorders_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/stock/stock_reports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"

namespace tv::lib {

namespace {

// The whole number at or above `d`: a part of a unit still has to be ordered.
Decimal Up(const Decimal& d) {
  // Truncate drops the fraction and one is added back only when something was dropped: 7.2 gives
  // 7, then 8, while 7 stays 7.
  const Decimal whole = d.Truncate(0);
  return whole < d ? whole + Decimal::FromInt(1) : whole;
}

Decimal Abs(const Decimal& d) { return d.IsNegative() ? Decimal{} - d : d; }

}  // namespace

// Plain arithmetic on the values handed in, with no record or window access; RecordTest supplies
// the item's figures and the run's options.
bool ReorderListed(const Decimal& level, const Decimal& own_margin, const Decimal& run_margin,
                   const Decimal& quantity, bool include_no_level) {
  // Settled before any margin is applied, because a percentage of a zero level is zero and the
  // margin could never raise it.
  if (level.IsZero()) return include_no_level;
  // The margin is a percentage. With level 100, own margin 0 and run margin 10 the limit is 110: a
  // quantity of 110 is listed, 111 is not.
  const Decimal margin = own_margin > Decimal{} ? own_margin : run_margin;
  const Decimal limit = level * margin / Decimal::FromInt(100) + level;
  return !(limit < quantity);
}

// With quantity 3, level 10 and pack 4 the shortfall is 7, which is no multiple of 4, so one whole
// pack plus another gives 8. The same figures on the projected quantity start from 7 + 4 = 11 and
// end at 12.
Decimal SuggestedQuantity(const Decimal& quantity, const Decimal& level, const Decimal& pack,
                          bool projected) {
  Decimal q = Up(Abs(quantity - level) + (projected ? pack : Decimal{}));
  // An item packed in no set quantity is ordered as it is.
  if (pack > Decimal{} && !(q % pack).IsZero()) q = Up((q / pack).Truncate(0) * pack + pack);
  return q;
}

namespace print_stock_reorders {

namespace dict = tv::dictionary;

// The numbers run on from 10 to 18 and the start button sits apart at 30, so entries added before
// it must stay below 30.
enum Feq : int {
  kThreshold = 10,
  kStockType,
  kUseProjected,
  kNoReOrder,
  kStock,
  kQuery,
  kReset,
  kSortList,
  kSubtotals,
  kStart = 30,
};

// No sorts of its own are passed, so each caption has to match one in the shared table exactly;
// ItemSorts throws on any other.
std::vector<SortRow> Sorts() {
  return stock_reports::ItemSorts({"Supplier", "Stock-code", "Location", "Group", "Stock-type", "Category"});
}

// The record test's and step's quantities.
const DeclaredReads kReads{
    "PrintStockReorders",
    {"MTL:Projected", "MTL:Available", "MTL:ReOrder", "MTL:ReOrderThreshold", "MTL:PackQty"}};

// Builds a fresh specification at each call; both the listing's constructor and the kRows table
// below use it.
ListingSpec ReorderSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintStockReorders", "MATERIAL", "MTL", "Stock_reorders", {18, 0, 0, 128, 128, 114});
  // The stock valuation's printer is remembered for both.
  s.previewer.report_title = "PrintStockValuation";
  // The supplier sort heads its groups with SUP:Name, which is reached through this join.
  s.view.joins = {{"SUPPLIER", "SupplierIDKey", {"MTL:SupplierID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_with_subtotals = true;
  c.fixed_filter = "MTL:Stock = 1";
  c.options = {{"UseProjected", "LOC:UseProjected", "", "0"}, {"NoReOrder", "LOC:NoReOrder", "", "1"}};
  c.query = stock_reports::StockQuery(kQuery, kReset, false);
  l.criteria = std::move(c);
  l.filters = {stock_reports::StockTypeFilter()};
  l.tag_tests = {{tagset::kMaterials, "MTL:MaterialID", 0, "", false, ""}};
  l.table_items = TableItemButton{kStock, "M"};
  l.choices = {{kStockType, {"Material", "Product", "All"}}};
  l.relate_files = {"KEYWORDLINKS", "MATERIALALIAS"};
  l.use_files = {"SUPPLIER", "OWNERS"};
  using V = ListingVariable;
  // LOC:StockType is declared here because this listing does not call AddStockTypeEntries;
  // RunBegins looks the others up by name, so the spellings must agree.
  l.variables = {V::Money("LOC:Threshold", 9, 2),  V::Text("LOC:StockType", 21, "Material"),
                 V::Byte("LOC:UseProjected", "0"), V::Byte("LOC:NoReOrder", "1"),
                 V::Padded("LOC:SortBy", 21),      V::Money("LOC:SuggestedQty", 11, 0),
                 V::Text("LOC:Query", 101)};
  l.query_use = "LOC:Query";
  l.frame.record_reads = kReads.Labels();
  return l;
}

// The empty window leaves every control number at 0, so the base class keeps no subcategory list,
// but its default closing set still empties the item tags.
class Reorders final : public stock_reports::StockListing {
 public:
  Reorders() : StockListing(ReorderSpec(), {}, {}) {}

 protected:
  // Reads the options once per run, so that the test and the step of each record work from the
  // same settings.
  void RunBegins() override {
    projected_ = Local("LOC:UseProjected").Get().ToLong() != 0;
    include_no_level_ = Local("LOC:NoReOrder").Get().ToLong() != 0;
    margin_ = Local("LOC:Threshold").Get().ToDecimal();
    suggested_ = Local("LOC:SuggestedQty");
  }
  int RecordTest() override {
    // The choice of quantity must match the one in RecordStep, or an item would be listed on one
    // figure and ordered on another.
    const Decimal quantity = projected_ ? Decimal(dict::MTL.Projected) : Decimal(dict::MTL.Available);
    return ReorderListed(Decimal(dict::MTL.ReOrder), Decimal(dict::MTL.ReOrderThreshold), margin_, quantity,
                         include_no_level_)
               ? 0
               : classlib::record::Filtered;
  }
  // Stores the result in LOC:SuggestedQty through the reference taken in RunBegins, which
  // therefore has to run first.
  void RecordStep() override {
    const Decimal quantity = projected_ ? Decimal(dict::MTL.Projected) : Decimal(dict::MTL.Available);
    suggested_.Set(Value(
        SuggestedQuantity(quantity, Decimal(dict::MTL.ReOrder), Decimal(dict::MTL.PackQty), projected_)));
  }

 private:
  bool projected_ = false, include_no_level_ = true;
  Decimal margin_;
  FieldRef suggested_;
};

}  // namespace print_stock_reorders

// The listing object lives for this call only, so no option or reference is carried into the next
// run.
void PrintStockReorders() {
  print_stock_reorders::Reorders frame;
  frame.Run();
}

namespace print_stock_reorders {
const ListingRows kRows{&ReorderSpec};
const Registration kRegistration = Exported<&PrintStockReorders>("PrintStockReorders");
}  // namespace print_stock_reorders

}  // namespace tv::lib
