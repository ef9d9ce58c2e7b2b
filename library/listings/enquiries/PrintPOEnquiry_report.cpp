// The purchase-order enquiry: the lines of purchase orders dated in a range,
// narrowed by line status, tagged suppliers, the user who placed the order,
// job, item type, material group and subcategory and a query, in twelve
// sorts with subtotals of quantities and values and a grand total.
#include "library/listings/enquiries/PrintPOEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_po_enquiry {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kOwner,
  kOwnerLookup,
  kJobNo,
  kJobLookup,
  kSubtype,
  kSortList,
  kSubtotals,
  kSuppliers,
  kQuery,
  kResetQuery,
  kStart,
  kGroup,
  kSubcategory,
  kGroupLookup = 32,
  kSubcategoryLookup,
};

// The five statuses a box admits; any other status always lists.
const char* const kStatuses[] = {"Pending", "Held", "Part", "Delivered", "Invoiced"};

// The record test's status.
const DeclaredReads kReads{"PrintPOEnquiry", {"ITM:Status"}};

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults("PrintPOEnquiry", "ITEMS", "ITM", "POrder_enquiry", {18, 0, 25, 132, 128, 123});
  s.sort_key = "TypeKey";
  CriteriaSpec c;
  c.start_button = kStart;
  for (const char* status : kStatuses)
    c.options.push_back({status, std::string("LOC:") + status, Upper(status)});
  c.option_field = "ITM:Status";
  c.sorts = {
      ValueSort("Date", "HDR:Date", "+UPPER(HDR:Reference)", "@D17"),
      TextSort("Supplier", "HDR:Code", "+UPPER(HDR:Reference)", "HDR:Name"),
      TextSort("Owner", "HDR:User", "+UPPER(HDR:Reference)", "USRA:Fullname"),
      TextSort("Contact", "HDR:Contact", "+HDR:ReferenceNo"),
      {"Job-no", "+ITM:Order,+ITM:Reference", "ITM:Order", "LOC:JobLabel", ""},
      ValueSort("Status", "ITM:Status", "+UPPER(HDR:Reference)"),
      ValueSort("Required-by date", "HDR:Required", "+HDR:Reference", "@D18"),
      TextSort("Reference", "HDR:Reference", "+HDR:Date"),
      ValueSort("Supp-ref", "ITM:Subref", "+UPPER(ITM:Reference)"),
      ValueSort("Balance-qty", "ITM:BalanceQty", "+UPPER(ITM:Reference)"),
      ValueSort("Code", "ITM:Code", "+ITM:Reference"),
      {"Nominal code", "+ITM:Nominal,+ITM:Reference", "ITM:Nominal", "LOC:NominalLabel", ""},
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.lookups = {
      UserLookup(1, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k2OwnerFilter, "HDR:User = LOC:Owner"),
      JobLookup(3, kJobNo, kJobLookup, "LOC:JobNo", filter_id::k2JobNoFilter, "ITM:Order"),
  };
  // The purchase order's date decides, not the line's.
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "HDR:Date");
  c.fixed_filter = "ITM:Type = 'PO' AND HDR:Type = 'PO'";
  static const std::vector<dict::DefinitionFile> kOffered = {{"ITEMS", {"ITM:CompanyNo", "ITM:ClientID"}}};
  c.query = EnquiryQuery(
      "PORDERQUERY", 101, [] { return dict::QueryDefinitions(kOffered); }, kQuery, kResetQuery);
  l.criteria = std::move(c);
  l.filters = {
      {filter_id::k2SubtypeFilter, "ITM:Subtype = LOC:Subtype", "LOC:Subtype", "All", "", true},
      // A group narrows material lines only; a subcategory material and
      // outwork lines, each by its own item's subcategory.
      {filter_id::k2GroupFilter, "ITM:Subtype <> 'M' OR MTL:Group = LOC:Group", "LOC:Group", "", "", false},
      {filter_id::k2SubcategoryFilter,
       "(ITM:Subtype <> 'M' AND ITM:Subtype <> 'O') OR (ITM:Subtype = 'M' AND MTL:SubCategory = "
       "LOC:Subcategory) "
       "OR (ITM:Subtype = 'O' AND OW:SubCategory = LOC:Subcategory)",
       "LOC:Subcategory", "", "", false},
  };
  // Suppliers narrow the run once their list has closed with tags in this call.
  l.tag_tests = {{tagset::kSuppliers, "HDR:SupplierID", kSuppliers, "SELECTSUPPLIER", true, ""}};
  // A line without its purchase order is left out; the user who placed the
  // order and the job name the groups.
  l.frame.view.joins = {InnerJoin("HEADER", "HeaderIDKey"),
                        {"MATERIAL", "MaterialIDKey"},
                        {"OUTWORK", "OutworkIDKey"},
                        {"SUPPLIER", "SupplierIDKey"},
                        ViewJoin{"USERALIAS", "UserKey", {"User"}}.On(1),
                        {"ORDERS", "OrderIDKey"},
                        ViewJoin{"NOMINAL", "CodeKey", {"Nominal"}}.ToOne()};
  // The "Job-no" and "Nominal code" groups are headed by the job's title and
  // the nominal account's text beside the number or code.
  l.composed = {{"LOC:JobLabel", {"ITM:Order", "ORD:Title"}},
                {"LOC:NominalLabel", {"ITM:Nominal", "NOM:Description"}}};
  l.relate_files = {"CONTACT", "USERALIAS"};
  l.use_files = {"SSEC::USER", "ORDERS",  "LISTOPTIONS", "HEADER",
                 "MATERIAL",   "OUTWORK", "SUPPLIER",    "NOMINAL"};
  l.choices = {{kSubtype, {"M", "O", "U", "All"}}};
  // The group applies to material lines, the subcategory to material and
  // outwork lines: each is open only under an item type it applies to.
  l.enabling = {{kSubtype,
                 "LOC:Subtype",
                 {{kGroup, "LOC:Group"}, {kSubcategory, "LOC:Subcategory"}},
                 {kGroup, kGroupLookup, kSubcategory, kSubcategoryLookup},
                 {{"M", {kGroup, kGroupLookup, kSubcategory, kSubcategoryLookup}},
                  {"O", {kSubcategory, kSubcategoryLookup}}}}};
  // The group and the subcategory are list options: materials' groups, and
  // materials' or, for outwork lines, outwork's subcategories.
  l.list_options = {{kGroup, kGroupLookup, "LOC:Group", "MTL:Group", "", "", ""},
                    {kSubcategory, kSubcategoryLookup, "LOC:Subcategory", "MTL:Subcategory", "LOC:Subtype",
                     "O", "OW:Subcategory"}};
  using V = ListingVariable;
  l.variables = {
      V::Date("LOC:Starting"),           V::Date("LOC:Ending"),        V::Text("LOC:Owner", 4),
      V::Byte("LOC:Pending", "1"),       V::Byte("LOC:Held", "1"),     V::Byte("LOC:Part", "1"),
      V::Byte("LOC:Delivered", "1"),     V::Byte("LOC:Invoiced", "1"), V::Long("LOC:JobNo"),
      V::Text("LOC:Subtype", 21, "All"), V::Text("LOC:Group", 26),     V::Text("LOC:Subcategory", 26),
      V::Text("LOC:Query", 101),         V::Text("LOC:JobLabel", 101), V::Text("LOC:NominalLabel", 101)};
  l.query_use = "LOC:Query";
  l.frame.record_reads = kReads.Labels();
  return l;
}

class POEnquiry final : public ListingFrame {
 public:
  POEnquiry() : ListingFrame(EnquirySpec(), {}) {}

 protected:
  // With every status box cleared, only lines of none of the five statuses list.
  int RecordTest() override {
    for (const char* status : kStatuses)
      if (Local(std::string("LOC:") + status).Get().ToLong() != 0) return classlib::record::OK;
    const std::string status = Upper(dict::ITM.Status.clipped());
    for (const char* s : kStatuses)
      if (status == Upper(s)) return classlib::record::Filtered;
    return classlib::record::OK;
  }
  // The title line without a query; only the window variable changes.
  void RecordStep() override {
    if (Clip(Local("LOC:Query").Get().ToString()).empty())
      Local("LOC:Query").Set(Value("Purchase-order enquiry"));
  }
};

}  // namespace print_po_enquiry

void PrintPOEnquiry() {
  print_po_enquiry::POEnquiry frame;
  frame.Run();
}

namespace print_po_enquiry {
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintPOEnquiry>("PrintPOEnquiry");
}  // namespace print_po_enquiry

}  // namespace tv::lib
