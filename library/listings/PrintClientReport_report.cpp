// The client report. With "Calculate report turnover" ticked, the first
// "&Print" writes each listed client's sales of the period (the net of its
// "SI" headers dated in the range) into CLI:YearToDate and CLI:Turnover,
// all in one transaction, before a client is read: the list can then show,
// sort by and leave out clients by it. Clients of other companies and, when
// clients are tagged, untagged ones are not touched.
#include "library/listings/PrintClientReport_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/master_catalogues.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "modules/shell/select_list.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_client_report {

namespace dict = tv::dictionary;

// Control numbers of the criteria window. Those without a value count on from 10, so kTurnover is
// 12 and kSetup 18; an entry put in between shifts every one after it up to kSetup.
enum Feq : int {
  kSortList = 10, kSubtotals, kTurnover, kZeroSales, kStarting, kStartingCalendar, kEnding, kEndingCalendar,
  kSetup, kStart = 30, kRange = 42,
};

std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"ACTIVITY", {"ACT:ClientID"}},
      {"CAMPAIGN", {}},
      {"CLIENT", {"CLI:CompanyNo", "CLI:OfficeID", "CLI:ContactID"}},
      {"CONTACT", {"CON:ClientID", "CON:SupplierID"}},
      {"CURRENCY", {}},
      {"KEYWORDLINKS", {"WOR:MaterialID", "WOR:ClientID"}},
      {"OFFICE", {"OFF:SupplierID", "OFF:ClientID"}},
      {"OPPORTUNITY", {"OPP:ClientID"}},
      {"TICKETS", {"TKT:ClientID"}},
  };
  return dict::QueryDefinitions(files);
}

