// The delivery punctuality report: its tables on the listing frame, the
// rating of each delivery and the counts and averages of groups and run.
#include "library/listings/status/PrintDeliveryResponse_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_delivery_response {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  // The numbers follow from position, 10 here up to 21 for kStart, so an entry put in between
  // shifts all those after it.
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kThreshold,
  kSortList,
  kSubtotals,
  kClients,
  kJobTypes,
  kQuery,
  kReset,
  kStart,
};

// The dates are day numbers, so plain subtraction gives days. Required 80000 and delivered 80003
// is Late by 3; delivered 79998 is Early by 2. The days are never negative, as the side is told by
// the punctuality.
std::optional<Rating> Rate(std::int32_t required, std::int32_t delivered) {
  // Zero means no date. It is tested first, or a job without a required date would count as late
  // by its whole day number.
  if (required == 0 || delivered == 0) return std::nullopt;
  if (delivered < required) return Rating{Punctuality::Early, required - delivered};
  if (delivered > required) return Rating{Punctuality::Late, delivered - required};
  return Rating{Punctuality::OnTime, 0};
}

// On-time deliveries add no days, since their difference is zero by definition.
void Tally::Add(const Rating& r) {
  switch (r.punctuality) {
    case Punctuality::Early:
      ++early, early_days += r.days;
      break;
    case Punctuality::OnTime:
      ++on_time;
      break;
    case Punctuality::Late:
      ++late, late_days += r.days;
      break;
  }
}

namespace {
std::int64_t WholeDays(std::int64_t days, std::int64_t count) {
  // Rounds to the nearest whole day, halves up, without leaving integers: 5 days over 2 jobs is
  // (10 + 2) / 4 = 3, and 10 over 3 is (20 + 3) / 6 = 3. An empty count gives 0 instead of a
  // division by zero.
  return count == 0 ? 0 : (2 * days + count) / (2 * count);
}
}  // namespace

// Each average is taken over its own side only: on-time and late deliveries do not dilute the
// early one.
std::int64_t Tally::EarlyAverage() const { return WholeDays(early_days, early); }
std::int64_t Tally::LateAverage() const { return WholeDays(late_days, late); }

std::string ResponseQueryDefinitions() {
  // The table is built on the first call and kept for later ones.
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"JOBTYPE", {}},
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // The job number follows the leading field in the other orders, which keeps jobs with equal keys
  // in a fixed sequence.
  c.sorts = {
      ValueSort("Delivery date", "ORD:Delivered", "+ORD:Number", "@D17"),
      UngroupedSort("Job-no", "+ORD:Number"),
      TextSort("Client", "ORD:Code", "+ORD:Number", "ORD:Name"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      TextSort("Job-type", "ORD:JobType", "+ORD:Number"),
      TextSort("Title", "ORD:Title", "+ORD:Number"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:Delivered");
  // Stock jobs are never listed, whatever the query says.
  c.fixed_filter = "~ORD:StockCode";
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  // The definitions are passed as a function, not as finished text. LOC:Query is declared with the
  // same 513 in ResponseSpec, so the two lengths change together.
  c.query = EnquiryQuery("PRINTRESPONSEREPORT", 513, &ResponseQueryDefinitions, kQuery, kReset);
  return c;
}

// The record step's punctuality.
const DeclaredReads kReads{"PrintDeliveryResponse", {"ORD:Required", "ORD:Delivered"}};

// Both the frame's constructor and the kRows registration below use this function, so it builds a
// fresh listing from nothing but constants.
ListingSpec ResponseSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintDeliveryResponse", "ORDERS", "ORD", "Delivery_response",
                                           {18, 0, 1, 132, 128, 115});
  s.previewer.report_title = "PrintResponseReport";
  s.output.pdf_subject = "PrintResponseReport";
  s.output.pdf_keywords = "PrintResponseReport";
  s.view.joins = {{"CLIENT", "ClientIDKey"}, {"JOBTYPE", "JobTypeIDKey"}};
  l.criteria = Criteria();
  // A difference is asked of rated jobs only: one without either date has none.
  l.filters = {
      {std::string(filter_id::k5IfFilter),
       "ORD:Required <> 0 AND ORD:Delivered <> 0 AND ABS(ORD:Required - ORD:Delivered) => LOC:Threshold",
       "LOC:Threshold", "0", "", false}};
  // Clients narrow the run once their list has closed with tags in this call.
  l.tag_tests = {{tagset::kClients, "ORD:ClientID", kClients, "SELECTCLIENT", true, ""}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"JOBTYPE"};
  l.ends_today = true;
  using V = ListingVariable;
  // Group and run figures have separate variables because both are set on the same record. The
  // names must match those RecordStep passes to Show.
  l.variables = {V::Date("LOC:Starting"),       V::Date("LOC:Ending"),        V::Long("LOC:Threshold"),
                 V::Long("LOC:Days"),           V::Padded("LOC:Status", 10),  V::Long("LOC:EarlyCount"),
                 V::Long("LOC:EarlyAverage"),   V::Long("LOC:OnTimeCount"),   V::Long("LOC:LateCount"),
                 V::Long("LOC:LateAverage"),    V::Long("LOC:RunEarlyCount"), V::Long("LOC:RunEarlyAverage"),
                 V::Long("LOC:RunOnTimeCount"), V::Long("LOC:RunLateCount"),  V::Long("LOC:RunLateAverage"),
                 V::Long("LOC:JobTypeTags"),    V::Padded("LOC:Client", 10),  V::Padded("LOC:Owner", 3),
                 V::Padded("LOC:JobType", 20),  V::Text("LOC:Query", 513)};
  l.query_use = "LOC:Query";
  l.frame.record_reads = kReads.Labels();
  return l;
}

