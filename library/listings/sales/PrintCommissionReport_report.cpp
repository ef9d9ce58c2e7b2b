// The sales commission report on the listing frame. A job is listed when it
// has a rep, an actual cost and an invoice date in the range; the user
// narrows it to jobs with a commission, paid jobs, a client, job types, the
// reps tagged in the list and a query. Every job's invoice is looked up for
// its status; invoice "1" is the one every system treats as settled.
#include "library/listings/sales/PrintCommissionReport_report.h"

#include <set>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_commission_report {

namespace dict = tv::dictionary;

enum Feq : int {
  kList = 10,
  kQuery,
  kReset,
  kJobTypes,
  kStarting,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kHasCommission,
  kPaidOnly,
  kClient,
  kClientLookup,
  kSortList,
  kSubtotals,
  kSummary,
  kOnePagePerRep,
  kHelp,
  kStart = 30,
  kTag,
  kUntag,
  kTagAll,
  kUntagAll,
  kProgressText = 2,
  kProgressBar,
  kPercent,
  kCancel,
  kRange = 61,
  kSorting,
};

// What the groups add up: the printed selling price and the profit.
enum Measure : std::size_t { kValue, kProfit, kMeasures };

std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
  };
  return dict::QueryDefinitions(files);
}

std::vector<SortRow> Sorts() {
  return {
      TextSort("Sales-rep", "ORD:Rep", "+UPPER(ORD:Number)"),
      UngroupedSort("Job-no", "+UPPER(ORD:Number)"),
      TextSort("Client", "ORD:Code", "+UPPER(ORD:Number)", "ORD:Name"),
      TextSort("Job-type", "ORD:JobType", "+UPPER(ORD:Number)"),
      TextSort("Owner", "ORD:Owner", "+ORD:Number"),
      ValueSort("Invoice-date", "ORD:InvoiceDate", "+ORD:Number", "@D17"),
      ComposedSort("Commission-plan", "+ORD:CommissionCode,+ORD:Number", "ORD:CommissionCode",
                   "LOC:PlanHeader", {"ORD:CommissionCode", "COM:Description"}),
      // In the order of the commission the report prints.
      UngroupedSort("Commission-value", "+ORD:CommissionSell,+ORD:Number"),
      UngroupedSort("Profit-value", "+ORD:Profit,+ORD:Number"),
      UngroupedSort("Profit-rate", "+ORD:ProfitRate,+ORD:Number"),
      UngroupedSort("V/added value", "+ORD:VaddedTotal,+ORD:Number"),
      UngroupedSort("V/added rate", "+ORD:VaddedRate,+ORD:Number"),
  };
}

}  // namespace print_commission_report

const DeclaredReads kReads{
    "PrintCommissionReport",
    {"ORD:SellingPrice", "ORD:ApprovedPrice", "ORD:InvoiceReqd", "ORD:Profit", "ORD:InvoiceNo", "ORD:Rep"}};

ListingSpec CommissionReportSpec() {
  using namespace print_commission_report;
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintCommissionReport", "ORDERS", "ORD", "Commission_report",
                                           {18, 0, 1, 132, 128, 115});
  s.previewer = CorrectedPreviewer(std::move(s.previewer));
  s.view.joins = {ViewJoin{"CLIENT", "ClientIDKey", {"ORD:ClientID"}}.ToOne(),
                  ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne(),
                  ViewJoin{"COMMISSIONS", "CommissionCodeKey", {"ORD:CommissionCode"}}.ToOne()};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  c.total_with_subtotals = true;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:InvoiceDate");
  // A job without a rep earns nobody commission; one without costs has no profit yet.
  c.fixed_filter = "ORD:Rep <> '' AND ORD:ActualCost <> 0";
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, std::string(filter_id::k2IfFilter), "ORD:Code = LOC:Client")};
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  c.options = {{"PaidOnly", "LOC:PaidOnly", "", "0"},
               {"HasCommission", "LOC:HasCommission", "", "0"},
               {"Summary", "LOC:Summary", "", "0"},
               {"OnePagePerRep", "LOC:OnePagePerRep", "", "0"}};
  c.query = EnquiryQuery("PRINTCOMMISSIONREPORT", 201, &Definitions, kQuery, kReset);
  l.criteria = std::move(c);
  // A negative commission is a commission too.
  l.filters = {
      FilterOn(filter_id::k2CommValueFilter, "ORD:CommissionSell <> 0", "LOC:HasCommission", "", "1")};
  // The users who earn commission: no group, a commission code of either kind.
  l.tag_list =
      TagListSpec{kList,
                  "USERALIAS",
                  "FullNameKey",
                  "USRA:No",
                  {"USRA:Fullname", "USRA:Title", "USRA:Email"},
                  tagset::kUsers,
                  "USRA:GroupFlag <> 1 AND (USRA:CommissionCode <> '' OR USRA:WebCommissionCode <> '')",
                  false,
                  kTag,
                  kUntag,
                  kTagAll,
                  kUntagAll};
  l.composed = {{"LOC:PlanHeader", {"ORD:CommissionCode", "COM:Description"}}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"ITEMS", "QUOTES", "COSTING", "JOBTYPE", "HEADER", "COMMISSIONS"};
  l.query_use = "LOC:Query";
  using dict::ResizeFactors;
  l.resize = {
      {{kList}, ResizeFactors{0, 0, 1, 1}},
      {{kTag, kUntag, kTagAll, kUntagAll, kQuery, kReset, kJobTypes, kHelp}, ResizeFactors{1, 0, 0, 0}},
      {{kRange, kSorting, kProgressText, kProgressBar, kPercent}, ResizeFactors{0, 1, 1, 0}},
      {{kStarting, kStartingCalendar, kEnding, kEndingCalendar, kClient, kClientLookup, kSortList,
        kOnePagePerRep, kCancel, kStart},
       ResizeFactors{1, 1, 0, 0}},
      {{kHasCommission, kPaidOnly, kSubtotals, kSummary}, ResizeFactors{0, 1, 0, 0}},
  };
  using V = ListingVariable;
  l.variables = {
      V::Date("LOC:Starting"),      V::Date("LOC:Ending"),           V::Byte("LOC:HasCommission", "0"),
      V::Byte("LOC:PaidOnly", "0"), V::Text("LOC:Client", 11),       V::Byte("LOC:OnePagePerRep", "0"),
      V::Text("LOC:Query", 201),    V::Long("LOC:JobTypeTags"),      V::Text("LOC:PlanHeader", 101),
      V::Money("LOC:ProfitRate"),   V::Money("LOC:TotalProfitRate"), V::Text("LOC:Rep", 4),
      V::Text("LOC:JobType", 21)};
  s.record_reads = kReads.Labels();
  return l;
}