// The rows of the sort list. Orders not led by the name end with it, so clients that tie come out
// alphabetically. Captions are also keys in the code: CriteriaButton looks for "Turnover",
// RecordStep for "Sales-rep" and "Created-date", and MonthField for the three month rows, so a
// caption renamed here must be renamed there too.
std::vector<SortRow> Sorts() {
  const std::string name = ",+UPPER(CLI:Name)";
  // For "Town" this gives the order "+UPPER(CLI:Town),+UPPER(CLI:Name)", with CLI:Town as both the
  // group's field and its text. An ungrouped row leaves both empty.
  auto text = [&](const char* caption, const char* field, bool grouped) {
    const std::string f(field);
    return SortRow{caption, "+UPPER(" + f + ")" + name, grouped ? f : "", grouped ? f : "", "", grouped};
  };
  // The group fields here are not the client's own: RecordStep fills LOC:GroupMonth and
  // LOC:GroupText for each client from the date that MonthField names.
  auto month = [&](const char* caption, const char* field) {
    return SortRow{caption, "+" + std::string(field) + name, "LOC:GroupMonth", "LOC:GroupText", "", true};
  };
  return {
      SortRow{"Client-code", "+UPPER(CLI:Code)" + name, "", "", "", false},
      SortRow{"Client-name", "+UPPER(CLI:Name)", "", "", "", false},
      SortRow{"Sales-rep", "+UPPER(CLI:Rep)" + name, "CLI:Rep", "LOC:GroupText", "", true},
      SortRow{"Turnover", "-CLI:YearToDate" + name, "", "", "", false},
      text("Category", "CLI:Category", true),
      text("Area", "CLI:Area", true),
      text("Town", "CLI:Town", true),
      text("County", "CLI:County", true),
      text("Postcode", "CLI:Postcode", false),
      text("Subref", "CLI:Subref", true),
      text("Manager", "CLI:Manager", false),
      SortRow{"Credit-limit", "+CLI:Credit" + name, "", "", "", false},
      text("Nominal", "CLI:Nominal", false),
      text("Terms", "CLI:Terms", false),
      text("Accounts-ref", "CLI:AccountsRef", false),
      text("Currency", "CLI:Currency", false),
      text("Rating", "CLI:Rating", false),
      text("Sector", "CLI:Sector", false),
      text("Employees", "CLI:Employees", false),
      text("Datasource", "CLI:DataSource", false),
      // Dates sort by value and group by month.
      month("Last-quote", "CLI:LastQuoteDate"),
      month("Last-order", "CLI:LastOrderDate"),
      month("Created-date", "CLI:CreatedOn"),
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
  // The calendars, the entries and the range below share LOC:Starting and LOC:Ending, the same two
  // variables WriteTurnover reads as its period.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  QuerySpec q;
  q.name = "CLIENTQUERY";
  q.text_size = 4096;
  q.description_size = 101;
  q.definitions = Definitions();
  // The joined files are linked to the alias's ClientID, not to that of CLI, the buffer the report
  // itself walks.
  q.ChildOf("CLI", "ClientID", "CLIENTALIAS", "CLIA", {"TKT", "CAM", "WOR", "OFF", "CON", "OPP", "ACT"},
            {{"TICKETS", "ClientIDKey", {"CLIA:ClientID"}},
             {"KEYWORDLINKS", "ClientIDKey", {"CLIA:ClientID"}},
             {"OFFICE", "ClientIDKey", {"CLIA:ClientID"}},
             {"CONTACT", "ClientIDKey", {"CLIA:ClientID"}},
             {"OPPORTUNITY", "ClientIDKey", {"CLIA:ClientID"}},
             {"ACTIVITY", "ClientIDKey", {"CLIA:ClientID"}}});
  c.query = std::move(q);
  return c;
}

ListingSpec ClientSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedList("PrintClientReport", "Client reports", "CLIENT", "CLI", ClientReportsCatalogue());
  s.resource = "report$PrintClientReport_report";
  s.sort_key.clear();
  // WriteTurnover tests this same tag set. The two must stay the same, or the clients listed and
  // the clients given a turnover would differ.
  s.tag_set = tagset::kClients;
  s.record_id_field = "CLI:ClientID";
  s.run_messages = false;
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  s.previewer.col_correction = 0;
  s.previewer.row_correction = 0;
  s.previewer.options = {18, 0, 25, 128, 128, 114};
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_keywords = "PrintClientReport";
  s.output.spreadsheet_stem = "Client_report";
  s.transaction_files = {"CLIENT"};
  s.criteria = Criteria();
  l.takes_handed_query = true;
  // Applies while LOC:ListZero holds 0, a value BuildReport works out for each run; the user's own
  // choice is kept in LOC:ZeroTurnover. It reads the stored CLI:YearToDate, so it means something
  // only once the turnover has been written.
  ListingFilter zero;
  zero.id = "2 ZeroFilter";
  zero.text = "CLI:YearToDate <> 0";
  zero.use = "LOC:ListZero";
  zero.when = "0";
  l.filters = {zero};
  l.relate_files = {"ACTIVITY", "CONTACT", "USERALIAS"};
  l.use_files = {"CLIENTALIAS", "OFFICE", "HEADER", "CLIENT", "OPPORTUNITY", "CAMPAIGN", "KEYWORDLINKS", "TICKETS"};
  using V = ListingVariable;
  // The code reaches these through Local() by their text names, so a label changed here must be
  // changed at each use. By default no turnover is calculated and clients without sales are
  // listed.
  l.variables = {
      V::Text("LOC:SortBy", 51),        V::Byte("LOC:Subtotal", "0"),    V::Byte("LOC:CalcTurnover", "0"),
      V::Byte("LOC:ZeroTurnover", "1"), V::Byte("LOC:ListZero", "1"),    V::Date("LOC:Starting"),
      V::Date("LOC:Ending"),            V::Text("LOC:GroupHeader", 101), V::Text("LOC:ReportTitle", 101),
      V::Money("LOC:Net", 13),          V::Money("LOC:Tax", 13),         V::Money("LOC:Total", 14),
      V::Text("LOC:GroupText", 101),    V::Long("LOC:GroupMonth"),       V::Text("LOC:Rep", 4),
      V::Text("LOC:Client", 11),        V::Text("LOC:Office", 11),
  };
  return l;
}

