// The supplier report: the company's suppliers through a user design of the
// report type "Supplier reports", in one of seventeen orders, optionally in
// groups, narrowed to the suppliers tagged in set 5 and by a query its
// caller hands over. Each supplier is printed with its rep, contact and
// office at hand. The criteria window waits for "&Print"; its printer button
// remembers a printer for the next run.
#include "library/listings/PrintSupplierReport_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/master_catalogues.h"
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

// Control numbers of the criteria window.
enum Feq : int {
  kSortList = 10, kSubtotals, kTurnover, kZeroSales, kStarting, kStartingCalendar, kEnding, kEndingCalendar,
  kSetup, kStart = 30, kOptions = 40, kRange = 42,
};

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
    return SortRow{caption, std::move(order) + name, group, label, "", *group != 0};
  };
  return {
      by("Supplier-code", "+UPPER(SUP:Code)"),
      SortRow{"Supplier-name", "+UPPER(SUP:Name)", "", "", "", false},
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

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  c.sort_list = kSortList;
  c.sort_use = "LOC:SortBy";
  c.subtotals_box = kSubtotals;
  c.subtotals_use = "LOC:Subtotal";
  c.break_band = 40;
  c.group_label_use = "LOC:GroupHeader";
  // The invoice-date range belongs to the window only: it filters nothing.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  QuerySpec q;
  q.name = "SUPPLIERQUERY";
  q.text_size = 4096;
  q.description_size = 101;
  q.definitions = Definitions();
  q.ChildOf("SUP", "SupplierID", "SUPPLIERALIAS", "SUPA", {"OFF", "CON"},
            {{"OFFICE", "SupplierIDKey", {"SUPA:SupplierID"}}, {"CONTACT", "SupplierIDKey", {"SUPA:SupplierID"}}});
  c.query = std::move(q);
  return c;
}

ListingSpec SupplierSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedList("PrintSupplierReport", "Supplier reports", "SUPPLIER", "SUP", SupplierReportsCatalogue());
  s.resource = "report$PrintSupplierReport_report";
  s.sort_key.clear();
  s.tag_set = tagset::kSuppliers;
  s.record_id_field = "SUP:SupplierID";
  s.run_messages = false;
  s.previewer.page_text = "Page ###of";
  s.previewer.connector_text = "of";
  s.previewer.col_correction = 500;
  s.previewer.row_correction = 10;
  s.previewer.options = {18, 0, 25, 132, 128, 123};
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_keywords = "PrintSupplierReport";
  s.output.spreadsheet_stem = "Supplier_report";
  s.criteria = Criteria();
  l.takes_handed_query = true;
  l.relate_files = {"CONTACT", "SUPPLIERALIAS", "USERALIAS"};
  l.use_files = {"OFFICE", "SUPPLIER"};
  using V = ListingVariable;
  l.variables = {
      V::Padded("LOC:SortBy", 51),      V::Byte("LOC:Subtotal", "0"),   V::Byte("LOC:CalcTurnover", "0"),
      V::Byte("LOC:ZeroTurnover", "1"), V::Date("LOC:Starting"),        V::Date("LOC:Ending"),
      V::Text("LOC:ReportTitle", 101),  V::Text("LOC:GroupHeader", 101), V::Money("LOC:Net", 13),
      V::Money("LOC:Tax", 13),          V::Money("LOC:Total", 14),      V::Text("LOC:GroupText", 101),
      V::Long("LOC:GroupMonth"),        V::Text("LOC:Rep", 4),          V::Text("LOC:Client", 11),
      V::Text("LOC:Office", 11),
  };
  return l;
}

// The values of the report a design can print.
constexpr std::string_view kOwnValues[] = {"LOC:ReportTitle", "LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total"};

// The date field a month group reads, by sort caption.
const char* MonthField(std::string_view caption) {
  if (caption == "Last-porder") return "SUP:LastPOrderDate";
  if (caption == "Last-pinvoice") return "SUP:LastPInvoiceDate";
  if (caption == "Created-date") return "SUP:CreatedOn";
  return nullptr;
}

class SupplierReport final : public ListingFrame {
 public:
  SupplierReport() : ListingFrame(SupplierSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    if (!progress_) return;
    ui::Window& w = *progress_;
    // The design is chosen before the window is set up: its name is known.
    w.SetCaption("Supplier report: " + std::string(Trim(dict::R_D.DesignName.view())));
    if (dict::INI.HandCursor != 0)
      for (int control : {int{kStartingCalendar}, int{kEndingCalendar}, int{kSetup}, 5, int{kStart}})
        w.SetProp(control, ui::prop::Cursor, Value("~Hand.cur"));
    Turnover(w);
  }

