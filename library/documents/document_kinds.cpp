// The document kinds: their own rows, their twins' rows, and the mail
// routines' row of each kind.
#include <array>
#include <vector>

#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/framework/tag_sets.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

using Payment = DocumentKind::Payment;

// The question of the kinds whose printed attachments are "output".
constexpr std::string_view kOutputQuestion = "Do you want to this output the following attachment?";
constexpr std::string_view kOutputCaption = "Add attachment?";

// A kind whose document is a header record: its reference is the number,
// HeaderIDKey links its attachments, one folder holds both its PDFs and its
// unlinked attachments, and the header's user owns it.
constexpr DocumentKind HeaderKind(std::string_view name, std::string_view folder,
                                  std::string_view ini_section) {
  return {.name = name,
          .pdf_folder = folder,
          .number = "HDR:Reference",
          .attachment_key = "HeaderIDKey",
          .attachment_field = "HeaderID",
          .document_id = "HDR:HeaderID",
          .attachment_folder = folder,
          .ini_section = ini_section,
          .owner = "HDR:User"};
}

// A kind sent to a client: the client's address when the contact has none,
// signed by `rep`, else the client's rep, with the client's manager.
constexpr DocumentKind ToClient(DocumentKind k, std::string_view rep) {
  k.fallback_email = "CLI:Email";
  k.fallback_fax = "CLI:Fax";
  k.rep = rep;
  k.rep_fallback = "CLI:Rep";
  k.manager = "CLI:Manager";
  return k;
}

constexpr DocumentKind Quotations() {
  DocumentKind k = ToClient({.name = "quotations",
                             .pdf_folder = "quotes",
                             .number = "QTE:Number",
                             .revision = "QTE:Revision",
                             .attachment_key = "QuoteIDKey",
                             .attachment_field = "QuoteID",
                             .document_id = "QTE:QuoteID",
                             .attachment_folder = "quotes",
                             .ini_section = "SelectLetters",
                             .request_ini_section = "TenderOptions"},
                            "QTE:Rep");
  k.signee_role = true;
  k.estimator = "QTE:Estimator";
  k.domain = "QTE:DomainID";
  k.assign_from_owner = true;
  k.force_dialog = true;
  k.email_template = "QuoteTemplate";
  k.request_template = "RFQTemplate";
  // A request for quotation never takes the client's letter's file.
  k.supplier_suffix = "SUP:Code";
  return k;
}

// Proposals are headers kept with the estimate they propose.
constexpr DocumentKind Proposals() {
  DocumentKind k = ToClient(HeaderKind("proposals", "proposals", "SelectProposals"), "HDR:Rep");
  k.attachment_key = "QuoteIDKey";
  k.attachment_field = "QuoteID";
  k.document_id = "QTE:QuoteID";
  k.attachment_folder = "quotes";
  k.estimator = "QTE:Estimator";
  k.domain = "HDR:DomainID";
  k.force_dialog = true;
  k.email_template = "ProposalTemplate";
  return k;
}

constexpr DocumentKind Acknowledgements() {
  DocumentKind k = ToClient({.name = "acknowledgements",
                             .pdf_folder = "orders",
                             .number = "ORD:Number",
                             .attachment_key = "OrderIDKey",
                             .attachment_field = "OrderID",
                             .document_id = "ORD:OrderID",
                             .attachment_folder = "orders",
                             .ini_section = "SelectAcknowledgements",
                             .notices = true},
                            "ORD:Rep");
  k.owner = "ORD:Owner";
  k.domain = "ORD:DomainID";
  k.from_address = true;
  k.payment = Payment::Prepay;
  k.email_template = "AckTemplate";
  k.service_template = "ServiceAckTemplate";
  k.notice_template = "AckNoticeTemplate";
  k.sms_template = "AckSMSTemplate";
  return k;
}

constexpr DocumentKind ChangeOrders() {
  DocumentKind k = ToClient(HeaderKind("change orders", "changes", "SelectChangeOrders"), "HDR:Rep");
  k.output_to = "Email";
  k.force_dialog = true;
  k.email_template = "ChangeOrderTemplate";
  k.print_question = "Do you want to output the following attachment?";
  return k;
}

