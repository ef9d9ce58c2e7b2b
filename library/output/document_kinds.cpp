// The document-kind table of the mail routines: one row per kind of document.
#include <array>

#include "library/output/document_mail.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

using Payment = DocumentKind::Payment;

// Kept apart from kKinds because two rows are built from it: it is copied in as it stands, and
// PrintedDeliveryNotes changes a copy of it. An edit here therefore reaches both rows, save for
// the four members that function sets itself. Designated initializers must follow the order in
// which DocumentKind declares its members, and a member left out takes its default; this row names
// no rep_fallback, fallback_email or fallback_fax, for instance.
constexpr DocumentKind kDeliveryNotes{.name = "delivery notes",
                                      .pdf_folder = "deliveries",
                                      .number = "HDR:Reference",
                                      .attachment_key = "HeaderIDKey",
                                      .attachment_field = "HeaderID",
                                      .document_id = "HDR:HeaderID",
                                      .attachment_folder = "deliveries",
                                      .ini_section = "SelectDeliveryNotes",
                                      .notices = true,
                                      .addressee_by_dtype = true,
                                      .rep = "HDR:Rep",
                                      .manager = "CLI:Manager",
                                      .owner = "HDR:User",
                                      .domain = "HDR:DomainID",
                                      .assign_from_owner = true,
                                      .from_address = true,
                                      .from_user = "HDR:User",
                                      .email_template = "DeliveryTemplate",
                                      .notice_template = "DeliveryNoticeTemplate",
                                      .sms_template = "DeliverySMSTemplate"};

// The printed delivery notes address and sign as the PDF ones, with the
// client's rep as fall-back and the job's domain.
constexpr DocumentKind PrintedDeliveryNotes() {
  // Works on a copy, so kDeliveryNotes keeps its own values. Being constexpr, the function can be
  // evaluated while the constant table is built. Members not touched below, such as the
  // "deliveries" folders, the INI section and the three templates, stay shared with the PDF row.
  DocumentKind k = kDeliveryNotes;
  // The name has to differ from the other row's: FindDocumentKind stops at the first match, so a
  // second "delivery notes" could never be found by name.
  k.name = "printed delivery notes";
  // Added rather than replaced: the copied row has "HDR:Rep" as rep but names no fall-back.
  k.rep_fallback = "CLI:Rep";
  // Takes the place of "HDR:DomainID", the same source the acknowledgements and invoices rows use.
  k.domain = "ORD:DomainID";
  // Empties the "HDR:User" that came with the copy. from_address stays true and owner stays
  // "HDR:User", so only this one member loses the user.
  k.from_user = {};
  return k;
}

