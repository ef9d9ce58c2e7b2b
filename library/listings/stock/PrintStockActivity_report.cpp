// The stock activity report: the stock lines of stocked items dated within a
// range, of the kinds the user ticks, narrowed by the item's type, location,
// group, category, subcategory and certificate, the line's operator, tagged
// items, suppliers and jobs and a query. Groups show their lines' counts and
// sums and the on-hand and balance value of the items they hold, each item
// once; the run's value is that of the distinct items listed.
#include "library/listings/stock/PrintStockActivity_report.h"

#include <string>
#include <string_view>
#include <utility>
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

bool StockKindListed(std::string_view type, const StockKinds& ticked) {
  const std::string t = Upper(Trim(type));
  if (t == "PO") return ticked.orders;
  if (t == "SR") return ticked.receipts;
  if (t == "SI") return ticked.issues;
  if (t == "SJ") return ticked.adjustments;
  if (t == "SA") return ticked.allocations;
  return true;
}

namespace print_stock_activity {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kPOrders,
  kAllocations,
  kReceipts,
  kIssues,
  kAdjustments,
  kStockType,
  kLocation,
  kLocationLookup,
  kGroup,
  kGroupLookup,
  kOperator,
  kOperatorLookup,
  kCategory,
  kSubcategory,
  kFSCOnly,
  kSortList,
  kStart = 40,
  kSubtotals = 31,
  kSummary,
  kStock,
  kSuppliers,
  kOrders,
  kQuery,
  kReset,
};

std::vector<SortRow> Sorts() {
  // Numbers and dates order by magnitude: a value of 10.00 follows 9.50.
  return {
      UnsubtotalledSort("Stock-code", "+UPPER(MTL:Code),+STA:Date", "MTL:Code", "MTL:Description"),
      GroupedSort("Supplier", "+UPPER(SUP:Code),+STA:Date", "SUP:Code", "LOC:SupplierLabel"),
      GroupedSort("Group", "+UPPER(MTL:Group),+UPPER(MTL:Code),+STA:Date", "MTL:Group", "MTL:Group"),
      UngroupedSort("Value", "+STA:Cost,+STA:Date"),
      GroupedSort("Job-no", "+STA:Order,+STA:Date", "STA:Order", "LOC:JobLabel"),
      GroupedSort("Reference", "+UPPER(STA:Reference),+STA:Date", "STA:Reference", "STA:Reference"),
      GroupedSort("Category", "+UPPER(STA:Category),+UPPER(STA:Code),+STA:Date", "STA:Category",
                  "STA:Category"),
      GroupedSort("Subcategory", "+UPPER(MTL:SubCategory),+UPPER(STA:Code),+STA:Date", "MTL:SubCategory",
                  "MTL:SubCategory"),
      GroupedSort("Operator", "+UPPER(STA:Operator),+STA:Date,+STA:Time", "STA:Operator", "STA:Operator"),
      GroupedSort("User", "+UPPER(STA:User),+STA:Date,+STA:Time", "STA:User", "STA:User"),
      GroupedSort("Subref", "+UPPER(STA:Subref),+STA:Date,+UPPER(STA:Code)", "STA:Subref", "STA:Subref"),
      GroupedSort("Office", "+UPPER(STA:Office),+STA:Date,+UPPER(STA:Code)", "STA:OfficeID", "STA:Office"),
      GroupedSort("Warehouse", "+STA:Warehouse,+UPPER(STA:Location),+UPPER(STA:Code),+STA:Date",
                  "STA:Warehouse", "STA:Warehouse"),
      GroupedSort("Item-ref", "+UPPER(STA:ItemRef),+UPPER(STA:Code),+STA:Date", "STA:ItemRef", "STA:ItemRef"),
  };
}

const stock_reports::StockWindow kWindow{
    .closing_sets = {tagset::kMaterials, tagset::kSuppliers, tagset::kJobs, tagset::kClients},
    .stock_type = kStockType,
    .category = kCategory,
    .subcategory = kSubcategory,
    .location = kLocation,
    .location_lookup = kLocationLookup,
    .group = kGroup,
    .group_lookup = kGroupLookup};

// A kind left unticked as a filter the view hands the database, so that its
// lines are not read: every spelling of its code in letters of either case
// (a code with leading blanks is left to RecordTest, which decides every
// line as StockKindListed does).
ListingFilter KindUnticked(filter_id::Id id, std::string_view code, std::string use) {
  std::string text;
  for (int variant = 0; variant < 4; ++variant) {
    std::string spelling(code);
    for (std::size_t i = 0; i < spelling.size(); ++i)
      if (variant & (1 << i)) spelling[i] = static_cast<char>(spelling[i] - 'A' + 'a');
    text += (text.empty() ? "" : " AND ") + std::string("STA:Type <> '") + spelling + "'";
  }
  return FilterOn(id, std::move(text), std::move(use), "", "0");
}

const DeclaredReads kReads{"PrintStockActivity",
                           {"STA:Type", "STA:MaterialID", "STA:SupplierID", "STA:OrderID", "MTL:MaterialID",
                            "MTL:OnHand", "MTL:BalanceCost"}};

