// The labour enquiry: the shop floor's labour entries of a date range,
// narrowed by operator, job, entry method, tagged labour items and a query,
// in thirteen sorts with group totals and averages and a grand total.
#include "library/listings/PrintLabourEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/layout.h"
#include "platform/data/view.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// Lists labour entries through a spec and a frame class that share LOC: names. EnquirySpec holds
// the sorts, lookups, query and filters as text; LabourEnquiry binds the variables behind that
// text, opens the files, builds the joined view and prepares the header values before each record
// is printed. The exported function takes no request and returns nothing: it builds a frame, runs
// it and lets it go. A change to a sort often touches three places, namely its row in the spec,
// the list of columns read and the locals that feed its group header.
enum Feq : int {
  kStarting = 10, kStartingCalendar, kEnding, kEndingCalendar, kOperator, kOperatorLookup, kJob, kJobLookup,
  kMethod, kSortList, kSubtotals, kLabour, kQuery, kResetQuery, kStart,
};

std::string Definitions() {
  // Static, so the table is built on the first call and kept; the definition text is made from it
  // again on each call.
  static const std::vector<dict::DefinitionFile> files = {
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"LABOUR", {"LBR:CompanyNo"}},
      {"ENTRIES", {"ENT:OrderID", "ENT:LabourID", "ENT:CompanyNo", "ENT:DeptID", "ENT:CostingID"}},
      {"COSTING", {}},
      {"DEPT", {}},
  };
  return dict::QueryDefinitions(files);
}

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s.procedure = "PrintLabourEnquiry";
  s.resource = "report$PrintLabourEnquiry_report";
  s.user_design = false;
  s.run_messages = false;
  s.detail_band = 2;
  s.primary_file = "ENTRIES";
  s.company_prefix = "ENT";
  s.tag_set = tagset::kLabour;
  // The tag is matched on the labour item's id and not on the entry's own, so one tagged item
  // stands for all the entries that carry it.
  s.record_id_field = "ENT:LabourID";
  s.estimate = 500;
  s.previewer.procedure = "PrintLabourEnquiry";
  s.previewer.page_text = "PageNumber##";
  s.previewer.connector_text = "";
  s.previewer.restore_help = "TOLVAN.HLP";
  s.previewer.options = {18, 0, 1, 128, 128, 114};
  s.printer_memory = true;
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_subject = "PrintLabourEnquiry";
  s.output.pdf_keywords = "PrintLabourEnquiry";
  s.output.spreadsheet_stem = "Labour_enquiry";
  // Beyond the report's controls, filters and orders, the run reads the group
  // headers' sources and the tagged id: the view fetches only these columns.
  s.record_reads = std::vector<std::string>{
      "ENT:Description", "USRA:Fullname", "ENT:Order",   "ENT:StartDate", "ENT:User", "ENT:Station",
      "ENT:Category",    "ENT:Status",    "ENT:Quantity", "ENT:CostingType", "ORD:Code", "ORD:Name",
      "ENT:Method",      "ENT:LabourID",  "ENT:Code",    "ENT:Operator"};
  // Reading runs in read transactions of 500 records, so a long run holds
  // no lock for long and sees one state of the files per batch.
  s.transaction_files = {"ENTRIES", "ORDERS", "DEPT", "LABOUR", "COSTING"};
  CriteriaSpec c;
  c.start_button = kStart;
  // Starts with a comma because it is appended to a sort's leading key: the first row becomes
  // "+UPPER(ENT:Code),+ENT:Date,+ENT:Time", which puts the entries of one code in time order.
  const std::string at = ",+ENT:Date,+ENT:Time";
  // Each row gives a name, an order, the field the groups break on, the source of the header text
  // and its picture. The break field must lead the order, or one group would be split into
  // several. UPPER keeps "ab" and "AB" together in the order. Header and break field may differ:
  // "Operator" breaks on the code but shows the full name.
  c.sorts = {
      {"Code", "+UPPER(ENT:Code)" + at, "ENT:Code", "ENT:Description", ""},
      {"Operator", "+UPPER(ENT:Operator)" + at, "ENT:Operator", "USRA:Fullname", ""},
      {"Job-no", "+ENT:Order" + at, "ENT:Order", "ENT:Order", "@n_8"},
      {"Date", "+ENT:StartDate,+ENT:StartTime", "ENT:StartDate", "ENT:StartDate", "@D17"},
      {"User", "+UPPER(ENT:User)" + at, "ENT:User", "ENT:User", ""},
      {"Station", "+UPPER(ENT:Station)" + at, "ENT:Station", "ENT:Station", ""},
      {"Dept", "+UPPER(ENT:Category)" + at, "ENT:Category", "ENT:Category", ""},
      {"Status", "+UPPER(ENT:Status)" + at, "ENT:Status", "ENT:Status", ""},
      {"Total-hrs", "+ENT:Quantity,+UPPER(ENT:Code)" + at, "ENT:Quantity", "ENT:Quantity", "@n_13.2"},
      {"Direct/Indirect", "+UPPER(ENT:CostingType)" + at + ",+UPPER(ENT:Code)", "ENT:CostingType",
       "ENT:CostingType", ""},
      {"Client-code", "+UPPER(ORD:Code),+ORD:Number" + at, "ORD:Code", "LOC:ClientLabel", ""},
      {"Client-name", "+UPPER(ORD:Name),+ORD:Number" + at, "ORD:Name", "ORD:Name", ""},
      {"Method", "+ENT:Method,+ENT:StartDate,+ENT:StartTime", "ENT:Method", "ENT:Method", ""},
  };
  c.sort_list = kSortList;
  c.sort_use = "LOC:SortBy";
  c.subtotals_box = kSubtotals;
  c.subtotals_use = "LOC:Subtotal";
  c.break_band = 40;
  c.group_label_use = "LOC:GroupHeader";
  c.total_band = 50;
  // The job filter carries its own way out: with LOC:JobNumber at 0 the second half is true and
  // every job passes, while 1204 keeps only entries whose ENT:Order is 1204.
  c.lookups = {
      {1, kOperator, kOperatorLookup, "LOC:Operator", "SELECTUSER", "USERALIAS", "UserKey", "USRA:User",
       "2 OprFilter", "ENT:Operator = LOC:Operator"},
      {2, kJob, kJobLookup, "LOC:JobNumber", "SELECTORDER", "ORDERS", "NumberKey", "ORD:Number", "2 JobFilter",
       "ENT:Order = LOC:JobNumber OR LOC:JobNumber = 0"},
  };
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_field = "ENT:Date";
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  // LOC:Type is set to "L" in the constructor and is not offered as a criterion here, so this part
  // of the filter stays the same for the run.
  c.fixed_filter = "ENT:Type = LOC:Type AND ENT:Extra = 0";
  QuerySpec q;
  q.name = "LABOURQUERY";
  q.text_size = 4096;
  q.description_size = 255;
  q.definitions = Definitions();
  q.reset_button = kResetQuery;
  q.query_button = kQuery;
  c.query = std::move(q);
  s.criteria = std::move(c);
  // "Both" is the choice that stands for no restriction. It is spelled the same here, in the
  // constructor's default and in the rows set by CriteriaReady, and the three must stay alike.
  l.filters = {{"2 MethodFilter", "ENT:Method = LOC:Method", "LOC:Method", "Both", "", true}};
  l.table_items = TableItemButton{kLabour, "L"};
  return l;
}