// The array's length is deduced from the rows, so a new kind needs only its row, but each element
// must be a DocumentKind. Rows share values on purpose or by need: proposals take their number
// from "HDR:Reference" yet look up attachments by "QTE:QuoteID" in "quotes", just as quotations
// do, so moving those attachments means changing both rows. Purchase orders fall back on "SUP:"
// fields where other rows use "CLI:" ones. The compiler checks member names but not the text in
// quotes, so a misspelled field name still builds.
constexpr std::array kKinds = {
    DocumentKind{.name = "quotations",
                 .pdf_folder = "quotes",
                 .number = "QTE:Number",
                 .revision = "QTE:Revision",
                 .attachment_key = "QuoteIDKey",
                 .attachment_field = "QuoteID",
                 .document_id = "QTE:QuoteID",
                 .attachment_folder = "quotes",
                 .ini_section = "SelectLetters",
                 .request_ini_section = "TenderOptions",
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "QTE:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .signee_role = true,
                 .estimator = "QTE:Estimator",
                 .domain = "QTE:DomainID",
                 .assign_from_owner = true,
                 .force_dialog = true,
                 .email_template = "QuoteTemplate",
                 .request_template = "RFQTemplate"},
    DocumentKind{.name = "proposals",
                 .pdf_folder = "proposals",
                 .number = "HDR:Reference",
                 .attachment_key = "QuoteIDKey",
                 .attachment_field = "QuoteID",
                 .document_id = "QTE:QuoteID",
                 .attachment_folder = "quotes",
                 .ini_section = "SelectProposals",
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "HDR:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .owner = "HDR:User",
                 .estimator = "QTE:Estimator",
                 .domain = "HDR:DomainID",
                 .force_dialog = true,
                 .email_template = "QuoteTemplate"},
    DocumentKind{.name = "acknowledgements",
                 .pdf_folder = "orders",
                 .number = "ORD:Number",
                 .attachment_key = "OrderIDKey",
                 .attachment_field = "OrderID",
                 .document_id = "ORD:OrderID",
                 .attachment_folder = "orders",
                 .ini_section = "SelectAcknowledgements",
                 .notices = true,
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "ORD:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .owner = "ORD:Owner",
                 .domain = "ORD:DomainID",
                 .from_address = true,
                 .payment = Payment::Prepay,
                 .email_template = "AckTemplate",
                 .service_template = "ServiceAckTemplate",
                 .notice_template = "AckNoticeTemplate",
                 .sms_template = "AckSMSTemplate"},
    DocumentKind{.name = "change orders",
                 .pdf_folder = "changes",
                 .number = "HDR:Reference",
                 .attachment_key = "HeaderIDKey",
                 .attachment_field = "HeaderID",
                 .document_id = "HDR:HeaderID",
                 .attachment_folder = "changes",
                 .ini_section = "SelectChangeOrders",
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "HDR:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .owner = "HDR:User",
                 .output_to = "Email",
                 .force_dialog = true},
    kDeliveryNotes,
    PrintedDeliveryNotes(),
    DocumentKind{.name = "invoices",
                 .pdf_folder = "invoices",
                 .number = "HDR:Reference",
                 .attachment_key = "HeaderIDKey",
                 .attachment_field = "HeaderID",
                 .document_id = "HDR:HeaderID",
                 .attachment_folder = "invoices",
                 .ini_section = "SelectInvoices",
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "HDR:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .owner = "HDR:User",
                 .domain = "ORD:DomainID",
                 .assign_from_owner = true,
                 .force_dialog = true,
                 .payment = Payment::Invoice,
                 .email_template = "InvoiceTemplate"},
    DocumentKind{.name = "purchase orders",
                 .pdf_folder = "porders",
                 .number = "HDR:Reference",
                 .attachment_key = "HeaderIDKey",
                 .attachment_field = "HeaderID",
                 .document_id = "HDR:HeaderID",
                 .attachment_folder = "porders",
                 .ini_section = "SelectPOrders",
                 .fallback_email = "SUP:Email",
                 .fallback_fax = "SUP:Fax",
                 .owner = "HDR:User",
                 .force_dialog = true,
                 .email_template = "POrderTemplate"},
    DocumentKind{.name = "proof notes",
                 .pdf_folder = "proofs",
                 .number = "HDR:Reference",
                 .attachment_key = "HeaderIDKey",
                 .attachment_field = "HeaderID",
                 .document_id = "HDR:HeaderID",
                 .attachment_folder = "proofs",
                 .ini_section = "SelectProofNotes",
                 .fallback_email = "CLI:Email",
                 .fallback_fax = "CLI:Fax",
                 .rep = "HDR:Rep",
                 .rep_fallback = "CLI:Rep",
                 .manager = "CLI:Manager",
                 .owner = "HDR:User",
                 .domain = "HDR:DomainID",
                 .force_dialog = true,
                 .email_template = "ProofTemplate"},
    // Job tickets and work sheets make no PDF; they only collect attachments.
    DocumentKind{.name = "job tickets",
                 .attachment_key = "OrderIDKey",
                 .attachment_field = "OrderID",
                 .document_id = "ORD:OrderID",
                 .attachment_folder = "orders"},
};

}  // namespace

// Anything but the single word PAID counts as due, whatever its case: "paid" becomes "PAID" and
// answers false, while "UNPAID", "PART PAID" and an empty status all answer true. An unknown
// status thus errs towards asking for payment.
bool PaymentDue(std::string_view status) { return Upper(Trim(status)) != "PAID"; }

// A view of the table itself, not a copy. kKinds lasts as long as the program, so the span may be
// kept, and its rows can be read but not changed through it. They come in table order.
std::span<const DocumentKind> DocumentKinds() { return kKinds; }

// The answer points into kKinds: the caller must not delete it, may keep it for the whole run, and
// must test it for null before use. For "delivery notes" it is the address of the table's copy,
// not of kDeliveryNotes, so the two must not be compared as pointers.
const DocumentKind* FindDocumentKind(std::string_view name) {
  // The loop variable has to be a reference. With a plain auto, &k would be the address of a local
  // copy that is gone once the function returns.
  for (const auto& k : kKinds)
    if (EqualsNoCase(k.name, name)) return &k;
  // The whole name must match, so "invoice" does not find "invoices", and an empty name finds
  // nothing because no row has one.
  return nullptr;
}

}  // namespace tv::lib
