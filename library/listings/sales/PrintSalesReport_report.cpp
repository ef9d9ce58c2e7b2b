// The sales report on the listing frame. Its view joins to each invoice line
// everything its sorts, group texts and query may name: the invoice header
// with its client and rep, the job, the nominal account (so that the nominal
// groups and classes are sorted as they are headed), the tax code, the job's
// specification and the two aliases the query offers.
#include "library/listings/sales/PrintSalesReport_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace print_sales_report {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kOffice,
  kOfficeLookup,
  kRep,
  kRepLookup,
  kSortList,
  kSubtotals,
  kSummary,
  kClientIdentifier,
  kList,
  kQuery,
  kReset,
  kSetup,
  kStart = 30,
  kTag,
  kUntag,
  kTagAll,
  kUntagAll,
  kOfficePrompt = 65,
};
// The group footer's group text and rule line, which the summary turns round.
enum Control : int { kGroupHeader = 41, kFooter = 42, kFooterText = 152, kFooterRule = 158 };

std::string Definitions() {
  static const std::vector<dict::DefinitionFile> files = {
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"HEADER", {"HDR:HeaderID", "HDR:ParentID", "HDR:ClientID", "HDR:CompanyNo"}},
      {"HEADERALIAS", {"HDRA:HeaderID", "HDRA:ParentID", "HDRA:ClientID", "HDRA:CompanyNo"}},
      {"ITEMALIAS", {"ITMA:ItemID", "ITMA:HeaderID", "ITMA:OrderID", "ITMA:ClientID", "ITMA:CompanyNo"}},
      {"ITEMS", {"ITM:ItemID", "ITM:HeaderID", "ITM:OrderID", "ITM:ClientID", "ITM:CompanyNo"}},
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"SPECTEXT", {"SPTXT:OrderID", "SPTXT:QuoteID"}},
      {"TAXRATES", {}},
  };
  return dict::QueryDefinitions(files);
}

std::vector<SortRow> Sorts() {
  auto text = [](const char* caption, std::string order, const char* field, const char* label = nullptr) {
    return GroupedSort(caption, std::move(order), field, label ? label : field);
  };
  return {
      text("Client-code", "+UPPER(HDR:Code),+HDR:ReferenceNo", "HDR:Code", "LOC:ClientCodeLabel"),
      text("Client-name", "+CLI:Name,+HDR:ReferenceNo", "CLI:Name", "LOC:GroupText"),
      text("Office", "+UPPER(HDR:Code),+UPPER(HDR:Office),+HDR:ReferenceNo", "HDR:Office"),
      text("Sales-rep", "+UPPER(HDR:Rep),+HDR:ReferenceNo", "HDR:Rep", "LOC:RepLabel"),
      text("A/C Manager", "+UPPER(CLI:Manager),+HDR:Code,+HDR:ReferenceNo", "CLI:Manager"),
      text("Contact", "+UPPER(HDR:Contact),+HDR:ReferenceNo", "HDR:Contact"),
      text("Invoice", "+UPPER(ITM:Reference),+ITM:Date,+ITM:Time", "ITM:Reference"),
      text("Job-no", "+UPPER(ITM:Order),+ITM:Reference", "ITM:Order"),
      GroupedSort("Date", "+UPPER(ITM:Date),+UPPER(ITM:Reference)", "ITM:Date", "ITM:Date", "@D17"),
      UnsubtotalledSort("Value", "+ITM:Net,+UPPER(ITM:Reference),+UPPER(HDR:Name)", "ITM:Net", "ITM:Net"),
      text("Nominal", "+UPPER(ITM:Nominal),+UPPER(ITM:Reference)", "ITM:Nominal", "LOC:NominalLabel"),
      text("Nominal-group", "+UPPER(NOM:Group),+UPPER(ITM:Reference)", "NOM:Group"),
      text("Nominal-class", "+UPPER(NOM:Class),+UPPER(ITM:Reference)", "NOM:Class"),
      text("Subref", "+UPPER(ITM:Account),+UPPER(ITM:Subref),+UPPER(ITM:Reference)", "ITM:Subref"),
      text("Job-type", "+UPPER(ORD:JobType),+UPPER(ITM:Reference)", "ORD:JobType"),
      text("Status", "+UPPER(HDR:Status),+ITM:Reference", "HDR:Status"),
      text("Tax-code", "+ITM:TaxCode,+UPPER(ITM:Reference)", "ITM:TaxCode", "LOC:TaxLabel"),
      text("Tax-district", "+UPPER(ITM:TaxDistrict),+ITM:Reference", "ITM:TaxDistrict"),
      text("County", "+CLI:County,+HDR:ReferenceNo", "CLI:County"),
      text("Postcode", "+CLI:Postcode,+HDR:ReferenceNo", "CLI:Postcode"),
      text("Country", "+CLI:Country,+HDR:ReferenceNo", "CLI:Country"),
  };
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  // The summary box has rules of its own (it forces the subtotals): the
  // frame only hides the lines while it is ticked.
  c.summary_use = "LOC:Summary";
  // Without subtotals the break's footer closes the run with its totals,
  // in place of the total band.
  c.total_with_subtotals = true;
  c.break_whole_run = true;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ITM:Date");
  c.fixed_filter = "ITM:Type = 'SI' AND ITM:Export = 1";
  // Codes are bound names, never values written into the filter text. A
  // sub-office is one of the client's: without a client it narrows nothing.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, std::string(filter_id::k2IfFilter), "HDR:Code = LOC:Client"),
      LookupRow{2, kOffice, kOfficeLookup, "LOC:Office", "SELECTOFFICE", "OFFICE", "OfficeKey", "OFF:Office",
                std::string(filter_id::k3IfFilter), "(LOC:Client = '' OR HDR:Office = LOC:Office)"},
      UserLookup(3, kRep, kRepLookup, "LOC:Rep", std::string(filter_id::k4IfFilter), "HDR:Rep = LOC:Rep"),
  };
  c.query = EnquiryQuery("PrintSalesReport", 101, &Definitions, kQuery, kReset);
  c.setup_button = kSetup;
  return c;
}

