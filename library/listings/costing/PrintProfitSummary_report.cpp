// The profit summary: its tables on the listing frame, the rates of the
// groups' and the run's totals, and the price a job is shown at.
#include "library/listings/costing/PrintProfitSummary_report.h"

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
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_profit_summary {

namespace dict = tv::dictionary;

// Lists jobs by invoice date with the profit and contribution rates of each group and of the run.
// ProfitSummarySpec describes the whole listing as data: joins, window criteria, filters and
// variables. ProfitSummary hands that spec to its base together with the rate pairs, and for each
// job RecordStep passes on three amounts in the order of Measure. The LOC: names tie the parts
// together, so a variable renamed in one place must be renamed in the conditions, options and rate
// pairs too.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kIncludeUncosted,
  kSortList,
  kSubtotals,
  kSummary,
  kJobTypes,
  kQuery,
  kReset,
  kStart = 30,
};

// What the groups add up, in this order.
enum Measure : std::size_t { kValue, kProfit, kContribution, kMeasures };

// The profit and value-added sorts ascend, so a job with a profit of -50 prints before one with
// 200, and equal figures fall back to job number order.
std::vector<SortRow> Sorts() {
  return {
      UngroupedSort("Job-no", "+UPPER(ORD:Number)"),
      TextSort("Client", "ORD:Code", "+UPPER(ORD:Number)", "ORD:Name"),
      TextSort("Job-type", "ORD:JobType", "+UPPER(ORD:Number)"),
      TextSort("Sales-rep", "ORD:Rep", "+UPPER(ORD:Number)"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      UngroupedSort("Profit-value", "+ORD:Profit,+ORD:Number"),
      UngroupedSort("Profit-rate", "+ORD:ProfitRate,+ORD:Number"),
      UngroupedSort("V/added value", "+ORD:VaddedTotal,+ORD:Number"),
      UngroupedSort("V/added rate", "+ORD:VaddedRate,+ORD:Number"),
  };
}

// Includes the three amounts RecordStep reads directly from the job buffer; a field newly read
// there belongs in this list as well.
const DeclaredReads kReads{
    "PrintProfitSummary",
    {"ORD:SellingPrice", "ORD:ApprovedPrice", "ORD:InvoiceReqd", "ORD:Profit", "ORD:ContTotal"}};

ListingSpec ProfitSummarySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintProfitSummary", "ORDERS", "ORD", "Profit_summary", {18, 0, 1, 132, 128, 115});
  // The query wizard's conditions may name the job's client, job type and
  // specification text.
  s.view.joins = {ViewJoin{"CLIENT", "ClientIDKey", {"ORD:ClientID"}}.ToOne(),
                  ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne(),
                  ViewJoin{"JOBTYPE", "JobTypeIDKey", {"ORD:JobTypeID"}}.ToOne(),
                  ViewJoin{"SPECTEXT", "OrderIDKey", {"ORD:OrderID"}}.ToOne()};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.sorted_title = 101;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:InvoiceDate");
  // Each condition has its own filter id, separate from that of the actual cost filter below.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
  };
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobtypeTags");
  // Kept in the local INI file; it tests no field.
  c.options = {{"IncludeUncosted", "LOC:IncludeUncosted", "", "0"}};
  // Static because the lambda below captures nothing and may run after this function has returned.
  static const std::vector<dict::DefinitionFile> kOffered = {
      {"ORDERS", {"ORD:CompanyNo"}}, {"CLIENT", {}}, {"JOBTYPE", {}}, {"SPECTEXT", {}}};
  c.query = EnquiryQuery(
      "PRINTPROFITSUMMARY", 257, [] { return dict::QueryDefinitions(kOffered); }, kQuery, kReset);
  // The criteria are moved from here, so every setting of c has to come before this line.
  l.criteria = std::move(c);
  // Only jobs that carry an actual cost, unless the user takes in the others.
  l.filters = {FilterOn(filter_id::k2RuntimeFilter, "ORD:ActualCost <> 0", "LOC:IncludeUncosted", "", "0")};
  l.relate_files = {"CLIENT", "QUOTES"};
  l.use_files = {"JOBTYPE", "SPECTEXT"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),
                 V::Padded("LOC:Client", 10),
                 V::Padded("LOC:Rep", 3),
                 V::Byte("LOC:IncludeUncosted", "0"),
                 V::Byte("LOC:Subtotal", "0"),
                 V::Money("LOC:ProfitRate"),
                 V::Money("LOC:ContribRate", 13),
                 V::Money("LOC:TotalProfitRate"),
                 V::Money("LOC:TotalContribRate", 13),
                 V::Long("LOC:JobtypeTags")};
  s.record_reads = kReads.Labels();
  return l;
}

class ProfitSummary final : public costing::RatedListing {
 public:
  // Each row names the amount, the amount it is measured against, then the variables for the
  // group's and the run's rate. Jobs of value 100 with profit 50 and value 900 with profit 90 are
  // rated as 140 against 1000, not as the average of their own rates.
  ProfitSummary()
      : RatedListing(ProfitSummarySpec(), kMeasures,
                     {{kProfit, kValue, "LOC:ProfitRate", "LOC:TotalProfitRate"},
                      {kContribution, kValue, "LOC:ContribRate", "LOC:TotalContribRate"}}) {}

 protected:
  // The amounts must stand in the order of Measure, since the rate pairs find them by index. They
  // are read after ShowJobPrice, so they reflect the buffer as that call leaves it.
  void RecordStep() override {
    costing::ShowJobPrice();
    TakeMeasures({dict::ORD.SellingPrice.get(), dict::ORD.Profit.get(), dict::ORD.ContTotal.get()});
  }
};

}  // namespace print_profit_summary

void PrintProfitSummary() {
  print_profit_summary::ProfitSummary frame;
  frame.Run();
}

namespace print_profit_summary {
// Uses the same builder as the run, so both work from one definition. The builder needs kReads,
// which is constructed earlier because it stands higher in this file.
const ListingRows kRows{&ProfitSummarySpec};
const Registration kRegistration = Exported<&PrintProfitSummary>("PrintProfitSummary");
}  // namespace print_profit_summary

}  // namespace tv::lib
