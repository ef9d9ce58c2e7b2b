// The client report. With "Calculate report turnover" ticked, the first
// "&Print" writes each listed client's sales of the period (the net of its
// "SI" headers dated in the range) into CLI:YearToDate and CLI:Turnover,
// all in one transaction, before a client is read: the list can then show,
// sort by and leave out clients by it. Clients of other companies and, when
// clients are tagged, untagged ones are not touched.
#include "library/listings/master/PrintClientReport_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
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

using namespace account_listing;

// The table is built at the first call and kept; the definitions are composed from it on each
// call.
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

// The captions are also keys: CriteriaButton compares with "Turnover" and MonthField with the
// three month captions, so a caption renamed here must be renamed there. Nearly every order ends
// in the client's name, which settles ties.
std::vector<SortRow> Sorts() {
  const std::string name = ",+UPPER(CLI:Name)";
  // For "Town" this gives the order "+UPPER(CLI:Town),+UPPER(CLI:Name)", with CLI:Town as both
  // group arguments; an ungrouped sort such as "Postcode" gets the same kind of order and no
  // group.
  auto text = [&](const char* caption, const char* field, bool grouped) {
    const std::string f(field);
    const std::string order = "+UPPER(" + f + ")" + name;
    return grouped ? GroupedSort(caption, order, f, f) : UngroupedSort(caption, order);
  };
  auto month = [&](const char* caption, const char* field) {
    return GroupedSort(caption, "+" + std::string(field) + name, "LOC:GroupMonth", "LOC:GroupText");
  };
  return {
      UngroupedSort("Client-code", "+UPPER(CLI:Code)" + name),
      UngroupedSort("Client-name", "+UPPER(CLI:Name)"),
      GroupedSort("Sales-rep", "+UPPER(CLI:Rep)" + name, "CLI:Rep", "LOC:GroupText"),
      UngroupedSort("Turnover", "-CLI:YearToDate" + name),
      text("Category", "CLI:Category", true),
      text("Area", "CLI:Area", true),
      text("Town", "CLI:Town", true),
      text("County", "CLI:County", true),
      text("Postcode", "CLI:Postcode", false),
      text("Subref", "CLI:Subref", true),
      text("Manager", "CLI:Manager", false),
      UngroupedSort("Credit-limit", "+CLI:Credit" + name),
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

CriteriaSpec ClientCriteria() {
  QuerySpec q;
  q.name = "CLIENTQUERY";
  q.definitions = &Definitions;
  q.ChildOf("CLI", "ClientID", "CLIENTALIAS", "CLIA", {"TKT", "CAM", "WOR", "OFF", "CON", "OPP", "ACT"},
            {{"TICKETS", "ClientIDKey", {"CLIA:ClientID"}},
             {"KEYWORDLINKS", "ClientIDKey", {"CLIA:ClientID"}},
             {"OFFICE", "ClientIDKey", {"CLIA:ClientID"}},
             {"CONTACT", "ClientIDKey", {"CLIA:ClientID"}},
             {"OPPORTUNITY", "ClientIDKey", {"CLIA:ClientID"}},
             {"ACTIVITY", "ClientIDKey", {"CLIA:ClientID"}}});
  return Criteria(Sorts(), std::move(q));
}

// The record step's rep, contact and office, and the client its first
// contact is looked up by.
const DeclaredReads kReads{"PrintClientReport", {"CLI:ClientID", "CLI:Rep", "CLI:ContactID", "CLI:OfficeID"}};

// Built afresh on each call, for the load check as well as for each report frame. The filters and
// file lists assigned below replace whatever AccountSpec put there, while the variable is appended
// and leaves AccountSpec's own in place.
ListingSpec ClientSpec() {
  ListingSpec l = AccountSpec("PrintClientReport", "Client reports", "CLIENT", "CLI",
                              ClientReportsCatalogue(), tagset::kClients, "CLI:ClientID", ClientCriteria(),
                              ListingVariable::Text("LOC:SortBy", 51));
  FrameSpec& s = l.frame;
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  s.previewer.col_correction = 0;
  s.previewer.row_correction = 0;
  s.previewer.options = {18, 0, 25, 128, 128, 114};
  s.output.spreadsheet_stem = "Client_report";
  s.transaction_files = {"CLIENT"};
  // Governed by LOC:ListZero, which starts at 1 and which RunBegins sets to 0 when clients without
  // turnover are to be left out.
  l.filters = {FilterOn(filter_id::k2ZeroFilter, "CLI:YearToDate <> 0", "LOC:ListZero", "", "0")};
  l.relate_files = {"ACTIVITY", "CONTACT", "USERALIAS"};
  l.use_files = {"CLIENTALIAS", "OFFICE",   "HEADER",       "CLIENT",
                 "OPPORTUNITY", "CAMPAIGN", "KEYWORDLINKS", "TICKETS"};
  l.variables.push_back(ListingVariable::Byte("LOC:ListZero", "1"));
  // A client field that Current or FetchFirstContact comes to read belongs in kReads too.
  l.frame.record_reads = kReads.Labels();
  return l;
}

// Answers null for a sort that does not group by month: "Last-order" gives CLI:LastOrderDate,
// "Turnover" gives null.
const char* MonthField(std::string_view caption) {
  if (caption == "Last-quote") return "CLI:LastQuoteDate";
  if (caption == "Last-order") return "CLI:LastOrderDate";
  if (caption == "Created-date") return "CLI:CreatedOn";
  return nullptr;
}

// Adds the turnover calculation to the account report. Choosing the turnover sort ticks its box,
// RunBegins writes the figures before the first client is read, and a failed write closes the
// window and makes RecordTest drop every record.
class ClientReport final : public AccountReport {
 public:
  ClientReport()
      : AccountReport(ClientSpec(),
                      {"Client",
                       {"LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total", "LOC:ReportTitle"},
                       &MonthField}) {}

 protected:
  Account Current() const override {
    return {std::string(Trim(dict::CLI.Rep.view())), dict::CLI.ContactID, dict::CLI.OfficeID};
  }
  // A failed fetch clears the buffer, so the details of an earlier client's contact do not stay
  // behind for this one.
  void FetchFirstContact() override {
    dict::CON.ClientID = dict::CLI.ClientID;
    if (dict::Access::CONTACT.TryFetch(dict::CON_ClientIDKey) != 0) dict::Access::CONTACT.Clear();
  }

  void CriteriaButton(int field) override {
    AccountReport::CriteriaButton(field);
    if (field != kSortList || !ProgressWindow()) return;
    // The turnover order needs the period's turnover.
    ui::Window& w = *ProgressWindow();
    // The list's new choice has to reach its variable before ChosenSort is asked.
    w.Update(kSortList);
    if (const SortRow* sort = ChosenSort(); sort && sort->caption == "Turnover") {
      // The box is ticked and redrawn before Turnover runs. Moving on to another sort does not
      // untick it here.
      Local("LOC:CalcTurnover").Set(Value(1));
      w.Display(kTurnover);
      Turnover(w);
    }
  }

  void RunBegins() override {
    AccountReport::RunBegins();
    // LOC:ListZero becomes 0 only when the turnover box is ticked and LOC:ZeroTurnover is 0. With
    // the box unticked it is 1 whatever LOC:ZeroTurnover says, since the stored figures may belong
    // to another period.
    const bool turnover = Local("LOC:CalcTurnover").Get().ToLong() != 0;
    // Zero-sales clients are left out only after a turnover of this run.
    Local("LOC:ListZero").Set(Value(turnover && Local("LOC:ZeroTurnover").Get().ToLong() == 0 ? 0 : 1));
    // Once per run, before the first client is read.
    if (turnover && !turnover_done_) {
      // Set before the write, so the calculation is attempted once per frame whether or not it
      // succeeds; a later run from the same window prints from the figures already stored.
      turnover_done_ = true;
      if (!WriteTurnover()) {
        // Posting the close only queues it, so records may still arrive before the window goes;
        // this flag keeps them out of the list.
        stopped_ = true;
        Window().Response = classlib::response::Cancelled;
        Window().Post(ui::event::CloseWindow);
      }
    }
  }

  int RecordTest() override { return stopped_ ? classlib::record::Filtered : 0; }

 private:
  // The period's "SI" net of each client of the run into its turnover
  // fields: the current company's clients (and those of none), the tagged
  // ones when any are tagged. All or nothing.
  bool WriteTurnover() {
    if (ProgressWindow()) {
      ProgressWindow()->SetProp(4, ui::prop::Text,
                                Value("Pre-calculating sales for specified period... please wait"));
      ProgressWindow()->Display();
    }
    const auto first = static_cast<std::int32_t>(Local("LOC:Starting").Get().ToLong());
    const auto last = static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong());
    const std::int32_t company = dict::GLO::NONTHREADED.CompanyNo;
    // Without multi-site, or with company 0, clients of every company are taken. With company 3
    // current, clients of company 3 and of company 0 are taken and those of company 5 are passed
    // over.
    const bool by_company = dict::SY.MultiSite == 1 && company != 0;
    const bool tagged = dict::FstTag_PtrM(tagset::kClients) != 0;
    // Clients are walked and updated through the alias, which has its own buffer, so the CLIENT
    // buffer the listing reads from is left alone.
    auto& clients = dict::Access::CLIENTALIAS;
    auto& headers = dict::Access::HEADER;
    clients.UseFile();
    headers.UseFile();
    // The ids are gathered before anything is written, because the fetches and updates below use
    // the same alias and would disturb a walk still under way.
    std::vector<std::int32_t> ids;
    clients.Clear();
    if (clients.SetKey(dict::CLIA_ClientIDKey) == 0)
      while (clients.Next() == 0) {
        if (by_company && dict::CLIA.CompanyNo != 0 && dict::CLIA.CompanyNo != company) continue;
        if (tagged && dict::GetTag_PtrM(tagset::kClients, dict::CLIA.ClientID) == 0) continue;
        ids.push_back(static_cast<std::int32_t>(dict::CLIA.ClientID));
      }
    // Next answers non-zero at the end of the file and on an error alike; LastFailed tells them
    // apart. The text is taken now, before later calls on the alias can replace it, and handed to
    // WriteTogether as the reason to write nothing.
    const std::string unread = clients.LastFailed()
                                   ? "the clients could not all be read: " + clients.LastErrorText()
                                   : std::string();
    const bool written = WriteTogether({"CLIENTALIAS", "HEADER"}, [&]() -> std::string {
      if (!unread.empty()) return unread;
      // The update is given just these two names, so a further field set in the loop has to be
      // added here to be written.
      static constexpr std::string_view kTurnover[] = {"CLIA:YearToDate", "CLIA:Turnover"};
      for (const std::int32_t id : ids) {
        // Newest first down the key: the walk ends at the first header
        // before the period.
        Decimal sales;
        headers.Clear();
        dict::HDR.ClientID = id;
        dict::HDR.Type = "SI";
        // The walk starts one day past the period, so no header of the last day is missed whatever
        // the rest of the key holds. For days 80000 to 80030 it starts at 80031, passes over
        // headers of that day, adds those from 80030 down to 80000 and stops at 79999.
        dict::HDR.Date = last + 1;
        if (headers.SetKeyFrom(dict::HDR_ClientIDTypeRevDateRefKey) == 0)
          while (headers.Next() == 0 && dict::HDR.ClientID == id && Clip(dict::HDR.Type.view()) == "SI") {
            const std::int32_t day = dict::HDR.Date;
            if (day < first) break;
            if (day > last) continue;
            sales = sales + Decimal(dict::HDR.Net);
          }
        // A sum its walk could not finish is no turnover: nothing is written.
        if (headers.LastFailed())
          return "the sales of client " + std::to_string(id) +
                 " could not all be read: " + headers.LastErrorText();
        // The alias buffer still holds another client by now, so the record is fetched again by id
        // before its fields are set.
        dict::CLIA.ClientID = id;
        if (clients.TryFetch(dict::CLIA_ClientIDKey) != 0) {
          if (clients.LastFailed())
            return "client " + std::to_string(id) + " could not be read: " + clients.LastErrorText();
          continue;  // gone meanwhile
        }
        // A client without sales in the period gets 0, which replaces the figure of an earlier
        // calculation.
        dict::CLIA.Turnover = sales;
        // Reading the field back shows whether it held the whole sum. If not, the reason returned
        // also rolls back the clients already updated in this transaction.
        if (Decimal(dict::CLIA.Turnover) != sales)
          return "the turnover " + sales.ToString() + " of client " +
                 std::string(Clip(dict::CLIA.Code.view())) + " is wider than its turnover field holds";
        dict::CLIA.YearToDate = sales;
        if (clients.TryUpdateFields(kTurnover) != 0)
          return "the turnover of client " + std::string(Clip(dict::CLIA.Code.view())) +
                 " could not be written: " + classlib::ErrorMessage();
      }
      // An empty reason tells WriteTogether to commit.
      return {};
    });
    if (ProgressWindow()) {
      ProgressWindow()->SetProp(4, ui::prop::Text, Value("0% Complete"));
      ProgressWindow()->Display();
    }
    return written;
  }

  // Neither flag is ever reset; each call of PrintClientReport starts with a new frame and so with
  // both false.
  bool turnover_done_ = false, stopped_ = false;
};

}  // namespace print_client_report

void PrintClientReport() {
  print_client_report::ClientReport frame;
  frame.Run();
}

namespace print_client_report {
// Stays below kReads: statics of one source file are initialised in order, and ClientSpec needs
// kReads ready whenever the check calls it.
const ListingRows kRows{&ClientSpec};
const Registration kRegistration = Exported<&PrintClientReport>("PrintClientReport");
}  // namespace print_client_report

}  // namespace tv::lib
