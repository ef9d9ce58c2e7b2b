// Work in progress: the listing over the jobs in progress at the cut-off, and
// its record step valuing each job's entries.
#include "library/listings/costing/PrintWorkInProgress_report.h"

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
#include "platform/core/datetime.h"

namespace tv::lib {
namespace print_work_in_progress {

namespace dict = tv::dictionary;

enum Feq : int {
  kEnding = 10,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kCostedOnly,
  kQuery,
  kReset,
  kSortList,
  kSubtotals,
  kStart = 30,
};

// The fields the query wizard offers; those of the entries, their costing
// lines and the job's alias are tested per job through the child query.
std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"COSTING", {"CST:OrderID"}},
      {"ENTRIES", {"ENT:OrderID", "ENT:CompanyNo"}},
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"SPECTEXT", {"SPTXT:OrderID", "SPTXT:QuoteID"}},
      {"USERALIAS", {}},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // Ordered on the number as a number: as text, job 1000 would come before 998.
  c.sorts = {
      UngroupedSort("Job-no", "+ORD:Number"),
      GroupedSort("Client", "+UPPER(ORD:Code),+ORD:Number", "ORD:Code", "ORD:Name"),
      TextSort("Job-type", "ORD:JobType", "+ORD:Number"),
      GroupedSort("Rep", "+UPPER(ORD:Rep),+ORD:Number", "ORD:Rep", "USRA:Fullname"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      TextSort("Priority", "ORD:Priority", "+ORD:Number"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "ORD:Rep = LOC:Rep"),
  };
  c.calendars = {{kEndingCalendar, kEnding, "LOC:Ending"}};
  // In progress at the cut-off: alive, entered by then, and not invoiced by
  // then. The cut-off is a bound name, never a value written into the text.
  c.fixed_filter =
      "ORD:Status <> 'Dead' AND ORD:DateIn <= LOC:Ending AND (ORD:InvoicedFlag <> 1 OR ORD:InvoiceDate > "
      "LOC:Ending)";
  QuerySpec q = EnquiryQuery("COSTINGQUERY", 101, &Definitions, kQuery, kReset);
  q.child_prefixes = {"ENT", "CST", "ORDA"};
  q.child_view = {
      "ENTRIES",
      {{"COSTING", "CostingIDKey", {"ENT:CostingID"}}, {"ORDERALIAS", "OrderIDKey", {"ENT:OrderID"}}},
      {}};
  q.child_key = "ENT:OrderIDKey";
  q.link = "ENT:OrderID = ORD:OrderID";
  c.query = std::move(q);
  return c;
}

const DeclaredReads kReads{"PrintWorkInProgress", {"ORD:OrderID", "ORD:Rep", "USRA:Fullname"}};

ListingSpec WipSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintWorkInProgress", "ORDERS", "ORD", "WIP_report", {18, 0, 1, 128, 128, 114});
  s.view.joins = {{"CLIENT", "ClientIDKey"}, ViewJoin{"USERALIAS", "UserKey", {"ORD:Rep"}}.ToOne()};
  l.criteria = Criteria();
  l.filters = {FilterOn(filter_id::k4CostedFilter, "ORD:Costed = 1", "LOC:CostedOnly", "", "1")};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"ORDERALIAS", "SPECTEXT", "ENTRIES", "COSTING"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Ending"),           V::Text("LOC:Client", 11),
                 V::Text("LOC:Rep", 4),           V::Byte("LOC:CostedOnly", "1"),
                 V::Byte("LOC:Subtotal", "0"),    V::Text("LOC:Query", 101),
                 V::Money("LOC:TotalHours", 13),  V::Money("LOC:WagesCost", 13),
                 V::Money("LOC:LabourCost", 13),  V::Money("LOC:MaterialCost", 13),
                 V::Money("LOC:OutworkCost", 13), V::Money("LOC:ActualCost", 13)};
  l.query_use = "LOC:Query";
  s.record_reads = kReads.Labels();
  return l;
}

class WorkInProgress final : public ListingFrame {
 public:
  WorkInProgress() : ListingFrame(WipSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    Local("LOC:Ending").Set(Value(std::int64_t{Today()}));
  }

  void RunBegins() override { entries_.Clear(); }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    ListingFrame::ApplyOwnFilters(process);
    // The jobs read ahead name the entries read with the next job's.
    if (data::View* view = process.View()) view->LooksAhead(true);
  }

  // What the job's qualifying entries have cost by the cut-off; only the
  // window variables change.
  void RecordStep() override {
    costing::EntryWalk walk;
    walk.skips = {costing::EntrySkip::NotDirect, costing::EntrySkip::Extra, costing::EntrySkip::Unposted,
                  costing::EntrySkip::ZeroCost, costing::EntrySkip::AfterCutOff};
    walk.cut_off = static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong());
    walk.reads = costing::EntryCosts::Reads();
    walk.read_set = read_set_;
    const std::int32_t job = dict::ORD.OrderID;
    costing::EntryCosts costs;
    entries_.Walk(job, walk, Process().View(), [&] { costs.Add(); });
    read_set_ = walk.read_set;
    Local("LOC:TotalHours").Set(Value(costs.Hours()));
    Local("LOC:WagesCost").Set(Value(costs.wages));
    Local("LOC:LabourCost").Set(Value(costs.labour));
    Local("LOC:MaterialCost").Set(Value(costs.material));
    Local("LOC:OutworkCost").Set(Value(costs.outwork));
    Local("LOC:ActualCost").Set(Value(costs.Actual()));
  }

 private:
  std::shared_ptr<const data::ReadSet> read_set_;  // the entries' fields the walk loads, made once a run
  costing::JobEntriesAhead entries_;
};

}  // namespace print_work_in_progress

void PrintWorkInProgress() {
  print_work_in_progress::WorkInProgress frame;
  frame.Run();
}

namespace print_work_in_progress {
const ListingRows kRows{&WipSpec};
const Registration kRegistration = Exported<&PrintWorkInProgress>("PrintWorkInProgress");
}  // namespace print_work_in_progress

}  // namespace tv::lib