// The record step's client texts.
const DeclaredReads kReads{"PrintSalesReport", {"CLI:Code", "CLI:Name"}};

ListingSpec SalesSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintSalesReport", "ITEMS", "ITM", "Sales_report", {18, 0, 25, 132, 128, 123});
  s.sort_key = "TypeKey";
  s.previewer = CorrectedPreviewer(s.procedure);
  s.previewer.restore_help = "TOLVAN.HLP";
  s.view.joins = {ViewJoin{"HEADER", "HeaderIDKey", {"ITM:HeaderID"}}.ToOne(),
                  ViewJoin{"CLIENT", "ClientIDKey", {"HDR:ClientID"}}.On(1).ToOne(),
                  ViewJoin{"ORDERS", "OrderIDKey", {"ITM:OrderID"}}.ToOne(),
                  ViewJoin{"USERALIAS", "UserKey", {"HDR:Rep"}}.On(1).ToOne(),
                  ViewJoin{"NOMINAL", "CodeKey", {"ITM:Nominal"}}.ToOne(),
                  ViewJoin{"TAXRATES", "TaxCodeKey", {"ITM:TaxCode"}}.ToOne(),
                  ViewJoin{"SPECTEXT", "OrderIDKey", {"ITM:OrderID"}}.ToOne(),
                  ViewJoin{"ITEMALIAS", "ItemIDKey", {"ITM:ItemID"}}.ToOne(),
                  ViewJoin{"HEADERALIAS", "HeaderIDKey", {"ITM:HeaderID"}}.ToOne()};
  s.record_reads = kReads.Labels();
  l.criteria = Criteria();
  l.criteria->start_caption = "&Print";
  l.choices = {{kClientIdentifier, {"Name", "Code", "Both"}}};
  // The invoice lines of the range, newest first, each tagged on its own.
  l.tag_list = TagListSpec{kList,
                           "ITEMALIAS",
                           "TypeRevDateKey",
                           "ITMA:ItemID",
                           {"ITMA:Reference", "ITMA:Date", "ITMA:Code", "ITMA:Order", "ITMA:Description",
                            "ITMA:Net", "ITMA:Tax", "ITMA:Total"},
                           tagset::kInvoices,
                           "ITMA:Type = 'SI' AND ITMA:Date => LOC:Starting AND ITMA:Date < LOC:Ending + 1",
                           true,
                           kTag,
                           kUntag,
                           kTagAll,
                           kUntagAll};
  l.tag_tests = {{tagset::kInvoices, "ITM:ItemID", 0, "", false, ""}};
  l.composed = {{"LOC:ClientCodeLabel", {"HDR:Code", "HDR:Name"}},
                {"LOC:RepLabel", {"HDR:Rep", "USRA:Fullname"}},
                {"LOC:NominalLabel", {"ITM:Nominal", "NOM:Description"}},
                {"LOC:TaxLabel", {"ITM:TaxCode", "TAX:SLDescription"}}};
  l.relate_files = {"CLIENT", "HEADERALIAS", "ITEMALIAS", "USERALIAS"};
  l.use_files = {"HEADER",  "ORDERS",   "NOMINAL", "TAXRATES", "OFFICE",
                 "JOBTYPE", "CURRENCY", "CONTACT", "SPECTEXT"};
  l.query_use = "LOC:Query";
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),
                 V::Text("LOC:Client", 11),
                 V::Text("LOC:Office", 11),
                 V::Text("LOC:Rep", 4),
                 V::Text("LOC:SortBy", 21),
                 V::Text("LOC:ClientIdentifier", 21, "Name"),
                 V::Text("LOC:GroupText", 101),
                 V::Text("LOC:ClientCodeLabel", 101),
                 V::Text("LOC:RepLabel", 101),
                 V::Text("LOC:NominalLabel", 101),
                 V::Text("LOC:TaxLabel", 101),
                 V::Text("LOC:ClientText", 51),
                 V::Text("LOC:ReportTitle", 101),
                 V::Text("LOC:Query", 101)};
  return l;
}

