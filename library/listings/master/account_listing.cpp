/*
 * Builds the criteria and the listing spec that the account reports share, and carries out the
 * steps their runs have in common. AccountSpec declares the LOC: variables by name; the criteria
 * controls and the AccountReport methods then reach them by those same names. RunBegins settles
 * the caption, the subtotal flag and the month field before RecordStep uses them on each account.
 * RecordStep leaves the rep, contact and office in the dictionary's USRA, CON and OFF records, and
 * compares against USRA and OFF to spare repeated reads.
 */
#include "library/listings/master/account_listing.h"

#include "library/framework/lifecycle.h"
#include "library/listings/enquiry_defaults.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/shell/select_list.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib::account_listing {

namespace dict = tv::dictionary;

CriteriaSpec Criteria(std::vector<SortRow> sorts, QuerySpec query) {
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = std::move(sorts);
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_band = 0;  // the design has no total band of the frame's
  // The period is the turnover's: it narrows no account.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  // These two sizes replace whatever the caller's query held; its name, definitions and child
  // views pass through unchanged.
  query.text_size = 4096;
  query.description_size = 101;
  c.query = std::move(query);
  return c;
}

ListingSpec AccountSpec(std::string procedure, std::string type_name, std::string file, std::string prefix,
                        const CatalogueSpec& catalogue, std::int32_t tag_set, std::string id_field,
                        CriteriaSpec criteria, ListingVariable sort_by) {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults(procedure, std::move(type_name), std::move(file), std::move(prefix), catalogue);
  // The procedure name is copied into the defaults, not moved, because it is needed again here and
  // for the PDF keywords: "PrintSupplierReport" gives "report$PrintSupplierReport_report".
  s.resource = "report$" + procedure + "_report";
  // The order comes from the criteria's sort rows, so the list keeps no fixed key.
  s.sort_key.clear();
  s.tag_set = tag_set;
  s.record_id_field = std::move(id_field);
  s.run_messages = false;
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_keywords = procedure;
  l.criteria = std::move(criteria);
  l.takes_handed_query = true;
  using V = ListingVariable;
  // Criteria and the report methods look these up by their text, so a renamed label must change
  // there too. The turnover box starts off and the zero-sales box on, the same pairing Turnover
  // enforces.
  l.variables = {
      std::move(sort_by),
      V::Byte("LOC:Subtotal", "0"),
      V::Byte("LOC:CalcTurnover", "0"),
      V::Byte("LOC:ZeroTurnover", "1"),
      V::Date("LOC:Starting"),
      V::Date("LOC:Ending"),
      V::Text("LOC:ReportTitle", 101),
      V::Money("LOC:Net", 13),
      V::Money("LOC:Tax", 13),
      V::Money("LOC:Total", 14),
      V::Text("LOC:GroupText", 101),
      V::Long("LOC:GroupMonth"),
      V::Text("LOC:Rep", 4),
      V::Text("LOC:Client", 11),
      V::Text("LOC:Office", 11),
  };
  return l;
}

void AccountReport::CriteriaReady() {
  ListingFrame::CriteriaReady();
  if (!ProgressWindow()) return;
  ui::Window& w = *ProgressWindow();
  // The design is chosen before the window is set up: its name is known.
  w.SetCaption(std::string(shape_.noun) + " report: " + std::string(Trim(dict::R_D.DesignName.view())));
  if (shape_.hand_cursor && dict::INI.HandCursor != 0)
    for (int control : {int{kStartingCalendar}, int{kEndingCalendar}, int{kSetup}, 5, int{kStart}})
      w.SetProp(control, ui::prop::Cursor, Value("~Hand.cur"));
  // Run once at the start, so that the period controls match the box before anyone clicks it.
  Turnover(w);
}

void AccountReport::CriteriaButton(int field) {
  if (!ProgressWindow()) return;
  ui::Window& w = *ProgressWindow();
  if (field == kTurnover) {
    // Turnover reads LOC:CalcTurnover, not the control, so the click has to reach the variable
    // first.
    w.Update(kTurnover);
    Turnover(w);
    Window().Reset();
  } else if (field == kSetup) {
    Window().Update();
    RememberPrinter(PreviewParams(), dict::GLO::LocalINIFile.view());
  }
}

