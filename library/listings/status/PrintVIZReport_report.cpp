// The shop-floor activity log on the listing frame: the operator's entries
// in the range, the type groups and the attendance section printed by its
// record step, and the pages kept as a PDF before they go to their target.
#include "library/listings/status/PrintVIZReport_report.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/shell/select_list.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace print_viz_report {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kAttendanceData,
  kSummary,
  kDeclaration,
  kStart = 30,
};
enum Band : int {
  kTypeHeader = 10,
  kDetail,
  kTypeFooter,
  kAttendanceHeader,
  kAttendanceDetail,
  kAttendanceFooter,
  kTotal = 50,
};

constexpr std::string_view kProcedure = "PrintVIZReport";
constexpr std::string_view kDefaultDeclaration =
    "I confirm that this report is a true and fair account of my worked hours and breaks, and that I have "
    "acted "
    "in accordance with the company handbook and/or employee guidelines and current legislation over my "
    "break "
    "entitlements.";

std::string FileNamePart(std::string_view text) {
  std::string out(Clip(text));
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return out;
}

namespace {
// The system's short date or time with hyphens for its separators.
std::string Hyphened(std::string text) {
  for (char& c : text)
    if (c == '/' || c == '.' || c == ':') c = '-';
  return text;
}
}  // namespace

std::string LogFileName(std::string_view op, std::int32_t day, std::int32_t clock) {
  return "VIZ Activity log for " + FileNamePart(op) + " on " +
         FileNamePart(Hyphened(std::string(Trim(Format(Value(std::int64_t{day}), "@D17"))))) + " at " +
         FileNamePart(Hyphened(std::string(Trim(Format(Value(std::int64_t{clock}), "@T7"))))) + ".pdf";
}

std::string LogPath(std::string_view documents, std::string_view name) {
  const std::string folder(Clip(documents));
  const bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  return folder + (ends ? "" : "\\") + "viz\\" + std::string(Clip(name));
}

