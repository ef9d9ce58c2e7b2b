// The proposal letter on the document frame: its DocumentSpec rows, its
// fetches, its design rule, its line walk and the estimates' stamps after
// output. Everything else is the frame's.
#include "library/documents/proposals/PrintProposals_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "library/documents/design_rules.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_steps.h"
#include "library/documents/quotes/price_lines.h"
#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"

namespace tv::lib {

namespace print_proposals {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The shell: page header 1 (with the tab-text control 2, which a design
// replaces), the three details 3 to 5, page footer 6, form 7.
enum Band : int { kPageHeader = 1, kHeader = 3, kDetail = 4, kFooter = 5, kPageFooter = 6, kPageForm = 7 };

// The placeholders the price lines hand their control to (the tab columns'
// are the frame's: the shell's tab_columns).
constexpr std::array<std::string_view, 6> kPlaceholders{"LOC:EXTRASQTY",      "LOC:EXTRASTEXT",
                                                        "LOC:EXTRASPRICES",   "LOC:LINEITEMTEXT",
                                                        "LOC:LINEITEMPRICES", "LOC:LINEITEMQTY"};

CatalogueSpec MakeCatalogue(bool pdf) {
  CatalogueSpec c;
  c.leading = TabColumnRows();
  const std::vector<std::string> tabs = pdf ? std::vector<std::string>{"LOC:TabText", "LOC:TabPrompts"}
                                            : std::vector<std::string>{"LOC:TabPrompts", "LOC:TabText"};
  for (const char* l :
       {"GLO:Date",     "GLO:Time",        "CMPY:CompanyLogo", "LOC:Prices",     "LOC:Quantities",
        "CON:Name",     "CON:Salutation",  "CON:Position",     "CON:Email",      "CON:Tel",
        "CON:Fax",      "CLI:Email",       "CLI:Tel1",         "CLI:Fax",        "SUser_:Signature",
        "CUR:Currency", "CUR:Description", "CUR:Symbol",       "CUR:SellRate",   "LOC:Tax",
        "LOC:Total",    "QTE:ImageFile",   "LOC:UnitPrices",   "LOC:OrigPhrase", "LOC:Signature"})
    c.leading.emplace_back(l);
  c.leading.insert(c.leading.end(), tabs.begin(), tabs.end());
  for (const char* l :
       {"LOC:ExtrasText", "LOC:ExtrasPrices", "LOC:LineItemText", "LOC:LineItemPrices", "CMPY:CompanyLogo"})
    c.leading.emplace_back(l);
  for (const char* f : {"ITEMS", "QUOTES", "SSEC::USER", "HEADER", "ORDERS"}) c.blocks.push_back({f, {}});
  if (pdf) c.blocks.push_back({"CURRENCY", {}});
  for (const char* f : {"CAMPAIGN", "OPPORTUNITY", "CLIENT", "SPECTEXT"}) c.blocks.push_back({f, {}});
  if (pdf) c.blocks.push_back({"TABTEXT", {"TXT:TextValue"}});
  for (const char* f : {"SYCONF", "COMPANY"}) c.blocks.push_back({f, {}});
  return c;
}

DocumentSpec MakeDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return TwinSpec(pdf ? "PDFProposals" : "PrintProposals",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {kHeader, kDetail, kFooter}}, kHeader,
                   ProposalCatalogue(pdf), true});
}

// The estimates a proposal names, each once, in line order.
std::vector<std::int64_t> ProposalEstimates(std::int32_t header) {
  std::vector<std::int64_t> quotes;
  for (const DocumentItem& item : DocumentItems(header))
    if (item.quote != 0 && std::find(quotes.begin(), quotes.end(), item.quote) == quotes.end())
      quotes.push_back(item.quote);
  return quotes;
}

struct ProposalArgs {
  std::uint8_t first_quantity_only = 0;
  std::string orig_caption;
  std::uint8_t separate_origination = 0;
};

class Proposal final : public DocumentFrame {
 public:
  Proposal(DocumentTwin twin, const OutputRequest& request, ProposalArgs args)
      : DocumentFrame(MakeDocument(twin), request), args_(std::move(args)) {
    for (std::string_view name : kPlaceholders) AddSpecialName({name, Placeholder(name)});
  }

