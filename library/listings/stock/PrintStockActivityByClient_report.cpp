// The stock activity by client: the movements of stocked products that
// belong to a client, dated within a range, of the kinds the user ticks,
// narrowed by office, location, group, category, subcategory, certificate,
// operator, tagged products, clients and jobs and a query, valued at the
// lines' sell rates. A group is one client and, but for the first sort, one
// value of the sort's second component, so two clients never share a
// group; its footer and the run's total add each product's on-hand and
// balance at sell once.
#include "library/listings/stock/PrintStockActivityByClient_report.h"

#include <string>
#include <utility>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/stock/PrintStockActivity_report.h"
#include "library/listings/stock/stock_reports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_stock_activity_by_client {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kAllocations,
  kReceipts,
  kIssues,
  kAdjustments,
  kLocation,
  kLocationLookup,
  kGroup,
  kGroupLookup,
  kOffice,
  kOfficeLookup,
  kOperator,
  kOperatorLookup,
  kCategory,
  kSubcategory,
  kFSCOnly,
  kSortList,
  kSubtotals = 31,
  kSummary,
  kProducts,
  kClients,
  kOrders,
  kQuery,
  kReset,
  kStart = 40,
};

// A sort: its order, the field that with the client makes its groups (none:
// the client alone) and the header the group shows.
struct ClientSort {
  const char* caption;
  const char* order;
  const char* second;
  const char* label;
};

// Numbers and dates order by magnitude, as in the stock activity report.
constexpr ClientSort kSorts[] = {
    {"Client", "+CLI:Code,+UPPER(STA:Office),+STA:Date", "", "LOC:ClientLabel"},
    {"Client+Office", "+CLI:Code,+UPPER(STA:Office),+STA:Date", "STA:OfficeID", "LOC:OfficeLabel"},
    {"Client+Contact", "+CLI:Name,+STA:ClientID,+UPPER(ORD:Contact),+STA:Date", "ORD:Contact",
     "LOC:ContactLabel"},
    {"Client+User", "+CLI:Code,+UPPER(STA:User),+STA:Date", "STA:User", "STA:User"},
    {"Client+Product", "+CLI:Code,+UPPER(STA:Code),+STA:Date", "STA:Code", "LOC:ProductLabel"},
    {"Client+Category", "+CLI:Code,+UPPER(STA:Category),+STA:Date", "STA:Category", "LOC:CategoryLabel"},
    {"Client+Order", "+CLI:Code,+STA:Order,+STA:Date", "STA:Order", "LOC:OrderLabel"},
    {"Client+OfficeCategory", "+CLI:Code,+UPPER(OFF:Category),+STA:Date", "OFF:Category", "OFF:Category"},
    {"Client+Warehouse", "+UPPER(CLI:Code),+UPPER(STA:Warehouse),+UPPER(STA:Location),+UPPER(STA:Code)",
     "STA:Warehouse", "STA:Warehouse"},
    {"Client+ItemRef", "+UPPER(CLI:Code),+UPPER(STA:ItemRef),+STA:Date", "STA:ItemRef", "STA:ItemRef"},
};

std::vector<SortRow> Sorts() {
  std::vector<SortRow> rows;
  // Every sort breaks on the key the record step composes from the client
  // and the sort's second component.
  for (const auto& s : kSorts) {
    SortRow row{s.caption, s.order, "LOC:GroupKey", s.label};
    if (*s.second) row.label_reads.push_back(s.second);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The query wizard offers the files the view reads.
std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"STOCKACTIVITY", {"STA:MaterialID", "STA:OrderID", "STA:SupplierID", "STA:CompanyNo", "STA:ClientID"}},
      {"STOCKHEADER", {}},
      {"SUPPLIER", {}},
      {"OFFICE", {"OFF:ClientID", "OFF:SupplierID"}},
  };
  return dict::QueryDefinitions(files);
}

const DeclaredReads kReads{"PrintStockActivityByClient",
                           {"STA:Type", "STA:MaterialID", "STA:ClientID", "STA:OrderID", "MTL:MaterialID",
                            "MTL:OnHand", "MTL:BalanceSell"}};