namespace {

// The bands' choice by the entry's type and the quantities its group and
// the run add up.
const DeclaredReads kReads{
    "PrintVIZReport",
    {"ENT:Type", "ENT:AttendanceQty", "ENT:PaidBreakQty", "ENT:UnPaidBreakQty", "ENT:StandardQty",
     "ENT:OvertimeQty", "ENT:PauseQty", "ENT:RunQuantity", "ENT:Direct", "ENT:Quantity", "ENT:Indirect"}};

ListingSpec VizSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults(std::string(kProcedure), "ENTRIES", "ENT", "VIZ_report", {18, 0, 0, 128, 128, 114});
  s.borderless = true;
  s.view.joins = {{"ORDERS", "OrderIDKey", {"ENT:OrderID"}},
                  {"DEPT", "DeptIDKey", {"ENT:DeptID"}},
                  {"RESOURCE", "ResourceIDKey", {"ENT:ResourceID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.start_caption = "&Print (F2)";
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ENT:StartDate");
  c.sorts = {UngroupedSort("Type", "+ENT:Type,+ENT:Date,+ENT:StartTime,+ENT:EntryID")};
  c.options = {{"AttendanceData", "LOC:AttendanceData", "", "1"}};
  c.fixed_filter = "ENT:Active = 0";
  l.criteria = std::move(c);
  // The operator is a bound name: nothing typed or passed becomes filter text.
  l.filters = {FilterOn(filter_id::k2OperatorFilter, "ENT:Method = 'VIZ' AND ENT:Operator = LOC:Operator",
                        "LOC:Operator"),
               FilterOn(filter_id::k2AttendanceFilter, "ENT:Type <> 'A'", "LOC:AttendanceData", "", "0")};
  l.relate_files = {"ENTRIES", "DEFAULTS"};
  l.use_files = {"ORDERS", "DEPT", "RESOURCE", "LABOUR"};
  using V = ListingVariable;
  // The summary box is the window's own, outside the criteria's sorting: the
  // listing declares its variable.
  l.variables = {
      V::Date("LOC:Starting"),          V::Date("LOC:Ending"),          V::Byte("LOC:AttendanceData", "1"),
      V::Byte("LOC:Summary", "0"),      V::Text("LOC:Station", 41),     V::Text("LOC:Operator", 4),
      V::Text("LOC:ReportHeader", 101), V::Text("LOC:Declaration", 301)};
  for (const char* name : {"TypeStandard", "TypeOvertime", "TypePause", "TypeRun", "TypeDirect",
                           "TypeQuantity", "TypeIndirect", "AttAttendance", "AttPaidBreak", "AttUnpaidBreak",
                           "PaidHours", "LabourTotal", "MaterialTotal", "OutworkTotal"})
    l.variables.push_back(V::Money(std::string("LOC:") + name, 15, 6));
  l.frame.record_reads = kReads.Labels();
  return l;
}

// What a type group's lines add up, in the order of its footer's columns.
enum TypeMeasure : std::size_t {
  kStandard,
  kOvertime,
  kPause,
  kRun,
  kDirect,
  kQuantity,
  kIndirect,
  kTypeMeasures
};
// What the attendance lines add up.
enum AttendanceMeasure : std::size_t {
  kAttendance,
  kPaidBreak,
  kUnpaidBreak,
  kPaidHours,
  kAttendanceMeasures
};

// Reads the first record of a file into its buffer; false when there is none.
bool ReadFirst(classlib::FileManager& fm, classlib::KeyRef key) {
  fm.UseFile();
  fm.Clear();
  return fm.SetKeyFrom(key) == 0 && fm.Next() == 0;
}

class VizReport final : public ListingFrame {
 public:
  VizReport(std::string_view op, std::string_view station)
      : ListingFrame(VizSpec(), {}), op_(Trim(op)), station_(Clip(station)) {}

 protected:
  // The settings and the operator, before the window opens: a run without
  // them has no operator to report.
  int InitOwn() override {
    // A longer code would name another user once cut, and a cut station
    // another place: neither is shortened.
    if (op_.size() > 3) return Refuse("The operator code \"" + op_ + "\" is longer than 3 characters");
    if (station_.size() > 40) return Refuse("The station \"" + station_ + "\" is longer than 40 characters");
    if (!ReadFirst(dict::Access::SYCONF, dict::SY_RecordIDKey) ||
        !ReadFirst(dict::Access::DEFAULTS, dict::DEF_RecordIDKey))
      return level::Fatal;
    auto& users = dict::Access::SSEC::USER;
    users.UseFile();
    if (op_.empty()) {
      dict::GlobalRequest = classlib::request::Select;
      shell::SELECTUSER(0);
      if (dict::GlobalResponse != classlib::response::Completed) return level::Fatal;
      dict::GlobalResponse = 0;
      op_ = std::string(Clip(dict::USRA.User.view()));
    }
    dict::SUser_.User = op_;
    if (users.TryFetch(dict::SUser__UserKey) != 0) return Refuse("There is no operator \"" + op_ + "\"");
    operator_ = dict::SUser_;
    declaration_ = std::string(Clip(dict::DEF.VIZDeclaration.view()));
    return level::Benign;
  }

  // The frame has put the logged-in user in the user buffer; the report's
  // header shows the operator.
  void RunStarts() override {
    ListingFrame::RunStarts();
    dict::SUser_ = operator_;
  }

  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    const std::int32_t today = Today();
    const std::int32_t logon = operator_.VIZLogonDate, last_logon = operator_.VIZLastLogonDate;
    std::int32_t first = logon > 0 ? logon : last_logon;
    if (first <= 0) first = today - 1;
    Local("LOC:Starting").Set(Value(std::int64_t{first}));
    Local("LOC:Ending").Set(Value(std::int64_t{today}));
    Local("LOC:Operator").Set(Value(op_));
    Local("LOC:Station").Set(Value(station_));
    // An empty declaration shows the default text, stored only when accepted.
    Local("LOC:Declaration")
        .Set(Value(declaration_.empty() ? std::string(kDefaultDeclaration) : declaration_));
    // Without attendance capture there is no attendance to include.
    if (dict::SY.Attendance == 0) {
      Local("LOC:AttendanceData").Set(Value(0));
      if (ProgressWindow()) ProgressWindow()->Enable(kAttendanceData, false);
    }
    ShowProgress();
  }

  void CriteriaButton(int field) override {
    if (field == kDeclaration) StoreDeclaration();
  }

  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    if (dict::SY.Attendance == 0) Local("LOC:AttendanceData").Set(Value(0));
    ListingFrame::ApplyOwnFilters(process);
  }

  void PrintRecordBands() override {
    const std::string type(Clip(dict::ENT.Type.view()));
    if (type == "A") {
      Local("LOC:ReportHeader")
          .Set(Value(std::string(Clip(operator_.EmployeeNo.view()).empty()
                                     ? Clip(operator_.User.view())
                                     : Clip(operator_.EmployeeNo.view())) +
                     ": " + std::string(Clip(operator_.LastName.view())) + ", " +
                     std::string(Clip(operator_.FirstName.view()))));
    } else if (type == "L") {
      Local("LOC:ReportHeader").Set(Value("Labour"));
    } else if (type == "M") {
      Local("LOC:ReportHeader").Set(Value("Materials"));
    } else if (type == "O") {
      Local("LOC:ReportHeader").Set(Value("Outwork"));
    }
    if (!open_ || type != open_type_) {
      CloseGroup();
      open_ = true;
      open_type_ = type;
      PrintBand(type == "A" ? kAttendanceHeader : kTypeHeader);
    }
    if (type == "A") {
      const Decimal attendance = dict::ENT.AttendanceQty.get(), unpaid = dict::ENT.UnPaidBreakQty.get();
      // Paid breaks stay in the paid hours; unpaid ones do not.
      attendance_.Add({attendance, Decimal(dict::ENT.PaidBreakQty.get()), unpaid, attendance - unpaid});
      PrintBand(kAttendanceDetail);
      return;
    }
    types_.Add({Decimal(dict::ENT.StandardQty.get()), Decimal(dict::ENT.OvertimeQty.get()),
                Decimal(dict::ENT.PauseQty.get()), Decimal(dict::ENT.RunQuantity.get()),
                Decimal(dict::ENT.Direct.get()), Decimal(dict::ENT.Quantity.get()),
                Decimal(dict::ENT.Indirect.get())});
    const Decimal quantity = dict::ENT.Quantity.get();
    if (type == "L") labour_ = labour_ + quantity;
    if (type == "M") material_ = material_ + quantity;
    if (type == "O") outwork_ = outwork_ + quantity;
    if (Local("LOC:Summary").Get().ToLong() == 0) PrintBand(kDetail);
  }

  // The last group's footer, then the totals, signatures and declaration.
  void EndOfRecords() override {
    CloseGroup();
    Local("LOC:LabourTotal").Set(Value(labour_));
    Local("LOC:MaterialTotal").Set(Value(material_));
    Local("LOC:OutworkTotal").Set(Value(outwork_));
    PrintBand(kTotal);
  }

  // A run with pages keeps them as a PDF before they go to their target; a
  // PDF that could not be written is said, and the pages still go.
  bool TakePages(const wmf::PageList& page_list) override {
    std::string name = LogFileName(op_, Today(), Clock());
    std::string path = LogPath(dict::INI.DocumentsFolder.view(), name);
    const std::string folder = os::FolderOf(path);
    std::string failure;
    // A folder that fills its field may have been cut on reading: a cut
    // folder is another folder, never written into.
    const bool whole =
        Clip(dict::INI.DocumentsFolder.view()).size() + 1 < sizeof dict::INI.DocumentsFolder.bytes;
    if (!whole) {
      failure = "the documents folder fills its field and may have been cut";
    } else if (const std::string kept = os::KeptFileRefusal(os::Resolve(path)); !kept.empty()) {
      failure = kept;
    } else if (!os::IsFolder(folder) && !os::MakeFolders(folder)) {
      failure = "the folder " + folder + " could not be made";
    } else if (path = os::CreateNumberedFile(path); path.empty()) {
      // A log of the same minute keeps its file: this one takes the next name.
      failure = "no name in " + folder + " could be taken for it";
    } else {
      name = os::NameOf(path);
      const report::Report& report = *Structure();
      output::ReportPdfWriter writer;
      const auto size = report.PageSize();
      const std::vector<std::string> pages(page_list.begin(), page_list.end());
      const output::PagesPdfResult result =
          output::WritePagesPdf(writer, pages,
                                {.landscape = report.landscape,
                                 .folder = dict::INI.DocumentsFolder.view(),
                                 .path = path,
                                 .preset = {"Tolvan VIZ Log",
                                            "User activity",
                                            {static_cast<std::int16_t>(report.paper), 0, size.width,
                                             size.height, report.landscape}},
                                 .author = "VIZ"});
      if (!result.written)
        failure = result.failure.empty() ? "it could not be written" : result.failure;
      else if (!os::IsRegularFile(result.file))
        failure = "the file is missing after it was written";
      std::error_code ec;  // the name taken and not written is given back
      if (!failure.empty() && std::filesystem::file_size(os::SystemPath(path), ec) == 0 && !ec)
        os::RemoveFile(path);
    }
    if (!failure.empty())
      ui::Session::Current().Failure("The activity log " + name + " was not kept as a PDF: " + failure + ".",
                                     std::string(kProcedure), "Exclamation");
    return false;
  }

  void CloseEventOwn() override {
    ListingFrame::CloseEventOwn();
    // The attendance choice is kept whether or not the run completed.
    PutIni(std::string(kProcedure), "AttendanceData", Value(Local("LOC:AttendanceData").Get().ToLong()),
           std::string(dict::GLO::LocalINIFile.view()));
  }

 private:
  void CloseGroup() {
    if (!open_) return;
    open_ = false;
    if (open_type_ == "A") {
      const GroupTotals& a = attendance_.Group();
      Show("LOC:AttAttendance", a, kAttendance);
      Show("LOC:AttPaidBreak", a, kPaidBreak);
      Show("LOC:AttUnpaidBreak", a, kUnpaidBreak);
      Show("LOC:PaidHours", a, kPaidHours);
      PrintBand(kAttendanceFooter);
      attendance_.Break();
      return;
    }
    const GroupTotals& t = types_.Group();
    Show("LOC:TypeStandard", t, kStandard);
    Show("LOC:TypeOvertime", t, kOvertime);
    Show("LOC:TypePause", t, kPause);
    Show("LOC:TypeRun", t, kRun);
    Show("LOC:TypeDirect", t, kDirect);
    Show("LOC:TypeQuantity", t, kQuantity);
    Show("LOC:TypeIndirect", t, kIndirect);
    PrintBand(kTypeFooter);
    types_.Break();
  }
  void Show(const char* name, const GroupTotals& totals, std::size_t measure) {
    Local(name).Set(Value(measure < totals.sums.size() ? totals.sums[measure] : Decimal{}));
  }
  // The edited declaration into the defaults record as it now stands on
  // disk: only that field changes, whatever else another user has changed.
  void StoreDeclaration() {
    if (ProgressWindow()) ProgressWindow()->Update(kDeclaration);
    const std::string text(Clip(Local("LOC:Declaration").Get().ToString()));
    auto& defaults = dict::Access::DEFAULTS;
    const auto id = static_cast<std::int32_t>(dict::DEF.RecordID);
    defaults.Clear();
    dict::DEF.RecordID = id;
    if (defaults.TryFetch(dict::DEF_RecordIDKey) != 0) {
      Errors().Throw(level::Notify, std::string(kProcedure) +
                                        ": the declaration was not stored: the defaults "
                                        "record could not be read.");
      return;
    }
    dict::DEF.VIZDeclaration = text;
    static constexpr std::string_view kDeclarationField[] = {"DEF:VIZDeclaration"};
    if (defaults.TryUpdateFields(kDeclarationField) != 0)
      Errors().Throw(level::Notify,
                     std::string(kProcedure) + ": the declaration was not stored: " + classlib::ErrorText());
  }

  int Refuse(const std::string& why) {
    ui::Session::Current().Refusal(why + "; nothing was printed.", std::string(kProcedure), "Exclamation");
    return level::Fatal;
  }

  std::string op_, station_, declaration_;
  dict::SSEC__USER_Record operator_{};
  bool open_ = false;
  std::string open_type_;
  GroupRun types_{kTypeMeasures}, attendance_{kAttendanceMeasures};
  Decimal labour_, material_, outwork_;
};

// Puts the logged-in user's record back in the shared user buffer, which the
// run filled with the operator's: the caller reads its own user there.
class UserBack {
 public:
  UserBack() : saved_(dict::SUser_) {}
  ~UserBack() {
    // Read again rather than compared: a fetch that failed may have left
    // the operator's code beside the logged-in user's number.
    const std::int32_t login = dict::GLO::NONTHREADED.LoginUserNo;
    if (login != 0) {
      auto& users = dict::Access::SSEC::USER;
      users.UseFile();
      users.Clear();
      dict::SUser_.No = static_cast<std::int16_t>(login);
      if (users.TryFetch(dict::SUser__NoKey) == 0) return;
    }
    dict::SUser_ = saved_;
  }
  UserBack(const UserBack&) = delete;
  UserBack& operator=(const UserBack&) = delete;

 private:
  dict::SSEC__USER_Record saved_;
};

}  // namespace
}  // namespace print_viz_report

void PrintVIZReport(std::string_view op, std::string_view station) {
  print_viz_report::UserBack user_back;
  print_viz_report::VizReport frame(op, station);
  frame.Run();
}

namespace print_viz_report {
const ListingRows kRows{&VizSpec};
const Registration kRegistration = Exported<&PrintVIZReport>("PrintVIZReport");
// The name the main program's menu calls it by.
const Registration kMenuName = Exported<&PrintVIZReport>("PRINTVEQREPORT");
}  // namespace print_viz_report

}  // namespace tv::lib