namespace print_commission_report {

class CommissionReport final : public costing::RatedListing {
 public:
  CommissionReport()
      : RatedListing(CommissionReportSpec(), kMeasures,
                     {{kProfit, kValue, "LOC:ProfitRate", "LOC:TotalProfitRate"}}) {}

 protected:
  void CriteriaReady() override {
    RatedListing::CriteriaReady();
    OnePagePerRepBox();
  }

  void CriteriaButton(int field) override {
    RatedListing::CriteriaButton(field);
    if (field == kSortList || field == kSubtotals) OnePagePerRepBox();
  }

  // The reps tagged now: a tag changed while the run is paused counts for
  // the jobs read after the restart.
  void StartPressed() override {
    reps_.clear();
    auto& users = dict::Access::USERALIAS;
    for (std::int32_t id = dict::FstTag_PtrM(tagset::kUsers); id != 0;
         id = dict::NXTTAG_PTRM(tagset::kUsers)) {
      users.Clear();
      dict::USRA.No = static_cast<std::int16_t>(id);
      // A user deleted since it was tagged narrows nothing.
      if (users.TryFetch(dict::USRA_NoKey) == 0) reps_.insert(std::string(Clip(dict::USRA.User.view())));
    }
  }

  void RunBegins() override {
    // Each rep's jobs and subtotal on pages of their own, in the rep order only.
    const SortRow* sort = ChosenSort();
    const bool page_per_rep = sort && sort->caption == "Sales-rep" &&
                              Local("LOC:Subtotal").Get().ToLong() != 0 &&
                              Local("LOC:OnePagePerRep").Get().ToLong() != 0;
    if (report::Control* brk = Structure()->Find(Criteria()->break_band)) {
      brk->props[report::prop::PageBefore] = Value(std::int64_t{page_per_rep ? 1 : 0});
      Structure()->revision++;
    }
    RatedListing::RunBegins();
  }

  int RecordTest() override {
    if (!reps_.empty() && reps_.count(std::string(Clip(dict::ORD.Rep.view()))) == 0)
      return classlib::record::Filtered;
    const bool paid = LookUpInvoice();
    if (Local("LOC:PaidOnly").Get().ToLong() != 0 && !paid) return classlib::record::Filtered;
    return 0;
  }

  void RecordStep() override {
    costing::ShowJobPrice();
    TakeMeasures({dict::ORD.SellingPrice.get(), dict::ORD.Profit.get()});
  }

 private:
  // The job's sales invoice into the header buffer, whatever the run asks
  // of it, so that its status and date print on the job's line; a job whose
  // invoice is not on file shows neither. Answers whether the job is paid.
  bool LookUpInvoice() {
    auto& headers = dict::Access::HEADER;
    headers.Clear();
    const std::string invoice(Clip(dict::ORD.InvoiceNo.view()));
    if (invoice == "1") {
      dict::HDR.Status = "Paid";
      return true;
    }
    // Headers not yet given their number hold 0: no job's invoice is one of them.
    const auto number = costing::InvoiceNumber(invoice);
    if (!number || *number == 0) return false;
    dict::HDR.Type = "SI";
    dict::HDR.ReferenceNo = *number;
    if (headers.TryFetch(dict::HDR_TypeRefNoKey) != 0) {
      headers.Clear();
      return false;
    }
    return Upper(Clip(dict::HDR.Status.view())) == "PAID";
  }

  // "One page per sales-rep" belongs to the rep order with its subtotals:
  // under any other choice it is cleared and cannot be ticked.
  void OnePagePerRepBox() {
    if (!ProgressWindow()) return;
    ProgressWindow()->Update(kSubtotals);
    const SortRow* sort = ChosenSort();
    const bool on = sort && sort->caption == "Sales-rep" && Local("LOC:Subtotal").Get().ToLong() != 0;
    if (!on) Local("LOC:OnePagePerRep").Set(Value(0));
    ProgressWindow()->Enable(kOnePagePerRep, on);
    ProgressWindow()->Display(kOnePagePerRep);
  }

  std::set<std::string> reps_;
};

}  // namespace print_commission_report

void PrintCommissionReport() {
  print_commission_report::CommissionReport frame;
  frame.Run();
}

namespace print_commission_report {
const ListingRows kRows{&CommissionReportSpec};
const Registration kRegistration = Exported<&PrintCommissionReport>("PrintCommissionReport");
}  // namespace print_commission_report

}  // namespace tv::lib