ListingSpec ByClientSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintStockActivityByClient", "STOCKACTIVITY", "STA",
                                           "Stock_activity", {18, 0, 0, 128, 128, 114});
  // Beyond the design and the chosen sort (its second component among its
  // reads), the run reads the tag tests' ids, the kind and the product's
  // figures: the joined files are read by those columns, never whole.
  s.record_reads = kReads.Labels();
  s.view.joins = {InnerJoin("MATERIAL", "MaterialIDKey", {"STA:MaterialID"}),
                  InnerJoin("CLIENT", "ClientIDKey", {"STA:ClientID"}),
                  {"OFFICE", "OfficeIDKey", {"STA:OfficeID"}},
                  {"ORDERS", "OrderIDKey", {"STA:OrderID"}},
                  {"SUPPLIER", "SupplierIDKey", {"STA:SupplierID"}},
                  {"STOCKHEADER", "StockHeaderIDKey", {"STA:StockHeaderID"}}};
  // The view's files are read in transactions of at most 500 printed lines.
  s.transaction_files = {"STOCKACTIVITY", "MATERIAL", "CLIENT",     "OFFICE",
                         "ORDERS",        "SUPPLIER", "STOCKHEADER"};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.total_with_subtotals = true;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "STA:Date");
  c.fixed_filter = "MTL:Stock = 1 AND MTL:StockType = 'Product' AND STA:ClientID <> 0";
  c.lookups = {{1, kOffice, kOfficeLookup, "LOC:Office", "SELECTOFFICE", "OFFICE", "OfficeKey", "OFF:Office",
                std::string(filter_id::k3OfficeFilter), "STA:Office = LOC:Office"},
               UserLookup(2, kOperator, kOperatorLookup, "LOC:Operator",
                          std::string(filter_id::k3OperatorFilter), "STA:Operator = LOC:Operator")};
  c.query = EnquiryQuery("STOCKACTIVITYBYCLIENT", 101, &Definitions, kQuery, kReset);
  l.criteria = std::move(c);
  l.filters = {
      FilterOn(filter_id::k3LocationFilter, "MTL:Location = LOC:Location", "LOC:Location"),
      FilterOn(filter_id::k3GroupFilter, "MTL:Group = LOC:Group", "LOC:Group"),
      FilterOn(filter_id::k3CategoryFilter, "MTL:Category = LOC:Category", "LOC:Category", "All"),
      FilterOn(filter_id::k3FSCFilter, "MTL:FSCRef <> ''", "LOC:FSCOnly", "", "1"),
      FilterOn(filter_id::k3SubcategoryFilter, "MTL:SubCategory = LOC:Subcategory", "LOC:Subcategory"),
  };
  // Products are picked afresh in each call; clients and jobs tagged before
  // the call narrow it as they stand.
  l.tag_tests = {{tagset::kMaterials, "STA:MaterialID", 0, "", false, ""},
                 {tagset::kClients, "STA:ClientID", kClients, "SELECTCLIENT", false, ""},
                 {tagset::kJobs, "STA:OrderID", kOrders, "SELECTORDER", false, "ORDERS"}};
  l.table_items = TableItemButton{kProducts, "M", "Product"};
  l.list_options = {{kLocation, kLocationLookup, "LOC:Location", "MTL:Location", "", "", ""},
                    {kGroup, kGroupLookup, "LOC:Group", "PRD:Group", "", "", ""}};
  l.choices = {{kCategory, {"Paper", "Studio", "Repro", "Print", "Finishing", "Sundry", "All"}}};
  UnattendedProfile u;
  u.folder = "reports\\stock";
  u.stem = "stockactivitybyclient_";
  u.criteria = {{"STARTING", "LOC:Starting"}, {"ENDING", "LOC:Ending"}, {"OFFICE_FILTER", "LOC:Office"}};
  // The receipts, issues and adjustments of every product, by client, with subtotals.
  u.fixed = {{"LOC:Issues", 1},  {"LOC:Receipts", 1}, {"LOC:Adjustments", 1}, {"LOC:Allocations", 0},
             {"LOC:POrders", 0}, {"LOC:Subtotal", 1}, {"LOC:Summary", 0}};
  u.tags = {
      {"CLIENT_FILTER", "CLIENT", "CodeKey", "CLI:Code", "CLI:ClientID", "client", tagset::kClients},
      {"PRODUCT_FILTER", "MATERIAL", "CodeKey", "MTL:Code", "MTL:MaterialID", "product", tagset::kMaterials}};
  l.unattended = std::move(u);
  l.relate_files = {"KEYWORDLINKS", "MATERIALALIAS", "USERALIAS"};
  l.use_files = {"LISTOPTIONS",   "OFFICE", "STOCKHEADER", "OWNERS",  "SUPPLIER",
                 "STOCKACTIVITY", "ORDERS", "CLIENT",      "MATERIAL"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),          V::Date("LOC:Ending"),
                 V::Byte("LOC:Allocations", "0"),  V::Byte("LOC:Receipts", "1"),
                 V::Byte("LOC:Issues", "1"),       V::Byte("LOC:Adjustments", "1"),
                 V::Byte("LOC:POrders", "0"),      V::Text("LOC:Location", 26),
                 V::Text("LOC:Group", 21),         V::Text("LOC:Office", 11),
                 V::Text("LOC:Operator", 4),       V::Text("LOC:Category", 21, "All"),
                 V::Text("LOC:Subcategory", 26),   V::Byte("LOC:FSCOnly", "0"),
                 V::Padded("LOC:SortBy", 51),      V::Text("LOC:Query", 101),
                 V::Text("LOC:GroupKey", 101),     V::Text("LOC:ClientLabel", 101),
                 V::Text("LOC:OfficeLabel", 101),  V::Text("LOC:ContactLabel", 101),
                 V::Text("LOC:ProductLabel", 101), V::Text("LOC:CategoryLabel", 101),
                 V::Text("LOC:OrderLabel", 101),   V::Money("LOC:ItemOnHand", 21, 6),
                 V::Money("LOC:ItemValue", 21, 4), V::Money("LOC:RunValue", 21, 4)};
  l.composed = {
      {"LOC:ClientLabel", {"CLI:Code", "CLI:Name"}},       {"LOC:OfficeLabel", {"STA:Office", "OFF:Name"}},
      {"LOC:ContactLabel", {"CLI:Name", "ORD:Contact"}},   {"LOC:ProductLabel", {"CLI:Code", "STA:Code"}},
      {"LOC:CategoryLabel", {"CLI:Code", "STA:Category"}}, {"LOC:OrderLabel", {"CLI:Code", "STA:Order"}}};
  l.query_use = "LOC:Query";
  l.ends_today = true;
  return l;
}

