// The department and the operator enquiry: the shop floor's entries of a
// date range for the departments or operators tagged in the window's list
// (none tagged: all), narrowed by entry type, operator or data-entry method
// and a query. Entries come department by department (operator by
// operator); the running direct, indirect and booked hours and the
// productivity restart with each department (operator), and its footer
// shows its own values. Hours are the labour entries' time: a material or
// outwork entry's quantity counts sheets, litres or jobs, so it is totalled
// in a quantity column of its own and never counts as hours. The two differ
// only in the rows of the table below.
#include "library/listings/enquiries/PrintShopFloorEnquiries_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiries/productivity_run.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_shop_floor_enquiries {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kOperator,
  kOperatorLookup,
  kEntryType,
  kMethod,
  kSortList,
  kSubtotals,
  kSummary,
  kList,
  kQuery,
  kResetQuery,
  kStart,
};

struct ShopFloorEnquiry {
  const char* procedure;  // "PrintDepartmentEnquiry"
  const char* query_name;
  const char* stem;  // the spreadsheet's file stem
  SortRow sort;      // the one order, its break and heading
  std::vector<ViewJoin> joins;
  TagListSpec list;
  const char* id_field;  // what the tag set holds of an entry's group
  bool by_department;
  std::vector<std::string> query_files;
};

// Only labour, material and outwork entries are listed; extras, attendance
// and breaks never.
constexpr const char* kListed =
    "(ENT:Type = 'L' OR ENT:Type = 'M' OR ENT:Type = 'O') AND ENT:Extra = 0 AND ENT:IsAttendance = 0 "
    "AND ENT:IsPaidBreak = 0 AND ENT:IsUnPaidBreak = 0";

const ShopFloorEnquiry& Enquiry(bool by_department) {
  static const ShopFloorEnquiry kDepartment{
      "PrintDepartmentEnquiry",
      "DEPARTMENTQUERY",
      "Department_enquiry",
      // The entries by department, type and date, as the department key
      // orders them (start date and time settle the order within a day);
      // groups break on the department whose running values they show.
      {"Dept", "+ENT:DeptID,+ENT:Type,+ENT:Date,+ENT:StartDate,+ENT:StartTime", "ENT:DeptID", "DPT:Name", ""},
      {{"ORDERS", "OrderIDKey"},
       {"DEPT", "DeptIDKey"},
       {"COSTING", "CostingIDKey"},
       {"LABOUR", "LabourIDKey"},
       {"MATERIAL", "MaterialIDKey"},
       {"OUTWORK", "OutworkIDKey"}},
      {kList,
       "DEPT",
       "SequenceKey",
       "DPT:DeptID",
       {"DPT:Category", "DPT:Name", "DPT:Standard", "DPT:Overtime1", "DPT:Code"},
       tagset::kDepartments,
       "",
       true},
      "DPT:DeptID",
      true,
      {"DEPT", "ENTRIES", "LABOUR", "MACHINE", "MATERIAL", "ORDERS", "OUTWORK"}};
  static const ShopFloorEnquiry kOperator{
      "PrintOperatorEnquiry",
      "OPERATORQUERY",
      "Operator_enquiry",
      // The entry's operator is its user's code (the join's link): the view
      // sorts and breaks on the entry's own field.
      {"Operator", "+UPPER(ENT:Operator),+ENT:StartDate,+ENT:StartTime", "ENT:Operator", "LOC:OperatorLabel",
       ""},
      // An entry whose operator is no user is not read.
      {InnerJoin("USERALIAS", "UserKey", {"Operator"}),
       {"DEPT", "DeptIDKey"},
       {"ORDERS", "OrderIDKey"},
       {"LABOUR", "LabourIDKey"},
       {"MATERIAL", "MaterialIDKey"},
       {"OUTWORK", "OutworkIDKey"},
       {"COSTING", "CostingIDKey"}},
      {kList,
       "USERALIAS",
       "FullNameKey",
       "USRA:No",
       {"USRA:Fullname", "USRA:Title", "USRA:VIZDept"},
       tagset::kUsers,
       "USRA:GroupFlag = 0",
       true},
      "USRA:No",
      false,
      {"COSTING", "DEPT", "ENTRIES", "LABOUR", "MACHINE", "MATERIAL", "OUTWORK"}};
  return by_department ? kDepartment : kOperator;
}

std::string Definitions(const ShopFloorEnquiry& e) {
  std::vector<dict::DefinitionFile> files;
  for (const auto& f : e.query_files) files.push_back({f, {}});
  return dict::QueryDefinitions(files);
}

const DeclaredReads kReads{"PrintDepartmentEnquiry/PrintOperatorEnquiry",
                           {"ENT:Direct", "ENT:Indirect", "ENT:Quantity", "ENT:Type", "ENT:DeptID",
                            "USRA:User", "USRA:Fullname", "USRA:No", "DPT:DeptID", "DPT:Name"}};