// Storage behind the LOC: names. The frame holds references to these members, so they must stay in
// place while it runs.
struct Locals {
  DateField Starting, Ending;
  CString<4> Operator;
  LeLong JobNumber;
  CString<21> Method;
  FString<20> SortBy;
  std::uint8_t Subtotal = 1;
  CString<255> Query;
  CString<101> GroupHeader;
  CString<101> ClientLabel;
  CString<2> Type;
  DateField PrintDate;
  TimeField PrintTime;
};

class LabourEnquiry final : public ListingFrame {
 public:
  LabourEnquiry() : ListingFrame(EnquirySpec(), {}) {
    // These values are set before the criteria window appears, so a run with nothing chosen covers
    // both methods.
    loc_.Method = "Both";
    loc_.Type = "L";
    AddLocal("LOC:Starting", RefOf(loc_.Starting));
    AddLocal("LOC:Ending", RefOf(loc_.Ending));
    AddLocal("LOC:Operator", RefOf(loc_.Operator));
    AddLocal("LOC:JobNumber", RefOf(loc_.JobNumber));
    AddLocal("LOC:Method", RefOf(loc_.Method));
    AddLocal("LOC:SortBy", RefOf(loc_.SortBy));
    AddLocal("LOC:Subtotal", RefOf(loc_.Subtotal));
    AddLocal("LOC:Query", RefOf(loc_.Query));
    AddLocal("LOC:GroupHeader", RefOf(loc_.GroupHeader));
    AddLocal("LOC:ClientLabel", RefOf(loc_.ClientLabel));
    AddLocal("LOC:Type", RefOf(loc_.Type));
    AddLocal("LOC:PrintDate", RefOf(loc_.PrintDate));
    AddLocal("LOC:PrintTime", RefOf(loc_.PrintTime));
  }