// The variables CatalogueLocals hands out. Each label must also be declared in ClientSpec's
// variables.
constexpr std::string_view kOwnValues[] = {"LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total", "LOC:ReportTitle"};

// The date field behind a month order, or null for any other order; BuildReport then leaves
// month_field_ invalid and RecordStep sets no month.
const char* MonthField(std::string_view caption) {
  if (caption == "Last-quote") return "CLI:LastQuoteDate";
  if (caption == "Last-order") return "CLI:LastOrderDate";
  if (caption == "Created-date") return "CLI:CreatedOn";
  return nullptr;
}

// The criteria steps set the LOC variables, BuildReport turns them into the members below and
// writes the turnover, and RecordTest and RecordStep then read those members for each client.
// BuildReport must therefore come before the first record. The two flags are never set back, so an
// object serves one run of the procedure.
class ClientReport final : public ListingFrame {
 public:
  ClientReport() : ListingFrame(ClientSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    if (!progress_) return;
    progress_->SetCaption("Client report: " + std::string(Trim(dict::R_D.DesignName.view())));
    // Brings the period's controls into line with the turnover box before the user touches
    // anything.
    Turnover(*progress_);
  }

  void CriteriaButton(int field) override {
    if (!progress_) return;
    ui::Window& w = *progress_;
    if (field == kTurnover) {
      // The tick must reach LOC:CalcTurnover first, because Turnover reads the variable and not
      // the control.
      w.Update(kTurnover);
      Turnover(w);
      window_.Reset();
    } else if (field == kSortList) {
      // The turnover order needs the period's turnover.
      w.Update(kSortList);
      // Choosing this order ticks the turnover box for the user. Without it the list would be
      // sorted by whatever an earlier run left in CLI:YearToDate. Moving on to another order
      // leaves the box ticked.
      if (const SortRow* sort = ChosenSort(); sort && sort->caption == "Turnover") {
        Local("LOC:CalcTurnover").Set(Value(1));
        w.Display(kTurnover);
        Turnover(w);
      }
    } else if (field == kSetup) {
      window_.Update();
      RememberPrinter(params_, dict::GLO::LocalINIFile.view());
    }
  }

  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> out;
    for (std::string_view label : kOwnValues) out.push_back({label, Local(label)});
    return out;
  }

  // Settles what the run needs from the criteria. With no sort chosen the caption is empty, so
  // there is neither a month field nor a group text.
  void BuildReport() override {
    const SortRow* sort = ChosenSort();
    caption_ = sort ? sort->caption : std::string();
    Local("LOC:ReportTitle")
        .Set(Value(ModuleTranslator().TranslateString("Client report by:") + " " +
                   ModuleTranslator().TranslateString(caption_)));
    subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0;
    month_field_ = MonthField(caption_) ? dict::FindFieldRef(MonthField(caption_)) : FieldRef{};
    // LOC:ListZero becomes 0 only with the turnover ticked and zero sales unticked; the other
    // three combinations give 1 and list every client the other filters let through.
    const bool turnover = Local("LOC:CalcTurnover").Get().ToLong() != 0;
    // Zero-sales clients are left out only after a turnover of this run.
    Local("LOC:ListZero").Set(Value(turnover && Local("LOC:ZeroTurnover").Get().ToLong() == 0 ? 0 : 1));
    // Once per run, before the first client is read.
    if (turnover && !turnover_done_) {
      // Set before the write, so that a later call does not repeat it even when it failed.
      turnover_done_ = true;
      if (!WriteTurnover()) {
        // The close is only posted, so records may still be read before the window acts on it;
        // this flag makes RecordTest refuse them.
        stopped_ = true;
        window_.Response = classlib::response::Cancelled;
        window_.Post(ui::event::CloseWindow);
      }
    }
  }

  // After a failed write no client is printed, since the turnovers on file would not be those of
  // the period asked for.
  int RecordTest() override { return stopped_ ? classlib::record::Filtered : 0; }

  // Loads the client's rep, contact and office into their buffers and sets the group variables. A
  // look-up that finds nothing clears its buffer, or the previous client's details would print
  // under this one.
  void RecordStep() override {
    const std::string rep(Trim(dict::CLI.Rep.view()));
    if (rep.empty()) {
      dict::Access::USERALIAS.Clear();
    } else if (rep != Trim(dict::USRA.User.view())) {
      // Reached only when the rep differs from the one in the buffer, so a run of clients with the
      // same rep costs one read.
      dict::USRA.User = rep;
      if (dict::Access::USERALIAS.TryFetch(dict::USRA_UserKey) != 0) dict::Access::USERALIAS.Clear();
    }
    // The contact: the client's own, else its first.
    const std::int32_t contact = dict::CLI.ContactID;
    if (contact != 0) {
      dict::CON.ContactID = contact;
      if (dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey) != 0) dict::Access::CONTACT.Clear();
    } else {
      // Clearing comes first because it would wipe the ClientID set on the next line.
      dict::Access::CONTACT.Clear();
      dict::CON.ClientID = dict::CLI.ClientID;
      if (dict::Access::CONTACT.TryFetch(dict::CON_ClientIDKey) != 0) dict::Access::CONTACT.Clear();
    }
    const std::int32_t office = dict::CLI.OfficeID;
    if (office == 0) {
      dict::Access::OFFICE.Clear();
    } else if (office != dict::OFF.OfficeID) {
      // The office is kept between clients in the same way: offices 5, 5, 0, 5 give a read, none,
      // a clear and a second read. This relies on nothing else moving the OFF buffer during the
      // run.
      dict::OFF.OfficeID = office;
      if (dict::Access::OFFICE.TryFetch(dict::OFF_OfficeIDKey) != 0) dict::Access::OFFICE.Clear();
    }
    // Both start empty, so a client without the date falls into month 0 with no text, and orders
    // that are neither by month nor by rep leave no stale group behind.
    std::string text;
    std::int64_t month = 0;
    if (month_field_.valid()) {
      const auto day = static_cast<DayNumber>(month_field_.Get().ToLong());
      if (day > 0) {
        month = MonthOf(day);
        text = caption_ == "Created-date" ? shell::MONTHNAME(day, 1) : shell::MONTHNAME(day);
      }
    } else if (caption_ == "Sales-rep") {
      text = std::string(Trim(dict::USRA.User.view())) + " - " + std::string(Trim(dict::USRA.Fullname.view()));
    }
    Local("LOC:GroupMonth").Set(Value(month));
    // Without subtotals the text is blank, while the month above is set regardless.
    Local("LOC:GroupText").Set(Value(subtotals_ ? text : std::string()));
  }

 private:
  // Opens or closes the period and zero-sales controls with the turnover box. Unticking it also
  // puts LOC:ZeroTurnover back to 1, so ticking it again starts with clients without sales listed.
  void Turnover(ui::Window& w) {
    const bool on = Local("LOC:CalcTurnover").Get().ToLong() != 0;
    if (!on) Local("LOC:ZeroTurnover").Set(Value(1));
    for (int control : {kRange, kStarting, kStartingCalendar, kEnding, kEndingCalendar, kZeroSales})
      w.Enable(control, on);
    w.Display(kZeroSales);
  }

  // The period's "SI" net of each client of the run into its turnover
  // fields: the current company's clients (and those of none), the tagged
  // ones when any are tagged. All or nothing.
  bool WriteTurnover() {
    if (progress_) {
      progress_->SetProp(4, ui::prop::Text, Value("Pre-calculating sales for specified period... please wait"));
      progress_->Display();
    }
    const auto first = static_cast<std::int32_t>(Local("LOC:Starting").Get().ToLong());
    const auto last = static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong());
    const std::int32_t company = dict::GLO::NONTHREADED.CompanyNo;
    // The company test applies only with multi-site on and a current company set; a client whose
    // CompanyNo is 0 belongs to every company and passes.
    const bool by_company = dict::SY.MultiSite == 1 && company != 0;
    const bool tagged = dict::FstTag_PtrM(tagset::kClients) != 0;
    // Reading and writing go through the alias, which leaves the CLI buffer of the report's own
    // walk alone.
    auto& clients = dict::Access::CLIENTALIAS;
    auto& headers = dict::Access::HEADER;
    clients.UseFile();
    headers.UseFile();
    // The clients are gathered before anything is written, because the fetches in the writing loop
    // reuse the CLIA buffer and would lose the walk's place.
    std::vector<std::int32_t> ids;
    clients.Clear();
    if (clients.SetKey(dict::CLIA_ClientIDKey) == 0)
      while (clients.Next() == 0) {
        if (by_company && dict::CLIA.CompanyNo != 0 && dict::CLIA.CompanyNo != company) continue;
        if (tagged && dict::GetTag_PtrM(tagset::kClients, dict::CLIA.ClientID) == 0) continue;
        ids.push_back(static_cast<std::int32_t>(dict::CLIA.ClientID));
      }
    // The step answers an empty string when all went in. Any other text is the cause of the
    // failure, and then none of the turnovers is kept.
    const bool written = WriteTogether({"CLIENTALIAS", "HEADER"}, [&]() -> std::string {
      // The two fields to write. Inside this step the name hides the control number kTurnover.
      static constexpr std::string_view kTurnover[] = {"CLIA:YearToDate", "CLIA:Turnover"};
      for (const std::int32_t id : ids) {
        // Newest first down the key: the walk ends at the first header
        // before the period.
        Decimal sales;
        headers.Clear();
        dict::HDR.ClientID = id;
        dict::HDR.Type = "SI";
        // The walk starts a day past the period, so that no header of the last day is missed,
        // whatever its reference. For days 100 to 130 it starts at 131: a header of 131 is passed
        // over, those of 130 down to 100 are added, and one of 99 ends the walk.
        dict::HDR.Date = last + 1;
        if (headers.SetKeyFrom(dict::HDR_ClientIDTypeRevDateRefKey) == 0)
          while (headers.Next() == 0 && dict::HDR.ClientID == id && Clip(dict::HDR.Type.view()) == "SI") {
            const std::int32_t day = dict::HDR.Date;
            if (day < first) break;
            if (day > last) continue;
            sales = sales + Decimal(dict::HDR.Net);
          }
        // The record is read afresh before it is changed. A client without sales in the period
        // gets here too, with 0, which replaces the turnover of an earlier run.
        dict::CLIA.ClientID = id;
        if (clients.TryFetch(dict::CLIA_ClientIDKey) != 0) continue;  // gone meanwhile
        dict::CLIA.Turnover = sales;
        // Reading the field back shows whether the sum fitted. If it did not, the whole write is
        // given up rather than storing a cut figure.
        if (Decimal(dict::CLIA.Turnover) != sales)
          return "the turnover " + sales.ToString() + " of client " + std::string(Clip(dict::CLIA.Code.view())) +
                 " is wider than its turnover field holds";
        dict::CLIA.YearToDate = sales;
        if (clients.TryUpdateFields(kTurnover) != 0)
          return "the turnover of client " + std::string(Clip(dict::CLIA.Code.view())) +
                 " could not be written: " + classlib::ErrorMessage();
      }
      return {};
    });
    // Reached after a failure as well, so the waiting text does not stay on the window.
    if (progress_) {
      progress_->SetProp(4, ui::prop::Text, Value("0% Complete"));
      progress_->Display();
    }
    return written;
  }

  std::string caption_;
  bool subtotals_ = false, turnover_done_ = false, stopped_ = false;
  FieldRef month_field_;
};

}  // namespace print_client_report

// A new frame for each call, so the variables start from their defaults and the turnover can be
// written again.
void PrintClientReport() {
  print_client_report::ClientReport frame;
  frame.Run();
}

namespace print_client_report {
// Built as the library loads, this makes the procedure known under its name.
const Registration kRegistration = Exported<&PrintClientReport>("PrintClientReport");
}  // namespace print_client_report

}  // namespace tv::lib