ListingSpec ActivitySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintStockActivity", "STOCKACTIVITY", "STA", "Stock_activity",
                                           {18, 0, 0, 128, 128, 114});
  s.previewer.report_title = "PrintStockActivity";
  // Beyond the design and the chosen sort, the run reads the tag tests' ids,
  // the kind and the item's figures: the joined files are read by those
  // columns, never whole.
  s.record_reads = kReads.Labels();
  s.view.joins = stock_reports::ActivityJoins();
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.total_with_subtotals = true;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "STA:Date");
  c.fixed_filter = "MTL:Stock = 1";
  c.lookups = {UserLookup(3, kOperator, kOperatorLookup, "LOC:Operator",
                          std::string(filter_id::k3OperatorFilter), "STA:Operator = LOC:Operator")};
  c.query = EnquiryQuery("STOCKACTIVITY", 101, &stock_reports::ActivityQueryDefinitions, kQuery, kReset);
  l.criteria = std::move(c);
  l.filters = {
      stock_reports::StockTypeFilter(),
      FilterOn(filter_id::k3LocationFilter, "MTL:Location = LOC:Location", "LOC:Location"),
      FilterOn(filter_id::k3GroupFilter, "MTL:Group = LOC:Group", "LOC:Group"),
      FilterOn(filter_id::k3CategoryFilter, "MTL:Category = LOC:Category", "LOC:Category", "All"),
      FilterOn(filter_id::k3FSCFilter, "MTL:FSCRef <> ''", "LOC:FSCOnly", "", "1"),
      FilterOn(filter_id::k3SubcategoryFilter, "MTL:SubCategory = LOC:Subcategory", "LOC:Subcategory"),
      KindUnticked(filter_id::k3KindPOFilter, "PO", "LOC:POrders"),
      KindUnticked(filter_id::k3KindSAFilter, "SA", "LOC:Allocations"),
      KindUnticked(filter_id::k3KindSRFilter, "SR", "LOC:Receipts"),
      KindUnticked(filter_id::k3KindSIFilter, "SI", "LOC:Issues"),
      KindUnticked(filter_id::k3KindSJFilter, "SJ", "LOC:Adjustments"),
  };
  // Items are picked afresh in each call; suppliers and jobs tagged before
  // the call narrow it as they stand.
  l.tag_tests = {{tagset::kMaterials, "STA:MaterialID", 0, "", false, ""},
                 {tagset::kSuppliers, "STA:SupplierID", kSuppliers, "SELECTSUPPLIER", false, ""},
                 {tagset::kJobs, "STA:OrderID", kOrders, "SELECTORDER", false, "ORDERS"}};
  l.table_items = TableItemButton{kStock, "M"};
  l.relate_files = {"CLIENT", "MATERIALALIAS", "USERALIAS"};
  l.use_files = {"LISTOPTIONS", "ORDERS", "MATERIAL", "SUPPLIER", "OFFICE", "KEYWORDLINKS", "OWNERS"};
  using V = ListingVariable;
  l.variables = {
      V::Date("LOC:Starting"),          V::Date("LOC:Ending"),          V::Byte("LOC:POrders", "0"),
      V::Byte("LOC:Allocations", "0"),  V::Byte("LOC:Receipts", "1"),   V::Byte("LOC:Issues", "1"),
      V::Byte("LOC:Adjustments", "1"),  V::Text("LOC:Operator", 4),     V::Byte("LOC:FSCOnly", "0"),
      V::Padded("LOC:SortBy", 51),      V::Byte("LOC:Subtotal", "0"),   V::Text("LOC:SupplierLabel", 101),
      V::Text("LOC:JobLabel", 101),     V::Text("LOC:Query", 101),      V::Money("LOC:ItemOnHand", 21, 6),
      V::Money("LOC:ItemValue", 21, 4), V::Money("LOC:RunValue", 21, 4)};
  stock_reports::AddStockTypeEntries(l, kWindow);
  l.composed = stock_reports::ActivityLabels();
  l.query_use = "LOC:Query";
  l.ends_today = true;
  return l;
}

class Activity final : public stock_reports::StockListing {
 public:
  Activity() : StockListing(ActivitySpec(), {}, kWindow) {}

 protected:
  void RunBegins() override {
    kinds_ = {Ticked("LOC:POrders"), Ticked("LOC:Allocations"), Ticked("LOC:Receipts"), Ticked("LOC:Issues"),
              Ticked("LOC:Adjustments")};
    const SortRow* sort = ChosenSort();
    grouped_ = Ticked("LOC:Subtotal") && sort && !sort->group_field.empty();
    group_field_ = grouped_ ? dict::FindFieldRef(sort->group_field) : FieldRef{};
    items_.Start(Local("LOC:ItemOnHand"), Local("LOC:ItemValue"), Local("LOC:RunValue"));
  }

  int RecordTest() override {
    return StockKindListed(dict::STA.Type.view(), kinds_) ? 0 : classlib::record::Filtered;
  }

  void RecordStep() override {
    items_.Take(grouped_ ? group_field_.Get().ToString() : std::string(), dict::MTL.MaterialID,
                Decimal(dict::MTL.OnHand), Decimal(dict::MTL.BalanceCost));
  }

 private:
  bool Ticked(std::string_view use) { return Local(use).Get().ToLong() != 0; }

  StockKinds kinds_;
  bool grouped_ = false;
  FieldRef group_field_;
  stock_reports::ItemValues items_;
};

}  // namespace print_stock_activity

void PrintStockActivity() {
  print_stock_activity::Activity frame;
  frame.Run();
}

namespace print_stock_activity {
const ListingRows kRows{&ActivitySpec};
const Registration kRegistration = Exported<&PrintStockActivity>("PrintStockActivity");
}  // namespace print_stock_activity

}  // namespace tv::lib