// Delivery notes address by the note's type and sign without the client's rep.
constexpr DocumentKind DeliveryNotes() {
  DocumentKind k = HeaderKind("delivery notes", "deliveries", "SelectDeliveryNotes");
  k.print_question = kOutputQuestion;
  k.print_caption = kOutputCaption;
  k.notices = true;
  k.addressee_by_dtype = true;
  k.rep = "HDR:Rep";
  k.manager = "CLI:Manager";
  k.domain = "HDR:DomainID";
  k.assign_from_owner = true;
  k.from_address = true;
  k.from_user = "HDR:User";
  k.email_template = "DeliveryTemplate";
  k.notice_template = "DeliveryNoticeTemplate";
  k.sms_template = "DeliverySMSTemplate";
  return k;
}

// The printed delivery notes address and sign as the PDF ones, with the
// client's rep as fall-back and the job's domain.
constexpr DocumentKind PrintedDeliveryNotes() {
  DocumentKind k = DeliveryNotes();
  k.name = "printed delivery notes";
  k.rep_fallback = "CLI:Rep";
  k.domain = "ORD:DomainID";
  k.from_user = {};
  return k;
}

constexpr DocumentKind Invoices() {
  DocumentKind k = ToClient(HeaderKind("invoices", "invoices", "SelectInvoices"), "HDR:Rep");
  k.print_question = kOutputQuestion;
  k.print_caption = kOutputCaption;
  k.ask_icon = "Question";
  k.domain = "ORD:DomainID";
  k.assign_from_owner = true;
  k.force_dialog = true;
  k.payment = Payment::Invoice;
  k.email_template = "InvoiceTemplate";
  k.alternative_template = "AltInvoiceTemplate";
  return k;
}

// Purchase orders go to the supplier, unsigned by a rep; one raised for a
// client's job is worded for that client.
constexpr DocumentKind PurchaseOrders() {
  DocumentKind k = HeaderKind("purchase orders", "porders", "SelectPOrders");
  k.fallback_email = "SUP:Email";
  k.fallback_fax = "SUP:Fax";
  k.country_code = "SUP:CountryCode";
  k.prints_any_output = true;
  k.force_dialog = true;
  k.ask_icon = "Question";
  k.email_template = "POrderTemplate";
  k.client_subtype = "HDR:SubType";
  k.client_template = "ClientPOrderTemplate";
  return k;
}

constexpr DocumentKind ProofNotes() {
  DocumentKind k = ToClient(HeaderKind("proof notes", "proofs", "SelectProofNotes"), "HDR:Rep");
  k.domain = "HDR:DomainID";
  k.force_dialog = true;
  k.from_address = true;
  k.owner_address = true;
  k.print_question = "Do you want to output the following attachment?";
  k.ask_icon = "Question";
  k.email_template = "ProofTemplate";
  k.alternative_template = "AltProofTemplate";
  return k;
}

constexpr DocumentKind JobTickets() {
  DocumentKind k = ToClient({.name = "job tickets",
                             .pdf_folder = "jobsheets",
                             .number = "ORD:Number",
                             .attachment_key = "OrderIDKey",
                             .attachment_field = "OrderID",
                             .document_id = "ORD:OrderID",
                             .attachment_folder = "orders",
                             .ini_section = "SelectJobSheets"},
                            "ORD:Rep");
  k.owner = "ORD:Owner";
  k.ask_icon = "Question";
  k.output_to = "Email";
  return k;
}

constexpr DocumentKind WorkSheets() {
  DocumentKind k = ToClient({.name = "work sheets",
                             .pdf_folder = "worksheets",
                             .number = "ORD:Number",
                             .attachment_key = "OrderIDKey",
                             .attachment_field = "OrderID",
                             .document_id = "ORD:OrderID",
                             .attachment_folder = "orders",
                             .ini_section = "SelectWorkSheets",
                             .print_question = "Do you want to this print the following attachment?",
                             .print_caption = "Print attachment?"},
                            "ORD:Rep");
  k.owner = "ORD:Owner";
  k.output_to = "Email";
  return k;
}

