// The job-type enquiry: the jobs raised in a date range, narrowed by client,
// rep, the job types tagged in the window's list and a query, with or
// without jobs that have no job type, in five sorts with a count, an
// average price and sums of quantity, quantity to follow and price per
// group and for the run.
#include "library/listings/enquiries/PrintJobTypeEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"

namespace tv::lib {
namespace print_job_type_enquiry {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kIncludeNoJobType,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kList,
  kSortList,
  kSubtotals,
  kSummary,
  kQuery,
  kResetQuery,
  kStart,
};

std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {{"JOBTYPE", {}}, {"ORDERS", {}}};
  return dict::QueryDefinitions(files);
}

const DeclaredReads kReads{
    "PrintJobTypeEnquiry",
    {"ORD:InvoiceReqd", "ORD:SellingPrice", "ORD:ApprovedPrice", "ORD:Name", "TYP:JobTypeID"}};

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults("PrintJobTypeEnquiry", "ORDERS", "ORD", "Jobtype_enquiry", {18, 0, 1, 132, 128, 115});
  CriteriaSpec c;
  c.start_button = kStart;
  // Job numbers and invoice dates order as numbers and days, not as text.
  c.sorts = {
      TextSort("Job-type", "ORD:JobType", "+ORD:Number"),
      TextSort("Client", "ORD:Code", "+ORD:Number", "ORD:Name"),
      {"Job-no", "+ORD:Number", "", "", "", false},
      ValueSort("Inv-date", "ORD:InvoiceDate", "+ORD:Number", "@D17"),
      TextSort("Rep", "ORD:Rep", "+ORD:Number"),
  };
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:DateIn");
  c.query = EnquiryQuery("PRINTJOBTYPEENQUIRY", 151, &Definitions, kQuery, kResetQuery);
  l.criteria = std::move(c);
  l.filters = {{filter_id::k4IfFilter, "ORD:JobType <> ''", "LOC:IncludeNoJobType", "", "0", false}};
  l.tag_list = TagListSpec{
      kList,
      "JOBTYPE",
      "JobTypeKey",
      "TYP:JobTypeID",
      {"TYP:JobType", "TYP:Description", "TYP:Markup", "TYP:Subref", "TYP:Nominal", "TYP:TaxCode"},
      tagset::kJobTypes,
      "",
      false};
  // The job's job type by its code: a job whose code names none still lists.
  l.frame.view.joins = {{"JOBTYPE", "JobTypeKey", {"JobType"}}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"JOBTYPE"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),   V::Date("LOC:Ending"), V::Byte("LOC:IncludeNoJobType", "0"),
                 V::Text("LOC:Client", 11), V::Text("LOC:Rep", 4), V::Text("LOC:Query", 151)};
  l.query_use = "LOC:Query";
  s.record_reads = kReads.Labels();
  return l;
}

class JobTypeEnquiry final : public ListingFrame {
 public:
  JobTypeEnquiry() : ListingFrame(EnquirySpec(), {}) {}

 protected:
  // Tagged job types narrow the run; a job whose job type is blank or
  // names none passes.
  int RecordTest() override {
    if (dict::CNTTAG_PTRM(tagset::kJobTypes) == 0) return 0;
    const std::int32_t id = dict::TYP.JobTypeID;
    if (id != 0 && dict::GetTag_PtrM(tagset::kJobTypes, id) == 0) return classlib::record::Filtered;
    return 0;
  }
  // The price printed: the approved price for a zero price, nothing for a
  // job that needs no invoice. Only the buffer changes.
  void RecordStep() override {
    if (dict::ORD.InvoiceReqd != 0) {
      if (dict::ORD.SellingPrice.get().IsZero()) dict::ORD.SellingPrice = dict::ORD.ApprovedPrice.get();
    } else {
      dict::ORD.ApprovedPrice = Decimal{};
      dict::ORD.SellingPrice = Decimal{};
    }
  }
};

}  // namespace print_job_type_enquiry

void PrintJobTypeEnquiry() {
  print_job_type_enquiry::JobTypeEnquiry frame;
  frame.Run();
}

namespace print_job_type_enquiry {
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintJobTypeEnquiry>("PrintJobTypeEnquiry");
}  // namespace print_job_type_enquiry

}  // namespace tv::lib
