// The production report: its tables on the listing frame, and its steps.
#include "library/listings/status/PrintProductionReport_report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/status/PrintStatusReport_report.h"
#include "library/listings/status/job_criteria.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_production_report {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  kClient = 10,
  kClientLookup,
  kPress,
  kPressLookup,
  kDept,
  kDeptLookup,
  kOwner,
  kOwnerLookup,
  kStarting,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kSortList,
  kSubtotals,
  kSetup,
  kQuery,
  kReset,
  kStart,
  kJobTypes,
};

// The job's own cells of the detail (its top rule, number, client name,
// quantity and specification): printed on the first line of a job only.
constexpr int kJobCells[] = {200, 201, 202, 203, 204};

// The characters a section's press code holds.
constexpr std::size_t kPressWidth = 8;

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  // The department is ordered and headed through the joined DEPT.
  c.sorts = {
      GroupedSort("Due-date", "+UPPER(ORD:Required),+LYR:SectionNo", "ORD:Required", "ORD:Required", "@D17"),
      GroupedSort("Press", "+UPPER(LYR:Press),+LYR:SectionNo,+ORD:Required,+ORD:Number", "LYR:Press",
                  "LYR:Press"),
      GroupedSort("Client", "+UPPER(ORD:Name),+ORD:Required,+UPPER(ORD:Number),+LYR:SectionNo", "ORD:Code",
                  "ORD:Name"),
      UngroupedSort("Job-no", "+UPPER(ORD:Number),+ORD:Required,+LYR:SectionNo"),
      GroupedSort("Date-in", "+UPPER(ORD:DateIn),+ORD:Required,+UPPER(ORD:Number),+LYR:SectionNo",
                  "ORD:DateIn", "ORD:DateIn", "@D17"),
      GroupedSort("Title", "+UPPER(ORD:Title),+ORD:Required,+UPPER(ORD:Number),+LYR:SectionNo", "ORD:Title",
                  "ORD:Title"),
      GroupedSort("Priority", "+UPPER(ORD:Priority),+ORD:Required,+ORD:Number,+LYR:SectionNo", "ORD:Priority",
                  "ORD:Priority"),
      GroupedSort("Sales-rep", "+UPPER(ORD:Rep),+ORD:Required,+ORD:Number,+LYR:SectionNo", "ORD:Rep",
                  "ORD:Rep"),
      GroupedSort("Department", "+DPT:Sequence,+ORD:Required,+ORD:Number,+LYR:SectionNo", "DPT:Sequence",
                  "DPT:Name"),
      GroupedSort("JobType", "+UPPER(ORD:JobType),+ORD:Required,+ORD:Number,+LYR:SectionNo", "ORD:JobType",
                  "ORD:JobType"),
      GroupedSort("Owner", "+ORD:Owner,+ORD:Required,+ORD:Number,+LYR:SectionNo", "ORD:Owner", "ORD:Owner"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_with_subtotals = true;
  // Without subtotals the break's footer closes the run with its totals.
  c.break_whole_run = true;
  // Codes are bound names, never values written into the filter text.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "ORD:Code = LOC:Client"),
      LookupRow{2, kPress, kPressLookup, "LOC:Press", "SELECTMACHINE", "MACHINE", "CodeKey", "MC:Code",
                std::string(filter_id::k3IfFilter), "LYR:Press = LOC:Press"},
      DepartmentLookup(3, kDept, kDeptLookup, std::string(filter_id::k5IfFilter)),
      UserLookup(4, kOwner, kOwnerLookup, "LOC:Owner", filter_id::k4IfFilter, "ORD:Owner = LOC:Owner"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:Required");
  c.fixed_filter = "ORD:Active = 1";
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  // The sections are the view's own: a query on them is a filter, not a child query.
  QuerySpec q = EnquiryQuery("ORDERQUERY", 101, &print_status_report::JobQueryDefinitions, kQuery, kReset);
  q.ChildOf("ORD", "OrderID", "ORDERALIAS", "ORDA", {"CLI", "CON", "ORDI", "SPTXT"},
            {{"CLIENT", "ClientIDKey", {}},
             {"CONTACT", "ContactIDKey", {}},
             {"ORDERITEMS", "OrderIDKey", {}},
             {"SPECTEXT", "OrderIDKey", {}}});
  c.query = std::move(q);
  c.setup_button = kSetup;
  return c;
}

// The record step's job, whose cells print once.
const DeclaredReads kReads{"PrintProductionReport", {"ORD:OrderID"}};

ListingSpec ProductionSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintProductionReport", "ORDERS", "ORD", "Production_report",
                                           {18, 0, 25, 132, 128, 123});
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  // A line per section; a job without sections still prints one line.
  s.view.joins = {{"LAYERS", "OrderIDKey"}, ViewJoin{"DEPT", "DeptIDKey"}.ToOne()};
  l.criteria = Criteria();
  l.relate_files = {"CLIENT", "DEFAULTS", "USERALIAS"};
  l.use_files = {"ORDERITEMS", "CONTACT", "SPECTEXT", "QUOTES",    "DEPT",
                 "MACHINE",    "JOBTYPE", "LAYERS",   "ORDERALIAS"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:Client", 11), V::Text("LOC:Press", kPressWidth + 1),
                 V::Text("LOC:Owner", 4),   V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),     V::Text("LOC:Query", 101),
                 V::Long("LOC:JobTypeTags")};
  l.query_use = "LOC:Query";
  l.frame.record_reads = kReads.Labels();
  return l;
}