  void CriteriaButton(int field) override {
    if (!progress_) return;
    ui::Window& w = *progress_;
    if (field == kTurnover) {
      w.Update(kTurnover);
      Turnover(w);
      window_.Reset();
    } else if (field == kSetup) {
      window_.Update();
      RememberPrinter(params_, dict::GLO::LocalINIFile.view());
    }
  }

  // The report's own values lead the catalogue.
  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> out;
    for (std::string_view label : kOwnValues) out.push_back({label, Local(label)});
    return out;
  }

  void BuildReport() override {
    // The title names the chosen order, as the list shows it.
    std::string sort(Trim(Local("LOC:SortBy").Get().ToString()));
    if (progress_) {
      const auto pick = progress_->Prop(kSortList, ui::prop::Selected).ToLong();
      const auto& sorts = spec_.criteria->sorts;
      if (pick >= 1 && pick <= static_cast<std::int64_t>(sorts.size())) {
        caption_ = sorts[static_cast<std::size_t>(pick - 1)].caption;
        sort = ModuleTranslator().TranslateString(caption_);
      }
    }
    Local("LOC:ReportTitle").Set(Value(ModuleTranslator().TranslateString("Supplier report by:") + " " + sort));
    subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0;
    month_field_ = MonthField(caption_) ? dict::FindFieldRef(MonthField(caption_)) : FieldRef{};
  }

  void RecordStep() override {
    const std::string rep(Trim(dict::SUP.Rep.view()));
    // The rep.
    if (rep.empty()) {
      dict::Access::USERALIAS.Clear();
    } else if (rep != Trim(dict::USRA.User.view())) {
      dict::USRA.User = rep;
      if (dict::Access::USERALIAS.TryFetch(dict::USRA_UserKey) != 0) dict::Access::USERALIAS.Clear();
    }
    // The contact: the supplier's own, else its first.
    const std::int32_t contact = dict::SUP.ContactID;
    if (contact != 0) {
      dict::CON.ContactID = contact;
      if (dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey) != 0) dict::Access::CONTACT.Clear();
    } else {
      dict::Access::CONTACT.Clear();
      dict::CON.SupplierID = dict::SUP.SupplierID;
      if (dict::Access::CONTACT.TryFetch(dict::CON_SupplierIDKey) != 0) dict::Access::CONTACT.Clear();
    }
    // The office, read only when it changes.
    const std::int32_t office = dict::SUP.OfficeID;
    if (office == 0) {
      dict::Access::OFFICE.Clear();
    } else if (office != dict::OFF.OfficeID) {
      dict::OFF.OfficeID = office;
      if (dict::Access::OFFICE.TryFetch(dict::OFF_OfficeIDKey) != 0) dict::Access::OFFICE.Clear();
    }
    // What the groups break on and show.
    std::string text;
    std::int64_t month = 0;
    if (month_field_.valid()) {
      const auto day = static_cast<DayNumber>(month_field_.Get().ToLong());
      if (day > 0) {
        // A group is a run of suppliers whose date falls in the same month;
        // only the created dates, which span years, are headed with theirs.
        month = MonthOf(day);
        text = caption_ == "Created-date" ? shell::MONTHNAME(day, 1) : shell::MONTHNAME(day);
      }
    } else if (caption_ == "Sales-rep") {
      text = std::string(Trim(dict::USRA.User.view())) + " - " + std::string(Trim(dict::USRA.Fullname.view()));
    }
    Local("LOC:GroupMonth").Set(Value(month));
    Local("LOC:GroupText").Set(Value(subtotals_ ? text : std::string()));
  }

 private:
  // The turnover box: the range and the zero-sales box follow it.
  void Turnover(ui::Window& w) {
    const bool on = Local("LOC:CalcTurnover").Get().ToLong() != 0;
    if (!on) Local("LOC:ZeroTurnover").Set(Value(1));
    for (int control : {kRange, kStarting, kStartingCalendar, kEnding, kEndingCalendar, kZeroSales})
      w.Enable(control, on);
    w.Display(kZeroSales);
  }

  std::string caption_;
  bool subtotals_ = false;
  FieldRef month_field_;
};

}  // namespace print_supplier_report

void PrintSupplierReport() {
  print_supplier_report::SupplierReport frame;
  frame.Run();
}

namespace print_supplier_report {
const Registration kRegistration = Exported<&PrintSupplierReport>("PrintSupplierReport");
}  // namespace print_supplier_report

}  // namespace tv::lib