// Carries two tallies from record to record, one for the open group and one for the run, and
// publishes both after each job.
class DeliveryResponse final : public ListingFrame {
 public:
  DeliveryResponse() : ListingFrame(ResponseSpec(), {}) {}

 protected:
  void RecordStep() override {
    // The counters restart with each group the report breaks on.
    const std::string key = GroupKey();
    // With keys A, A, B the group tally restarts on the first and third jobs. Without subtotals
    // the key stays empty, so it starts once and equals the run's.
    if (first_ || key != key_) group_ = Tally{};
    if (first_) run_ = Tally{};
    first_ = false;
    key_ = key;
    // A job lacking either date gets no rating: it changes no count and shows 0 days and a blank
    // status, but it still takes part in the group change above.
    const auto rating = Rate(dict::ORD.Required.get(), dict::ORD.Delivered.get());
    std::string status;
    std::int64_t days = 0;
    if (rating) {
      group_.Add(*rating);
      run_.Add(*rating);
      days = rating->days;
      status = rating->punctuality == Punctuality::Early  ? "Early"
               : rating->punctuality == Punctuality::Late ? "Late"
                                                          : "Ontime";
    }
    Local("LOC:Days").Set(Value(days));
    Local("LOC:Status").Set(Value(status));
    // Set again on every job, as nothing here tells which one is the last of its group.
    Show(group_, "LOC:EarlyCount", "LOC:EarlyAverage", "LOC:OnTimeCount", "LOC:LateCount", "LOC:LateAverage");
    Show(run_, "LOC:RunEarlyCount", "LOC:RunEarlyAverage", "LOC:RunOnTimeCount", "LOC:RunLateCount",
         "LOC:RunLateAverage");
  }

 private:
  // The value the report's break follows; none without subtotals.
  std::string GroupKey() const {
    const SortRow* sort = ChosenSort();
    // The order of the tests matters: the sort may be null, and the field is looked up only once
    // its name is known to be there.
    if (!sort || sort->group_field.empty() || Local("LOC:Subtotal").Get().ToLong() == 0) return {};
    return dict::FindFieldRef(sort->group_field).Get().ToString();
  }

  // The names are all plain text and go by position, so a swapped pair would compile and put a
  // count under the wrong heading.
  void Show(const Tally& t, const char* early, const char* early_average, const char* on_time,
            const char* late, const char* late_average) {
    Local(early).Set(Value(t.early));
    Local(early_average).Set(Value(t.EarlyAverage()));
    Local(on_time).Set(Value(t.on_time));
    Local(late).Set(Value(t.late));
    Local(late_average).Set(Value(t.LateAverage()));
  }

  bool first_ = true;
  std::string key_;
  Tally group_, run_;
};

}  // namespace print_delivery_response

// Each call builds a new frame, so no tally or group key is left from an earlier call.
void PrintDeliveryResponse() {
  print_delivery_response::DeliveryResponse frame;
  frame.Run();
}

namespace print_delivery_response {
const ListingRows kRows{&ResponseSpec};
// The exported name is text of its own: renaming the function does not change it.
const Registration kRegistration = Exported<&PrintDeliveryResponse>("PrintDeliveryResponse");
}  // namespace print_delivery_response

}  // namespace tv::lib