ListingSpec EnquirySpec(const ShopFloorEnquiry& e) {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults(e.procedure, "ENTRIES", "ENT", e.stem, {18, 0, 1, 128, 128, 114}, 500);
  s.transaction_files = {"ENTRIES"};
  for (const auto& j : e.joins) s.transaction_files.push_back(j.file);
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = {e.sort};
  EnquirySorting(c, kSortList, kSubtotals, kSummary);
  if (e.by_department)
    c.lookups = {UserLookup(1, kOperator, kOperatorLookup, "LOC:Operator", filter_id::k2OperatorFilter,
                            "ENT:Operator = LOC:Operator")};
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ENT:StartDate");
  c.fixed_filter = kListed;
  c.query = EnquiryQuery(
      e.query_name, 151, [e] { return Definitions(e); }, kQuery, kResetQuery);
  l.criteria = std::move(c);
  l.filters = {{filter_id::k3TypeFilter, "ENT:Type = LOC:EntryType", "LOC:EntryType", "All", "", true}};
  if (!e.by_department)
    l.filters.push_back(
        {filter_id::k2MethodFilter, "ENT:Method = LOC:Method", "LOC:Method", "Both", "", true});
  l.tag_list = e.list;
  l.tag_tests = {{e.list.set, e.id_field, 0, "", false, ""}};
  l.frame.view.joins = e.joins;
  l.relate_files = {"CLIENT", "USERALIAS"};
  for (const auto& j : e.joins) l.use_files.push_back(j.file);
  l.choices = {{kEntryType, {"L", "O", "M", "All"}}};
  if (!e.by_department) l.choices.push_back({kMethod, {"TS", "VIZ", "Both"}});
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),
                 V::Text("LOC:Operator", 4),
                 V::Text("LOC:EntryType", 6, "All"),
                 V::Text("LOC:Method", 21, "Both"),
                 V::Text("LOC:Query", 151),
                 V::Text("LOC:OperatorLabel", 101),
                 V::Money("LOC:Direct", 11),
                 V::Money("LOC:Indirect", 11),
                 V::Money("LOC:Hours", 13),
                 V::Money("LOC:LabourHours", 13, 6),
                 V::Money("LOC:ItemQuantity", 13, 6),
                 V::Money("LOC:Productivity", 9),
                 V::Money("LOC:TotalDirect", 13),
                 V::Money("LOC:TotalIndirect", 13),
                 V::Money("LOC:TotalProductivity", 9)};
  l.query_use = "LOC:Query";
  // Beyond the report's controls, filters and orders, the run reads the
  // running values' sources and the groups' keys and headings.
  s.record_reads = kReads.Labels();
  return l;
}

class ShopFloor final : public ListingFrame {
 public:
  explicit ShopFloor(const ShopFloorEnquiry& e)
      : ListingFrame(EnquirySpec(e), {}), by_department_(e.by_department) {}

 protected:
  // The running values of the entry's department or operator; only the
  // window variables change.
  void RecordStep() override {
    const std::int32_t dept = dict::ENT.DeptID;
    const std::string key = by_department_ ? std::to_string(dept) : std::string(dict::ENT.Operator.clipped());
    const bool labour = dict::ENT.Type.clipped() == "L";
    const Decimal quantity = dict::ENT.Quantity.get();
    Local("LOC:LabourHours").Set(Value(labour ? quantity : Decimal{}));
    Local("LOC:ItemQuantity").Set(Value(labour ? Decimal{} : quantity));
    run_.Take(key, dict::ENT.Direct.get(), dict::ENT.Indirect.get(), labour ? quantity : Decimal{});
    Local("LOC:Direct").Set(Value(run_.Direct()));
    Local("LOC:Indirect").Set(Value(run_.Indirect()));
    Local("LOC:Hours").Set(Value(run_.Hours()));
    Local("LOC:Productivity").Set(Value(run_.Productivity()));
    const GroupTotals total = run_.Total();
    Local("LOC:TotalDirect").Set(Value(total.sums[ProductivityRun::kDirect]));
    Local("LOC:TotalIndirect").Set(Value(total.sums[ProductivityRun::kIndirect]));
    Local("LOC:TotalProductivity").Set(Value(ProductivityRun::ProductivityOf(total)));
    if (!by_department_)
      Local("LOC:OperatorLabel")
          .Set(Value(std::string(dict::USRA.User.clipped()) + ": " +
                     std::string(dict::USRA.Fullname.clipped())));
  }

 private:
  bool by_department_;
  ProductivityRun run_;
};

void Run(bool by_department) {
  ShopFloor frame(Enquiry(by_department));
  frame.Run();
}

}  // namespace print_shop_floor_enquiries

void PrintDepartmentEnquiry() { print_shop_floor_enquiries::Run(true); }
void PrintOperatorEnquiry() { print_shop_floor_enquiries::Run(false); }

namespace print_shop_floor_enquiries {
const ListingRows kDepartmentRows{[] { return EnquirySpec(Enquiry(true)); }};
const ListingRows kOperatorRows{[] { return EnquirySpec(Enquiry(false)); }};
const Registration kDepartmentRegistration = Exported<&PrintDepartmentEnquiry>("PrintDepartmentEnquiry");
const Registration kOperatorRegistration = Exported<&PrintOperatorEnquiry>("PrintOperatorEnquiry");
}  // namespace print_shop_floor_enquiries

}  // namespace tv::lib
