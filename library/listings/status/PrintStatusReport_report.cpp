// The job status report: its tables on the listing frame, and its steps.
#include "library/listings/status/PrintStatusReport_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/status/job_criteria.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_status_report {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  kClient = 10,
  kClientLookup,
  kRep,
  kRepLookup,
  kDept,
  kDeptLookup,
  kOwner,
  kOwnerLookup,
  kStarting,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kPartDelivered,
  kOverdue,
  kHidePrice,
  kSortList,
  kSubtotals,
  kSetup,
  kQuery,
  kReset,
  kStart,
  kJobTypes,
};

// The price cells hidden with "Do not show pricing": detail, group and total.
constexpr int kPriceCells[] = {218, 315, 325};

// The fields of the job, its alias, its client, contacts, sections, items
// and specification texts with their groups. The schema leaves secrets (web
// passwords and reset tokens, transfer secrets) and record ids out.
std::string JobQueryDefinitions() {
  // Each file's groups too, each ahead of its first member.
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:ContactID", "CLI:CompanyNo"},
       false,
       {},
       false,
       true},
      {"CONTACT", {"CON:ClientID"}, false, {}, false, true},
      {"LAYERS", {"LYR:OrderID"}, false, {}, false, true},
      {"ORDERALIAS",
       {"ORDA:JobTypeID", "ORDA:CompanyNo", "ORDA:ClientID", "ORDA:QuoteID", "ORDA:DeptID"},
       false,
       {},
       false,
       true},
      {"ORDERITEMS", {"ORDI:OrderID"}, false, {}, false, true},
      {"ORDERS",
       {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"},
       false,
       {},
       false,
       true},
      {"SPECTEXT", {"SPTXT:OrderID", "SPTXT:QuoteID"}, false, {}, false, true},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // The department is ordered and headed through the joined DEPT, the
  // estimator through the joined QUOTES: the order and the breaks agree.
  c.sorts = {
      GroupedSort("Client", "+UPPER(CLI:Name),+ORD:Required,+ORD:Number", "ORD:Code", "LOC:ClientLabel"),
      UngroupedSort("Job-no", "+UPPER(ORD:Number),+ORD:Required"),
      TextSort("Order-no", "ORD:OrderNo", "+ORD:Required,+ORD:Number"),
      GroupedSort("Due-date", "+UPPER(ORD:Required)", "ORD:Required", "ORD:Required", "@D17"),
      GroupedSort("Date-in", "+UPPER(ORD:DateIn),+ORD:Required,+UPPER(ORD:Number)", "ORD:DateIn",
                  "ORD:DateIn", "@D17"),
      GroupedSort("Department", "+DPT:Sequence,+ORD:Required,+ORD:Number", "DPT:Sequence", "DPT:Name"),
      TextSort("Milestone", "ORD:Milestone", "+ORD:Required,+ORD:Number"),
      TextSort("Job-type", "ORD:JobType", "+ORD:Required,+ORD:Number"),
      TextSort("Title", "ORD:Title", "+ORD:Required,+UPPER(ORD:Number)"),
      TextSort("Priority", "ORD:Priority", "+ORD:Required,+ORD:Number"),
      UngroupedSort("Quote-No", "+UPPER(ORD:Quote),+UPPER(ORD:Revision),+ORD:Required,+ORD:Number"),
      GroupedSort("Sales-rep", "+UPPER(ORD:Rep),+ORD:Required,+ORD:Number", "ORD:Rep", "USRA:Fullname"),
      GroupedSort("Proof-date", "+ORD:ProofDate,+ORD:Required,+ORD:Number", "ORD:ProofDate", "ORD:ProofDate",
                  "@D17"),
      TextSort("Movable", "ORD:Movable", "+ORD:Required,+ORD:Number"),
      TextSort("Estimator", "QTE:Estimator", "+ORD:Required,+ORD:Number"),
      TextSort("Owner", "ORD:Owner", "+ORD:Required,+ORD:Number"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_with_subtotals = true;
  // The run is named by the window's caption, a query's description in it.
  c.sorted_title = 100;
  c.title_from_caption = true;
  c.setup_button = kSetup;
  // Without subtotals the break's footer closes the run with its totals.
  c.break_whole_run = true;
  // Codes are bound names, never values written into the filter text.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
      DepartmentLookup(3, kDept, kDeptLookup, std::string(filter_id::k5IfFilter)),
      UserLookup(4, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k4IfFilter, "ORD:Owner = LOC:Owner"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:Required");
  c.fixed_filter = "ORD:Active = 1";
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  QuerySpec q = EnquiryQuery("ORDERQUERY", 101, &JobQueryDefinitions, kQuery, kReset);
  q.ChildOf("ORD", "OrderID", "ORDERALIAS", "ORDA", {"CLI", "CON", "LYR", "ORDI", "SPTXT"},
            {{"CLIENT", "ClientIDKey", {}},
             {"CONTACT", "ContactIDKey", {}},
             {"LAYERS", "OrderIDKey", {}},
             {"ORDERITEMS", "OrderIDKey", {}},
             {"SPECTEXT", "OrderIDKey", {}}});
  c.query = std::move(q);
  return c;
}

const DeclaredReads kReads{
    "PrintStatusReport",
    {"ORD:OrderID", "ORD:InvoiceReqd", "ORD:ApprovedPrice", "ORD:ToFollow", "ORD:Quantity"}};

ListingSpec StatusSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintStatusReport", "ORDERS", "ORD", "Status_report", {18, 0, 25, 132, 128, 123});
  s.previewer = CorrectedPreviewer(s.procedure);
  s.previewer.restore_help = "TOLVAN.HLP";
  s.view.joins = {{"DEPT", "DeptIDKey"},
                  {"CLIENT", "ClientIDKey"},
                  ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne(),
                  ViewJoin{"USERALIAS", "UserKey", {"ORD:Rep"}}.ToOne()};
  // The record step's price, the part-delivered test's quantities and the
  // id a child query links by.
  s.record_reads = kReads.Labels();
  l.criteria = Criteria();
  l.filters = {
      FilterOn(filter_id::k6OverdueFilter, "ORD:Required <= LOC:OverdueBy", "LOC:OverdueOnly", "", "1")};
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "CLI:Name"}}};
  l.relate_files = {"CLIENT", "DEFAULTS", "USERALIAS"};
  l.use_files = {"SPECTEXT", "CONTACT", "ORDERITEMS", "LAYERS", "DEPT", "QUOTES", "JOBTYPE", "ORDERALIAS"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:Client", 11),      V::Text("LOC:Rep", 4),      V::Text("LOC:Owner", 4),
                 V::Date("LOC:Starting"),        V::Date("LOC:Ending"),      V::Byte("LOC:PartDelivered"),
                 V::Byte("LOC:OverdueOnly"),     V::Byte("LOC:HidePrice"),   V::Byte("LOC:Subtotal", "0"),
                 V::Text("LOC:Query", 101),      V::Long("LOC:JobTypeTags"), V::Date("LOC:OverdueBy"),
                 V::Text("LOC:ClientLabel", 101)};
  l.query_use = "LOC:Query";
  return l;
}

