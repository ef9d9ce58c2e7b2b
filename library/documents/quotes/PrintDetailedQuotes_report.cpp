// The detailed quotation, a quotation letter: its twins' shell and catalogue,
// the estimates it prints (IsDetailedQuoteStyle), the design the layout set or
// the job type names, its prices and its bands (the tabs, the sections with
// their notes and workings, the workings outside sections, the extras). What
// every letter does is quotation_letter.h's; the rest is the frame's.
#include "library/documents/quotes/PrintDetailedQuotes_report.h"

#include <array>
#include <vector>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "library/documents/QuoteLineItems_report.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_kept_rows.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/quotes/price_lines.h"
#include "library/documents/quotes/quotation_letter.h"
#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"

namespace tv::lib {
namespace print_detailed_quotes {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The shell's bands: page header 1, the twelve details 2 to 13, page footer
// 14, form 15.
enum Band : int {
  kPageHeader = 1,
  kHeader = 2,
  kTabText,
  kSectionHeader,
  kSectionWorkings,
  kSectionFooter,
  kWorkingsHeader,
  kWorking,
  kWorkingsFooter,
  kExtrasHeader,
  kExtra,
  kExtrasFooter,
  kFooter,
  kPageFooter = 14,
  kPageForm = 15,
};

// The catalogue as data: the tab columns and globals, the procedure's
// price texts, the entries placed first, its tab texts, then the records.
const CatalogueSpec& QuoteCatalogue() {
  static const CatalogueSpec spec = [] {
    CatalogueSpec c;
    c.leading = TabColumnRows();
    for (const char* l : {"GLO:Date",
                          "GLO:Time",
                          "GLO:LoginUser",
                          "LOC:OrigPhrase",
                          "LOC:Signature",
                          "LOC:SellingPrice[1]",
                          "LOC:SellingPrice[2]",
                          "LOC:SellingPrice[3]",
                          "LOC:SellingPrice[4]",
                          "LOC:SellingPrice[5]",
                          "LOC:Quantities",
                          "LOC:UnitPrices",
                          "LOC:Prices",
                          "LOC:Net",
                          "LOC:Tax",
                          "LOC:Total",
                          "SUser_:Signature",
                          "CON:Name",
                          "CON:Salutation",
                          "CON:Tel",
                          "CON:Fax",
                          "CON:Email",
                          "CON:Position",
                          "CUR:Symbol",
                          "CUR:SellRate",
                          "CUR:Description",
                          "QTE:ImageFile",
                          "LOC:TabPrompts",
                          "LOC:TabText",
                          "LOC:LineItemQty",
                          "LOC:LineItemText",
                          "LOC:LineItemPrices",
                          "LOC:ExtrasQty",
                          "LOC:ExtrasText",
                          "LOC:ExtrasPrices",
                          "LOC:SellPrices",
                          "LOC:UnitLabel"})
      c.leading.emplace_back(l);
    c.blocks = {{"QUOTES", {}},
                {"SSEC::USER", {}},
                {"CLIENT", {}},
                {"CONTACT", {}},
                {"WORKINGS", {}},
                {"SPECTEXT",
                 {"SPTXT:Size", "SPTXT:Brief", "SPTXT:Prepress", "SPTXT:Proof", "SPTXT:Printing",
                  "SPTXT:Finishing", "SPTXT:Materials", "SPTXT:Delivery", "SPTXT:Private", "SPTXT:Special",
                  "SPTXT:Notes", "SPTXT:Other"}},
                {"TABTEXT", {"TXT:TextValue"}},
                {"SECTIONS", {}},
                {"NOTES", {}},
                {"SYCONF", {}},
                {"COMPANY", {}}};
    return c;
  }();
  return spec;
}

// The layout set's three quotation designs and the job type's.
constexpr std::string_view kRfqDesign = "LYT:QuoteLayout";
constexpr std::string_view kDetailedDesign = "LYT:DetailedQuoteLayout2";
constexpr std::string_view kSupplierDesign = "LYT:RFQLayout";

DocumentSpec QuoteDocument(DocumentTwin twin) {
  ShellBands bands{kPageForm, kPageHeader, kPageFooter, {}};
  for (int b = kHeader; b <= kFooter; ++b) bands.details.push_back(b);
  return TwinSpec(twin == DocumentTwin::Pdf ? "PDFDetailedQuotes" : "PrintDetailedQuotes",
                  {std::move(bands), kHeader, QuoteCatalogue(), true});
}

}  // namespace print_detailed_quotes

bool IsDetailedQuoteStyle(std::string_view client_style, std::string_view job_type,
                          std::string_view job_type_style, std::string_view default_style) {
  const std::string client = Upper(Clip(client_style));
  if (client == "DETAILED") return true;
  if (client != "JOBTYPE") return false;
  if (Clip(job_type).empty()) return Upper(Clip(default_style)) == "DETAILED";
  const std::string type = Upper(Clip(job_type_style));
  return type == "CUSTOM" || type == "DETAILED";
}

namespace print_detailed_quotes {

class DetailedQuote final : public QuotationLetter {
 public:
  DetailedQuote(DocumentTwin twin, const OutputRequest& request, DetailedQuoteArgs args)
      : QuotationLetter(QuoteDocument(twin), request, std::move(args)) {}

