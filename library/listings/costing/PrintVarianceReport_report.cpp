// The variance report: its tables on the listing frame, the threshold and
// job value per job, and the rates of the groups' and the run's totals.
#include "library/listings/costing/PrintVarianceReport_report.h"

#include <string>
#include <utility>
#include <vector>

#include "library/framework/exports.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/process.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace print_variance_report {

namespace dict = tv::dictionary;

// Values count on from the explicit ones, so kSortList is 15 and kSubtotals 16. A name inserted
// before them shifts every later one up to kStart, which is fixed at 30.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kThreshold,
  kSortList,
  kSubtotals,
  kStart = 30,
};

// What the groups add up, in this order.
enum Measure : std::size_t { kActual, kValue, kProfit, kVariance, kMeasures };

// Every field of the job that RecordTest and RecordStep take from the ORD buffer is named here:
// the rate for the test, the two prices, actual cost, profit and variance for the step. A field
// newly read in either belongs in this list too.
const DeclaredReads kReads{"PrintVarianceReport",
                           {"ORD:SellingPrice", "ORD:ApprovedPrice", "ORD:VarianceRate", "ORD:Variance",
                            "ORD:Profit", "ORD:ActualCost"}};

ListingSpec VarianceSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintVarianceReport", "ORDERS", "ORD", "Variance_report", {18, 0, 1, 132, 128, 115});
  s.view.joins = {ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne()};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = costing::VarianceSorts();
  EnquirySorting(c, kSortList, kSubtotals);
  // Without subtotals the break's footer sums the run before the total band.
  c.break_whole_run = true;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:ApprovedOn");
  // Costed jobs that came from an estimate; the same text on every back end.
  c.fixed_filter = "ORD:ActualCost > 0 AND ORD:QuoteID <> 0";
  l.criteria = std::move(c);
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}};
  l.relate_files = {"QUOTES"};
  using V = ListingVariable;
  // The names tie three places together: CriteriaReady presets the first three, RecordStep sets
  // LOC:JobValue, and the four rates are the targets named in VarianceReport's constructor.
  // LOC:Subtotal starts at 0, so the run is one group until subtotals are asked for.
  l.variables = {V::Date("LOC:Starting"),           V::Date("LOC:Ending"),
                 V::Money("LOC:Threshold", 7),      V::Byte("LOC:Subtotal", "0"),
                 V::Text("LOC:ClientLabel", 101),   V::Text("LOC:Query", 101),
                 V::Money("LOC:JobValue"),          V::Money("LOC:VarianceRate", 9),
                 V::Money("LOC:ProfitRate", 9),     V::Money("LOC:TotalVarianceRate", 9),
                 V::Money("LOC:TotalProfitRate", 9)};
  s.record_reads = kReads.Labels();
  return l;
}

class VarianceReport final : public costing::RatedListing {
 public:
  // Each rate row names its part, its whole, then the group's and the run's variable: variance
  // over actual cost, profit over job value. The Measure names are positions in the list
  // RecordStep hands over.
  VarianceReport(std::int32_t start, std::int32_t end, double threshold)
      : RatedListing(VarianceSpec(), kMeasures,
                     {{kVariance, kActual, "LOC:VarianceRate", "LOC:TotalVarianceRate"},
                      {kProfit, kValue, "LOC:ProfitRate", "LOC:TotalProfitRate"}}),
        start_(start),
        end_(end),
        threshold_(threshold) {}

 protected:
  // The base class goes first so that the presets are the last to write the three variables.
  void CriteriaReady() override {
    RatedListing::CriteriaReady();
    // With no start date the end date and threshold passed in are ignored as well.
    if (start_ == 0) return;
    Local("LOC:Starting").Set(Value(std::int64_t{start_}));
    Local("LOC:Ending").Set(Value(std::int64_t{end_}));
    Local("LOC:Threshold").Set(Value(Decimal::FromDouble(threshold_, 2).Round(2)));
  }

  // The threshold is read from the window variable, not from threshold_, so what the user typed
  // counts. At a threshold of 5, a rate of -6.20 is kept and one of 4.99 is filtered out.
  int RecordTest() override {
    if (!costing::PassesThreshold(dict::ORD.VarianceRate.get(), Local("LOC:Threshold").Get().ToDecimal()))
      return classlib::record::Filtered;
    return classlib::record::OK;
  }

  void RecordStep() override {
    const Decimal value = costing::JobValue(dict::ORD.SellingPrice.get(), dict::ORD.ApprovedPrice.get());
    Local("LOC:JobValue").Set(Value(value));
    // The values must stand in the order of Measure, since the rates pick them by position;
    // swapping two would compile and print wrong rates.
    TakeMeasures({dict::ORD.ActualCost.get(), value, dict::ORD.Profit.get(), dict::ORD.Variance.get()});
  }

 private:
  std::int32_t start_, end_;
  double threshold_;
};

}  // namespace print_variance_report

// A start of 0 skips both checks. Otherwise the start is tested before the end, and the first that
// is no date refuses the run: the user is told which one, and the caller finds Cancelled in
// GlobalResponse.
void PrintVarianceReport(std::int32_t start, std::int32_t end, double threshold) {
  // A day number given is a date: one that is none would preset a blank
  // period, which lists the jobs never approved.
  if (start != 0)
    for (const auto& [what, day] : {std::pair{"start", start}, std::pair{"end", end}})
      if (DateToIso(day).empty()) {
        ui::Session::Current().Refusal("The period's " + std::string(what) + " " + std::to_string(day) +
                                           " is no date; nothing was printed.",
                                       "PrintVarianceReport", "Exclamation");
        dictionary::GlobalResponse = classlib::response::Cancelled;
        return;
      }
  print_variance_report::VarianceReport frame(start, end, threshold);
  frame.Run();
}

namespace print_variance_report {
// Nothing in the code calls these two objects: they are built as the program starts. The spec is
// handed over as a function's address, not as a finished spec.
const ListingRows kRows{&VarianceSpec};
const Registration kRegistration = Exported<&PrintVarianceReport>("PrintVarianceReport");
}  // namespace print_variance_report

}  // namespace tv::lib
