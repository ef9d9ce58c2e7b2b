// The steps every quotation letter shares.
#include "library/documents/quotes/quotation_letter.h"

#include <string>
#include <utility>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "library/documents/document_steps.h"
#include "library/framework/design_loader.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"

namespace tv::lib {

namespace {
namespace dict = tv::dictionary;
namespace lvl = tv::level;

}  // namespace

// The base is initialised before args_, so args is still whole when its request_for_quote flag is
// read here and is moved from only afterwards. The body then registers the addresses of this
// object's own control-number members, the same members BuildPrices later reads.
QuotationLetter::QuotationLetter(DocumentSpec spec, const OutputRequest& request, DetailedQuoteArgs args)
    // A request for quotation is the supplier's: its address, wording and
    // standing attachments, never the client's.
    : DocumentFrame(std::move(spec), request, {.supplier_request = args.request_for_quote == 1}),
      args_(std::move(args)) {
  // The tab columns' names are the frame's (the shell's tab_columns).
  for (auto name : kQuotationSpecialNames)
    if (std::find(std::begin(kTabSpecialNames), std::end(kTabSpecialNames), name) ==
        std::end(kTabSpecialNames))
      AddSpecialName({name, SpecialControl(name)});
}

// Maps a special name to the member that holds its control number. A name without a branch of its
// own falls through to line_item_per_, so a name added to kQuotationSpecialNames needs a branch
// here or it shares that member.
std::int32_t* QuotationLetter::SpecialControl(std::string_view name) {
  if (name == "LOC:EXTRASQTY") return &extras_qty_;
  if (name == "LOC:EXTRASTEXT") return &extras_text_;
  if (name == "LOC:EXTRASPRICES") return &extras_prices_;
  if (name == "LOC:LINEITEMTEXT") return &line_item_text_;
  if (name == "LOC:LINEITEMPRICES") return &line_item_prices_;
  if (name == "LOC:LINEITEMQTY") return &line_item_qty_;
  if (name == "LOC:LINEITEMRATE") return &line_item_rate_;
  return &line_item_per_;
}

void QuotationLetter::OpenFiles() {
  DocumentFrame::OpenFiles();
  // Taken before FetchRelated loads the CONTACT buffer for an estimate, which would replace the
  // contact that was current at the start. Outside supplier mode it stays 0.
  if (SupplierRequest()) supplier_contact_ = dict::CON.ContactID;
}

// Either sign is enough: the estimate's own type, compared clipped and in any case (so "rfq"
// counts), or the flag the letter was started with.
bool QuotationLetter::GateExempt() {
  return EqualsNoCase(Clip(dict::QTE.QuoteType.view()), "RFQ") || SupplierRequest();
}

void QuotationLetter::FetchRelated() {
  // One estimate's records only: nothing of the previous estimate stays.
  FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", dict::QTE.ClientID, dict::CLI_ClientIDKey);
  // A supplier request uses the same remembered contact for each estimate; otherwise the contact
  // is the estimate's own.
  FetchOrClear(dict::Access::CONTACT, "CON:ContactID",
               SupplierRequest() ? supplier_contact_ : dict::QTE.ContactID, dict::CON_ContactIDKey);
  FetchOrClear(dict::Access::JOBTYPE, "TYP:JobTypeID", dict::QTE.JobTypeID, dict::TYP_JobTypeIDKey);
  FetchOrClear(dict::Access::OPPORTUNITY, "OPP:OpportunityID", dict::QTE.OpportunityID,
               dict::OPP_OpportunityIDKey);
  FetchOrClear(dict::Access::CAMPAIGN, "CAM:CampaignID", dict::QTE.CampaignID, dict::CAM_CampaignIDKey);
  FetchOrClear(dict::Access::SPECTEXT, "SPTXT:QuoteID", dict::QTE.QuoteID, dict::SPTXT_QuoteIDKey);
  // The currency the estimate is quoted in, else the base currency.
  LoadDocumentCurrency(dict::QTE.Currency.view());
}

// Reads the estimate's order through the alias buffer ORDA. Both a stock item number and a
// non-blank stock code are required; an estimate without an order, or whose order is not found,
// answers false.
bool QuotationLetter::StockJob() {
  if (dict::QTE.OrderID == 0) return false;
  dict::ORDA.OrderID = dict::QTE.OrderID;
  if (!Fetched(dict::Access::ORDERALIAS, dict::ORDA_OrderIDKey)) return false;
  return dict::ORDA.StockItemID != 0 && !Clip(dict::ORDA.StockCode.view()).empty();
}

// An estimate with a parent is settled first: with ParentID 1200 the row gets web_enabled 0,
// parent_id 1200 and the history date, and the client's setting is not consulted. Otherwise that
// setting is the starting value, so FetchRelated must have loaded the CLIENT row.
void QuotationLetter::FillRow(DocumentRow& row) {
  const auto& q = dict::QTE;
  if (q.ParentID != 0) {
    row.web_enabled = 0;
    row.parent_id = q.ParentID;
    row.web_history = dict::DEF.WebHistoryDate;
    return;
  }
  row.web_enabled = dict::CLI.WebEnable;
  // StockJob stands last because it may read an order from file; the cheaper tests spare that read
  // when they already decide.
  if (SupplierRequest() || EqualsNoCase(Clip(q.Status.view()), "Incomplete") || StockJob())
    row.web_enabled = 0;
}

int QuotationLetter::WebTasks(const DocumentRow&) { return SupplierRequest() ? 0 : 1; }

void QuotationLetter::LinkDocument() {
  if (!SupplierRequest() && dict::QTE.ActivityID != 0) QuotePDFCRMLink();
}

// The price entries refer to the members of prices_, the same object BuildPrices fills, so the
// bound names show each estimate's new values without being bound again.
std::vector<CatalogueLocal> QuotationLetter::CatalogueLocals() {
  std::vector<CatalogueLocal> locals = TabLocals();
  for (auto& [name, ref] : PriceLineFields(prices_)) locals.push_back({name, ref});
  return locals;
}

bool QuotationLetter::BuildPrices(const PriceLineStyle& style, QuoteWorkingRows* workings) {
  // The line-item and extras columns grow with their lines, whatever the
  // design says, so that a long list is never cut at the band's height.
  GrowWithText(
      {line_item_qty_, line_item_text_, line_item_prices_, extras_qty_, extras_text_, extras_prices_});
  // So do the price columns (a line a quantity, then the run-on's) and the terms.
  GrowWithText({"LOC:Quantities", "LOC:Net", "LOC:Tax", "LOC:Total", "LOC:UnitPrices", "LOC:Prices",
                "LOC:SellPrices", "CLI:QuoteTerms"});
  ClearTabs();
  PriceLineInputs in;
  in.detailed = Request().DETAILED;
  in.first_quantity_only = args_.first_quantity_only;
  // PriceLineInputs holds only a view of the caption, so the text must stay alive in args_ until
  // the call below returns.
  in.orig_caption = args_.orig_caption;
  in.separate_origination = args_.separate_origination;
  in.request_for_quote = args_.request_for_quote;
  in.supplier_contact = supplier_contact_;
  in.set_printed = Request().SETPRINTED;
  // Positional: quantity, text, prices for the line items, then the same for the extras. All six
  // are plain integers, so a swapped pair would still compile.
  in.controls = {line_item_qty_, line_item_text_, line_item_prices_,
                 extras_qty_,    extras_text_,    extras_prices_};
  in.line_count = [this](std::int32_t control) { return LineCount(control); };
  in.bind_images = [this] { BindImages(); };
  in.workings = workings;
  return BuildQuotePriceLines(style, in, prices_);
}

void QuotationLetter::PrintTabLines(int band) {
  const std::string title(Clip(dict::QTE.Title.view()));
  // Each tab prints a line of its own below: the two columns are not composed.
  AssignDocumentTabs("QTE", dict::QTE.QuoteID, title, dict::QTE.JobTypeID, {.columns = false});
  SetTabLine(ModuleTranslator().TranslateString("Title:"), title);
  PrintBand(band);

  // A run that keeps its tab walks reads the tabs and links once (rows
  // read whole only): later estimates have the rows put back as found.
  TabWalksKept* kept = TabWalksKept::Current();
  // Copies the whole record buffer and its row number. A partially read record is refused, since
  // putting it back later would pass for a complete row.
  auto keep = [](classlib::FileManager& fm, TabWalksKept::Row& row) {
    if (fm.File().Partial()) return false;
    const auto buffer = fm.Buffer();
    row = {{buffer.begin(), buffer.end()}, fm.File().CurrentRow()};
    return true;
  };
  auto recall = [](classlib::FileManager& fm, const TabWalksKept::Row& row) {
    fm.File().Recall(row.image, row.row);
  };
  auto fetch_tab = [&](std::int32_t tab_id) {
    dict::TAB.TabID = tab_id;
    if (kept)
      if (const auto found = kept->tabs_by_id.find(tab_id); found != kept->tabs_by_id.end()) {
        recall(dict::Access::TABS, found->second);
        return true;
      }
    if (!Fetched(dict::Access::TABS, dict::TAB_TabIDKey)) return false;
    if (TabWalksKept::Row row; kept && keep(dict::Access::TABS, row)) kept->tabs_by_id.emplace(tab_id, row);
    return true;
  };
  // The tab's text as the estimate's tab walk above read it, else read now.
  auto fetch_text = [&](std::int32_t tab_id) {
    // The kept texts serve only when they were read for an estimate and for this very QuoteID; a
    // tab missing from them is still looked up in the file.
    if (kept && kept->texts.quote && kept->texts.record == dict::QTE.QuoteID)
      if (const auto found = kept->texts.by_tab.find(tab_id); found != kept->texts.by_tab.end()) {
        // Row 0 marks a tab already known to have no text here, so the answer is given without a
        // read.
        if (found->second.row == 0) return false;
        recall(dict::Access::TABTEXT, found->second);
        return true;
      }
    return Fetched(dict::Access::TABTEXT, dict::TXT_QuoteIDTabIDKey);
  };
  auto line = [&](std::int32_t tab_id, std::string prompt, std::string name) {
    if (!fetch_tab(tab_id) || dict::TAB.Document != 1) return;
    // Both key fields must be set before fetch_text, whose file read finds the text by them.
    dict::TXT.QuoteID = dict::QTE.QuoteID;
    dict::TXT.TabID = tab_id;
    if (!fetch_text(tab_id)) return;
    if (Clip(prompt).empty()) prompt = std::string(Clip(dict::TAB.Prompt.view()));
    // The heading is the link's prompt, else the tab's prompt, else a name with a colon. With both
    // prompts blank, no link name and a tab named "Finish", it becomes "Finish:"; the colon is
    // added only in this last case.
    if (Clip(prompt).empty()) prompt = std::string(Clip(name.empty() ? dict::TAB.Name.view() : name)) + ":";
    SetTabLine(Clip(prompt), Clip(dict::TXT.TextValue.view()));
    PrintBand(band);
  };
  const std::int32_t type = dict::QTE.JobTypeID;
  if (kept)
    if (const auto walked = kept->line_walks.find(type); walked != kept->line_walks.end()) {
      const TabWalksKept::LineWalk& w = walked->second;
      // The buffers are first put back as the original walk left them, so a replayed estimate
      // starts its lines from the same record state as a freshly walked one.
      if (w.links_walked) recall(dict::Access::TABLINKS, w.links_end);
      if (w.tabs_walked) recall(dict::Access::TABS, w.tabs_end);
      for (const TabWalksKept::Line& l : w.lines) line(l.tab, l.prompt, l.name);
      return;
    }
  // The job type's own tabs in its order, else every tab in sequence.
  TabWalksKept::LineWalk walk;
  bool whole = true;
  if (type != 0) {
    auto& links = dict::Access::TABLINKS;
    dict::TABL.JobTypeID = type;
    dict::TABL.Sequence = 0;
    if (links.SetKeyFrom(dict::TABL_JobTypeIDSeqKey) == lvl::Benign)
      while (links.Next() == lvl::Benign && dict::TABL.JobTypeID == type)
        walk.lines.push_back({dict::TABL.TabID, std::string(Clip(dict::TABL.Prompt.view())),
                              std::string(Clip(dict::TABL.Name.view()))});
    walk.links_walked = true;
    whole = keep(links, walk.links_end) && whole;
  }
  // Also reached when a job type is set but has no linked tabs, not only for job type 0.
  if (walk.lines.empty()) {
    auto& t = dict::Access::TABS;
    dict::TAB.Sequence = 1;
    if (t.SetKeyFrom(dict::TAB_SequenceKey) == lvl::Benign)
      while (t.Next() == lvl::Benign) walk.lines.push_back({dict::TAB.TabID, "", ""});
    walk.tabs_walked = true;
    // The copy is made before the && so that it happens even if an earlier one was refused.
    whole = keep(t, walk.tabs_end) && whole;
  }
  // Printing waits until the walk is complete, because each line fetches its tab through the same
  // TABS file and buffer the walk uses.
  for (const TabWalksKept::Line& l : walk.lines) line(l.tab, l.prompt, l.name);
  // Kept under the job type, and only if each end record was copied whole; otherwise the next
  // estimate of this type walks the files again.
  if (kept && whole) kept->line_walks.emplace(type, std::move(walk));
}

}  // namespace tv::lib
