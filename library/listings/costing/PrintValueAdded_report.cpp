// The value-added report: its tables on the listing frame and the rates of
// the groups' and the run's totals.
#include "library/listings/costing/PrintValueAdded_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_value_added {

namespace dict = tv::dictionary;

// Lists costed jobs by invoice date and rates their profit and value added against the selling
// price. ValueAddedSpec sets out the joins, criteria and variables; ValueAdded gives them to its
// base with two rate pairs, and RecordStep supplies each job's amounts for the totals. Sort
// headings lean on the spec as well: the client label is composed there, and the rep's name and
// account manager come from its joins.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kJobType,
  kSortList,
  kSubtotals,
  kSummary,
  kJobTypeLookup,
  kStart = 30,
};

// What the groups add up, in this order.
enum Measure : std::size_t { kValue, kProfit, kVadded, kMeasures };

// Client-code and Client-name group differently: two clients sharing a name but not a code get
// separate groups under the first and one group under the second. Rep likewise groups on the rep's
// code, so two reps with the same full name stay apart.
std::vector<SortRow> Sorts() {
  return {
      UngroupedSort("Job-no", "+UPPER(ORD:Number)"),
      ComposedSort("Client-code", "+UPPER(ORD:Code),+UPPER(ORD:Number)", "ORD:Code", "LOC:ClientLabel",
                   {"ORD:Code", "ORD:Name"}),
      TextSort("Client-name", "ORD:Name", "+ORD:Number"),
      TextSort("Job-type", "ORD:JobType", "+UPPER(ORD:Number)"),
      // Headed by the rep's full name.
      GroupedSort("Rep", "+UPPER(ORD:Rep),+UPPER(ORD:Number)", "ORD:Rep", "USRA:Fullname"),
      GroupedSort("A/C Manager", "+CLI:Manager,+ORD:Number", "CLI:Manager", "CLI:Manager"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      ValueSort("Date-in", "ORD:DateIn", "+ORD:Number", "@D18"),
      ValueSort("Invoice-date", "ORD:InvoiceDate", "+ORD:Number", "@D18"),
  };
}

// USRA:Fullname is here for the heading of the Rep sort; RecordStep reads just the three job
// amounts.
const DeclaredReads kReads{"PrintValueAdded",
                           {"ORD:SellingPrice", "ORD:Profit", "ORD:VaddedTotal", "USRA:Fullname"}};

ListingSpec ValueAddedSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintValueAdded", "ORDERS", "ORD", "Value_added_report", {18, 0, 1, 132, 128, 115});
  // These joins also serve the sorts: CLI:Manager needs CLIENT, and USRA:Fullname needs USERALIAS
  // matched on the job's rep.
  s.view.joins = {ViewJoin{"CLIENT", "ClientIDKey", {"ORD:ClientID"}}.ToOne(),
                  ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne(),
                  ViewJoin{"USERALIAS", "UserKey", {"ORD:Rep"}}.ToOne()};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:InvoiceDate");
  // Each condition compares a job field with a LOC: variable declared below, under a filter id of
  // its own.
  c.lookups = {
      JobTypeLookup(1, kJobType, kJobTypeLookup, filter_id::k4IfFilter, "ORD:JobType = LOC:JobType"),
      ClientLookup(2, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(3, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
  };
  // Only jobs that carry an actual cost.
  c.fixed_filter = "ORD:ActualCost <> 0";
  // Hands over the finished criteria; c must not be used after this.
  l.criteria = std::move(c);
  // The Client-code sort heads its groups with this label, so the name and the two parts must
  // agree with those given in Sorts.
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}};
  l.relate_files = {"CLIENT", "QUOTES", "USERALIAS"};
  l.use_files = {"JOBTYPE"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),        V::Date("LOC:Ending"),      V::Padded("LOC:JobType", 20),
                 V::Padded("LOC:Client", 10),    V::Padded("LOC:Rep", 3),    V::Text("LOC:ClientLabel", 101),
                 V::Money("LOC:ProfitRate"),     V::Money("LOC:VaddedRate"), V::Money("LOC:TotalProfitRate"),
                 V::Money("LOC:TotalVaddedRate")};
  s.record_reads = kReads.Labels();
  return l;
}

class ValueAdded final : public costing::RatedListing {
 public:
  // The indexes pick from the amounts RecordStep passes, and both rates share kValue as their
  // base. A group with value 400, profit 60 and value added 240 is rated as 60 and 240, each
  // against 400.
  ValueAdded()
      : RatedListing(ValueAddedSpec(), kMeasures,
                     {{kProfit, kValue, "LOC:ProfitRate", "LOC:TotalProfitRate"},
                      {kVadded, kValue, "LOC:VaddedRate", "LOC:TotalVaddedRate"}}) {}

 protected:
  // The order is that of Measure; swapping the last two would print the profit rate as the
  // value-added rate and the reverse, with no compile error.
  void RecordStep() override {
    TakeMeasures({dict::ORD.SellingPrice.get(), dict::ORD.Profit.get(), dict::ORD.VaddedTotal.get()});
  }
};

}  // namespace print_value_added

// The frame lives for one call, so no totals carry over into the next run.
void PrintValueAdded() {
  print_value_added::ValueAdded frame;
  frame.Run();
}

namespace print_value_added {
const ListingRows kRows{&ValueAddedSpec};
const Registration kRegistration = Exported<&PrintValueAdded>("PrintValueAdded");
}  // namespace print_value_added

}  // namespace tv::lib
