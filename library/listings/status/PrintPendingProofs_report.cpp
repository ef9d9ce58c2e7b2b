// The pending-proofs list: its tables on the listing frame, and its steps.
#include "library/listings/status/PrintPendingProofs_report.h"

#include <cstdint>
#include <optional>

#include "library/framework/exports.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace print_pending_proofs {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int { kSortList = 10, kSubtotals, kStart };

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // Every order may be grouped, the job number's too: choosing a sort ticks
  // the subtotals box, as every choice does.
  c.sorts = {
      GroupedSort("Client", "+UPPER(HDR:Code),+UPPER(HDR:Reference)", "HDR:Code", "HDR:Name"),
      GroupedSort("Job-no", "+UPPER(HDR:Order)", "HDR:Order", "HDR:Order"),
      GroupedSort("Date", "+UPPER(HDR:Date),+UPPER(HDR:Reference)", "HDR:Date", "HDR:Date", "@D17"),
      GroupedSort("Return-by", "+UPPER(HDR:Required),+UPPER(HDR:Reference)", "HDR:Required", "HDR:Required",
                  "@D17"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  // Without subtotals the break's footer sums the run before the total band.
  c.break_whole_run = true;
  c.fixed_filter = "ITM:Type = 'PF' AND HDR:Status = 'Pending'";
  return c;
}

// The record step's job.
const DeclaredReads kReads{"PrintPendingProofs", {"ITM:OrderID"}};

ListingSpec ProofsSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintPendingProofs", "ITEMS", "ITM", "Pending_proofs", {18, 0, 25, 132, 128, 123}, 30);
  s.previewer = CorrectedPreviewer(s.procedure);
  s.view.joins = {ViewJoin{"HEADER", "HeaderIDKey", {"ITM:HeaderID"}}.ToOne()};
  l.criteria = Criteria();
  l.use_files = {"HEADER", "ORDERS", "TABTEXT", "SPECTEXT"};
  using V = ListingVariable;
  l.variables = {V::Byte("LOC:Subtotal", "0")};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class PendingProofs final : public ListingFrame {
 public:
  PendingProofs() : ListingFrame(ProofsSpec(), {}) {}

 protected:
  // The item's job, read once for consecutive items of one job; an item
  // without a job, or whose job is gone, shows blank job columns.
  void RecordStep() override {
    const std::int32_t job = dict::ITM.OrderID;
    if (job_ && *job_ == job) return;
    job_ = job;
    dict::ORD.OrderID = job;
    if (job == 0 || dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey) != 0) dict::Access::ORDERS.Clear();
  }

 private:
  std::optional<std::int32_t> job_;
};

}  // namespace print_pending_proofs

void PrintPendingProofs() {
  print_pending_proofs::PendingProofs frame;
  frame.Run();
}

namespace print_pending_proofs {
const ListingRows kRows{&ProofsSpec};
const Registration kRegistration = Exported<&PrintPendingProofs>("PrintPendingProofs");
}  // namespace print_pending_proofs

}  // namespace tv::lib
