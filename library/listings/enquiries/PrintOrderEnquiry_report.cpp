// The job enquiry: its tables on the listing frame, and its record step.
#include "library/listings/enquiries/PrintOrderEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_order_enquiry {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  // The numbers run on without a gap from kStarting at 10 to kJobTypes at 31, so an entry inserted
  // in the middle renumbers the controls after it. Add new ones at the end.
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kOwner,
  kOwnerLookup,
  kActive,
  kHeld,
  kComplete,
  kInvoiced,
  kDead,
  kQuery,
  kResetQuery,
  kSortList,
  kSubtotals,
  kSummary,
  kStart,
  kJobTypes,
};

// The fields the query wizard offers; the files after ORDERS are reached
// through the child query.
std::string Definitions() {
  // Built on the first call and kept for later ones. LAYERS, ORDERITEMS, CONTACT and SPECTEXT must
  // stay in step with the files that Criteria() gives the child query.
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"CONTACT", {"CON:ClientID"}},
      {"DEPT", {}},
      {"LAYERS", {"LYR:OrderID"}},
      {"ORDERITEMS", {"ORDI:OrderID"}},
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"SSEC::USER", {"SUser_:CompanyNo"}},
      {"SPECTEXT", {"SPTXT:OrderID", "SPTXT:QuoteID"}},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // Each row ties a box's label to its window variable and to the status it stands for, in
  // capitals. The variables are declared in EnquirySpec(), where all five start at 1.
  c.options = {{"Active", "LOC:Active", "ACTIVE"},
               {"Held", "LOC:Held", "HELD"},
               {"Complete", "LOC:Complete", "COMPLETE"},
               {"Invoiced", "LOC:Invoiced", "INVOICED"},
               {"Dead", "LOC:Dead", "DEAD"}};
  c.option_field = "ORD:Status";
  // A written-out row gives the label, the order, the break field, the heading and its picture.
  // "Job-no" has no break field, so it forms no groups. "Client" must stay first, because the
  // unattended run lists in the first sort. The DPT and CLI fields used here come from the two
  // joins in EnquirySpec().
  c.sorts = {
      {"Client", "+UPPER(ORD:Name),+UPPER(ORD:Number)", "ORD:Code", "ORD:Name", ""},
      {"Job-no", "+ORD:Number", "", "", "", false},
      TextSort("Order-no", "ORD:OrderNo", "+ORD:Number"),
      ValueSort("Date", "ORD:DateIn", "+ORD:Number", "@D17"),
      TextSort("Sales-rep", "ORD:Rep", "+UPPER(ORD:Name),+ORD:Number"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      TextSort("Contact", "ORD:Contact", "+ORD:Number"),
      TextSort("Job-type", "ORD:JobType", "+ORD:Number"),
      TextSort("Title", "ORD:Title", "+ORD:Number"),
      TextSort("Status", "ORD:Status", "+ORD:Number"),
      // The department is joined, so its order and its break agree.
      {"Department", "+DPT:Sequence,+ORD:Required,+ORD:Number", "DPT:Sequence", "DPT:Name", ""},
      TextSort("Priority", "ORD:Priority", "+ORD:Number"),
      ValueSort("Office", "ORD:Office", "+ORD:Number"),
      ValueSort("Delivery-Office", "ORD:DOffice", "+ORD:Number"),
      ValueSort("Town", "CLI:Town", "+ORD:Number"),
      ValueSort("County", "CLI:County", "+ORD:Number"),
      ValueSort("Postcode", "CLI:Postcode", "+ORD:Number"),
      ValueSort("Country", "CLI:Country", "+ORD:Number"),
  };
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  // The conditions name window variables inside strings, which the compiler does not check:
  // renaming LOC:Client, LOC:Rep or LOC:Owner means changing it here and in the variables of
  // EnquirySpec().
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
      UserLookup(3, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k4IfFilter, "ORD:Owner = LOC:Owner"),
  };
  // The calendar button comes before its date field in each pair. All four are plain control
  // numbers, so a swapped pair would still compile.
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:DateIn");
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobtypeTags");
  // The 101 is also the length of LOC:Query in EnquirySpec(); change the two together.
  QuerySpec q = EnquiryQuery("ORDERQUERY", 101, &Definitions, kQuery, kResetQuery);
  // None of these four files is joined in the listing's view. Conditions on them go through
  // ORDERALIAS, a second view of the jobs linked by OrderID. The prefixes stand in the same order
  // as the files below them.
  q.ChildOf("ORD", "OrderID", "ORDERALIAS", "ORDA", {"LYR", "ORDI", "CON", "SPTXT"},
            {{"LAYERS", "OrderIDKey", {}},
             {"ORDERITEMS", "OrderIDKey", {}},
             {"CONTACT", "ContactIDKey", {}},
             {"SPECTEXT", "OrderIDKey", {}}});
  c.query = std::move(q);
  return c;
}

