// The job cost analysis: the tagged jobs on the listing frame, each job's
// entry groups printed by its record step, and the "analysed" stamps after
// a completed output.
#include "library/listings/costing/PrintCostAnalyses_report.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_cost_analyses {

namespace dict = tv::dictionary;

enum Band : int {
  kTotal = 2,
  kJob = 10,
  kLabourHeader,
  kLabourLine,
  kLabourSubtotal,
  kMaterialHeader,
  kMaterialLine,
  kMaterialSubtotal,
  kOutworkHeader,
  kOutworkLine,
  kOutworkSubtotal,
};

// The labour categories in the order the analysis prints them.
constexpr std::array<std::string_view, 6> kCategories{"Studio",    "Repro",  "Print",
                                                      "Finishing", "Sundry", "Outwork"};

const DeclaredReads kReads{"PrintCostAnalyses", {"ORD:OrderID"}};

ListingSpec AnalysisSpec(bool keep_tags) {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintCostAnalyses", "TAGFILE_", "", "Cost_analysis", {18, 0, 1, 128, 128, 114});
  s.sort_key = "PtrKey";
  s.detail_band = kTotal;
  // An empty or cancelled run says so.
  s.run_messages = true;
  s.view.joins = {InnerJoin("ORDERS", "OrderIDKey", {"TF_:Ptr"}),
                  ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.On(1).ToOne()};
  l.relate_files = {"TAGFILE_", "COSTING"};
  l.use_files = {"ORDERS", "QUOTES", "ENTRIES", "SYCONF"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:Category", 21),        V::Text("LOC:Description", 256),
                 V::Money("LOC:ExtraSell"),          V::Money("LOC:RunQuantity", 15),
                 V::Money("LOC:Quantity", 15, 6),    V::Money("LOC:StandardQty", 15, 6),
                 V::Money("LOC:OvertimeQty", 15, 6), V::Money("LOC:Cost", 15)};
  s.record_reads = kReads.Labels();
  // The selection becomes the user's disk rows of the job set; it is emptied
  // when the caller does not keep it.
  l.tagged_selection = TaggedSelection{.keep_tags = keep_tags};
  return l;
}

class CostAnalyses final : public ListingFrame {
 public:
  explicit CostAnalyses(std::uint8_t keep_tags) : ListingFrame(AnalysisSpec(keep_tags != 0), {}) {}

 protected:
  // The job band and its entry groups; the frame prints the job's costing
  // figures after them, and a new page for the next job.
  void RecordStep() override {
    const std::int32_t job = dict::ORD.OrderID;
    jobs_.emplace(job, std::to_string(+dict::ORD.Number));
    PrintBand(kJob);
    const costing::EntryWalk walk{{costing::EntrySkip::Invalid, costing::EntrySkip::Unposted}, 0};
    for (const std::string_view category : kCategories)
      Group(job, walk, "L", category, kLabourHeader, kLabourLine, kLabourSubtotal);
    Group(job, walk, "M", {}, kMaterialHeader, kMaterialLine, kMaterialSubtotal);
    Group(job, walk, "O", {}, kOutworkHeader, kOutworkLine, kOutworkSubtotal);
  }

  // Only a run whose pages reached their target marks its jobs, each read
  // afresh, all in one transaction.
  void OutputCompleted() override {
    if (jobs_.empty()) return;
    WriteTogether({"ORDERS"}, [this] {
      return costing::MarkAnalysed({dict::ORD_OrderIDKey, "ORD:OrderID", "ORD:AnalPrinted", "job"}, jobs_);
    });
  }

 private:
  // One group of the job's entries: its header before the first line, its
  // subtotal after the last, nothing when no entry belongs to it. Groups
  // close within their job. An extra shows its sell price beside its cost;
  // the cost column and its sum are costs only.
  void Group(std::int32_t job, const costing::EntryWalk& walk, std::string_view type,
             std::string_view category, int header, int line, int subtotal) {
    Decimal run, quantity, standard, overtime, cost;
    bool any = false;
    costing::WalkJobEntries(job, walk, [&] {
      if (dict::ENT.Type.clipped() != type) return;
      if (!category.empty() && Clip(dict::ENT.Category.view()) != category) return;
      if (!any) {
        Local("LOC:Category").Set(Value(std::string(category)));
        PrintBand(header);
      }
      any = true;
      const bool extra = dict::ENT.Extra != 0;
      const std::string_view extra_text = Clip(dict::ENT.ExtraDescription.view());
      Local("LOC:Description")
          .Set(Value(
              std::string(extra && !extra_text.empty() ? extra_text : Clip(dict::ENT.Description.view()))));
      Local("LOC:ExtraSell").Set(Value(extra ? Decimal(dict::ENT.ExtraSell.get()) : Decimal{}));
      PrintBand(line);
      run = run + Decimal(dict::ENT.RunQuantity.get());
      quantity = quantity + Decimal(dict::ENT.Quantity.get());
      standard = standard + Decimal(dict::ENT.StandardQty.get());
      overtime = overtime + Decimal(dict::ENT.OvertimeQty.get());
      cost = cost + Decimal(dict::ENT.Cost.get());
    });
    if (!any) return;
    Local("LOC:RunQuantity").Set(Value(run));
    Local("LOC:Quantity").Set(Value(quantity));
    Local("LOC:StandardQty").Set(Value(standard));
    Local("LOC:OvertimeQty").Set(Value(overtime));
    Local("LOC:Cost").Set(Value(cost));
    PrintBand(subtotal);
  }

  std::map<std::int32_t, std::string> jobs_;  // id: the number printed
};

}  // namespace print_cost_analyses

void PrintCostAnalyses(std::uint8_t keep_tags) {
  print_cost_analyses::CostAnalyses frame(keep_tags);
  frame.Run();
}

namespace print_cost_analyses {
const ListingRows kRows{[] { return AnalysisSpec(false); }};
const Registration kRegistration = Exported<&PrintCostAnalyses>("PrintCostAnalyses");
}  // namespace print_cost_analyses

}  // namespace tv::lib