 protected:
  bool Qualifies() override {
    if (Clip(dict::QTE.JobType.view()).empty()) {
      dict::Access::JOBTYPE.Clear();
    } else {
      dict::TYP.JobTypeID = dict::QTE.JobTypeID;
      Fetched(dict::Access::JOBTYPE, dict::TYP_JobTypeIDKey);
    }
    dict::CLI.ClientID = dict::QTE.ClientID;
    if (!Fetched(dict::Access::CLIENT, dict::CLI_ClientIDKey)) return false;
    return IsDetailedQuoteStyle(dict::CLI.QuoteStyle.view(), dict::QTE.JobType.view(),
                                dict::TYP.QuoteStyle.view(), dict::DEF.QuoteStyle.view());
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // The layout set of the supplier (a request for quotation) or the client.
    const bool supplier = SupplierRequest();
    // A layout set that is gone is no layout set; the owner's row is not written.
    const bool set = LoadLayoutSet(supplier ? static_cast<std::int32_t>(dict::SUP.LayoutSetID)
                                            : static_cast<std::int32_t>(dict::CLI.LayoutSetID));
    const std::int32_t loaded = dict::R_D.DesignNumber;
    auto design = [](std::string_view label) { return LayoutSetDesign(label); };
    auto differs = [&](std::int32_t d) { return d != 0 && d != loaded; };
    // With nothing named for this estimate, the run's own design: never the
    // one an earlier estimate's layout set chose for its client.
    const std::int32_t fallback = Request().SAVEDLAYOUT != 0 ? Request().SAVEDLAYOUT : StartingDesign();
    if (supplier) {
      if (std::int32_t d = design(kSupplierDesign); d != 0) return {differs(d) ? d : 0, false};
      return {differs(fallback) ? fallback : 0, false};
    }
    const std::string client_style = Upper(Clip(dict::CLI.QuoteStyle.view()));
    // The designs this estimate names, by the first rule whose design is
    // not the loaded one: an estimate whose own design is loaded already
    // keeps it (the next rule may still name another).
    const std::int32_t by_rfq =
        EqualsNoCase(Clip(dict::QTE.QuoteType.view()), "RFQ") ? design(kRfqDesign) : 0;
    const std::int32_t job_design =
        dict::QTE.JobTypeID != 0 ? static_cast<std::int32_t>(dict::TYP.QuoteLayout) : 0;
    const std::int32_t by_job_type =
        client_style == "JOBTYPE" && Upper(Clip(dict::TYP.QuoteStyle.view())) == "DETAILED" ? job_design : 0;
    const std::int32_t by_style = client_style == "DETAILED" ? design(kDetailedDesign) : 0;
    for (std::int32_t d : {by_rfq, by_job_type, by_style})
      if (differs(d)) return {d, false};
    if (!set && job_design == 0 && differs(Request().SAVEDLAYOUT)) return {Request().SAVEDLAYOUT, true};
    // An estimate that names no design of its own never prints in the one
    // an earlier estimate's client named: it takes the run's own.
    if (by_rfq == 0 && by_job_type == 0 && by_style == 0 && differs(fallback)) return {fallback, false};
    return {};
  }

