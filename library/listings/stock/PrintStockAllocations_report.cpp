// The stock allocations report: the allocations of stocked items to jobs,
// each with what was allocated, issued against it and still outstanding,
// beside the item's on-order and available quantities; narrowed by stock
// type, location, group, subcategory, tagged items and suppliers and a
// query, in seven orders with group and run sums.
#include "library/listings/stock/PrintStockAllocations_report.h"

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
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_stock_allocations {

enum Feq : int {
  kStockType = 10,
  kLocation,
  kLocationLookup,
  kGroup,
  kGroupLookup,
  kSubcategory,
  kOutstandingOnly,
  kSortList,
  kSubtotals,
  kSummary,
  kStock,
  kSuppliers,
  kQuery,
  kReset,
  kStart = 30,
};

std::vector<SortRow> Sorts() {
  // Job numbers and dates order by magnitude, as in the stock activity report.
  return {
      GroupedSort("Job-no", "+STA:Order,+STA:Date,+STA:Time,+UPPER(STA:Code)", "STA:Order", "LOC:JobLabel"),
      GroupedSort("Stock-code", "+UPPER(MTL:Code),+STA:Date,+STA:Time", "MTL:Code", "MTL:Description"),
      GroupedSort("Supplier", "+UPPER(SUP:Code),+STA:Date,+STA:Time,+UPPER(STA:Code)", "SUP:Code",
                  "LOC:SupplierLabel"),
      GroupedSort("Group", "+UPPER(MTL:Group),+STA:Date,+STA:Time,+UPPER(MTL:Code)", "MTL:Group",
                  "MTL:Group"),
      GroupedSort("Category", "+UPPER(STA:Category),+STA:Date,+STA:Time,+UPPER(STA:Code)", "STA:Category",
                  "STA:Category"),
      GroupedSort("Subcategory", "+UPPER(MTL:SubCategory),+STA:Date,+STA:Time,+UPPER(STA:Code)",
                  "MTL:SubCategory", "MTL:SubCategory"),
      GroupedSort("Supplier-ref", "+UPPER(MTL:SupplierRef),+STA:Date,+STA:Time,+UPPER(STA:Code)",
                  "MTL:SupplierRef", "MTL:SupplierRef"),
  };
}

// The category is never chosen here: every subcategory of the type.
const stock_reports::StockWindow kWindow{.closing_sets = {tagset::kMaterials, tagset::kSuppliers},
                                         .stock_type = kStockType,
                                         .subcategory = kSubcategory,
                                         .location = kLocation,
                                         .location_lookup = kLocationLookup,
                                         .group = kGroup,
                                         .group_lookup = kGroupLookup};

ListingSpec AllocationsSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintStockAllocations", "STOCKACTIVITY", "STA", "Stock_activity",
                                           {18, 0, 0, 128, 128, 114});
  // The stock activity report's printer and PDF texts serve both.
  s.previewer.report_title = "PrintStockActivity";
  s.output.pdf_subject = "PrintStockActivity";
  s.output.pdf_keywords = "PrintStockActivity";
  s.view.joins = stock_reports::ActivityJoins();
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.total_with_subtotals = true;
  // An allocation typed in lower case is an allocation all the same.
  c.fixed_filter = "MTL:Stock = 1 AND UPPER(STA:Type) = 'SA'";
  c.query = EnquiryQuery("STOCKACTIVITY", 101, &stock_reports::ActivityQueryDefinitions, kQuery, kReset);
  l.criteria = std::move(c);
  l.filters = {
      stock_reports::StockTypeFilter(),
      FilterOn(filter_id::k3LocationFilter, "MTL:Location = LOC:Location", "LOC:Location"),
      FilterOn(filter_id::k3GroupFilter, "MTL:Group = LOC:Group", "LOC:Group"),
      FilterOn(filter_id::k3SubcategoryFilter, "MTL:SubCategory = LOC:Subcategory", "LOC:Subcategory"),
      FilterOn(filter_id::k3OutstandingFilter, "STA:BalanceQty > 0", "LOC:OutstandingOnly", "", "1"),
  };
  // Items are picked afresh in each call; suppliers tagged before the call
  // narrow it as they stand.
  l.tag_tests = {{tagset::kMaterials, "STA:MaterialID", 0, "", false, ""},
                 {tagset::kSuppliers, "STA:SupplierID", kSuppliers, "SELECTSUPPLIER", false, ""}};
  l.table_items = TableItemButton{kStock, "M"};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"LISTOPTIONS", "ORDERS", "MATERIAL", "SUPPLIER", "OFFICE", "KEYWORDLINKS", "OWNERS"};
  using V = ListingVariable;
  l.variables = {V::Byte("LOC:OutstandingOnly", "1"), V::Padded("LOC:SortBy", 51),
                 V::Text("LOC:Supplier", 11),         V::Text("LOC:SupplierLabel", 101),
                 V::Text("LOC:JobLabel", 101),        V::Text("LOC:Query", 101)};
  stock_reports::AddStockTypeEntries(l, kWindow);
  l.composed = stock_reports::ActivityLabels();
  l.query_use = "LOC:Query";
  return l;
}

class Allocations final : public stock_reports::StockListing {
 public:
  Allocations() : StockListing(AllocationsSpec(), {}, kWindow) {}
};

}  // namespace print_stock_allocations

void PrintStockAllocations() {
  print_stock_allocations::Allocations frame;
  frame.Run();
}

namespace print_stock_allocations {
const ListingRows kRows{&AllocationsSpec};
const Registration kRegistration = Exported<&PrintStockAllocations>("PrintStockAllocations");
}  // namespace print_stock_allocations

}  // namespace tv::lib
