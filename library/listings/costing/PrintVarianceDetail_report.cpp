// The detailed variance report: the variance lists' sorts, threshold and job
// value on the listing frame, the window's job list, and each job's costing
// lines by department run printed by its record step.
#include "library/listings/costing/PrintVarianceDetail_report.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/sql_statement.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"
#include "platform/classlib/process.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_variance_detail {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kThreshold,
  kSortList,
  kSubtotals,
  kCodeAnalysis,
  kUnApproved,
  kJobTypes,
  kQuery,
  kResetQuery,
  kJobList,
  kTag,
  kUntag,
  kTagAll,
  kUntagAll,
  kStart = 30,
  kStartingPrompt = 63,
  kEndingPrompt = 64,
};
enum Band : int { kDeptHeader = 10, kDeptDetail, kDeptFooter };

// What the run's selection asks of a job when none is tagged: costed, from
// an estimate, and in the range by the date the un-approved box chooses.
// The same text on every back end.
constexpr std::string_view kCostedFromEstimate = "ORD:Costed = 1 AND ORD:QuoteID <> 0";

bool CostingLines(std::int32_t job, std::vector<dict::COSTING_Record>& lines) {
  lines.clear();
  auto& fm = dict::Access::COSTING;
  fm.Clear();
  if (Clip(dict::GLO::CONNECTION.view()) == "SQL") {
    const int field = fm.File().FindField("CST:OrderID");
    if (!SetSqlStatement(fm, "SELECT * FROM Costing WHERE OrderID=?1 ORDER BY Sequence, CostingID",
                         {{Value(std::int64_t{job}), field}}))
      return false;
    while (fm.Next() == 0) lines.push_back(dict::CST);
  } else {
    dict::CST.OrderID = job;
    dict::CST.Sequence = 0;
    if (fm.SetKeyFrom(dict::CST_OrderIDSequenceKey) == 0)
      while (fm.Next() == 0 && dict::CST.OrderID == job) lines.push_back(dict::CST);
  }
  // Lines of one sequence in the order they were costed, on both back ends.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const dict::COSTING_Record& a, const dict::COSTING_Record& b) {
                     const int sa = a.Sequence, sb = b.Sequence;
                     const std::int32_t ia = a.CostingID, ib = b.CostingID;
                     return sa != sb ? sa < sb : ia < ib;
                   });
  fm.Clear();
  return true;
}

// The record test's rate, the job's value, and the job its costing lines
// are read for.
const DeclaredReads kReads{
    "PrintVarianceDetail",
    {"ORD:OrderID", "ORD:Number", "ORD:VarianceRate", "ORD:SellingPrice", "ORD:ApprovedPrice"}};

