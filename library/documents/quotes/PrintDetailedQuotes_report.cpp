// The detailed quotation on the document frame: its DocumentSpec rows, its fetches,
// its texts and its bands. Everything else is the frame's.
#include "library/documents/quotes/PrintDetailedQuotes_report.h"

#include <array>
#include <deque>
#include <map>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/quotes/price_lines.h"
#include "library/documents/quotes/quotation_letter.h"
#include "library/framework/OrderPDFCRMLink_report.h"
#include "library/framework/QuoteLineItems_report.h"
#include "library/framework/exports.h"
#include "library/framework/kind_tools.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_catalogue.h"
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

FrameSpec QuoteFrame(std::string procedure, std::string report_title, DocumentTwin twin) {
  FrameSpec s;
  s.procedure = procedure;
  s.type_name = "Detailed quotes";
  s.way = DesignWay::Standard;
  s.bands = ShellBands{kPageForm, kPageHeader, kPageFooter, {}};
  for (int b = kHeader; b <= kFooter; ++b) s.bands.details.push_back(b);
  s.detail_band = kHeader;
  s.resource = "report$PrintDetailedQuotes_report";
  s.previewer.procedure = procedure;
  s.previewer.report_title = std::move(report_title);
  s.previewer.options = twin == DocumentTwin::Pdf ? std::array<std::uint8_t, 6>{18, 0, 25, 132, 128, 123}
                                                  : std::array<std::uint8_t, 6>{18, 0, 25, 128, 128, 114};
  s.printer_memory = twin == DocumentTwin::Printed;
  s.print_destination = twin == DocumentTwin::Printed;
  // The shared structure's progress window is the printed twin's; the PDF
  // twin's has a title of its own.
  if (twin == DocumentTwin::Pdf) s.progress_caption = "Progress...";
  if (twin == DocumentTwin::Pdf) {
    s.output.pdf_title = "Quote letter";
    s.output.pdf_subject = procedure;
    s.output.pdf_keywords = "Quote letter";
  } else {
    s.output.pdf_title = "Estimate letter";
    s.output.pdf_subject = "PrintLetters";
    s.output.pdf_keywords = "Estimate letter";
  }
  s.output.pdf_author = "Tolvan";
  s.output.spreadsheet_stem = "Quote";
  s.catalogue = QuoteCatalogue();
  return s;
}