 protected:
  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    // One proposal's records only: nothing of the previous proposal stays.
    const auto& h = dict::HDR;
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", h.ClientID, dict::CLI_ClientIDKey);
    FetchOrClear(dict::Access::CONTACT, "CON:ContactID", h.ContactID, dict::CON_ContactIDKey);
    FetchOrClear(dict::Access::COMPANY, "CMPY:CompanyNo", h.CompanyNo, dict::CMPY_CompanyNoKey);
    LoadDocumentCurrency(h.Currency.view());
    // The proposal's user signs its header; each estimate's signatory its own block.
    LoadSender();
    // The terms the footer prints.
    ClientTermsOrDefault();
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // A client's layout set that is gone is no layout set; the client is
    // not written.
    const bool set = LoadLayoutSet(dict::CLI.LayoutSetID);
    std::optional<std::int32_t> saved;
    // A set's design that is gone falls back on the default layout: the
    // rules read the saved design this choice settles.
    OutputRequest settled = Request();
    if (set) {
      saved = static_cast<std::int32_t>(settled.DEFAULTLAYOUT);
      settled.SAVEDLAYOUT = *saved;
    }
    DesignFacts facts;
    facts.layout_set = set;
    const std::int32_t design = RuleDesign("proposals", facts, settled);
    return {.design = design != dict::R_D.DesignNumber ? design : 0, .direct = false, .saved = saved};
  }

  DocumentTexts ComputeTexts() override {
    ClearTexts();
    return {.prepares_mail = Document().twin_row.twin == DocumentTwin::Pdf};
  }

  void PrintBands() override {
    PrintBand(kHeader);
    for (const DocumentItem& item : DocumentItems(dict::HDR.HeaderID)) {
      FetchOrClear(dict::Access::ITEMS, "ITM:ItemID", item.item, dict::ITM_ItemIDKey);
      FetchOrClear(dict::Access::ORDERS, "ORD:OrderID", item.job, dict::ORD_OrderIDKey);
      // A line whose estimate is gone prints nothing; the others print.
      if (!FetchOrClear(dict::Access::QUOTES, "QTE:QuoteID", item.quote, dict::QTE_QuoteIDKey)) continue;
      PriceEstimate();
      FetchOrClear(dict::Access::SPECTEXT, "SPTXT:QuoteID", dict::QTE.QuoteID, dict::SPTXT_QuoteIDKey);
      FetchOrClear(dict::Access::OPPORTUNITY, "OPP:OpportunityID", dict::QTE.OpportunityID,
                   dict::OPP_OpportunityIDKey);
      FetchOrClear(dict::Access::CAMPAIGN, "CAM:CampaignID", dict::QTE.CampaignID, dict::CAM_CampaignIDKey);
      PrintBand(kDetail);
    }
    PrintBand(kFooter);
  }

  void FillRow(DocumentRow& row) override { row.web_enabled = dict::CLI.WebEnable; }

  // The estimates follow their letter: stamped once its PDF is written,
  // each once however many lines name it, read afresh and with the stamp's
  // fields alone (what the letter converted for its pages is never saved).
  void AfterDocument(const DocumentRow& row) override {
    if (!Stamps()) return;
    static constexpr std::array<std::string_view, 4> kStamp{"QTE:Printed", "QTE:PrintedDate",
                                                            "QTE:PrintedTime", "QTE:PrintedBy"};
    for (const std::int64_t quote : ProposalEstimates(row.record_id)) {
      if (!FetchOrClear(dict::Access::QUOTES, "QTE:QuoteID", static_cast<std::int32_t>(quote),
                        dict::QTE_QuoteIDKey)) {
        // Gone meanwhile: nothing to stamp; a read that failed otherwise
        // leaves an estimate of the written letter unstamped.
        if (dict::Access::QUOTES.LastFailed())
          Errors().Throw(lvl::Program,
                         Spec().procedure + ": " + row.file_name +
                             " is written, but an estimate it names could not be read to be stamped: " +
                             dict::Access::QUOTES.LastErrorText());
        continue;
      }
      dict::QTE.Printed = 1;
      dict::QTE.PrintedDate = Today();
      dict::QTE.PrintedTime = Clock();
      dict::QTE.PrintedBy = std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())).substr(0, 3);
      dict::GLO::THREADED.UpdateFlag = 1;
      dict::Access::QUOTES.TryUpdateFields(kStamp);
      dict::GLO::THREADED.UpdateFlag = 0;
    }
  }

  // A proposal's mail carries the attachments of every estimate it names.
  void DocumentAttachments(DocumentMail& mail) override {
    const std::vector<std::int64_t> quotes = ProposalEstimates(dict::HDR.HeaderID);
    CollectAttachments(mail, quotes);
  }

  // A printed proposal takes the standing list with it, not its estimates' files.
  void PrintDocumentAttachments(DocumentMail& mail) override { PrintStandingAttachments(mail); }

  int AskPreview() override {
    const int level = DocumentFrame::AskPreview();
    // The design remembered for the next run, and left for the next report
    // on this thread, is the one the run chose: never a client's set design.
    if (StartingDesign() != 0 && dict::R_D.DesignNumber != StartingDesign()) {
      dict::R_D.DesignNumber = StartingDesign();
      if (!Fetched(dict::Access::R_DESIGN, dict::R_D_DesignNumberKey))
        dict::R_D.DesignNumber = StartingDesign();
    }
    return level;
  }

  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> locals = TabLocals();
    locals.push_back({"LOC:Prices", RefOf(prices_text_)});
    locals.push_back({"LOC:Quantities", RefOf(quantities_)});
    locals.push_back({"LOC:Signature", RefOf(signature_)});
    for (auto& [name, ref] : PriceLineFields(prices_))
      if (name != "LOC:Prices" && name != "LOC:Quantities" && name != "LOC:Signature")
        locals.push_back({name, ref});
    return locals;
  }

 private:
  std::int32_t* Placeholder(std::string_view name) {
    if (name == "LOC:EXTRASQTY") return &controls_.extras_qty;
    if (name == "LOC:EXTRASTEXT") return &controls_.extras_text;
    if (name == "LOC:EXTRASPRICES") return &controls_.extras_prices;
    if (name == "LOC:LINEITEMTEXT") return &controls_.line_item_text;
    if (name == "LOC:LINEITEMPRICES") return &controls_.line_item_prices;
    return &controls_.line_item_qty;
  }

  void ClearTexts() {
    ClearTabs();
    prices_ = {};
    quantities_ = "";
    prices_text_ = "";
    signature_ = "";
  }

  // The estimate in the buffer into the texts its block prints.
  void PriceEstimate() {
    const RecordTabs tabs = TabColumnsRequest();
    GrowWithText({controls_.line_item_qty, controls_.line_item_text, controls_.line_item_prices,
                  controls_.extras_qty, controls_.extras_text, controls_.extras_prices, tabs.values_control,
                  tabs.prompts_control});
    ClearTexts();
    PriceLineInputs in;
    in.detailed = Request().DETAILED;
    in.first_quantity_only = args_.first_quantity_only;
    in.orig_caption = args_.orig_caption;
    in.separate_origination = args_.separate_origination;
    in.controls = controls_;
    in.line_count = [this](std::int32_t control) { return LineCount(control); };
    // The signatory is fetched by the time the image controls are bound:
    // the signature is set first, so its picture control shows it.
    in.bind_images = [this] {
      signature_ = dict::SUser_.Signature.view();
      BindImages();
    };
    in.tab_values = tabs.values;
    in.tab_values_control = tabs.values_control;
    in.tab_prompts = tabs.prompts;
    in.tab_prompts_control = tabs.prompts_control;
    BuildQuotePriceLines(kProposalPrices, in, prices_);
    quantities_ = prices_.Quantities.view();
    prices_text_ = prices_.Prices.view();
  }

  ProposalArgs args_;
  PriceLineControls controls_;
  PriceLineOutputs prices_;
  FString<300> quantities_;   // LOC:Quantities
  FString<301> prices_text_;  // LOC:Prices
  CString<257> signature_;    // LOC:Signature
};

