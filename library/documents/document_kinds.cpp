// The document-kind table of the mail routines: one row per kind of document.
#include <array>

#include "library/documents/document_mail.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

using Payment = DocumentKind::Payment;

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
  k.email_template = "QuoteTemplate";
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
  return k;
}

// Delivery notes address by the note's type and sign without the client's rep.
constexpr DocumentKind DeliveryNotes() {
  DocumentKind k = HeaderKind("delivery notes", "deliveries", "SelectDeliveryNotes");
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
  k.domain = "ORD:DomainID";
  k.assign_from_owner = true;
  k.force_dialog = true;
  k.payment = Payment::Invoice;
  k.email_template = "InvoiceTemplate";
  return k;
}

// Purchase orders go to the supplier, unsigned by a rep.
constexpr DocumentKind PurchaseOrders() {
  DocumentKind k = HeaderKind("purchase orders", "porders", "SelectPOrders");
  k.fallback_email = "SUP:Email";
  k.fallback_fax = "SUP:Fax";
  k.force_dialog = true;
  k.email_template = "POrderTemplate";
  return k;
}

constexpr DocumentKind ProofNotes() {
  DocumentKind k = ToClient(HeaderKind("proof notes", "proofs", "SelectProofNotes"), "HDR:Rep");
  k.domain = "HDR:DomainID";
  k.force_dialog = true;
  k.email_template = "ProofTemplate";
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
    // Job tickets and work sheets make no PDF; they only collect attachments.
    DocumentKind{.name = "job tickets",
                 .attachment_key = "OrderIDKey",
                 .attachment_field = "OrderID",
                 .document_id = "ORD:OrderID",
                 .attachment_folder = "orders"},
};

}  // namespace

bool PaymentDue(std::string_view status) { return Upper(Trim(status)) != "PAID"; }

std::span<const DocumentKind> DocumentKinds() { return kKinds; }

const DocumentKind* FindDocumentKind(std::string_view name) {
  for (const auto& k : kKinds)
    if (EqualsNoCase(k.name, name)) return &k;
  return nullptr;
}

}  // namespace tv::lib
