// The costing approvals list: its tables on the listing frame, and its steps.
#include "library/listings/costing/PrintApprovals_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace print_approvals {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int { kCompletedOnly = 10, kStart };

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  c.options = {{"CompletedOnly", "LOC:CompletedOnly", "", "1"}};
  c.sorts = {UngroupedSort("Client", "+ORD:Code")};
  c.total_band = 50;
  c.fixed_filter = "ORD:Approved = 0 AND ORD:ActualCost AND ~ORD:InvoicedFlag";
  return c;
}

// The record step's running rate.
const DeclaredReads kReads{"PrintApprovals", {"ORD:Profit", "ORD:ApprovedPrice"}};

ListingSpec ApprovalsSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintApprovals", "ORDERS", "ORD", "Approvals_report", {18, 0, 1, 132, 128, 115});
  // An empty or cancelled run is said.
  s.run_messages = true;
  // The estimator is the job's estimate's; a job without one still prints.
  s.view.joins = {ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne()};
  l.criteria = Criteria();
  l.filters = {
      {std::string(filter_id::k2CustomFilter), "ORD:Status = 'Complete'", "LOC:CompletedOnly", "", "1"},
      {std::string(filter_id::k2StatusFilter), "ORD:Status <> 'Dead' AND ORD:Status <> 'Held'",
       "LOC:CompletedOnly", "", "0"}};
  l.use_files = {"QUOTES"};
  using V = ListingVariable;
  l.variables = {V::Byte("LOC:CompletedOnly", "1"), V::Money("LOC:ProfitRate")};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class Approvals final : public ListingFrame {
 public:
  Approvals() : ListingFrame(ApprovalsSpec(), {}), run_(2) {}

 protected:
  // The box is ticked or not: a kept value other than 0 ticks it, so that
  // every run filters on the status one way or the other.
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    FieldRef completed = Local("LOC:CompletedOnly");
    completed.Set(Value(completed.Get().ToLong() != 0 ? 1 : 0));
    ShowProgress();
  }

  void RunBegins() override { run_.Start(); }

  // The list's profit rate is its summed profit over its summed expected
  // selling price, not a mean of the jobs' own rates.
  void RecordStep() override {
    run_.Add({dict::ORD.Profit.get(), dict::ORD.ApprovedPrice.get()});
    Local("LOC:ProfitRate").Set(Value(GroupRun::RateOf(run_.Run(), 0, 1)));
  }

 private:
  GroupRun run_;
};

}  // namespace print_approvals

void PrintApprovals() {
  print_approvals::Approvals frame;
  frame.Run();
}

namespace print_approvals {
const ListingRows kRows{&ApprovalsSpec};
const Registration kRegistration = Exported<&PrintApprovals>("PrintApprovals");
}  // namespace print_approvals

}  // namespace tv::lib
