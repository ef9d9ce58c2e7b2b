// The attendance report: the shop-floor operators on the listing frame, and
// each operator's attendance walk, lines and subtotals printed by its record
// step.
#include "library/listings/status/PrintAttendanceReport_report.h"

#include <string>
#include <string_view>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_attendance_report {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kAllOperators,
  kPageFeed,
  kList,
  kSummary,
  kSetup,
  kStart = 30,
};
enum Band : int { kOperatorHeader = 10, kDetail, kNoData, kOperatorFooter, kTotal = 50 };

std::string OperatorHeading(std::string_view employee_no, std::string_view user, std::string_view last_name,
                            std::string_view first_name, std::string_view branch) {
  const std::string_view number = Clip(employee_no);
  std::string heading(number.empty() ? Clip(user) : number);
  heading += ": ";
  heading += Clip(last_name);
  heading += ", ";
  heading += Clip(first_name);
  if (!Clip(branch).empty()) {
    heading += " @ ";
    heading += Clip(branch);
  }
  return heading.substr(0, 100);
}

namespace {

// The operators the list offers: shop-floor users, no groups, and, where
// the run filters by company, those of the current company or of none.
std::string OperatorListFilter() {
  std::string filter = "USRA:VIZOperator = 1 AND USRA:GroupFlag <> 1";
  if (dict::SY.MultiSite == 1)
    filter += " AND (GLO:CompanyNo = 0 OR USRA:CompanyNo = 0 OR USRA:CompanyNo = GLO:CompanyNo)";
  return filter;
}

// The record test's operator flags and the operator's heading and entries.
const DeclaredReads kReads{"PrintAttendanceReport",
                           {"USRA:VIZOperator", "USRA:GroupFlag", "USRA:EmployeeNo", "USRA:User",
                            "USRA:LastName", "USRA:FirstName", "USRA:Branch"}};

ListingSpec AttendanceSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintAttendanceReport", "USERALIAS", "USRA", "Attendance_report",
                                           {18, 0, 0, 128, 128, 114});
  s.borderless = true;
  CriteriaSpec c;
  c.start_button = kStart;
  c.total_band = kTotal;
  c.setup_button = kSetup;
  // The range selects attendance spans, not operators: no range filter on the users.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.sorts = {UngroupedSort("Name", "+USRA:LastName,+USRA:FirstName")};
  c.options = {{"PageFeed", "LOC:PageFeed", "", "0"}, {"AllOperators", "LOC:AllOperators", "", "0"}};
  l.criteria = std::move(c);
  // The list offers the operators the run can report.
  l.tag_list = TagListSpec{kList,
                           "USERALIAS",
                           "",
                           "USRA:NO",
                           {"USRA:LastName", "USRA:FirstName", "USRA:Title", "USRA:Branch", "USRA:VIZDept",
                            "USRA:VIZAttendanceCode", "USRA:VIZPaidBreak1", "USRA:VIZPaidBreak2",
                            "USRA:VIZUnPaidBreak1", "USRA:VIZUnPaidBreak2", "USRA:Email"},
                           tagset::kAttendanceOperators,
                           OperatorListFilter(),
                           false};
  l.tag_list_order = "+USRA:LastName,+USRA:FirstName";
  l.tag_tests = {{tagset::kAttendanceOperators, "USRA:NO", 0, "", false, ""}};
  l.relate_files = {"USERALIAS", "DEFAULTS"};
  l.use_files = {"ENTRIES", "LABOUR", "DEPT"};
  using V = ListingVariable;
  // The summary box is the window's own, outside the criteria's sorting: the
  // listing declares its variable.
  l.variables = {V::Date("LOC:Starting"),      V::Date("LOC:Ending"),       V::Byte("LOC:AllOperators", "0"),
                 V::Byte("LOC:PageFeed", "0"), V::Byte("LOC:Summary", "0"), V::Text("LOC:ReportHeader", 101)};
  for (const char* name : {"SubAttendance", "SubPaidBreak", "SubUnpaidBreak", "SubPaidHours",
                           "TotalAttendance", "TotalPaidBreak", "TotalUnpaidBreak"})
    l.variables.push_back(V::Money(std::string("LOC:") + name, 15, 6));
  l.frame.record_reads = kReads.Labels();
  return l;
}

