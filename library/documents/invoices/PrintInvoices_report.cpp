// Sales invoices and credit notes on the document frame: their two
// DocumentSpec rows, their fetches, the conversion into the invoice's
// currency, the choice between the invoice and the credit-note design, the
// payment link and the lines. Everything else is the frame's.
#include "library/documents/invoices/PrintInvoices_report.h"

#include <array>
#include <map>
#include <span>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_row_cache.h"
#include "library/documents/document_steps.h"
#include "library/framework/design_loader.h"
#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_invoices {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The shell's bands: page header 1, the invoice line 3 (the design's detail
// band 1 is read into it), page footer 4, form 5.
constexpr int kPageHeader = 1, kLine = 3, kPageFooter = 4, kPageForm = 5;

// Every line of an invoice is billed, whatever its type.
constexpr LineKind kInvoiceLines{"", false};

DocumentSpec InvoiceDocument(DocumentTwin twin) {
  DocumentSpec spec =
      TwinSpec(twin == DocumentTwin::Pdf ? "PDFInvoices" : "PrintInvoices",
               {ShellBands{kPageForm, kPageHeader, kPageFooter, {kLine}}, kLine, InvoiceCatalogue(), true});
  // The printed run leaves an empty selection to the class library, and
  // its close leaves the attachment queue as it stands.
  if (twin == DocumentTwin::Printed) {
    spec.no_records_by_class_library = true;
    spec.frees_attachments_on_close = false;
  }
  return spec;
}

std::string InvoiceName() {
  const std::string number(Clip(dict::HDR.Reference.view()));
  return "invoice " + (number.empty() ? std::to_string(+dict::HDR.HeaderID) : number);
}

}  // namespace print_invoices

const CatalogueSpec& InvoiceCatalogue() {
  static const CatalogueSpec spec = [] {
    CatalogueSpec c;
    c.leading = TabColumnRows();
    for (const char* label : {"GLO:Date", "GLO:Time", "SY:CompanyLogo", "ORD:ImageFile", "SUser_:Signature",
                              "MTL:ImageFile", "LOC:TabPrompts", "LOC:TabText", "CMPY:CompanyLogo"})
      c.leading.emplace_back(label);
    // Of the material, only its picture (a leading row); the tab text's one
    // field stands before the specification texts.
    for (const char* file : {"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "CURRENCY", "SSEC::USER",
                             "TABTEXT", "SPECTEXT", "TAXRATES", "OFFICE", "OFFICEALIAS", "SYCONF", "COMPANY"})
      c.blocks.push_back({file, {}});
    return c;
  }();
  return spec;
}

InvoiceDesign ChooseInvoiceDesign(const InvoiceDesignInputs& in) {
  InvoiceDesign d;
  d.credit_note = in.converted_net < Decimal();
  d.saved = d.credit_note ? in.other_layout : in.default_layout;
  if (in.has_layout_set) d.design = d.credit_note ? in.set_credit_design : in.set_invoice_design;
  if (d.design == 0) d.design = d.saved;
  if (d.design == 0) d.design = in.starting_design;
  if (d.saved == 0) d.saved = in.starting_design;
  return d;
}

namespace print_invoices {

class Invoice final : public DocumentFrame {
 public:
  Invoice(DocumentTwin twin, const OutputRequest& request, std::uint8_t alternative_template = 0)
      : DocumentFrame(InvoiceDocument(twin), request, {.use_alternative = alternative_template == 1}),
        printed_(twin == DocumentTwin::Printed) {}