  DocumentTexts ComputeTexts() override {
    // The workings the line items walk are the ones the letter's own line
    // walk reads next: kept for it (this estimate's only).
    quote_workings_ = {};
    quote_workings_.read = WorkingReads();
    return {.skip = BuildPrices(kDetailedQuotePrices, &quote_workings_)};
  }

  void PrintBands() override {
    PrintBand(kHeader);
    PrintTabs();
    PrintSections();
    PrintBand(kFooter);
  }

  void PrintTabs() { PrintTabLines(kTabText); }

  bool Printable() const { return dict::QTW.Valid == 1 && dict::QTW.PrintLine == 1; }
  void Roll() {
    if (dict::QTW.ParentID == 0 && dict::QTW.HasTasks == 1) SumQuoteWorkings(&quote_workings_);
  }

  void PrintSections() {
    kept_.Forget();
    std::vector<KeptWorking> extras;
    const std::int32_t quote = dict::QTE.QuoteID;
    if (dict::QTE.NoSections >= 1) {
      // The estimate's sections as the walk read them, each put back for its
      // header and again for its footer (its workings walk in between).
      std::vector<KeptRow> sections;
      auto& s = dict::Access::SECTIONS;
      const auto reads = SectionReads();
      for (auto rows = EstimateRows(s, dict::QTS_QuoteIDSeqKey, quote, reads); rows.Next();)
        sections.push_back(KeptRows::Keep(s, reads));
      for (const KeptRow& kept : sections) {
        Recall(s, kept);
        const std::int32_t section = dict::QTS.SectionID;
        auto& notes = dict::Access::NOTES;
        notes.Clear();
        dict::NTE.ParentType = "QTS";
        dict::NTE.ParentID = section;
        dict::NTE.Class = "";
        if (notes.SetKeyFrom(dict::NTE_ParentTypeParentIDClassKey, NoteReads()) != lvl::Benign ||
            notes.Next() != lvl::Benign || Clip(dict::NTE.ParentType.view()) != "QTS" ||
            dict::NTE.ParentID != section)
          notes.Clear();
        PrintBand(kSectionHeader);
        for (KeptWorking working : SectionWorkings(section)) {
          RecallWorking(working);
          if (dict::QTW.Extra == 1) {
            extras.push_back(working);
          } else if (Printable()) {
            Roll();
            PrintBand(kSectionWorkings);
          }
        }
        Recall(s, kept);
        PrintBand(kSectionFooter);
      }
    }
    if (dict::QTE.HasLineItems != 1) return;
    bool header = false;
    for (KeptWorking working : QuoteWorkings(quote)) {
      RecallWorking(working);
      if (dict::QTW.SectionID != 0) continue;
      if (dict::QTW.Extra == 1) {
        extras.push_back(working);
      } else if (Printable()) {
        Roll();
        if (!header) PrintBand(kWorkingsHeader);
        header = true;
        PrintBand(kWorking);
      }
    }
    PrintBand(kWorkingsFooter);
    bool extras_header = false;
    for (KeptWorking working : extras) {
      RecallWorking(working);
      if (!extras_header) PrintBand(kExtrasHeader);
      extras_header = true;
      PrintBand(kExtra);
    }
    if (extras_header) PrintBand(kExtrasFooter);
  }