constexpr std::array kKinds = {
    Quotations(),
    Proposals(),
    Acknowledgements(),
    ChangeOrders(),
    DeliveryNotes(),
    PrintedDeliveryNotes(),
    Invoices(),
    PurchaseOrders(),
    ProofNotes(),
    // Job tickets make a PDF per job on request, mailed to the recipients
    // the user chooses.
    JobTickets(),
    WorkSheets(),
};

constexpr DocumentStamp kHeaderStamp{"HDR:Printed", "HDR:PrintedDate", "HDR:PrintedTime", "HDR:PrintedBy",
                                     "HDR:Document"};

// A kind whose document is a header record, found by HeaderIDKey.
constexpr DocumentKindRow HeaderRow(std::string_view kind, std::int32_t tag_set, bool empties_tags,
                                    std::string_view dispatcher, std::string_view dispatch_pdf) {
  return {.kind = kind,
          .document_file = "HEADER",
          .id_field = "HDR:HeaderID",
          .id_key = "HeaderIDKey",
          .tag_set = tag_set,
          .empties_tags = empties_tags,
          .dispatcher = dispatcher,
          .dispatch_disk_set = tag_set,
          .dispatch_pdf = dispatch_pdf};
}

constexpr DocumentKindRow Gated(DocumentKindRow r, std::string_view gate_switch, std::string_view gate_flag) {
  r.gate_switch = gate_switch;
  r.gate_flag = gate_flag;
  return r;
}

constexpr DocumentKindRow InvoiceRow() {
  DocumentKindRow r = Gated(HeaderRow("invoices", tagset::kInvoices, false, "OutputInvoices", "PDFInvoices"),
                            "DEF:InvoiceApproval", "HDR:CheckedFlag");
  r.dispatch_disk_set = tagset::kDispatchWorking;
  r.dispatch_print = "PrintInvoices";
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ParentID";
  r.stamp = kHeaderStamp;
  r.web = {"Order", "Invoice"};
  r.pdf_title = "Sales invoice";
  r.output_title = "Sales invoice";
  r.pdf_subject = "Sales invoice";
  return r;
}

// A proposal's header is stamped once its PDF is written; its estimates
// by the kind's own step after it.
constexpr DocumentKindRow ProposalRow() {
  DocumentKindRow r = HeaderRow("proposals", tagset::kProposals, true, "OutputProposals", "PDFProposals");
  r.domain_field = "HDR:DomainID";
  r.stamp = kHeaderStamp;
  r.pdf_title = "Quote proposal";
  r.pdf_subject = "Quote proposal";
  // The estimates' files go only with the standing list.
  r.own_attachments = OwnAttachments::WithList;
  return r;
}

constexpr DocumentKindRow DeliveryRow() {
  DocumentKindRow r =
      HeaderRow("delivery notes", tagset::kDeliveryNotes, false, "OutputDeliveryNotes", "PDFDeliveryNotes");
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ParentID";
  r.stamp = kHeaderStamp;
  r.web = {"Order", "Delivery"};
  r.pdf_title = "Delivery note";
  r.output_title = "Delivery note";
  r.pdf_subject = "Delivery note";
  return r;
}

// A proof header is stamped once its note's PDF is written.
constexpr DocumentKindRow ProofNoteRow() {
  DocumentKindRow r =
      HeaderRow("proof notes", tagset::kProofNotes, true, "OutputProofNotes", "PDFProofNotes");
  r.domain_field = "HDR:DomainID";
  r.parent_field = "HDR:ClientID";
  r.stamp = kHeaderStamp;
  r.pdf_title = "Proof note";
  r.output_title = "Proof note";
  r.pdf_subject = "Proof note";
  return r;
}

// A change order's stamp records its PDF; it has no web task.
constexpr DocumentKindRow ChangeOrderRow() {
  DocumentKindRow r =
      HeaderRow("change orders", tagset::kChangeOrders, true, "OutputChangeOrders", "PDFChangeOrders");
  r.stamp = kHeaderStamp;
  r.pdf_title = "Change order";
  r.output_title = "Change order";
  r.pdf_subject = "Change order";
  return r;
}