 protected:
  // The tab texts of the window's lines' jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.Values("ITM:OrderID")); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    refusal_.clear();
    // One invoice's records only: nothing of the invoice before stays.
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", dict::HDR.ClientID, dict::CLI_ClientIDKey);
    FetchOrClear(dict::Access::OFFICE, "OFF:OfficeID", dict::HDR.OfficeID, dict::OFF_OfficeIDKey);
    FetchOrClear(dict::Access::OFFICEALIAS, "OFFA:OfficeID", dict::HDR.DOfficeID, dict::OFFA_OfficeIDKey);
    FetchOrClear(dict::Access::CONTACT, "CON:ContactID", dict::HDR.ContactID, dict::CON_ContactIDKey);
    contact_email_ = std::string(Clip(dict::CON.Email.view()));
    if (printed_) {
      if (Clip(dict::CON.Fax.view()).empty()) dict::CON.Fax = dict::CLI.Fax.view();
      if (Clip(dict::CON.Email.view()).empty()) dict::CON.Email = dict::CLI.Email.view();
    }
    LoadDocumentCurrency(dict::HDR.Currency.view());
    LoadSender();
    // The header shows the invoice's first job and its image.
    dict::Access::MATERIAL.Clear();
    std::int32_t job = 0;
    ForEachDocumentLine(dict::HDR.HeaderID, kInvoiceLines, [&] {
      job = dict::ITM.OrderID;
      return job == 0;
    });
    FetchDocumentJob(job);
    dict::ORD.ImageFile = ImagePathUnder("orders", dict::ORD.ImageFile.view());

    // Every amount the invoice prints, in its own currency, in the buffers
    // only. An invoice whose amounts cannot be shown rightly is not issued.
    const auto rate = HeaderRate(refusal_);
    if (!rate) return;
    rate_ = *rate;
    if (std::string why = ConvertAmounts(kInvoiceHeaderAmounts, rate_); !why.empty())
      refusal_ = std::move(why);
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // A layout set that is gone is none; the client's row is left as it is.
    const bool has_set = LoadLayoutSet(dict::CLI.LayoutSetID);
    const InvoiceDesign d = ChooseInvoiceDesign({.converted_net = dict::HDR.Net.get(),
                                                 .has_layout_set = has_set,
                                                 .set_invoice_design = has_set ? +dict::LYT.InvoiceLayout : 0,
                                                 .set_credit_design = has_set ? +dict::LYT.InvoiceLayout2 : 0,
                                                 .default_layout = Request().DEFAULTLAYOUT,
                                                 .other_layout = Request().OTHERLAYOUT,
                                                 .starting_design = StartingDesign()});
    return {d.design, false, d.saved};
  }

  DocumentTexts ComputeTexts() override {
    // An invoice without a line of its own (every line summed into another)
    // is none: skipped without a word, as an unapproved one. One without a
    // line at all (removed since it was chosen) is said, in a batch too.
    bool own_line = false, any_line = false;
    ForEachDocumentLine(dict::HDR.HeaderID, kInvoiceLines, [&] {
      any_line = true;
      own_line = dict::ITM.SummaryID == 0;
      return !own_line;
    });
    if (!any_line && !dict::Access::ITEMS.LastFailed()) RefuseIssue(InvoiceName(), "it has no lines");
    if (!own_line) return {.skip = true};
    // A stamped invoice names its PDF whole: a path HDR:Document cannot hold
    // is refused before anything is written, rather than stored cut.
    if (refusal_.empty() && Stamps() && PdfPath().size() >= sizeof dict::HDR.Document)
      refusal_ = "its PDF path " + std::string(PdfPath()) + " is longer than HDR:Document holds";
    // Every line's amounts must fit before the first is printed: the
    // invoice is issued whole or not at all.
    if (refusal_.empty())
      ForEachDocumentLine(dict::HDR.HeaderID, kInvoiceLines, [&] {
        refusal_ = ConvertAmounts(kInvoiceLineAmounts, rate_);
        if (!refusal_.empty()) refusal_ = "line " + std::to_string(+dict::ITM.ItemNo) + ": " + refusal_;
        return refusal_.empty();
      });
    if (!refusal_.empty()) {
      RefuseIssue(InvoiceName(), refusal_);
      return {.skip = true};
    }
    if (printed_) {
      // Asked of the provider now, so that the paper shows it; stored only
      // once the invoice's PDF is written.
      const std::string link = InvoicePaymentLink(contact_email_, Clip(dict::HDR.Description.view()));
      if (!link.empty()) {
        links_[+dict::HDR.HeaderID] = link;
        if (link.size() < sizeof dict::HDR.ExternalURL) dict::HDR.ExternalURL = link;
      }
    }
    return {};
  }

