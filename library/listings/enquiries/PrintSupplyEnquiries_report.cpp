// The material and the outwork enquiry: the shop floor's material or outwork
// entries of a date range, narrowed by supplier, operator, tagged items,
// tagged jobs (and, for materials, FSC materials only) and a query, in nine
// sorts with a count, quantity and cost per group and for the run. The two
// differ only in the rows of the table below.
#include "library/listings/enquiries/PrintSupplyEnquiries_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_supply_enquiries {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kSupplier,
  kSupplierLookup,
  kOperator,
  kOperatorLookup,
  kFscOnly,
  kSortList,
  kSubtotals,
  kItems,
  kQuery,
  kResetQuery,
  kStart = 24,
  kOrders,
  kJobNo,
  kJobLookup,
};

struct SupplyEnquiry {
  const char* procedure;  // "PrintMaterialEnquiry"
  const char* type;       // the entries' ENT:Type and the table items' type
  std::int32_t tag_set;   // the tagged items
  const char* item_id;    // what the tag set holds of an entry
  const char* query_name;
  const char* stem;  // the spreadsheet's file stem
  std::vector<ViewJoin> joins;
  std::vector<SortRow> sorts;
  std::vector<std::string> query_files;
  bool fsc = false;           // the FSC-only box
  bool orders = false;        // the "Order(s)" button: tagged jobs narrow the run
  bool job_entry = false;     // a job-number entry with its look-up
  bool total_always = false;  // the total band also without subtotals
};

const SupplyEnquiry& Enquiry(std::string_view type) {
  const std::string at = ",+ENT:Date,+ENT:Time";
  // The client label and the job label are composed per record.
  static const SupplyEnquiry kMaterial{
      "PrintMaterialEnquiry",
      "M",
      tagset::kMaterials,
      "ENT:MaterialID",
      "MATERIALQUERY",
      "Material_enquiry",
      // The material's supplier, by its code, names the "Supplier" groups.
      {{"ORDERS", "OrderIDKey"},
       {"MATERIAL", "MaterialIDKey"},
       ViewJoin{"SUPPLIER", "CodeKey", {"Supplier"}}.On(2),
       {"COSTING", "CostingIDKey"},
       {"DEPT", "DeptIDKey"}},
      {
          {"Material", "+UPPER(ENT:Code),+ENT:Date", "ENT:Code", "ENT:Code", ""},
          {"Supplier", "+UPPER(ENT:Supplier),+ENT:Date", "ENT:Supplier", "SUP:Name", ""},
          {"Job-no", "+ENT:Order,+ENT:Date", "ENT:Order", "ENT:Order", ""},
          {"Operator", "+UPPER(ENT:Operator),+ENT:Date", "ENT:Operator", "ENT:Operator", ""},
          {"Date", "+ENT:Date", "ENT:Date", "ENT:Date", "@D17"},
          {"Category", "+UPPER(ENT:Category),+ENT:Date", "ENT:Category", "ENT:Category", ""},
          {"Station", "+UPPER(ENT:Station),+ENT:Date,+UPPER(ENT:Code)", "ENT:Station", "ENT:Station", ""},
          {"Client-code", "+ORD:Code,+ORD:Number" + at, "ORD:Code", "LOC:ClientLabel", ""},
          {"Client-name", "+UPPER(ORD:Name),+ORD:Number" + at, "ORD:Name", "ORD:Name", ""},
      },
      {"MATERIAL", "ORDERS", "SUPPLIER", "ENTRIES", "COSTING", "DEPT"},
      true,
      true,
      false,
      false};
  static const SupplyEnquiry kOutwork{
      "PrintOutworkEnquiry",
      "O",
      tagset::kOutwork,
      "ENT:OutworkID",
      "OUTWORKQUERY",
      "Outwork_enquiry",
      // The entry's supplier names the "Supplier" groups, the operator's
      // name the "Operator" groups: an entry with neither still lists.
      {{"ORDERS", "OrderIDKey"},
       {"OUTWORK", "OutworkIDKey"},
       {"SUPPLIER", "CodeKey", {"Supplier"}},
       {"COSTING", "CostingIDKey"},
       {"DEPT", "DeptIDKey"},
       {"USERALIAS", "UserKey", {"Operator"}}},
      {
          {"Code", "+UPPER(ENT:Code)" + at, "ENT:Code", "ENT:Code", ""},
          {"Supplier", "+UPPER(ENT:Supplier),+ENT:Date", "ENT:Supplier", "SUP:Name", ""},
          {"Job-no", "+ENT:Order" + at, "ENT:Order", "LOC:JobLabel", ""},
          {"Operator", "+UPPER(ENT:Operator),+ENT:Date", "ENT:Operator", "USRA:Fullname", ""},
          {"Date", "+ENT:Date", "ENT:Date", "ENT:Date", "@D17"},
          {"Subcategory", "+UPPER(ENT:SubCategory)" + at, "ENT:SubCategory", "ENT:SubCategory", ""},
          {"Station", "+UPPER(ENT:Station)" + at, "ENT:Station", "ENT:Station", ""},
          {"Client-code", "+UPPER(ORD:Code),+ORD:Number" + at, "ORD:Code", "LOC:ClientLabel", ""},
          {"Client-name", "+UPPER(ORD:Name),+ORD:Number" + at, "ORD:Name", "ORD:Name", ""},
      },
      {"COSTING", "DEPT", "ENTRIES", "MATERIAL", "ORDERS", "SUPPLIER"},
      false,
      false,
      true,
      true};
  return type == "M" ? kMaterial : kOutwork;
}