class SalesReport final : public ListingFrame {
 public:
  SalesReport() : ListingFrame(SalesSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    if (!ProgressWindow()) return;
    ProgressWindow()->SetProp(kClientIdentifier, ui::prop::Selected, 1);
    OfficeControls();
  }

  void CriteriaButton(int field) override {
    ListingFrame::CriteriaButton(field);
    if (!ProgressWindow()) return;
    ui::Window& w = *ProgressWindow();
    if (field == kClient || field == kClientLookup) {
      OfficeControls();
    } else if (field == kStarting || field == kEnding || field == kStartingCalendar ||
               field == kEndingCalendar) {
      // The list offers the lines of the range as it now stands; lines
      // tagged outside it stay tagged.
      w.Update();
      if (TagList* list = Tags()) list->SetSort(1, 1);
    } else if (field == kSummary) {
      // A summary is a line per group: the groups are on while it is.
      w.Update(kSummary);
      if (Local("LOC:Summary").Get().ToLong() != 0) {
        Local("LOC:Subtotal").Set(Value(1));
        w.Display(kSubtotals);
        w.Enable(kSubtotals, false);
      } else {
        w.Enable(kSubtotals, true);
      }
    }
  }

  void RunBegins() override {
    const SortRow* sort = ChosenSort();
    caption_ = sort ? sort->caption : std::string();
    subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0;
    Local("LOC:ReportTitle")
        .Set(Value(ModuleTranslator().TranslateString("Sales report by:") + " " +
                   ModuleTranslator().TranslateString(caption_)));
    report::Report& r = *Structure();
    const bool summary = Local("LOC:Summary").Get().ToLong() != 0;
    // The summary: no group header, and each footer names its own group,
    // as it stood at the group's last line.
    if (report::Control* header = r.Find(kGroupHeader)) {
      if (summary) header->h = 0;
      for (auto& c : header->controls) c.hidden = summary;
    }
    if (report::Control* text = r.Find(kFooterText)) text->hidden = !summary;
    if (report::Control* rule = r.Find(kFooterRule)) rule->hidden = summary;
    if (report::Control* footer = r.Find(kFooter); footer && summary) footer->h = 195;
    r.revision++;
  }

  void RecordStep() override {
    const std::string identifier = Upper(Trim(Local("LOC:ClientIdentifier").Get().ToString()));
    const std::string code(Clip(dict::CLI.Code.view())), name(Clip(dict::CLI.Name.view()));
    Local("LOC:ClientText")
        .Set(Value(identifier == "CODE"   ? code
                   : identifier == "BOTH" ? code + " - " + name
                                          : name));
    Local("LOC:GroupText")
        .Set(Value(subtotals_ && caption_ == "Client-name" ? name + " (" + code + ")" : std::string()));
  }

 private:
  // The sub-office is one of the client's: its controls work only while a
  // client is given, and its look-up finds the client's own offices.
  void OfficeControls() {
    ui::Window& w = *ProgressWindow();
    const std::string client(Trim(Local("LOC:Client").Get().ToString()));
    bool on = false;
    if (!client.empty()) {
      dict::CLI.Code = client;
      on = dict::Access::CLIENT.TryFetch(dict::CLI_CodeKey) == 0;
    }
    if (!on) dict::Access::CLIENT.Clear();
    dict::OFF.ClientID = on ? static_cast<std::int32_t>(dict::CLI.ClientID) : 0;
    dict::OFF.SupplierID = 0;
    for (int control : {kOfficePrompt, kOffice, kOfficeLookup}) w.Enable(control, !client.empty());
  }

  std::string caption_;
  bool subtotals_ = false;
};

}  // namespace print_sales_report

void PrintSalesReport() {
  print_sales_report::SalesReport frame;
  frame.Run();
}

namespace print_sales_report {
const ListingRows kRows{&SalesSpec};
const Registration kRegistration = Exported<&PrintSalesReport>("PrintSalesReport");
}  // namespace print_sales_report

}  // namespace tv::lib
