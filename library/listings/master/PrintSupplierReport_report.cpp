// The supplier report: the company's suppliers through a user design of the
// report type "Supplier reports", in one of seventeen orders, optionally in
// groups, narrowed to the suppliers tagged in set 5 and by a query its
// caller hands over. Each supplier is printed with its rep, contact and
// office at hand. The criteria window waits for "&Print"; its printer button
// remembers a printer for the next run.
#include "library/listings/master/PrintSupplierReport_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/account_listing.h"
#include "library/listings/master/master_catalogues.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/shell/select_list.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_supplier_report {

namespace dict = tv::dictionary;

using namespace account_listing;

// The fields a handed-over query may name: the supplier, its contacts and
// offices (tested through the child query), the currencies, a keyword and
// the design files. The child view's alias is the query's means, not a
// field offered.
std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"CONTACT", {"CON:ClientID", "CON:SupplierID"}},
      {"CURRENCY", {}},
      {"KEYWORDLINKS", {"WOR:MaterialID", "WOR:ClientID"}},
      {"OFFICE", {"OFF:SupplierID", "OFF:ClientID"}},
      {"R_DESIGN", {}},
      {"R_STDDES", {}},
      {"R_TYPES", {}},
      {"SUPPLIER", {"SUP:CompanyNo", "SUP:OfficeID", "SUP:ContactID"}},
  };
  return dict::QueryDefinitions(files);
}

// Every order ends with the supplier's name. Numbers and dates sort by
// value: a credit limit of 500 comes before one of 1000, and months follow
// the calendar. Month groups break on year and month.
std::vector<SortRow> Sorts() {
  const std::string name = ",+UPPER(SUP:Name)";
  auto by = [&](const char* caption, std::string order, const char* group = "", const char* label = "") {
    return *group != 0 ? GroupedSort(caption, std::move(order) + name, group, label)
                       : UngroupedSort(caption, std::move(order) + name);
  };
  return {
      by("Supplier-code", "+UPPER(SUP:Code)"),
      UngroupedSort("Supplier-name", "+UPPER(SUP:Name)"),
      by("Sales-rep", "+UPPER(SUP:Rep)", "SUP:Rep", "LOC:GroupText"),
      by("Category", "+UPPER(SUP:Category)"),
      by("Area", "+UPPER(SUP:Area)", "SUP:Area", "SUP:Area"),
      by("Town", "+UPPER(SUP:Town)", "SUP:Town", "SUP:Town"),
      by("County", "+UPPER(SUP:County)", "SUP:County", "SUP:County"),
      by("Postcode", "+UPPER(SUP:Postcode)"),
      by("Subref", "+UPPER(SUP:Subref)", "SUP:Subref", "SUP:Subref"),
      by("Credit-limit", "+SUP:Credit"),
      by("Nominal", "+UPPER(SUP:Nominal)"),
      by("Terms", "+UPPER(SUP:Terms)"),
      by("Accounts-ref", "+UPPER(SUP:AccountsRef)"),
      by("Currency", "+UPPER(SUP:Currency)"),
      by("Last-porder", "+SUP:LastPOrderDate", "LOC:GroupMonth", "LOC:GroupText"),
      by("Last-pinvoice", "+SUP:LastPInvoiceDate", "LOC:GroupMonth", "LOC:GroupText"),
      by("Created-date", "+SUP:CreatedOn", "LOC:GroupMonth", "LOC:GroupText"),
  };
}

CriteriaSpec SupplierCriteria() {
  QuerySpec q;
  q.name = "SUPPLIERQUERY";
  q.definitions = &Definitions;
  q.ChildOf(
      "SUP", "SupplierID", "SUPPLIERALIAS", "SUPA", {"OFF", "CON"},
      {{"OFFICE", "SupplierIDKey", {"SUPA:SupplierID"}}, {"CONTACT", "SupplierIDKey", {"SUPA:SupplierID"}}});
  return Criteria(Sorts(), std::move(q));
}

// The record step's rep, contact and office, and the supplier its first
// contact is looked up by.
const DeclaredReads kReads{"PrintSupplierReport",
                           {"SUP:SupplierID", "SUP:Rep", "SUP:ContactID", "SUP:OfficeID"}};

ListingSpec SupplierSpec() {
  ListingSpec l = AccountSpec("PrintSupplierReport", "Supplier reports", "SUPPLIER", "SUP",
                              SupplierReportsCatalogue(), tagset::kSuppliers, "SUP:SupplierID",
                              SupplierCriteria(), ListingVariable::Padded("LOC:SortBy", 51));
  FrameSpec& s = l.frame;
  s.previewer = CorrectedPreviewer(s.procedure);
  s.previewer.page_text = "Page ###of";
  s.previewer.restore_help = "TOLVAN.HLP";
  s.output.spreadsheet_stem = "Supplier_report";
  l.relate_files = {"CONTACT", "SUPPLIERALIAS", "USERALIAS"};
  l.use_files = {"OFFICE", "SUPPLIER"};
  l.frame.record_reads = kReads.Labels();
  return l;
}

// The date field a month group reads, by sort caption.
const char* MonthField(std::string_view caption) {
  if (caption == "Last-porder") return "SUP:LastPOrderDate";
  if (caption == "Last-pinvoice") return "SUP:LastPInvoiceDate";
  if (caption == "Created-date") return "SUP:CreatedOn";
  return nullptr;
}

class SupplierReport final : public AccountReport {
 public:
  SupplierReport()
      : AccountReport(SupplierSpec(),
                      {"Supplier",
                       {"LOC:ReportTitle", "LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total"},
                       &MonthField,
                       true}) {}

 protected:
  Account Current() const override {
    return {std::string(Trim(dict::SUP.Rep.view())), dict::SUP.ContactID, dict::SUP.OfficeID};
  }
  void FetchFirstContact() override {
    dict::CON.SupplierID = dict::SUP.SupplierID;
    if (dict::Access::CONTACT.TryFetch(dict::CON_SupplierIDKey) != 0) dict::Access::CONTACT.Clear();
  }
};

}  // namespace print_supplier_report

void PrintSupplierReport() {
  print_supplier_report::SupplierReport frame;
  frame.Run();
}

namespace print_supplier_report {
const ListingRows kRows{&SupplierSpec};
const Registration kRegistration = Exported<&PrintSupplierReport>("PrintSupplierReport");
}  // namespace print_supplier_report

}  // namespace tv::lib