// The measures an operator's lines add up, in the order of the footer's columns.
enum Measure : std::size_t { kAttendance, kPaidBreak, kUnpaidBreak, kPaid, kMeasures };

class AttendanceReport final : public ListingFrame {
 public:
  AttendanceReport() : ListingFrame(AttendanceSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    const std::int32_t today = Today();
    Local("LOC:Starting").Set(Value(std::int64_t{today - 7}));
    Local("LOC:Ending").Set(Value(std::int64_t{today}));
  }

  void RunStarts() override {
    ListingFrame::RunStarts();
    run_.Start();
    started_ = 0;
  }

  // Users who take no part in shop-floor capture, and groups, are no operators.
  int RecordTest() override {
    if (dict::USRA.VIZOperator == 0 || dict::USRA.GroupFlag == 1) return classlib::record::Filtered;
    return 0;
  }

  // The operator's completed spans in the range and the operator's
  // subtotals; an operator without one prints nothing, or the no-data line
  // when the window asks for every operator.
  void PrintRecordBands() override {
    Local("LOC:ReportHeader")
        .Set(Value(OperatorHeading(dict::USRA.EmployeeNo.view(), dict::USRA.User.view(),
                                   dict::USRA.LastName.view(), dict::USRA.FirstName.view(),
                                   dict::USRA.Branch.view())));
    const bool summary = Local("LOC:Summary").Get().ToLong() != 0;
    costing::EntryWalk walk;
    walk.skips = {costing::EntrySkip::OpenSpan, costing::EntrySkip::StartOutside};
    walk.first = static_cast<std::int32_t>(Local("LOC:Starting").Get().ToLong());
    walk.last = static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong());
    const std::string user(Clip(dict::USRA.User.view()));
    bool printed = false;
    run_.Break();
    costing::WalkOperatorEntries(user, "A", walk, [&] {
      if (!printed) StartOperator();
      printed = true;
      run_.Add({Decimal(dict::ENT.AttendanceQty.get()), Decimal(dict::ENT.PaidBreakQty.get()),
                Decimal(dict::ENT.UnPaidBreakQty.get()), Decimal(dict::ENT.PaidQty.get())});
      if (!summary) PrintBand(kDetail);
    });
    if (!printed) {
      if (Local("LOC:AllOperators").Get().ToLong() == 0) return;
      StartOperator();
      PrintBand(kNoData);
    }
    const GroupTotals& group = run_.Group();
    Show("LOC:SubAttendance", group, kAttendance);
    Show("LOC:SubPaidBreak", group, kPaidBreak);
    Show("LOC:SubUnpaidBreak", group, kUnpaidBreak);
    Show("LOC:SubPaidHours", group, kPaid);
    PrintBand(kOperatorFooter);
    const GroupTotals run = run_.Run();
    Show("LOC:TotalAttendance", run, kAttendance);
    Show("LOC:TotalPaidBreak", run, kPaidBreak);
    Show("LOC:TotalUnpaidBreak", run, kUnpaidBreak);
  }

 private:
  // The first band of an operator: the page feed asked for, then the heading.
  void StartOperator() {
    if (++started_ > 1 && Local("LOC:PageFeed").Get().ToLong() != 0) Window().EndPage();
    PrintBand(kOperatorHeader);
  }
  void Show(const char* name, const GroupTotals& totals, std::size_t measure) {
    Local(name).Set(Value(measure < totals.sums.size() ? totals.sums[measure] : Decimal{}));
  }

  GroupRun run_{kMeasures};
  std::int32_t started_ = 0;  // operators that have printed a band
};

}  // namespace
}  // namespace print_attendance_report

void PrintAttendanceReport() {
  print_attendance_report::AttendanceReport frame;
  frame.Run();
}

namespace print_attendance_report {
const ListingRows kRows{&AttendanceSpec};
const Registration kRegistration = Exported<&PrintAttendanceReport>("PrintAttendanceReport");
}  // namespace print_attendance_report

}  // namespace tv::lib