DocumentSpec QuoteDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  DocumentSpec d;
  d.frame = QuoteFrame(pdf ? "PDFDetailedQuotes" : "PrintDetailedQuotes",
                       pdf ? "PDFDetailedQuotes" : "PrintDetailedQuote", twin);
  ApplyDocumentRows(d, d.frame.procedure);
  // A quotation letter takes FILENAME as its PDF's path, the printed one's
  // too (a batch is refused it).
  d.reads_file_name = true;
  d.files = {"QUOTES", "WORKINGALIAS", "TOLVAN", "ACTIVITY", "DEFAULTS", "TAGFILE_", "SECTIONS", "WORKINGS",
             "NOTES", "TABS", "TABLINKS", "TABTEXT", "SPECTEXT", "JOBTYPE", "CLIENT", "CONTACT", "SUPPLIER",
             "LAYOUTSET", "ORDERALIAS", "OPPORTUNITY", "CAMPAIGN", "TAXRATES", "ATTACHMENTS", "CRMLINKS",
             "COMPANY", "WEBTASK",
             // Read by the price lines, the line items and the CRM link for
             // every estimate: open for the run, not once per estimate.
             "LABOUR", "MATERIAL", "OUTWORK", "CURRENCY", "SSEC::USER", "ORDERS", "SYCONF"};
  d.qualify_reads = {"QTE:ClientID", "QTE:JobType", "QTE:JobTypeID"};
  d.own_method = "QTE:RespondBy";
  d.own_method_elsewhere = pdf ? "Print" : "";
  d.design = DocumentDesign::CallersElseStandard;
  // The stamp, the web task (from the document's row) and the CRM link
  // (the estimate's activities and number) read the estimate alone.
  d.related_after_output = false;
  // The quotation batch's letter merge reads the estimate, its contact,
  // currency and specification as the letter printed them.
  d.printed_buffers = {"QUOTES", "CONTACT", "CURRENCY", "SPECTEXT", "CLIENT"};
  return d;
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
    const std::int32_t fallback = request_.SAVEDLAYOUT != 0 ? request_.SAVEDLAYOUT : StartingDesign();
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
    if (!set && job_design == 0 && differs(request_.SAVEDLAYOUT)) return {request_.SAVEDLAYOUT, true};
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
    read_rows_.clear();
    std::vector<KeptWorking> extras;
    const std::int32_t quote = dict::QTE.QuoteID;
    if (dict::QTE.NoSections >= 1) {
      // The estimate's sections as the walk read them, each put back for its
      // header and again for its footer (its workings walk in between).
      std::vector<KeptRow> sections;
      auto& s = dict::Access::SECTIONS;
      const auto reads = SectionReads();
      for (auto rows = EstimateRows(s, dict::QTS_QuoteIDSeqKey, quote, reads); rows.Next();)
        sections.push_back(Keep(s, reads));
      for (const KeptRow& kept : sections) {
        Recall(s, kept);
        const std::int32_t section = dict::QTS.SectionID;
        dict::Access::NOTES.Clear();
        dict::NTE.ParentType = "QTS";
        dict::NTE.ParentID = section;
        dict::NTE.Class = "";
        if (dict::Access::NOTES.SetKeyFrom(dict::NTE_ParentTypeParentIDClassKey) != lvl::Benign ||
            dict::Access::NOTES.Next() != lvl::Benign || Clip(dict::NTE.ParentType.view()) != "QTS" ||
            dict::NTE.ParentID != section)
          dict::Access::NOTES.Clear();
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

  // A row as a walk read it: the walk ends before any band prints (a
  // group's roll-up walks the workings itself), and each row is put back as
  // read rather than fetched again.
  using KeptRow = QuoteWorkingRows::Row;
  static KeptRow Keep(classlib::FileManager& fm, std::shared_ptr<const data::ReadSet> read = nullptr) {
    const auto buffer = fm.Buffer();
    return {fm.File().CurrentRow(), {buffer.begin(), buffer.end()}, std::move(read)};
  }
  static void Recall(classlib::FileManager& fm, const KeptRow& kept) {
    fm.File().Recall(kept.image, kept.row, kept.read);
  }
  // What the letter reads of its sections and of its workings: the fields
  // its design prints, and those its own steps read (the line items, the
  // sections, the roll-up of a group). The walks that keep them load these,
  // not every field of every row. One set a design: a run that switches
  // designs reuses each design's, and with it the statements made for it.
  struct DesignReads {
    std::shared_ptr<const data::Schema> schema;
    std::map<std::int32_t, std::shared_ptr<const data::ReadSet>> by_design;
  };
  std::shared_ptr<const data::ReadSet> ReadsFor(DesignReads& made, classlib::FileManager& fm,
                                                std::initializer_list<std::string_view> own) {
    if (made.schema != fm.File().schema_ptr()) made = {fm.File().schema_ptr(), {}};
    auto& read = made.by_design[dict::R_D.DesignNumber];
    if (!read) {
      std::vector<FieldRef> used = FieldsTheRunReads();
      for (std::string_view label : own) used.push_back(dict::FindFieldRef(label));
      read = fm.File().ReadSetFor(used);
    }
    return read;
  }
  std::shared_ptr<const data::ReadSet> SectionReads() {
    return ReadsFor(section_rows_, dict::Access::SECTIONS, {"QTS:QuoteID", "QTS:Sequence", "QTS:SectionID"});
  }
  std::shared_ptr<const data::ReadSet> WorkingReads() {
    return ReadsFor(working_rows_, dict::Access::WORKINGS,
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
  // A working as kept: by the line items' walk, or read here (read_rows_).
  using KeptWorking = const KeptRow*;
  static void RecallWorking(KeptWorking working) { Recall(dict::Access::WORKINGS, *working); }
  KeptWorking KeepRead() { return &read_rows_.emplace_back(Keep(dict::Access::WORKINGS)); }
  // A section's workings in the order of its key. The walk reads each row's
  // key and id only: a row the line items' walk kept for this estimate is
  // put back as kept, any other is read whole.
  std::vector<KeptWorking> SectionWorkings(std::int32_t section) {
    auto& w = dict::Access::WORKINGS;
    if (!section_reads_ || section_reads_schema_ != w.File().schema_ptr()) {
      const FieldRef key[] = {dict::FindFieldRef("QTW:SectionID")};
      section_reads_ = w.File().ReadSetFor(key);
      section_reads_schema_ = w.File().schema_ptr();
    }
    const bool reuse = quote_workings_.walked && quote_workings_.quote == dict::QTE.QuoteID;
    std::vector<KeptWorking> kept;
    w.Clear();
    dict::QTW.SectionID = section;
    if (w.SetKeyFrom(dict::QTW_SectionIDKey, section_reads_) == lvl::Benign)
      while (w.Next() == lvl::Benign && dict::QTW.SectionID == section) {
        if (const KeptRow* walked = reuse ? FindKept(w.File().CurrentRow()) : nullptr)
          kept.push_back(walked);
        else if (w.File().Complete().ok())
          kept.push_back(KeepRead());
      }
    // Nothing of the row after the section's last stays in the buffer.
    w.Clear();
    return kept;
  }
  const KeptRow* FindKept(std::int64_t row) const {
    for (const auto& r : quote_workings_.rows)
      if (r.row == row) return &r;
    return nullptr;
  }
  // The estimate's workings in sequence: as the line items' walk kept them
  // for this estimate (the buffer put back as that walk left it), else walked.
  std::vector<KeptWorking> QuoteWorkings(std::int32_t quote) {
    std::vector<KeptWorking> kept;
    if (quote_workings_.walked && quote_workings_.quote == quote) {
      for (const auto& r : quote_workings_.rows) kept.push_back(&r);
      dict::Access::WORKINGS.File().Recall(quote_workings_.end.image, quote_workings_.end.row);
      return kept;
    }
    auto& w = dict::Access::WORKINGS;
    w.Clear();
    for (auto rows = EstimateRows(w, dict::QTW_QuoteIDSequenceKey, quote); rows.Next();)
      kept.push_back(KeepRead());
    return kept;
  }

  QuoteWorkingRows quote_workings_;
  std::deque<KeptRow> read_rows_;                       // workings read by PrintSections, for this estimate
  std::shared_ptr<const data::ReadSet> section_reads_;  // a section's workings by key and id
  std::shared_ptr<const data::Schema> section_reads_schema_;
  DesignReads section_rows_, working_rows_;  // what the kept sections and workings load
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

}  // namespace print_detailed_quotes

std::string PDFDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                              std::string_view orig_caption, std::uint8_t separate_origination,
                              std::uint8_t request_for_quote, std::string_view) {
  print_detailed_quotes::DetailedQuote frame(
      DocumentTwin::Pdf, request,
      print_detailed_quotes::ArgsOf(first_quantity_only, orig_caption, separate_origination,
                                    request_for_quote));
  return frame.RunDocument();
}

void PrintDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                         std::string_view orig_caption, std::uint8_t separate_origination,
                         std::uint8_t request_for_quote, std::string_view) {
  print_detailed_quotes::DetailedQuote frame(
      DocumentTwin::Printed, request,
      print_detailed_quotes::ArgsOf(first_quantity_only, orig_caption, separate_origination,
                                    request_for_quote));
  frame.RunDocument();
}

FrameSpec DetailedQuoteFrame(bool pdf) {
  const print_detailed_quotes::DetailedQuote frame(pdf ? DocumentTwin::Pdf : DocumentTwin::Printed,
                                                   OutputRequest{}, {});
  return frame.Spec();
}

namespace print_detailed_quotes {
const Registration kPdf = ExportedTwin<&PDFDetailedQuotes>("PDFDetailedQuotes");
const Registration kPrinted = ExportedTwin<&PrintDetailedQuotes>("PrintDetailedQuotes");
}  // namespace print_detailed_quotes

}  // namespace tv::lib