class StatusReport final : public DepartmentListing {
 public:
  StatusReport() : DepartmentListing(StatusSpec(), "Status report") {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    const std::int64_t today = Today();
    Local("LOC:Starting").Set(Value(today - static_cast<std::int64_t>(dict::DEF.StatusDaysBack)));
    Local("LOC:Ending").Set(Value(today + 365));
    ShowProgress();
  }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    const std::int64_t today = Today();
    Local("LOC:OverdueBy").Set(Value(today - static_cast<std::int64_t>(dict::DEF.OrderOverdueAfter)));
    DepartmentListing::ApplyOwnFilters(process);
  }

  int RecordTest() override {
    if (Local("LOC:PartDelivered").Get().ToLong() != 0 && !PartDelivered()) return 2;
    return 0;
  }

  void RunBegins() override {
    const bool hide = Local("LOC:HidePrice").Get().ToLong() != 0;
    for (int no : kPriceCells)
      if (auto* cell = Structure()->Find(no)) cell->hidden = hide;
  }

  // A job that needs no invoice prints no price and adds none to the sums.
  void RecordStep() override {
    if (dict::ORD.InvoiceReqd == 0) dict::ORD.ApprovedPrice = Decimal{};
  }
};

}  // namespace print_status_report

void PrintStatusReport() {
  print_status_report::StatusReport frame;
  frame.Run();
}

namespace print_status_report {
const ListingRows kRows{&StatusSpec};
const Registration kRegistration = Exported<&PrintStatusReport>("PrintStatusReport");
}  // namespace print_status_report

}  // namespace tv::lib
