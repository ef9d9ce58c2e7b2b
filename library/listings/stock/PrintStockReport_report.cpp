// The stock list: the company's stocked items, one line each with their
// size, supplier, location and first cost rate, narrowed by supplier,
// location, stock type, group, category, subcategory, stock on hand, tagged
// items and a query; grouped on request with a count per group and for the
// run.
#include "library/listings/stock/PrintStockReport_report.h"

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

namespace tv::lib {
namespace print_stock_report {

// The numbers run on from 10 to 24 with the start button fixed at 30, which leaves 25 to 29 free
// for further entries.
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
  kOnHandOnly,
  kStock,
  kQuery,
  kReset,
  kSortList,
  kSubtotals,
  kStart = 30,
};

std::vector<SortRow> Sorts() {
  return stock_reports::ItemSorts(
      {"Stock-code", "Supplier", "Location", "Group", "Stock-type", "Category", "Subcategory"});
}

// Read twice: by StockListSpec for the entries' tables and by the StockList constructor for the
// window steps. Both must see the same control numbers, or the subcategory list would follow the
// wrong entry. It stands ahead of kRows so that it is initialised first.
const stock_reports::StockWindow kWindow{.stock_type = kStockType,
                                         .category = kCategory,
                                         .subcategory = kSubcategory,
                                         .location = kLocation,
                                         .location_lookup = kLocationLookup,
                                         .group = kGroup,
                                         .group_lookup = kGroupLookup};

// Hands over a complete specification at each call, for the listing itself and for kRows.
ListingSpec StockListSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintStockReport", "MATERIAL", "MTL", "Stock_report", {18, 0, 0, 128, 128, 114});
  // Gives the supplier sort the SUP:Name it prints as a group heading.
  s.view.joins = {{"SUPPLIER", "SupplierIDKey", {"MTL:SupplierID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_with_subtotals = true;
  c.fixed_filter = "MTL:Stock = 1";
  // The supplier's condition takes the id k2IfFilter, the one StockTypeFilter also starts out
  // with.
  c.lookups = {{1, kSupplier, kSupplierLookup, "LOC:Supplier", "SELECTSUPPLIER", "SUPPLIER", "CodeKey",
                "SUP:Code", std::string(filter_id::k2IfFilter), "MTL:Supplier = LOC:Supplier"}};
  c.query = stock_reports::StockQuery(kQuery, kReset, false);
  l.criteria = std::move(c);
  // The shared filter is copied and given another id, since two conditions under k2IfFilter would
  // clash with the supplier's lookup above.
  ListingFilter type = stock_reports::StockTypeFilter();
  type.id = std::string(filter_id::k5IfFilter);
  // The on-hand condition is strictly above zero, so it leaves out items with a negative balance
  // as well as those with none.
  l.filters = {
      FilterOn(filter_id::k3IfFilter, "MTL:Location = LOC:Location", "LOC:Location"),
      FilterOn(filter_id::k4IfFilter, "MTL:Group = LOC:Group", "LOC:Group"),
      type,
      FilterOn(filter_id::k6IfFilter, "MTL:OnHand > 0", "LOC:OnHandOnly", "", "1"),
      FilterOn(filter_id::k7IfFilter, "MTL:Category = LOC:Category", "LOC:Category", "All"),
      FilterOn(filter_id::k8IfFilter, "MTL:SubCategory = LOC:Subcategory", "LOC:Subcategory"),
  };
  l.tag_tests = {{tagset::kMaterials, "MTL:MaterialID", 0, "", false, ""}};
  l.table_items = TableItemButton{kStock, "M"};
  l.relate_files = {"KEYWORDLINKS", "MATERIALALIAS"};
  l.use_files = {"LISTOPTIONS", "MATERIAL", "SUPPLIER", "OWNERS"};
  using V = ListingVariable;
  // LOC:StockType, LOC:Location, LOC:Group, LOC:Category and LOC:Subcategory are missing here
  // because AddStockTypeEntries declares them.
  l.variables = {V::Text("LOC:Supplier", 11), V::Byte("LOC:OnHandOnly", "0"), V::Padded("LOC:SortBy", 21),
                 V::Byte("LOC:Subtotal", "0"), V::Text("LOC:Query", 101)};
  // Has to follow the assignment of l.variables: it appends to that list, and a later assignment
  // would discard what it added.
  stock_reports::AddStockTypeEntries(l, kWindow);
  l.query_use = "LOC:Query";
  return l;
}

// Adds no step per record: the specification's filters decide what is listed, and the base class,
// given kWindow, keeps the subcategories in step.
class StockList final : public stock_reports::StockListing {
 public:
  StockList() : StockListing(StockListSpec(), {}, kWindow) {}
};

}  // namespace print_stock_report

// Each call builds its own listing, so the choices of one run do not reach the next through this
// object.
void PrintStockReport() {
  print_stock_report::StockList frame;
  frame.Run();
}

namespace print_stock_report {
const ListingRows kRows{&StockListSpec};
const Registration kRegistration = Exported<&PrintStockReport>("PrintStockReport");
}  // namespace print_stock_report

}  // namespace tv::lib