  // A row as a walk read it, put back for its bands (KeptRows).
  using KeptRow = KeptRows::Row;
  using KeptWorking = KeptRows::Kept;
  static void Recall(classlib::FileManager& fm, const KeptRow& kept) { KeptRows::Recall(fm, kept); }
  static void RecallWorking(KeptWorking working) { Recall(dict::Access::WORKINGS, *working); }
  // What the letter reads of its sections and of its workings: the fields
  // its design prints, and those its own steps read (the line items, the
  // sections, the roll-up of a group).
  std::shared_ptr<const data::ReadSet> ReadsFor(classlib::FileManager& fm,
                                                std::initializer_list<std::string_view> own) {
    return kept_.Reads(
        fm, [this] { return FieldsTheRunReads(); }, own);
  }
  std::shared_ptr<const data::ReadSet> SectionReads() {
    return ReadsFor(dict::Access::SECTIONS, {"QTS:QuoteID", "QTS:Sequence", "QTS:SectionID"});
  }
  // A section's note: what the design prints of it, and the key it is found by.
  std::shared_ptr<const data::ReadSet> NoteReads() {
    return ReadsFor(dict::Access::NOTES, {"NTE:ParentType", "NTE:ParentID", "NTE:Class"});
  }
  std::shared_ptr<const data::ReadSet> WorkingReads() {
    return ReadsFor(dict::Access::WORKINGS,
                    {"QTW:QuoteID",       "QTW:Sequence",      "QTW:WorkingID",     "QTW:ParentID",
                     "QTW:ParentType",    "QTW:SectionID",     "QTW:Extra",         "QTW:Valid",
                     "QTW:PrintLine",     "QTW:HasTasks",      "QTW:Group",         "QTW:Type",
                     "QTW:LabourID",      "QTW:MaterialID",    "QTW:OutworkID",     "QTW:Description",
                     "QTW:Cost1",         "QTW:Cost2",         "QTW:Cost3",         "QTW:Cost4",
                     "QTW:Cost5",         "QTW:Net1",          "QTW:Net2",          "QTW:Net3",
                     "QTW:Net4",          "QTW:Net5",          "QTW:Tax1",          "QTW:Tax2",
                     "QTW:Tax3",          "QTW:Tax4",          "QTW:Tax5",          "QTW:Total1",
                     "QTW:Total2",        "QTW:Total3",        "QTW:Total4",        "QTW:Total5",
                     "QTW:BaseQuantity1", "QTW:BaseQuantity2", "QTW:BaseQuantity3", "QTW:BaseQuantity4",
                     "QTW:BaseQuantity5"});
  }
  // A section's workings in the order of its key: a row the line items'
  // walk kept for this estimate is put back as kept.
  std::vector<KeptWorking> SectionWorkings(std::int32_t section) {
    const bool reuse = quote_workings_.walked && quote_workings_.quote == dict::QTE.QuoteID;
    return kept_.WithValue(dict::Access::WORKINGS, dict::QTW_SectionIDKey, "QTW:SectionID", section,
                           reuse ? &quote_workings_.rows : nullptr);
  }
  // The estimate's workings in sequence.
  std::vector<KeptWorking> QuoteWorkings(std::int32_t quote) {
    return kept_.OfEstimate(dict::Access::WORKINGS, dict::QTW_QuoteIDSequenceKey, quote, quote_workings_);
  }

  QuoteWorkingRows quote_workings_;
  KeptRows kept_;  // the sections and workings this estimate's walks kept
};

DetailedQuoteArgs ArgsOf(std::uint8_t first_quantity_only, std::string_view orig_caption,
                         std::uint8_t separate_origination, std::uint8_t request_for_quote) {
  DetailedQuoteArgs a;
  a.first_quantity_only = first_quantity_only;
  a.orig_caption = orig_caption;
  a.separate_origination = separate_origination;
  a.request_for_quote = request_for_quote;
  return a;
}

// A run of either twin. Every estimate of a job type walks the same tabs:
// read once for the run.
std::string RunTwin(DocumentTwin twin, const OutputRequest& request, DetailedQuoteArgs args) {
  const TabWalksKept tab_walks;
  DetailedQuote frame(twin, request, std::move(args));
  return frame.Run();
}

}  // namespace print_detailed_quotes

std::string PDFDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                              std::string_view orig_caption, std::uint8_t separate_origination,
                              std::uint8_t request_for_quote, std::string_view) {
  return print_detailed_quotes::RunTwin(
      DocumentTwin::Pdf, request,
      print_detailed_quotes::ArgsOf(first_quantity_only, orig_caption, separate_origination,
                                    request_for_quote));
}

void PrintDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                         std::string_view orig_caption, std::uint8_t separate_origination,
                         std::uint8_t request_for_quote, std::string_view) {
  print_detailed_quotes::RunTwin(DocumentTwin::Printed, request,
                                 print_detailed_quotes::ArgsOf(first_quantity_only, orig_caption,
                                                               separate_origination, request_for_quote));
}

FrameSpec DetailedQuoteFrame(bool pdf) {
  const print_detailed_quotes::DetailedQuote frame(pdf ? DocumentTwin::Pdf : DocumentTwin::Printed,
                                                   OutputRequest{}, {});
  return frame.Spec();
}

namespace print_detailed_quotes {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFDetailedQuotes, &PrintDetailedQuotes>("PDFDetailedQuotes", "PrintDetailedQuotes");
}  // namespace print_detailed_quotes

}  // namespace tv::lib