ProposalArgs ArgsOf(std::uint8_t first_quantity_only, std::string_view orig_caption,
                    std::uint8_t separate_origination) {
  return {first_quantity_only, std::string(orig_caption), separate_origination};
}

}  // namespace print_proposals

const CatalogueSpec& ProposalCatalogue(bool pdf) {
  static const CatalogueSpec pdf_spec = print_proposals::MakeCatalogue(true);
  static const CatalogueSpec printed_spec = print_proposals::MakeCatalogue(false);
  return pdf ? pdf_spec : printed_spec;
}

std::string PDFProposals(const OutputRequest& request, std::uint8_t first_quantity_only,
                         std::string_view orig_caption, std::uint8_t separate_origination, std::string_view) {
  print_proposals::Proposal frame(
      DocumentTwin::Pdf, request,
      print_proposals::ArgsOf(first_quantity_only, orig_caption, separate_origination));
  return frame.Run();
}

void PrintProposals(const OutputRequest& request, std::uint8_t first_quantity_only,
                    std::string_view orig_caption, std::uint8_t separate_origination, std::string_view) {
  print_proposals::Proposal frame(
      DocumentTwin::Printed, request,
      print_proposals::ArgsOf(first_quantity_only, orig_caption, separate_origination));
  frame.Run();
}

FrameSpec ProposalFrame(bool pdf) {
  const print_proposals::Proposal frame(pdf ? DocumentTwin::Pdf : DocumentTwin::Printed, OutputRequest{}, {});
  return frame.Spec();
}

namespace print_proposals {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFProposals, &PrintProposals>("PDFProposals", "PrintProposals");
}  // namespace print_proposals

}  // namespace tv::lib
