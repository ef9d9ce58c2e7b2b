// The invoices-pending report: its tables on the listing frame, and its steps.
#include "library/listings/status/PrintPendingReport_report.h"

#include <cstdint>
#include <string>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/status/job_criteria.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace print_pending_report {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int { kSortList = 10, kSubtotals, kApprovedOnly, kPartDelivered, kStart };

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = {
      GroupedSort("Client", "+UPPER(ORD:Code),+UPPER(ORD:Number)", "ORD:Code", "LOC:ClientLabel"),
      UngroupedSort("Job-no", "+UPPER(ORD:Number)"),
      GroupedSort("Date", "+UPPER(ORD:DateIn),+UPPER(ORD:Number)", "ORD:DateIn", "ORD:DateIn", "@D17"),
      GroupedSort("Product", "+UPPER(ORD:JobType),+UPPER(ORD:Number)", "ORD:JobType", "ORD:JobType"),
      GroupedSort("Title", "+UPPER(ORD:Title),+UPPER(ORD:Number)", "ORD:Title", "ORD:Title"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  // Without subtotals the break's footer sums the run before the total band.
  c.break_whole_run = true;
  // The status in any letter case, as the status key holds it.
  c.fixed_filter = "UPPER(ORD:Status) = 'COMPLETE'";
  return c;
}

// The record test's part delivery and the record step's quantity left.
const DeclaredReads kReads{"PrintPendingReport", {"ORD:ToFollow", "ORD:Quantity", "ORD:QuantityValue"}};

ListingSpec PendingSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintPendingReport", "ORDERS", "ORD", "Pending_invoices", {18, 0, 25, 132, 128, 123});
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  s.previewer.restore_help = "Tolvan.hlp";
  l.criteria = Criteria();
  l.filters = {{std::string(filter_id::k2IfFilter), "ORD:Approved", "LOC:ApprovedOnly", "", "1"}};
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}};
  using V = ListingVariable;
  l.variables = {V::Byte("LOC:ApprovedOnly"), V::Byte("LOC:PartDelivered"), V::Text("LOC:ClientLabel", 101),
                 V::Money("LOC:Quantity", 11, 0)};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class PendingReport final : public ListingFrame {
 public:
  PendingReport() : ListingFrame(PendingSpec(), {}) {}

 protected:
  // Only a system that costs its jobs approves them for invoicing.
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    const bool costing = dict::SY.Costing != 0;
    Local("LOC:ApprovedOnly").Set(Value(costing ? 1 : 0));
    if (ProgressWindow()) {
      ProgressWindow()->Enable(kApprovedOnly, costing);
      ProgressWindow()->Display();
    }
  }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    if (dict::SY.Costing == 0) Local("LOC:ApprovedOnly").Set(Value(0));
    ListingFrame::ApplyOwnFilters(process);
  }

  int RecordTest() override {
    if (Local("LOC:PartDelivered").Get().ToLong() != 0 && !PartDelivered()) return 2;
    return 0;
  }

  // What is left to invoice: the quantity less what is still to follow,
  // while some but not all of it is; otherwise the whole quantity.
  void RecordStep() override {
    const std::int64_t quantity = dict::ORD.QuantityValue;
    const std::int64_t follow = dict::ORD.ToFollow;
    const std::int64_t left = follow != 0 && follow < quantity ? quantity - follow : quantity;
    Local("LOC:Quantity").Set(Value(Decimal::FromInt(left)));
  }
};

}  // namespace print_pending_report

void PrintPendingReport() {
  print_pending_report::PendingReport frame;
  frame.Run();
}

namespace print_pending_report {
const ListingRows kRows{&PendingSpec};
const Registration kRegistration = Exported<&PrintPendingReport>("PrintPendingReport");
}  // namespace print_pending_report

}  // namespace tv::lib