constexpr DocumentKindRow POrderRow() {
  DocumentKindRow r =
      Gated(HeaderRow("purchase orders", tagset::kPurchaseOrders, true, "OutputPOrders", "PDFPOrders"),
            "DEF:POrderApproval", "HDR:CheckedFlag");
  r.stamp = kHeaderStamp;
  r.pdf_title = "Purchase order";
  r.output_title = "Purchase order";
  r.pdf_subject = "Purchase order";
  return r;
}

constexpr std::array kKindRows = {
    // The quotation dispatcher walks a disk set of its own: the printed
    // quotations it calls copy theirs into the estimates' set.
    DocumentKindRow{.kind = "quotations",
                    .document_file = "QUOTES",
                    .id_field = "QTE:QuoteID",
                    .id_key = "QuoteIDKey",
                    .gate_switch = "DEF:QuoteApproval",
                    .gate_flag = "QTE:CheckedFlag",
                    .domain_field = "QTE:DomainID",
                    .parent_field = "QTE:ClientID",
                    .date_field = "QTE:CreatedOn",
                    .tag_set = tagset::kEstimates,
                    .dispatcher = "OutputQuotes",
                    .dispatch_disk_set = tagset::kDispatchWorking,
                    .stamp = {"QTE:Printed", "QTE:PrintedDate", "QTE:PrintedTime", "QTE:PrintedBy", ""},
                    .web = {"Quote", "Quote"},
                    .pdf_title_field = "QTE:Title",
                    .pdf_subject = "Estimate",
                    // A quotation's own files go unless ATTACHMENTS is 0.
                    .own_attachments = OwnAttachments::UnlessNone},
    ProposalRow(),
    DocumentKindRow{.kind = "acknowledgements",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .domain_field = "ORD:DomainID",
                    .parent_field = "ORD:ClientID",
                    .date_field = "ORD:CreatedOn",
                    .tag_set = tagset::kJobs,
                    .empties_tags = true,
                    .dispatcher = "OutputAcknowledgements",
                    .dispatch_disk_set = tagset::kJobs,
                    .dispatch_pdf = "PDFAcknowledgements",
                    .stamp = {"ORD:AckPrinted", "", "", "", ""},
                    .web = {"Order", "Order"},
                    .pdf_subject = "Order confirmation",
                    .output_title = "Order acknowledgement"},
    ChangeOrderRow(),
    DeliveryRow(),
    InvoiceRow(),
    POrderRow(),
    ProofNoteRow(),
    // A job is stamped once its ticket was output, whatever SETPRINTED says;
    // each PDF is titled by its own job.
    DocumentKindRow{.kind = "job tickets",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .parent_field = "ORD:ClientID",
                    .tag_set = tagset::kJobs,
                    .stamp = {"ORD:Printed", "", "", "", ""},
                    .pdf_title_field = "ORD:Title",
                    .pdf_subject = "Job tickets"},
    // A job is stamped printed once its work sheet was output; the host's
    // selection stays tagged.
    DocumentKindRow{.kind = "work sheets",
                    .document_file = "ORDERS",
                    .id_field = "ORD:OrderID",
                    .id_key = "OrderIDKey",
                    .gate_switch = "DEF:JobApproval",
                    .gate_flag = "ORD:CheckedFlag",
                    .parent_field = "ORD:ClientID",
                    .tag_set = tagset::kJobs,
                    .stamp = {"ORD:Printed", "", "", "", ""},
                    .pdf_title_field = "ORD:Title",
                    .pdf_subject = "Worksheets"},
};

constexpr DocumentTwinRow Pdf(std::string_view procedure, std::string_view kind) {
  return {.procedure = procedure, .kind = kind, .twin = DocumentTwin::Pdf};
}
constexpr DocumentTwinRow Printed(std::string_view procedure, std::string_view kind) {
  return {.procedure = procedure, .kind = kind, .twin = DocumentTwin::Printed};
}

// A quotation without a method is e-mailed; a printed letter without one
// goes on paper.
constexpr DocumentTwinRow QuotationTwin(std::string_view procedure, DocumentTwin twin) {
  DocumentTwinRow t =
      twin == DocumentTwin::Pdf ? Pdf(procedure, "quotations") : Printed(procedure, "quotations");
  t.blank_method = twin == DocumentTwin::Pdf ? "Email" : "PRINT";
  return t;
}