std::string Definitions(const SupplyEnquiry& e) {
  std::vector<dict::DefinitionFile> files;
  for (const auto& f : e.query_files) files.push_back({f, {}});
  return dict::QueryDefinitions(files);
}

ListingSpec EnquirySpec(const SupplyEnquiry& e) {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults(e.procedure, "ENTRIES", "ENT", e.stem, {18, 0, 1, 128, 128, 114}, 500);
  s.tag_set = e.tag_set;
  s.record_id_field = e.item_id;
  s.transaction_files = {"ENTRIES"};
  for (const auto& j : e.joins) s.transaction_files.push_back(j.file);
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = e.sorts;
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_with_subtotals = !e.total_always;
  c.lookups = {
      {1, kSupplier, kSupplierLookup, "LOC:Supplier", "SELECTSUPPLIER", "SUPPLIER", "CodeKey", "SUP:Code",
       filter_id::k2IfFilter, "ENT:Supplier = LOC:Supplier"},
      UserLookup(2, kOperator, kOperatorLookup, "LOC:Operator", filter_id::k3IfFilter,
                 "ENT:Operator = LOC:Operator"),
  };
  if (e.job_entry)
    c.lookups.push_back(JobLookup(3, kJobNo, kJobLookup, "LOC:JobNo", filter_id::k4IfFilter, "ENT:Order"));
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ENT:Date");
  c.fixed_filter = "ENT:Type = LOC:Type AND ENT:Extra = 0";
  c.query = EnquiryQuery(
      e.query_name, 151, [e] { return Definitions(e); }, kQuery, kResetQuery);
  l.criteria = std::move(c);
  if (!e.job_entry)
    l.filters = {{filter_id::k4IfFilter, "ENT:Order = LOC:JobNo", "LOC:JobNo", "0", "", false}};
  if (e.fsc) l.filters.push_back({filter_id::k3FSCFilter, "MTL:FSCRef <> ''", "LOC:FSCOnly", "", "1", false});
  l.table_items = TableItemButton{kItems, e.type};
  // Jobs tagged in the job list through the material enquiry's "Order(s)"
  // button narrow its run to their entries (a single pick tags the chosen
  // job); jobs tagged elsewhere do not narrow the outwork enquiry.
  if (e.orders) l.tag_tests = {{tagset::kJobs, "ORD:OrderID", kOrders, "SELECTORDER", false, "ORDERS"}};
  l.frame.view.joins = e.joins;
  l.relate_files = {"CLIENT", "USERALIAS"};
  for (const auto& j : e.joins) l.use_files.push_back(j.file);
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),       V::Date("LOC:Ending"),           V::Text("LOC:Supplier", 11),
                 V::Text("LOC:Operator", 4),    V::Byte("LOC:FSCOnly", "0"),     V::Long("LOC:JobNo"),
                 V::Text("LOC:Query", 151),     V::Text("LOC:ClientLabel", 101), V::Text("LOC:JobLabel", 101),
                 V::Text("LOC:Type", 2, e.type)};
  l.query_use = "LOC:Query";
  // The composed group labels: the job's client, and the job with its title.
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}, {"LOC:JobLabel", {"ENT:Order", "ORD:Title"}}};
  return l;
}

void Run(std::string_view type) {
  ListingFrame frame(EnquirySpec(Enquiry(type)), {});
  frame.Run();
}

}  // namespace print_supply_enquiries

void PrintMaterialEnquiry() { print_supply_enquiries::Run("M"); }
void PrintOutworkEnquiry() { print_supply_enquiries::Run("O"); }

namespace print_supply_enquiries {
const ListingRows kMaterialRows{[] { return EnquirySpec(Enquiry("M")); }};
const ListingRows kOutworkRows{[] { return EnquirySpec(Enquiry("O")); }};
const Registration kMaterialRegistration = Exported<&PrintMaterialEnquiry>("PrintMaterialEnquiry");
const Registration kOutworkRegistration = Exported<&PrintOutworkEnquiry>("PrintOutworkEnquiry");
}  // namespace print_supply_enquiries

}  // namespace tv::lib
