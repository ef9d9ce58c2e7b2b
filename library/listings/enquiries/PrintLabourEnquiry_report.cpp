// The labour enquiry: the shop floor's labour entries of a date range,
// narrowed by operator, job, entry method, tagged labour items and a query,
// in thirteen sorts with group totals and averages and a grand total.
#include "library/listings/enquiries/PrintLabourEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_labour_enquiry {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kOperator,
  kOperatorLookup,
  kJob,
  kJobLookup,
  kMethod,
  kSortList,
  kSubtotals,
  kLabour,
  kQuery,
  kResetQuery,
  kStart,
};

std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"LABOUR", {"LBR:CompanyNo"}},
      {"ENTRIES", {"ENT:OrderID", "ENT:LabourID", "ENT:CompanyNo", "ENT:DeptID", "ENT:CostingID"}},
      {"COSTING", {}},
      {"DEPT", {}},
  };
  return dict::QueryDefinitions(files);
}

const DeclaredReads kReads{"PrintLabourEnquiry", {"ENT:LabourID"}};

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults("PrintLabourEnquiry", "ENTRIES", "ENT", "Labour_enquiry", {18, 0, 1, 128, 128, 114},
                      500);
  s.tag_set = tagset::kLabour;
  s.record_id_field = "ENT:LabourID";
  // Beyond the report's controls, filters, orders and the chosen sort's
  // group and header, the run reads the tagged id: the view fetches only
  // these columns.
  s.record_reads = kReads.Labels();
  // Reading runs in read transactions of 500 records, so a long run holds
  // no lock for long and sees one state of the files per batch.
  s.transaction_files = {"ENTRIES", "ORDERS", "DEPT", "LABOUR", "COSTING"};
  CriteriaSpec c;
  c.start_button = kStart;
  const std::string at = "+ENT:Date,+ENT:Time";
  c.sorts = {
      TextSort("Code", "ENT:Code", at, "ENT:Description"),
      TextSort("Operator", "ENT:Operator", at, "USRA:Fullname"),
      ValueSort("Job-no", "ENT:Order", at, "@n_8"),
      ValueSort("Date", "ENT:StartDate", "+ENT:StartTime", "@D17"),
      TextSort("User", "ENT:User", at),
      TextSort("Station", "ENT:Station", at),
      TextSort("Dept", "ENT:Category", at),
      TextSort("Status", "ENT:Status", at),
      ValueSort("Total-hrs", "ENT:Quantity", "+UPPER(ENT:Code)," + at, "@n_13.2"),
      TextSort("Direct/Indirect", "ENT:CostingType", at + ",+UPPER(ENT:Code)"),
      TextSort("Client-code", "ORD:Code", "+ORD:Number," + at, "LOC:ClientLabel"),
      TextSort("Client-name", "ORD:Name", "+ORD:Number," + at),
      ValueSort("Method", "ENT:Method", "+ENT:StartDate,+ENT:StartTime"),
  };
  EnquirySorting(c, kSortList, kSubtotals);
  c.lookups = {
      UserLookup(1, kOperator, kOperatorLookup, "LOC:Operator", filter_id::k2OprFilter,
                 "ENT:Operator = LOC:Operator"),
      JobLookup(2, kJob, kJobLookup, "LOC:JobNumber", filter_id::k2JobFilter, "ENT:Order"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ENT:Date");
  c.fixed_filter = "ENT:Type = LOC:Type AND ENT:Extra = 0";
  c.query = EnquiryQuery("LABOURQUERY", 255, &Definitions, kQuery, kResetQuery);
  l.criteria = std::move(c);
  l.filters = {{filter_id::k2MethodFilter, "ENT:Method = LOC:Method", "LOC:Method", "Both", "", true}};
  l.table_items = TableItemButton{kLabour, "L"};
  // The operator's name for the "Operator" groups: an entry whose operator
  // is no user still lists.
  l.frame.view.joins = {{"ORDERS", "OrderIDKey"},
                        {"DEPT", "DeptIDKey"},
                        {"LABOUR", "LabourIDKey"},
                        {"COSTING", "CostingIDKey"},
                        {"USERALIAS", "UserKey", {"Operator"}}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"LABOUR", "COSTING", "ORDERS", "DEPT"};
  l.choices = {{kMethod, {"TS", "VIZ", "Both"}}};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),           V::Date("LOC:Ending"),
                 V::Text("LOC:Operator", 4),        V::Long("LOC:JobNumber"),
                 V::Text("LOC:Method", 21, "Both"), V::Text("LOC:Query", 255),
                 V::Text("LOC:ClientLabel", 101),   V::Text("LOC:Type", 2, "L")};
  l.query_use = "LOC:Query";
  // The "Client-code" groups are headed by the job's client: code and name.
  l.composed = {{"LOC:ClientLabel", {"ORD:Code", "ORD:Name"}}};
  return l;
}

}  // namespace print_labour_enquiry

void PrintLabourEnquiry() {
  ListingFrame frame(print_labour_enquiry::EnquirySpec(), {});
  frame.Run();
}

namespace print_labour_enquiry {
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintLabourEnquiry>("PrintLabourEnquiry");
}  // namespace print_labour_enquiry

}  // namespace tv::lib