ListingSpec DetailSpec(std::uint8_t keep_tags) {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintVarianceDetail", "ORDERS", "ORD", "Variance_report", {18, 0, 1, 132, 128, 115});
  // The query wizard's conditions may name the estimate, client and
  // specification text of the job.
  s.view.joins = {ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.ToOne(),
                  ViewJoin{"CLIENT", "ClientIDKey", {"ORD:ClientID"}}.ToOne(),
                  ViewJoin{"SPECTEXT", "OrderIDKey", {"ORD:OrderID"}}.ToOne()};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = costing::VarianceSorts();
  // Jobs approved on one day in the order of their approval times.
  c.sorts.front().order = "+ORD:ApprovedOn,+ORD:ApprovedAt,+ORD:Number";
  EnquirySorting(c, kSortList, kSubtotals);
  c.sorted_title = 101;
  // The report has no total line.
  c.total_band = 0;
  // The range is the run's own filter: it applies only while no job is tagged.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  // Kept in the local INI file; it tests no field.
  c.options = {{"UnApproved", "LOC:UnApproved", "", "1"}};
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  static const std::vector<dict::DefinitionFile> kOffered = {
      {"ORDERS", {"ORD:CompanyNo"}}, {"CLIENT", {}}, {"QUOTES", {}}, {"SPECTEXT", {}}};
  c.query = EnquiryQuery(
      "VARIANCEQUERY", 101, [] { return dict::QueryDefinitions(kOffered); }, kQuery, kResetQuery);
  l.criteria = std::move(c);
  // The window's job list: the current company's costed jobs from an
  // estimate in the window's range, by intake or (un-approved jobs left
  // out) by approval, newest intake first or in the approval order. The
  // jobs the caller tagged are shown and printed.
  l.tag_list = TagListSpec{
      kJobList,
      "ORDERS",
      "ReverseDateKey",
      "ORD:OrderID",
      {"ORD:Number", "ORD:DateIn", "ORD:ApprovedOn", "ORD:Title", "ORD:JobType", "ORD:Code",
       "ORD:EstimatedCost", "ORD:ActualCost", "ORD:VarianceRate", "ORD:Variance", "ORD:Quote", "ORD:OrderNo"},
      tagset::kJobs,
      "(GLO:CompanyNo = 0 OR ORD:CompanyNo = GLO:CompanyNo) AND " + std::string(kCostedFromEstimate) +
          " AND (LOC:UnApproved <> 0 AND ORD:DateIn >= LOC:Starting AND ORD:DateIn <= LOC:Ending"
          " OR LOC:UnApproved = 0 AND ORD:Approved = 1 AND ORD:ApprovedOn >= LOC:Starting AND "
          "ORD:ApprovedOn <= LOC:Ending)",
      keep_tags == 0,
      kTag,
      kUntag,
      kTagAll,
      kUntagAll,
      true,
      {{"ApprovedOnKey", "-ORD:Number"}},
      {"ORD:VarianceRate", "ORD:JobTypeID"}};
  l.tag_tests = {{tagset::kJobs, "ORD:OrderID", 0, "", false, ""}};
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}};
  l.relate_files = {"CLIENT"};
  l.use_files = {"QUOTES", "SPECTEXT", "COSTING", "DEPT"};
  l.query_use = "LOC:Query";
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),
                 V::Money("LOC:Threshold", 7),
                 V::Byte("LOC:Subtotal", "0"),
                 V::Byte("LOC:CodeAnalysis", "0"),
                 V::Byte("LOC:UnApproved", "1"),
                 V::Long("LOC:JobTypeTags"),
                 V::Text("LOC:ClientLabel", 101),
                 V::Text("LOC:Query", 101),
                 V::Money("LOC:JobValue"),
                 V::Money("LOC:VarianceRate", 15),
                 V::Money("LOC:DeptEstimatedQty", 15),
                 V::Money("LOC:DeptEstimatedCost", 15),
                 V::Money("LOC:DeptActualQty", 15),
                 V::Money("LOC:DeptActualCost", 15),
                 V::Money("LOC:DeptVariance", 15)};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class VarianceDetail final : public ListingFrame {
 public:
  explicit VarianceDetail(std::uint8_t keep_tags)
      : ListingFrame(DetailSpec(keep_tags), {}),
        // A job in the buffer as the call starts opens the range 60 days
        // before it came in: the buffer as the caller left it.
        current_job_(dict::ORD.OrderID),
        current_date_in_(static_cast<DayNumber>(dict::FindFieldRef("ORD:DateIn").GetAsItStands().ToLong())) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    if (current_job_ != 0) Local("LOC:Starting").Set(Value(std::int64_t{current_date_in_} - 60));
    Prompts();
    RereadTagList();
  }

  void CriteriaButton(int field) override {
    ListingFrame::CriteriaButton(field);
    if (!ProgressWindow()) return;
    if (field == kUnApproved) {
      ProgressWindow()->Update(kUnApproved);
      Prompts();
    }
    // The job list follows the criteria that narrow it.
    for (const int narrows :
         {kStarting, kStartingCalendar, kEnding, kEndingCalendar, kThreshold, kUnApproved, kJobTypes})
      if (field == narrows) {
        ProgressWindow()->Update();
        RereadTagList();
        return;
      }
  }

  // The list's jobs pass the threshold and are of a tagged job type when
  // any is tagged.
  int TagListTest() override {
    if (!costing::PassesThreshold(dict::ORD.VarianceRate.get(), Local("LOC:Threshold").Get().ToDecimal()))
      return classlib::record::Filtered;
    if (Local("LOC:JobTypeTags").Get().ToLong() > 0 &&
        dict::GetTag_PtrM(tagset::kJobTypes, dict::ORD.JobTypeID) == 0)
      return classlib::record::Filtered;
    return classlib::record::OK;
  }
  std::uint8_t TagListOrder() override { return Local("LOC:UnApproved").Get().ToLong() != 0 ? 1 : 2; }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    ListingFrame::ApplyOwnFilters(process);
    tagged_ = dict::CNTTAG_PTRM(tagset::kJobs) != 0;
    if (tagged_) {
      // Exactly the tagged jobs, whatever their dates and rates.
      Process().SetFilter(std::string(), filter_id::k2CustomFilter);
      return;
    }
    const bool unapproved = Local("LOC:UnApproved").Get().ToLong() != 0;
    const auto first = static_cast<std::int32_t>(Local("LOC:Starting").Get().ToLong());
    const auto last = static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong());
    Process().SetFilter(DateRangeFilter(unapproved ? "ORD:DateIn" : "ORD:ApprovedOn", first, last) + " AND " +
                            std::string(kCostedFromEstimate),
                        filter_id::k2CustomFilter);
  }

  int RecordTest() override {
    if (!tagged_ &&
        !costing::PassesThreshold(dict::ORD.VarianceRate.get(), Local("LOC:Threshold").Get().ToDecimal()))
      return classlib::record::Filtered;
    return classlib::record::OK;
  }

  void RecordStep() override {
    Local("LOC:JobValue")
        .Set(Value(costing::JobValue(dict::ORD.SellingPrice.get(), dict::ORD.ApprovedPrice.get())));
  }

  // The job block, then (when asked for) its costing lines: each run of
  // consecutive lines of one department headed, listed and closed with its
  // sums and the rate of its totals before the next run or job begins.
  void PrintRecordBands() override {
    ListingFrame::PrintRecordBands();
    if (Local("LOC:CodeAnalysis").Get().ToLong() == 0) return;
    if (!CostingLines(dict::ORD.OrderID, lines_))
      throw std::runtime_error("the costing lines of job " + std::to_string(+dict::ORD.Number) +
                               " could not be read");
    auto& dept = dict::Access::DEPT;
    dept.Clear();
    bool open = false;
    std::int32_t current = 0;
    Decimal est_qty, est_cost, act_qty, act_cost, variance;
    const auto close = [&] {
      if (!open) return;
      Show("LOC:DeptEstimatedQty", est_qty);
      Show("LOC:DeptEstimatedCost", est_cost);
      Show("LOC:DeptActualQty", act_qty);
      Show("LOC:DeptActualCost", act_cost);
      Show("LOC:DeptVariance", variance);
      Show("LOC:VarianceRate", Rate(variance, act_cost));
      PrintBand(kDeptFooter);
    };
    for (const auto& line : lines_) {
      dict::CST = line;
      const std::int32_t line_dept = dict::CST.DeptID;
      if (!open || line_dept != current) {
        close();
        open = true;
        current = line_dept;
        est_qty = est_cost = act_qty = act_cost = variance = Decimal{};
        dept.Clear();
        dict::DPT.DeptID = line_dept;
        if (dept.TryFetch(dict::DPT_DeptIDKey) != 0) dept.Clear();
        PrintBand(kDeptHeader);
      }
      est_qty = est_qty + Decimal(dict::CST.EstimatedQty.get());
      est_cost = est_cost + Decimal(dict::CST.EstimatedCost.get());
      act_qty = act_qty + Decimal(dict::CST.ActualQty.get());
      act_cost = act_cost + Decimal(dict::CST.ActualCost.get());
      variance = variance + Decimal(dict::CST.CostVariance.get());
      PrintBand(kDeptDetail);
    }
    close();
  }

 private:
  void Show(const char* name, const Decimal& value) { Local(name).Set(Value(value)); }

  // The range's prompts say which date it is of.
  void Prompts() {
    if (!ProgressWindow()) return;
    const bool unapproved = Local("LOC:UnApproved").Get().ToLong() != 0;
    const auto say = [&](int prompt, std::string_view text) {
      ProgressWindow()->SetProp(prompt, ui::prop::Text, Value(ModuleTranslator().TranslateString(text)));
    };
    say(kStartingPrompt,
        unapproved ? "Include orders starting &from:" : "Include orders approved starting &from:");
    say(kEndingPrompt, unapproved ? "Include orders &ending on:" : "Include orders approved &ending on:");
  }

  std::int32_t current_job_;
  std::int32_t current_date_in_;
  bool tagged_ = false;
  std::vector<dict::COSTING_Record> lines_;
};

}  // namespace print_variance_detail

void PrintVarianceDetail(std::uint8_t keep_tags) {
  print_variance_detail::VarianceDetail frame(keep_tags);
  frame.Run();
}

namespace print_variance_detail {
const ListingRows kRows{[] { return DetailSpec(0); }};
const Registration kRegistration = Exported<&PrintVarianceDetail>("PrintVarianceDetail");
}  // namespace print_variance_detail

}  // namespace tv::lib
