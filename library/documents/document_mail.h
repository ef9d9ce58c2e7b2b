#pragma once
// The mail routines of every document procedure: the PDF's name, the e-mail
// (or fax) of the document, the e-mail and SMS notices, and the attachments.
// They are written once; what differs between quotations, acknowledgements,
// invoices and the other kinds is a row of the document-kind table, so a new
// document adds its row, not code. Fields are named by their labels
// ("QTE:Number"), read from the thread's record buffers.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"
#include "modules/dictionary/mail.h"
#include "platform/core/fstring.h"

namespace tv::lib {

// A mail row: how a kind of document is named, addressed and attached (the
// kind itself is its DocumentKindRow, which names its mail row).
struct DocumentMailRow {
  std::string_view name{};  // "quotations"
  // The PDF: documents folder / folder / number [revision] ".pdf".
  std::string_view pdf_folder{};  // "" when the kind makes no PDF
  std::string_view number{};      // label of the document number
  std::string_view revision{};    // label appended to the number, or ""
  // A supplier request's PDF takes this label's text after a "-", so that it
  // never overwrites the client's document of the same number; "" for none.
  std::string_view supplier_suffix{};
  // Attachment records: the key, its field, the document id it holds and
  // the sub-folder of the attachments folder for unlinked files.
  std::string_view attachment_key{};     // "QuoteIDKey"
  std::string_view attachment_field{};   // "QuoteID"
  std::string_view document_id{};        // "QTE:QuoteID"
  std::string_view attachment_folder{};  // "quotes"
  // Standing attachments in the local INI file; the second section serves
  // supplier requests for quotation.
  std::string_view ini_section{};
  std::string_view request_ini_section{};
  // The question before printing an attachment that asks first, and its
  // caption.
  std::string_view print_question = "Do you want to this print the following attachment?";
  std::string_view print_caption = "Print attachment?";
  // The icon of the question before an attachment that asks first ("Exclamation").
  std::string_view ask_icon = "Exclamation";
  // Whether a printed run prints every attachment record whose output flag
  // is set at all (a purchase order's 2 too); else only those of flag 1,
  // as the mail takes them.
  bool prints_any_output = false;
  bool notices = false;  // PrepareEmail sends the e-mail and SMS notices
  // Recipient: the contact's address, else this one (supplier requests:
  // the supplier's). Kinds with notices address every method but fax by
  // e-mail; the others address only "EMAIL" and "PDF".
  std::string_view fallback_email{};  // "CLI:Email"
  std::string_view fallback_fax{};    // "CLI:Fax"
  // The addressee by `HDR:DType` (a supplier's note falls back to the
  // supplier's address, a client's to the client's): fallbacks unused.
  bool addressee_by_dtype = false;
  // Sender fields.
  std::string_view rep{};                             // "QTE:Rep"
  std::string_view rep_fallback{};                    // "CLI:Rep" when the document names none
  std::string_view manager{};                         // "CLI:Manager"
  std::string_view owner{};                           // "HDR:User"; "" with signee_role
  bool signee_role = false;                           // owner by QTE:Signee
  std::string_view estimator{};                       // "QTE:Estimator"
  std::string_view domain{};                          // label of the domain id, or ""
  bool assign_from_owner = false;                     // SEND:ASSIGNFROM := "Owner"
  bool from_address = false;                          // SEND:FROMADDRESS from the request (when allowed)
  bool owner_address = false;                         // SEND:OWNERADDRESS := that SEND:FROMADDRESS
  std::string_view from_user{};                       // SEND:FROMUSER, or ""
  std::string_view output_to{};                       // a fixed SEND:OUTPUTTO ("Email"), or "" for the method
  bool force_dialog = false;                          // no recipient: the request's SENDDIALOG becomes 1
  std::string_view country_code = "CLI:CountryCode";  // SEND:COUNTRYCODE
  enum class Payment { None, Prepay, Invoice } payment = Payment::None;
  // Layout-set fields naming the templates (LYT:<field>), "" for none. A
  // field the set leaves blank gives way to email_template.
  std::string_view email_template{};
  // Taken instead of email_template when the document asks for it
  // (DocumentMail::use_alternative); "" for none.
  std::string_view alternative_template{};
  // The layout set's template only when the request itself says "EMAIL":
  // under "ASPARENT" even an e-mailed document takes the request's.
  bool set_template_by_request = false;
  std::string_view request_template{};  // supplier requests
  std::string_view service_template{};  // jobs of type "SERVICE"
  // A document raised for a client (this label reads "CLI") takes
  // client_template, and without one from the layout set the request's
  // OTHERTEMPLATE before its EMAILTEMPLATE; "" for none.
  std::string_view client_subtype{};  // "HDR:SubType"
  std::string_view client_template{};
  std::string_view notice_template{};
  std::string_view sms_template{};
};

// Whether an invoice of this status still asks for payment: "Paid" in any
// case and with blanks around it is paid.
bool PaymentDue(std::string_view status);

// Every kind, and one by name ("quotations", "invoices", ...); null when unknown.
std::span<const DocumentMailRow> DocumentMailRows();
const DocumentMailRow* FindDocumentMailRow(std::string_view name);

// The document procedure's own state the routines work on.
struct DocumentMail {
  const DocumentMailRow* row = nullptr;
  OutputRequest request{};    // the procedure's own copy of the group
  std::string method;         // the current document's output method, upper-cased
  std::string method_as_set;  // the same as given (SEND:OUTPUTTO); blank: `method`
  bool supplier_request = false;
  bool use_alternative = false;  // the kind's alternative e-mail template
  CString<257> pdf_name;
  CString<513> pdf_path;
  std::string template_text;  // the e-mail template's contents
  std::uint8_t sms_result = 0;
};

// The thread's e-mail parameter group and buffer, and the group of the SMS
// notice (its own, so that the document's fields survive it).
dictionary::EMAILPARAMTYPE& ThreadSend();
dictionary::EMAILBUFFERTYPE& ThreadEmailBuffer();
dictionary::EMAILPARAMTYPE& ThreadSmsSend();

// The name part of a document's PDF for its number: plain digits as a
// number ("007" is "7"); any other reference its own text with every
// character but letters, digits, "-" and "_" made "_" ("DN-5", "A_B").
std::string DocumentNumberText(std::string_view number);
// The documents folder, none when its text fills its field: a folder stored
// longer than the field reads back cut, and a cut folder is another folder,
// which no document is written into.
std::optional<std::string> WholeDocumentsFolder();

// Why MakePDFFileName found no path, as one line; `path` names the path
// that does not fit ("its PDF path").
std::string PdfPathRefusal(std::string_view path);
// The PDF path a request's FILENAME names: an absolute one as given, a
// relative one inside the documents folder, whole; none (and `why`, a phrase
// after the name) when it leads out of that folder or no folder holds it.
std::optional<std::string> RequestedPdfPath(std::string_view given, std::string* why = nullptr);
// The PDF's file name and full path: the request's FILENAME when given, else
// the documents folder, the kind's folder and the document number. False
// (both blank) when the path would not fit.
bool MakePDFFileName(DocumentMail& doc);
// Fills the thread's parameter group and buffer for the current document.
void PrepareEmail(DocumentMail& doc);
// An invoice's payment link (SEND:PAYMENTURL), once the invoice's PDF is
// written, into its header's HDR:ExternalURL alone, whole: a link longer than
// the field is refused. The header is the current record of HEADER. Empty
// when stored or when there is no link; else the one-line reason. With
// `kept`, inside a transaction on a server, the write is kept to go in with
// the others kept of HEADER (data::File::UpdateLater): the caller sends them
// before the transaction ends (a run's steps after its output do).
std::string StorePaymentLink(const dictionary::EMAILPARAMTYPE& send, bool kept = false);
std::string StorePaymentLink(std::string_view link, bool kept = false);
// The payment link of the invoice in the HEADER buffer for the payer at
// `to`, paying for `description`; blank when the invoice asks for no payment
// (paid, nothing or less due, no provider that makes links) or no link came.
// Nothing is stored.
std::string InvoicePaymentLink(std::string_view to, std::string_view description);
// The e-mail notice (kinds with notices).
void OpenEmailDialog(DocumentMail& doc);
// The SMS notice (kinds with notices); its result is kept in doc.sms_result.
void PrepareSMS(DocumentMail& doc);
// Appends the document's attachments and the kind's standing attachments to
// GLO:ATTACHMENTQ; only existing regular files.
void CollectAttachments(DocumentMail& doc);
// The same for a document made of others (a proposal's estimates): the
// attachment records of each of `documents` (ids of the kind's attachment
// key) in turn, then the standing ones.
void CollectAttachments(DocumentMail& doc, std::span<const std::int64_t> documents);
// The printing variant: hands the same files to the shell's "print" verb.
void PrintAttachments(DocumentMail& doc);
// Prints the kind's standing attachments alone.
void PrintStandingAttachments(DocumentMail& doc);

// While one lives, on its thread, the documents' attachment records are read
// through one file of its own: its statements are made once for a run's
// documents rather than once for each. The walk lets go of its statement
// after each document, so the connection holds no read between them.
// Nested, the inner one holds until it ends.
class AttachmentRecordsHold {
 public:
  AttachmentRecordsHold();
  ~AttachmentRecordsHold();
  AttachmentRecordsHold(const AttachmentRecordsHold&) = delete;
  AttachmentRecordsHold& operator=(const AttachmentRecordsHold&) = delete;

  struct Kept;
  Kept* kept() { return kept_.get(); }

 private:
  std::unique_ptr<Kept> kept_;
  AttachmentRecordsHold* outer_;
};

// The in-memory tag sets the recipient chooser leaves its choice in.
inline constexpr std::int32_t kRecipientContacts = 67;
inline constexpr std::int32_t kRecipientUsers = 68;
// A run that mails its documents to recipients the user chooses (job
// tickets, work sheets): empties SEND:TOADDRESS and GLO:ATTACHMENTQ, lets
// the user choose, and writes the chosen contacts' addresses, then the
// users', joined by ";" into SEND:TOADDRESS. Nobody chosen leaves it blank;
// a blank address adds nothing; an address the field's 1,024 characters
// cannot hold whole is left out with a line naming it. Both sets are
// emptied after. Answers why the user's answer could not be read, blank
// when it was.
std::string CollectRecipients(dictionary::EMAILPARAMTYPE& send);

}  // namespace tv::lib