std::vector<CatalogueLocal> AccountReport::CatalogueLocals() {
  std::vector<CatalogueLocal> out;
  for (std::string_view label : shape_.own_values) out.push_back({label, Local(label)});
  return out;
}

void AccountReport::RunBegins() {
  // The title names the chosen order as the list shows it; a run without
  // the window names the order it was handed.
  const SortRow* sort = ChosenSort();
  // The caption stays untranslated, because the month-field lookup and RecordStep compare it with
  // fixed texts such as "Created-date". Only the copy shown in the title is translated.
  caption_ = sort ? sort->caption : std::string();
  std::string shown = ModuleTranslator().TranslateString(caption_);
  if (!ProgressWindow()) {
    // A handed order changes only the title and is shown as given, untranslated; grouping still
    // follows the chosen sort row. An empty one keeps the caption.
    const std::string handed(Trim(Local("LOC:SortBy").Get().ToString()));
    if (!handed.empty()) shown = handed;
  }
  Local("LOC:ReportTitle")
      .Set(Value(ModuleTranslator().TranslateString(std::string(shape_.noun) + " report by:") + " " + shown));
  subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0;
  // Null means the order has no month groups; the empty reference then makes RecordStep skip the
  // date. The report must supply the function, as it is called unchecked.
  const char* month = shape_.month_field(caption_);
  month_field_ = month ? dict::FindFieldRef(month) : FieldRef{};
}

// The rep is read first, since the Sales-rep group text is taken from USRA further down.
void AccountReport::RecordStep() {
  const Account account = Current();
  // The rep, read only when it changes.
  if (account.rep.empty()) {
    dict::Access::USERALIAS.Clear();
  } else if (account.rep != Trim(dict::USRA.User.view())) {
    dict::USRA.User = account.rep;
    if (dict::Access::USERALIAS.TryFetch(dict::USRA_UserKey) != 0) dict::Access::USERALIAS.Clear();
  }
  // The contact: the account's own, else its first.
  if (account.contact != 0) {
    dict::CON.ContactID = account.contact;
    if (dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey) != 0) dict::Access::CONTACT.Clear();
  } else {
    // Cleared before the search, so that nothing of the previous account's contact is left in the
    // record when the report sets its own key field.
    dict::Access::CONTACT.Clear();
    FetchFirstContact();
  }
  // The office, read only when it changes.
  if (account.office == 0) {
    dict::Access::OFFICE.Clear();
  } else if (account.office != dict::OFF.OfficeID) {
    dict::OFF.OfficeID = account.office;
    if (dict::Access::OFFICE.TryFetch(dict::OFF_OfficeIDKey) != 0) dict::Access::OFFICE.Clear();
  }
  // What the groups break on and show.
  std::string text;
  // Accounts with no date keep month 0 and an empty text, and so form one group of their own.
  std::int64_t month = 0;
  if (month_field_.valid()) {
    const auto day = static_cast<DayNumber>(month_field_.Get().ToLong());
    if (day > 0) {
      // A group is a run of accounts whose date falls in the same month;
      // only the created dates, which span years, are headed with theirs.
      month = MonthOf(day);
      text = caption_ == "Created-date" ? shell::MONTHNAME(day, 1) : shell::MONTHNAME(day);
    }
  } else if (caption_ == "Sales-rep") {
    text = std::string(Trim(dict::USRA.User.view())) + " - " + std::string(Trim(dict::USRA.Fullname.view()));
  }
  // The month is set whether or not groups were asked for, while the text is blanked without them.
  // Orders that group on the account's own field, such as Town, leave both at zero and empty.
  Local("LOC:GroupMonth").Set(Value(month));
  Local("LOC:GroupText").Set(Value(subtotals_ ? text : std::string()));
}

void AccountReport::Turnover(ui::Window& w) {
  const bool on = Local("LOC:CalcTurnover").Get().ToLong() != 0;
  // Switching turnover off puts the zero-sales choice back to 1; switching it on leaves the choice
  // alone. The period dates are kept either way, so only that box needs redrawing.
  if (!on) Local("LOC:ZeroTurnover").Set(Value(1));
  for (int control : {kRange, kStarting, kStartingCalendar, kEnding, kEndingCalendar, kZeroSales})
    w.Enable(control, on);
  w.Display(kZeroSales);
}

}  // namespace tv::lib::account_listing