class ProductionReport final : public DepartmentListing {
 public:
  ProductionReport() : DepartmentListing(ProductionSpec(), "Production report") {}

 protected:
  void CriteriaReady() override {
    DepartmentListing::CriteriaReady();
    const std::int64_t today = Today();
    Local("LOC:Starting").Set(Value(today - 120));
    Local("LOC:Ending").Set(Value(today + 365));
    ShowProgress();
  }

  // A section's press code holds 8 characters: a machine picked with a
  // longer code is refused rather than cut to another code.
  void CriteriaButton(int field) override {
    DepartmentListing::CriteriaButton(field);
    if (field != kPress && field != kPressLookup) return;
    FieldRef press = Local("LOC:Press");
    const std::string picked(Trim(dict::MC.Code.view()));
    const std::string held(Trim(press.Get().ToString()));
    if (held.empty() || picked.size() <= held.size() || picked.compare(0, held.size(), held) != 0) return;
    press.Set(Value(""));
    ui::Message("PrintProductionReport: the machine code " + picked +
                    " is longer than a section's press code (" + std::to_string(kPressWidth) +
                    " characters); the press filter was cleared",
                "Production report");
    if (ProgressWindow()) {
      ProgressWindow()->Display(kPress);
      ProgressWindow()->Select(kPress);
    }
  }

  void RunBegins() override {
    const std::string sort(Trim(Local("LOC:SortBy").Get().ToString()));
    if (auto* title = Structure()->Find(100)) title->text = "Production report (" + sort + ")";
    // The group the line falls in: a new group shows its first job's cells
    // again, even when the job is the one the last group ended with.
    group_ = FieldRef{};
    const SortRow* chosen = ChosenSort();
    if (chosen && !chosen->group_field.empty() && Local("LOC:Subtotal").Get().ToLong() != 0)
      group_ = dict::FindFieldRef(chosen->group_field);
    last_order_ = 0;
    last_group_.reset();
  }

  // A job's own cells print on its first line; its further sections show
  // their own columns under it.
  void RecordStep() override {
    const std::int32_t order = dict::ORD.OrderID;
    std::optional<std::string> group;
    if (group_.valid()) group = group_.Get().ToString();
    const bool same_job = last_order_ != 0 && order == last_order_ && group == last_group_;
    for (int no : kJobCells)
      if (auto* cell = Structure()->Find(no)) cell->hidden = same_job;
    last_order_ = order;
    last_group_ = std::move(group);
  }

 private:
  FieldRef group_;
  std::int32_t last_order_ = 0;
  std::optional<std::string> last_group_;
};

}  // namespace print_production_report

void PrintProductionReport() {
  print_production_report::ProductionReport frame;
  frame.Run();
}

namespace print_production_report {
const ListingRows kRows{&ProductionSpec};
const Registration kRegistration = Exported<&PrintProductionReport>("PrintProductionReport");
}  // namespace print_production_report

}  // namespace tv::lib