constexpr std::array kTwinRows = {
    QuotationTwin("PDFDetailedQuotes", DocumentTwin::Pdf),
    QuotationTwin("PrintDetailedQuotes", DocumentTwin::Printed),
    QuotationTwin("PDFSummaryQuotes", DocumentTwin::Pdf),
    QuotationTwin("PrintSummaryQuotes", DocumentTwin::Printed),
    Pdf("PDFProposals", "proposals"),
    // The printed proposals always reach the previewer; the request's
    // method plays no part in them.
    DocumentTwinRow{.procedure = "PrintProposals",
                    .kind = "proposals",
                    .twin = DocumentTwin::Printed,
                    .always_previews = true},
    // Whether or not the request asks for the stamp, a written
    // acknowledgement is stamped.
    // Each twin titles its PDFs with a text of its own, not the job's title.
    DocumentTwinRow{.procedure = "PDFAcknowledgements",
                    .kind = "acknowledgements",
                    .stamp_always = true,
                    .pdf_title = "Order"},
    DocumentTwinRow{.procedure = "PrintAcknowledgements",
                    .kind = "acknowledgements",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .pdf_title = "Order confirmation",
                    .spreadsheet_stem = "Acknowledgement"},
    Pdf("PDFChangeOrders", "change orders"),
    // Printed change orders are previewed (or go to the target chosen
    // there) whatever the method, and stamped whatever the request says.
    DocumentTwinRow{.procedure = "PrintChangeOrders",
                    .kind = "change orders",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Change-order"},
    DocumentTwinRow{
        .procedure = "PDFDeliveryNotes", .kind = "delivery notes", .spreadsheet_stem = "Deliverynote"},
    // The printed notes address as the PDF ones with other fall-backs, and
    // are stamped once printed.
    DocumentTwinRow{.procedure = "PrintDeliveryNotes",
                    .kind = "delivery notes",
                    .twin = DocumentTwin::Printed,
                    .mail_kind = "printed delivery notes",
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Deliverynote"},
    // The portal reads an invoice's PDF where it lies.
    DocumentTwinRow{.procedure = "PDFInvoices",
                    .kind = "invoices",
                    .spreadsheet_stem = "Invoice",
                    .web_task_by_path = true},
    // The printed invoices always reach the previewer or the chosen target.
    DocumentTwinRow{.procedure = "PrintInvoices",
                    .kind = "invoices",
                    .twin = DocumentTwin::Printed,
                    .always_previews = true,
                    .spreadsheet_stem = "Invoice"},
    Pdf("PDFPOrders", "purchase orders"),
    // The printed orders are previewed whatever the method; each order's
    // attachments print after a completed preview.
    DocumentTwinRow{.procedure = "PrintPOrders",
                    .kind = "purchase orders",
                    .twin = DocumentTwin::Printed,
                    .always_previews = true,
                    .spreadsheet_stem = "Purchase-order"},
    Pdf("PDFProofNotes", "proof notes"),
    // The printed notes are previewed whatever the method and stamped once
    // written, whatever the request's SETPRINTED says.
    DocumentTwinRow{.procedure = "PrintProofNotes",
                    .kind = "proof notes",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true,
                    .spreadsheet_stem = "Proof-note"},
    DocumentTwinRow{.procedure = "PrintJobSheets",
                    .kind = "job tickets",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true},
    DocumentTwinRow{.procedure = "PrintWorkSheets",
                    .kind = "work sheets",
                    .twin = DocumentTwin::Printed,
                    .stamp_always = true,
                    .always_previews = true},
};

// The tag-copy rules of the kinds' procedures: every printed twin copies its
// kind's set into the same set on disk; a dispatcher into its own disk set.
std::vector<tagset::TaggedCopy> MakeTaggedCopies() {
  std::vector<tagset::TaggedCopy> rules;
  for (const DocumentTwinRow& t : kTwinRows) {
    if (t.twin != DocumentTwin::Printed) continue;
    const DocumentKindRow& k = *FindDocumentKindRow(t.kind);
    rules.push_back({t.procedure, k.tag_set, k.tag_set, k.id_field, k.empties_tags});
  }
  for (const DocumentKindRow& k : kKindRows)
    if (!k.dispatcher.empty())
      rules.push_back({k.dispatcher, k.tag_set, k.dispatch_disk_set, k.id_field, k.empties_tags});
  rules.insert(rules.end(), tagset::kOtherTaggedCopies.begin(), tagset::kOtherTaggedCopies.end());
  return rules;
}

}  // namespace

std::span<const DocumentKindRow> DocumentKindRows() { return kKindRows; }
std::span<const DocumentTwinRow> DocumentTwinRows() { return kTwinRows; }

const DocumentKindRow* FindDocumentKindRow(std::string_view kind) {
  for (const auto& k : kKindRows)
    if (EqualsNoCase(k.kind, kind)) return &k;
  return nullptr;
}

const DocumentTwinRow* FindDocumentTwinRow(std::string_view procedure) {
  for (const auto& t : kTwinRows)
    if (EqualsNoCase(t.procedure, procedure)) return &t;
  return nullptr;
}

OwnFiles TwinOwnFiles(std::string_view procedure) {
  const DocumentTwinRow* t = FindDocumentTwinRow(procedure);
  if (!t) return OwnFiles::None;
  if (t->twin == DocumentTwin::Pdf) return OwnFiles::OrHardcopy;
  return t->always_previews ? OwnFiles::None : OwnFiles::OrPrinted;
}

void ApplyDocumentRows(DocumentSpec& d, std::string_view procedure) {
  const DocumentTwinRow& t = *FindDocumentTwinRow(procedure);
  const DocumentKindRow& k = *FindDocumentKindRow(t.kind);
  d.SetTwin(t.twin, k.tag_set);
  d.mail_kind = t.mail_kind.empty() ? k.kind : t.mail_kind;
  d.id_field = k.id_field;
  d.id_key = k.id_key;
  d.gate_switch = k.gate_switch;
  d.gate_flag = k.gate_flag;
  d.domain_field = k.domain_field;
  d.parent_field = k.parent_field;
  d.date_field = k.date_field;
  d.stamp = k.stamp;
  d.stamp_always = t.stamp_always;
  d.web = k.web;
  d.pdf_title_field = t.pdf_title.empty() ? k.pdf_title_field : std::string_view();
  d.pdf_title = t.pdf_title.empty() ? k.pdf_title : t.pdf_title;
  d.pdf_subject = k.pdf_subject;
  d.own_attachments = k.own_attachments;
  d.always_previews = t.always_previews;
  d.blank_method = t.blank_method;
  d.web_task_by_path = t.web_task_by_path;
  d.untags_after_run = t.twin == DocumentTwin::Printed && k.empties_tags;
  if (!k.output_title.empty()) {
    FrameSpec& s = d.frame;
    const bool pdf = t.twin == DocumentTwin::Pdf;
    s.previewer.procedure = s.procedure;
    s.previewer.col_correction = 500;
    s.previewer.row_correction = 10;
    // Only the printed twin remembers its printer and asks where to print.
    s.printer_memory = !pdf;
    s.print_destination = !pdf;
    // The previewer's PDF target: the PDF twin's own texts, the printed
    // twin's those of a plain report under its procedure's name.
    if (pdf) {
      s.output.pdf_title = k.output_title;
      s.output.pdf_author = "Tolvan";
      s.output.pdf_subject = "Report";
      s.output.pdf_keywords = k.output_title;
    } else {
      s.output.pdf_title = "KQ Report";
      s.output.pdf_author = "report";
      s.output.pdf_subject = s.procedure;
      s.output.pdf_keywords = s.procedure;
    }
  }
  if (!t.spreadsheet_stem.empty()) d.frame.output.spreadsheet_stem = t.spreadsheet_stem;
}

namespace tagset {

std::span<const TaggedCopy> TaggedCopies() {
  static const std::vector<TaggedCopy> rules = MakeTaggedCopies();
  return rules;
}

}  // namespace tagset

bool PaymentDue(std::string_view status) { return Upper(Trim(status)) != "PAID"; }

std::span<const DocumentKind> DocumentKinds() { return kKinds; }

const DocumentKind* FindDocumentKind(std::string_view name) {
  for (const auto& k : kKinds)
    if (EqualsNoCase(k.name, name)) return &k;
  return nullptr;
}

}  // namespace tv::lib