// The record step's prices.
const DeclaredReads kReads{"PrintOrderEnquiry", {"ORD:InvoiceReqd", "ORD:SellingPrice", "ORD:ApprovedPrice"}};

// Called for each frame and also handed to kRows, so it builds a fresh spec each time and takes
// nothing from a request.
ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  // This assignment replaces the whole frame, so any setting of l.frame has to come after it.
  s = EnquiryDefaults("PrintOrderEnquiry", "ORDERS", "ORD", "Order_enquiry", {18, 0, 1, 132, 128, 115});
  // Wraps the previewer that the defaults have just supplied, hence its place after them.
  s.previewer = CorrectedPreviewer(std::move(s.previewer));
  l.criteria = Criteria();
  UnattendedProfile u = EnquiryProfile("reports/orders", "orderenquiry_");
  // One plain listing in the first sort: no groups, no summary, no dead jobs.
  u.fixed = {{"LOC:Dead", 0}, {"LOC:Subtotal", 0}, {"LOC:Summary", 0}};
  u.job_type_field = "JOBTYPE_FILTER";
  l.unattended = std::move(u);
  l.ends_today = true;
  // CLIENT supplies the Town, County, Postcode and Country sorts, DEPT the Department sort.
  l.frame.view.joins = {{"CLIENT", "ClientIDKey"}, {"DEPT", "DeptIDKey"}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"SPECTEXT", "JOBTYPE", "ORDERITEMS", "CONTACT", "LAYERS", "ORDERALIAS", "DEPT"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),  V::Date("LOC:Ending"),        V::Text("LOC:Client", 11),
                 V::Text("LOC:Rep", 4),    V::Text("LOC:Owner", 4),      V::Byte("LOC:Active", "1"),
                 V::Byte("LOC:Held", "1"), V::Byte("LOC:Complete", "1"), V::Byte("LOC:Invoiced", "1"),
                 V::Byte("LOC:Dead", "1"), V::Long("LOC:JobtypeTags"),   V::Text("LOC:Query", 101)};
  l.query_use = "LOC:Query";
  // RecordStep() works on these fields whether or not a sort or filter names them. A field newly
  // read there belongs in kReads too.
  l.frame.record_reads = kReads.Labels();
  return l;
}

// The price a job is listed at; only the buffer changes.
class OrderEnquiry final : public ListingFrame {
 public:
  explicit OrderEnquiry(std::string_view request) : ListingFrame(EnquirySpec(), request) {}

 protected:
  // With InvoiceReqd set, a selling price of 0 and an approved price of 250 list the job at 250,
  // while a selling price of 300 stays 300. With InvoiceReqd 0, both prices become 0.
  void RecordStep() override {
    if (dict::ORD.InvoiceReqd == 0) {
      dict::ORD.SellingPrice = Decimal{};
      dict::ORD.ApprovedPrice = Decimal{};
    } else if (Decimal(dict::ORD.SellingPrice).IsZero()) {
      // The approved price itself is left as it was; if it is zero too, the job lists at zero.
      dict::ORD.SellingPrice = Decimal(dict::ORD.ApprovedPrice);
    }
  }
};

}  // namespace print_order_enquiry

std::string PrintOrderEnquiry(std::string_view request) {
  // The frame lives no longer than this call, so the text behind the request view outlasts it.
  print_order_enquiry::OrderEnquiry frame(request);
  return frame.Run();
}

namespace print_order_enquiry {
// Stands below kReads on purpose: objects at namespace scope in one file are initialized in the
// order they are defined, and EnquirySpec() uses kReads.
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintOrderEnquiry>("PrintOrderEnquiry");
}  // namespace print_order_enquiry

}  // namespace tv::lib