  void PrintBands() override {
    last_job_created_ = dict::ORD.CreatedOn;
    ForEachDocumentLine(dict::HDR.HeaderID, kInvoiceLines, [&] {
      // The line's own job, material, tax rate and tab texts, never the
      // line's before: a line without a job has none of them.
      FetchDocumentJob(dict::ITM.OrderID);
      FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ITM.MaterialID, dict::MTL_MaterialIDKey);
      FetchTaxRate(dict::ITM.TaxCode.view());
      if (dict::ORD.OrderID != 0) {
        last_job_created_ = dict::ORD.CreatedOn;
        const std::string_view folder = JobImageFolder(dict::ORD.OrderType.view());
        if (folder == "orders") dict::ORD.ImageFile = ImagePathUnder(folder, dict::ORD.ImageFile.view());
        if (folder == "stock") dict::MTL.ImageFile = ImagePathUnder(folder, dict::MTL.ImageFile.view());
      }
      BindImages();
      // Checked to fit before the invoice began.
      ConvertAmounts(kInvoiceLineAmounts, rate_);
      // One line per entry: an invoice line's tabs are not double-spaced.
      AssignOrderTabs({.blank_line = false});
      const bool prints = printed_ ? dict::ITM.PrintLine == 1 : dict::ITM.PrintLine != 0;
      if (prints) PrintBand(kLine);
      return true;
    });
    // The invoice's mail describes its payment by its first line.
    ForEachDocumentLine(dict::HDR.HeaderID, kInvoiceLines, [] { return false; });
  }

  void FillRow(DocumentRow& row) override {
    row.date = last_job_created_;
    // The portal takes the invoice as the client is set up, unless its last
    // job is a service sold from stock.
    const bool stock_service = Clip(dict::ORD.OrderType.view()) == "Service" && dict::ORD.StockItemID != 0 &&
                               !Clip(dict::ORD.StockCode.view()).empty();
    row.web_enabled = stock_service ? 0 : +dict::CLI.WebEnable;
  }

  bool AfterDocumentWritesDocument(const DocumentRow& row) const override {
    return links_.count(row.record_id) > 0;
  }
  // Its own step stores the payment link, and it links nothing for
  // customer relations.
  bool AfterStampWritesAreKept() const override { return true; }

  void AfterDocument(const DocumentRow& row) override {
    const auto link = links_.find(row.record_id);
    if (link == links_.end()) return;
    // Kept with the run's stamps: its steps after the output send them.
    if (const std::string why = StorePaymentLink(link->second, true); !why.empty())
      Errors().Throw(lvl::Program, Spec().procedure + ": " + InvoiceName() +
                                       ": its payment link is not stored (" + why + ")");
  }

  std::vector<CatalogueLocal> CatalogueLocals() override { return TabLocals(); }

  std::string KnownName(std::int32_t id) const override {
    return Clip(dict::HDR.Reference.view()).empty() ? DocumentFrame::KnownName(id) : InvoiceName();
  }

 private:
  TabTextsAhead tab_texts_;
  // The printed twin prints the lines whose ITM:PrintLine is 1 (the PDF
  // twin those whose flag is set at all), shows the client's fax and e-mail
  // for a contact who has none, and asks for every unpaid invoice's payment
  // link, so that the paper shows it (for the contact's own address, blank
  // when the contact has none); the PDF twin asks with an e-mailed
  // invoice's mail.
  const bool printed_;
  Decimal rate_ = Decimal::FromInt(1);
  // Why the invoice in hand cannot be issued; empty when it can.
  std::string refusal_;
  // The invoice's contact's own address, before the client's stands in for it.
  std::string contact_email_;
  DayNumber last_job_created_ = 0;
  // The payment links the printed twin asked for, by invoice, until stored.
  std::map<std::int32_t, std::string> links_;
};

}  // namespace print_invoices

FrameSpec InvoiceFrame(bool pdf) {
  return print_invoices::InvoiceDocument(pdf ? DocumentTwin::Pdf : DocumentTwin::Printed).frame;
}

std::string PDFInvoices(const OutputRequest& request, std::uint8_t alternative_template) {
  print_invoices::Invoice frame(DocumentTwin::Pdf, request, alternative_template);
  return frame.Run();
}

void PrintInvoices(const OutputRequest& request) {
  print_invoices::Invoice frame(DocumentTwin::Printed, request);
  frame.Run();
}

namespace print_invoices {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFInvoices, &PrintInvoices>("PDFInvoices", "PrintInvoices");
}  // namespace print_invoices

}  // namespace tv::lib