// Products only: the subcategories offered are the products'.
class ByClient final : public stock_reports::StockListing {
 public:
  explicit ByClient(std::string_view request)
      : StockListing(
            ByClientSpec(), request,
            {.closing_sets = {tagset::kMaterials, tagset::kSuppliers, tagset::kJobs, tagset::kClients},
             .subcategory = kSubcategory}) {}

 protected:
  void RunBegins() override {
    kinds_ = {Ticked("LOC:POrders"), Ticked("LOC:Allocations"), Ticked("LOC:Receipts"), Ticked("LOC:Issues"),
              Ticked("LOC:Adjustments")};
    const SortRow* sort = ChosenSort();
    grouped_ = Ticked("LOC:Subtotal") && sort;
    second_ = FieldRef{};
    if (grouped_)
      for (const auto& s : kSorts)
        if (sort->caption == s.caption && *s.second) second_ = dict::FindFieldRef(s.second);
    group_key_ = Local("LOC:GroupKey");
    items_.Start(Local("LOC:ItemOnHand"), Local("LOC:ItemValue"), Local("LOC:RunValue"));
  }

  int RecordTest() override {
    return StockKindListed(dict::STA.Type.view(), kinds_) ? 0 : classlib::record::Filtered;
  }

  void RecordStep() override {
    std::string key;
    if (grouped_) {
      // The client first: two clients whose lines share a user, a product
      // code or a job never fall into one group. Texts group as they sort,
      // in any letter case.
      key = std::to_string(static_cast<std::int32_t>(dict::STA.ClientID));
      if (second_.valid()) key += "\x1F" + Upper(Trim(second_.Get().ToString()));
    }
    group_key_.Set(Value(key));
    items_.Take(key, dict::MTL.MaterialID, Decimal(dict::MTL.OnHand), Decimal(dict::MTL.BalanceSell));
  }

 private:
  bool Ticked(std::string_view use) { return Local(use).Get().ToLong() != 0; }

  StockKinds kinds_;
  bool grouped_ = false;
  FieldRef second_, group_key_;
  stock_reports::ItemValues items_;
};

}  // namespace print_stock_activity_by_client

std::string PrintStockActivityByClient(std::string_view request) {
  print_stock_activity_by_client::ByClient frame(request);
  return frame.Run();
}

namespace print_stock_activity_by_client {
const ListingRows kRows{&ByClientSpec};
const Registration kRegistration = Exported<&PrintStockActivityByClient>("PrintStockActivityByClient");
}  // namespace print_stock_activity_by_client

}  // namespace tv::lib
