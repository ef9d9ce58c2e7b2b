// The purchase-order status report: its tables on the listing frame.
#include "library/listings/stock/PrintPOStatusReport_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_po_status_report {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kQuery,
  kReset,
  kSuppliers,
  kOwner,
  kOwnerLookup,
  kPending,
  kHeld,
  kPart,
  kDelivered,
  kInvoiced,
  kSortList,
  kSubtotals,
  kOrder,
  kOrderLookup,
  kStart,
};

// The five statuses a box admits; any other status always lists.
const char* const kStatuses[] = {"Pending", "Part", "Delivered", "Invoiced", "Held"};

// Each file's fields in record order, each group ahead of its first member,
// shown through the schema's own pictures; record ids, links and the
// schema's secrets are never offered.
std::string POQueryDefinitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:CountryID", "CLI:ContactID",
        "CLI:CompanyNo"},
       false,
       {},
       true,
       true},
      {"HEADER",
       {"HDR:ParentID", "HDR:SupplierID", "HDR:OrderPointID", "HDR:CompanyNo", "HDR:ClientID", "HDR:OfficeID",
        "HDR:ContactID", "HDR:DOfficeID"},
       false,
       {},
       true,
       true},
      {"ITEMS",
       {"ITM:HeaderID", "ITM:ParentItemID", "ITM:LabourID", "ITM:OrderID", "ITM:QuoteID", "ITM:POrderID",
        "ITM:POItemID", "ITM:StockActivityID", "ITM:OutworkID", "ITM:MaterialID", "ITM:ClientID",
        "ITM:SupplierID", "ITM:OrderItemID", "ITM:CampaignID", "ITM:OpportunityID", "ITM:OrderPointID",
        "ITM:SummaryID", "ITM:PartID", "ITM:CompanyNo"},
       false,
       {},
       true,
       true},
      {"LABOUR", {"LBR:CompanyNo", "LBR:DeptID", "LBR:MachineID"}, false, {}, true, true},
      {"MATERIAL",
       {"MTL:SupplierID", "MTL:CompanyNo", "MTL:PunchoutID", "MTL:ParentID", "MTL:DeptID", "MTL:WarehouseID",
        "MTL:MilestoneID"},
       false,
       {},
       true,
       true},
      {"OUTWORK", {"OW:CompanyNo", "OW:DeptID"}, false, {}, true, true},
      {"SUPPLIER",
       {"SUP:OfficeID", "SUP:LayoutSetID", "SUP:ContactID", "SUP:CompanyNo"},
       false,
       {},
       true,
       true},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  for (const char* status : kStatuses)
    c.options.push_back({status, std::string("LOC:") + status, Upper(status)});
  c.option_field = "HDR:Status";
  c.options_drop_all = true;
  c.sorts = {
      TextSort("Supplier", "HDR:Code", "+UPPER(HDR:Reference)", "HDR:Name"),
      TextSort("Owner", "HDR:User", "+UPPER(HDR:Reference)", "USRA:Fullname"),
      ValueSort("Job-no", "HDR:Order", "+UPPER(HDR:Reference)"),
      ValueSort("Date", "HDR:Date", "+UPPER(HDR:Reference)", "@D17"),
      TextSort("Status", "HDR:Status", "+UPPER(HDR:Reference)"),
      ValueSort("Required-by date", "HDR:Required", "+HDR:Reference", "@D18"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  // Without subtotals the break's footer sums the run before the total band.
  c.break_whole_run = true;
  // The owner and the job are bound names in the filters, never values.
  c.lookups = {
      UserLookup(1, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k2OwnerFilter, "HDR:User = LOC:Owner"),
      JobLookup(2, kOrder, kOrderLookup, "LOC:Order", filter_id::k2OrderFilter, "HDR:Order"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "HDR:Date");
  c.fixed_filter = "HDR:Type = 'PO'";
  // A condition on the order or its client narrows the view; one on the
  // lines or the items behind them is asked of each order's lines.
  QuerySpec q = EnquiryQuery("PORDERQUERY", 101, &POQueryDefinitions, kQuery, kReset);
  q.child_prefixes = {"ITM", "SUP", "MTL", "LBR", "OW"};
  q.child_view = {"ITEMS",
                  {{"SUPPLIER", "SupplierIDKey", {"ITM:SupplierID"}},
                   {"MATERIAL", "MaterialIDKey", {"ITM:MaterialID"}},
                   {"LABOUR", "LabourIDKey", {"ITM:LabourID"}},
                   {"OUTWORK", "OutworkIDKey", {"ITM:OutworkID"}}},
                  {}};
  q.child_key = "ITM:HeaderIDKey";
  q.link = "ITM:HeaderID = HDR:HeaderID";
  c.query = std::move(q);
  return c;
}

ListingSpec StatusSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintPOStatusReport", "HEADER", "HDR", "POrder_status", {18, 0, 25, 132, 128, 123});
  s.previewer = CorrectedPreviewer(s.procedure);
  s.previewer.restore_help = "TOLVAN.HLP";
  s.sort_key = "TypeKey";
  // The client is joined so that a query on its fields narrows the orders;
  // the owner's name heads the "Owner" groups.
  s.view.joins = {ViewJoin{"CLIENT", "ClientIDKey", {"HDR:ClientID"}}.ToOne(),
                  ViewJoin{"USERALIAS", "UserKey", {"HDR:User"}}.ToOne()};
  l.criteria = Criteria();
  // Suppliers narrow the run once their list has closed with tags in this call.
  l.tag_tests = {{tagset::kSuppliers, "HDR:SupplierID", kSuppliers, "SELECTSUPPLIER", true, ""}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"OUTWORK", "LABOUR", "MATERIAL", "SUPPLIER", "ITEMS", "CONTACT", "SSEC::USER", "ORDERS"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),       V::Date("LOC:Ending"),        V::Text("LOC:Owner", 4),
                 V::Long("LOC:Order"),          V::Byte("LOC:Pending", "1"),  V::Byte("LOC:Part", "1"),
                 V::Byte("LOC:Delivered", "1"), V::Byte("LOC:Invoiced", "1"), V::Byte("LOC:Held", "1"),
                 V::Text("LOC:Query", 101)};
  l.query_use = "LOC:Query";
  return l;
}

class POStatusReport final : public ListingFrame {
 public:
  POStatusReport() : ListingFrame(StatusSpec(), {}) {}

 protected:
  // The title line without a query; only the window variable changes.
  void RecordStep() override {
    if (Clip(Local("LOC:Query").Get().ToString()).empty())
      Local("LOC:Query").Set(Value("P-Order status report"));
  }
};

}  // namespace print_po_status_report

void PrintPOStatusReport() {
  print_po_status_report::POStatusReport frame;
  frame.Run();
}

namespace print_po_status_report {
const ListingRows kRows{&StatusSpec};
const Registration kRegistration = Exported<&PrintPOStatusReport>("PrintPOStatusReport");
}  // namespace print_po_status_report

}  // namespace tv::lib