 protected:
  // CLIENT and USERALIAS are opened through Relate and closed in reverse order by CloseFiles; the
  // other four are only marked as used and have no matching call there.
  void OpenFiles() override {
    dict::Relate::CLIENT.Open();
    dict::Relate::USERALIAS.Open();
    for (auto* fm : {&dict::Access::LABOUR, &dict::Access::COSTING, &dict::Access::ORDERS, &dict::Access::DEPT})
      fm->UseFile();
  }
  void CloseFiles() override {
    dict::Relate::USERALIAS.Close();
    dict::Relate::CLIENT.Close();
  }
  void CriteriaReady() override {
    if (progress_) progress_->SetRows(kMethod, {"TS", "VIZ", "Both"});
    ListingFrame::CriteriaReady();
  }

  data::View& View() override {
    // Made once and kept for the life of the frame, so repeated calls return the same view with
    // its joins.
    if (!view_) {
      view_ = std::make_unique<data::View>(dict::Access::ENTRIES.File());
      view_->Join(dict::Access::ORDERS.File(), "OrderIDKey");
      view_->Join(dict::Access::DEPT.File(), "DeptIDKey");
      view_->Join(dict::Access::LABOUR.File(), "LabourIDKey");
      view_->Join(dict::Access::COSTING.File(), "CostingIDKey");
      // The operator's name for the "Operator" groups: an entry whose
      // operator is no user still lists.
      view_->Join(dict::Access::USERALIAS.File(), "UserKey", {"Operator"});
    }
    return *view_;
  }

  void PrintRecord() override {
    // query_ may be null, in which case LOC:Query keeps its earlier text.
    if (query_) loc_.Query = query_->Description();
    // Stamped on the first record only, so all pages carry one date and time.
    if (loc_.PrintDate.get() == 0) {
      loc_.PrintDate = Today();
      loc_.PrintTime = Clock();
    }
    // Rebuilt for each record because the "Client-code" sort takes its header from it: code A12
    // and name Hill give "A12 - Hill". It has to be ready before the base call, or a header could
    // show the previous record's client.
    loc_.ClientLabel = std::string(dict::ORD.Code.clipped()) + " - " + std::string(dict::ORD.Name.clipped());
    ReportFrame::PrintRecord();
  }

 private:
  Locals loc_;
  std::unique_ptr<data::View> view_;
};

}  // namespace

void PrintLabourEnquiry() {
  LabourEnquiry frame;
  frame.Run();
}

}  // namespace tv::lib

namespace {
const tv::lib::Registration kRegistration{"PrintLabourEnquiry", "()", 0,
                                          [](tv::lib::ProcedureCall&) { tv::lib::PrintLabourEnquiry(); }};
}  // namespace
