#include "library/documents/document_mail.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/documents/document_records.h"
#include "library/framework/field_labels.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "modules/component/file_string.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/ATTACHMENTS.h"
#include "modules/dictionary/gen/CONTACTALIAS.h"
#include "modules/dictionary/gen/HEADER.h"
#include "modules/dictionary/gen/SSEC__USER.h"
#include "modules/dictionary/gen/TOLVAN.h"
#include "modules/dictionary/gen/USERALIAS.h"
#include "modules/shell/payment.h"
#include "modules/shell/select_list.h"
#include "platform/core/strfun.h"
#include "platform/data/file.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ini/ini.h"
#include "platform/ini/translator.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using dict::EMAILPARAMTYPE;

// Settings the routines read, by label: the documents folder and the two
// notice switches of the settings record, the payment provider and its
// sender address of the defaults, the layout set's id.
constexpr std::string_view kDocumentsFolder = "INI:DocumentsFolder";
constexpr std::string_view kNoticesOff = "INI:NoticesOff";
constexpr std::string_view kSmsOn = "INI:SMSOn";
constexpr std::string_view kPaymentProvider = "DEF:PaymentGateway";
constexpr std::string_view kPaymentSender = "DEF:PaymentSender";
constexpr std::string_view kLayoutSetId = "LYT:LayoutSetID";

}  // namespace

namespace {

std::string Translate(std::string_view text) { return ModuleTranslator().TranslateString(text); }

bool LayoutLoaded() { return by_label::Number(kLayoutSetId) != 0; }

// The text of a layout-set field by its name ("QuoteTemplate"); "" for none.
std::string LayoutText(std::string_view field) {
  return field.empty() ? std::string() : by_label::Text("LYT:" + std::string(field));
}

// A template named in the layout set lies in its template folder: only its
// name and extension count, so a stored path never reaches outside it. The
// path when that file exists, else "".
std::string TemplateIn(std::string_view folder, std::string_view stored) {
  const std::string name = dict::GETFILEPART(Clip(stored), 12);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string path = os::JoinPath(Clip(folder), name);
  return os::IsRegularFile(path) ? os::Resolve(path) : std::string();
}

std::string ExistingFile(std::string_view path) {
  const std::string p(Clip(path));
  return !p.empty() && os::IsRegularFile(p) ? os::Resolve(p) : std::string();
}

bool InQueue(std::string_view path) {
  for (const auto& row : dict::GLO::ATTACHMENTQ)
    if (row.FullPath.view() == path) return true;
  return false;
}

void AddToQueue(std::string_view name, std::string_view path) {
  auto& q = dict::GLO::ATTACHMENTQ;
  q.buffer.FileName = name;
  q.buffer.FullPath = path;
  q.Add();
}

// The user record is the logged-in user's.
void LoadLoginUser() {
  const std::string login(Clip(dict::GLO::NONTHREADED.LoginUser.view()));
  if (by_label::Text("SUser_:User") == login) return;
  dict::SUser_.User = login;
  dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey);
}

// The sender by the quotation's signee role.
std::string SigneeOwner() {
  const std::string role = Upper(by_label::Text("QTE:Signee"));
  if (role.empty() || role == "ESTIMATOR") return by_label::Text("QTE:Estimator");
  if (role == "REP") return by_label::Text("QTE:Rep");
  if (role == "MANAGER") return by_label::Text("CLI:Manager");
  if (role == "OTHER") return by_label::Text("QTE:SignUser");
  return by_label::Text("SUser_:User");
}

std::string FirstOf(std::string_view label, std::string_view fallback) {
  std::string v = by_label::Text(label);
  return v.empty() ? by_label::Text(fallback) : v;
}

// Reads the e-mail template into the procedure's buffer; a template that
// cannot be read is said so and dropped.
void ReadTemplate(DocumentMail& doc, EMAILPARAMTYPE& send) {
  doc.template_text.clear();
  const std::string path(Clip(send.TEMPLATE.view()));
  if (path.empty()) return;
  if (component::vk_File2String(path, doc.template_text) != 0) {
    ui::Session::Current().Beep("Exclamation");
    ui::Message("WARNING: The email template " + path + " was not found, please check your settings.",
                "Template not found", ui::icon::Exclamation, ui::button::Ok);
    send.TEMPLATE = "";
  }
}

// The payment link: the shell module makes it from the invoice in the
// header buffer.
void PaymentLink(EMAILPARAMTYPE& send, std::string_view from, std::string_view description) {
  auto pay = std::make_unique<shell::PaymentLinkGroup>();
  pay->GATEWAY = by_label::Text(kPaymentProvider);
  pay->REFERENCE = by_label::Text("HDR:Reference");
  pay->ACCOUNT = by_label::Text("HDR:Code");
  pay->AMOUNT = Decimal::Parse(by_label::Get("HDR:CurrencyBalance").ToString());
  pay->CURRENCY = by_label::Text("HDR:Currency").substr(0, 3);
  pay->COUNTRYID = static_cast<std::int32_t>(by_label::Number("CLI:CountryID"));
  pay->TOADDRESS = std::string(Clip(send.TOADDRESS.view())).substr(0, 80);
  pay->FROMADDRESS = from;
  pay->DESCRIPTION = description;
  shell::PAYMENTURL(*pay);
  send.PAYMENTURL = pay->PAYMENTURL.view();
  send.BUTTONURL = pay->BUTTONURL.view();
}

std::string Sender() {
  std::string from = by_label::Text("SUser_:Email");
  return from.empty() ? by_label::Text("CMPY:Email") : from;
}

// Whether the invoice in the header buffer asks to be paid through a link:
// not paid, an amount still due (a credit note or a settled balance asks for
// nothing) and a provider that makes links.
bool InvoiceAsksPayment() {
  if (!PaymentDue(by_label::Text("HDR:Status"))) return false;
  if (Decimal::Parse(by_label::Get("HDR:CurrencyBalance").ToString()) <= Decimal()) return false;
  const std::string provider = Upper(by_label::Text(kPaymentProvider));
  return provider == "STRIPE" || provider == "PAYPAL";
}

// The logged-in user's e-mail, whatever user the users record holds (the
// document's, for its design), which it keeps.
std::string LoginUserEmail() {
  const auto kept = std::make_unique<dict::SSEC__USER_Record>(dict::SUser_);
  dict::SUser_.User = Clip(dict::GLO::NONTHREADED.LoginUser.view());
  // A user that cannot be read has no e-mail.
  const bool read = dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey) == 0;
  std::string email = read ? by_label::Text("SUser_:Email") : std::string();
  dict::SUser_ = *kept;
  return email;
}

void InvoicePaymentLink(EMAILPARAMTYPE& send, std::string_view description) {
  if (!InvoiceAsksPayment()) return;
  // From the payment sender, else the logged-in user, else the company.
  std::string from = by_label::Text(kPaymentSender);
  if (from.empty()) from = LoginUserEmail();
  if (from.empty()) from = by_label::Text("CMPY:Email");
  PaymentLink(send, from, description);
  if (Clip(send.PAYMENTURL.view()).empty()) send.BUTTONURL = "";
}

void InvoicePaymentLink(DocumentMail& doc, EMAILPARAMTYPE& send) {
  if (doc.method == "FAX") return;
  InvoicePaymentLink(send, by_label::Text("ITM:Description"));
}

// `from` is the sender as the record step left the user record: the
// document's owner, who asks for the payment.
void PrepayPaymentLink(DocumentMail& doc, EMAILPARAMTYPE& send, std::string_view from) {
  const std::string invoice = by_label::Text("ORD:InvoiceNo");
  if (doc.method == "FAX" || Upper(by_label::Text("CLI:Payment")) != "PREPAY" || invoice.empty()) return;
  by_label::Put("HDR:Type", Value("SI"));
  by_label::Put("HDR:Reference", Value(invoice));
  if (dict::Access::HEADER.TryFetch(dict::HDR_TypeReferenceKey) != 0) return;
  // Only the status as the accounts write it settles a prepaid job: unlike an
  // invoice's own link, "PAID" or "paid" still asks for the payment.
  if (by_label::Text("HDR:Status") == "Paid") return;
  PaymentLink(send, from, by_label::Text("HDR:Description"));
  const auto documents = WholeDocumentsFolder();
  if (!documents) return;
  const std::string path = os::JoinPath(os::JoinPath(*documents, "invoices"), invoice + ".pdf");
  if (!ExistingFile(path).empty() && !InQueue(ExistingFile(path)))
    AddToQueue(Translate("Invoice") + "_" + invoice + ".pdf", ExistingFile(path));
}

// The document's attachment records in key order, from its id to the first
// record of another document; each with its output and prompt flags.
struct AttachmentRecord {
  std::string name;
  std::string full_path;
  std::int64_t output = 0;  // 1: goes with the document
  bool prompt = false;
  bool linked = false;
};

AttachmentRecordsHold* t_attachment_records = nullptr;

}  // namespace

// The file a hold reads the records through, open on its connection.
struct AttachmentRecordsHold::Kept {
  std::vector<std::byte> buffer;
  std::unique_ptr<data::File> file;
};

AttachmentRecordsHold::AttachmentRecordsHold()
    : kept_(std::make_unique<Kept>()), outer_(t_attachment_records) {
  t_attachment_records = this;
}

AttachmentRecordsHold::~AttachmentRecordsHold() {
  if (kept_->file) kept_->file->Close();
  t_attachment_records = outer_;
}

namespace {

// The thread's hold's file, open on `db` over `schema` with a blank buffer
// (as a file of its own starts); nullptr without a hold.
data::File* HeldAttachmentFile(AttachmentRecordsHold::Kept* kept, const std::shared_ptr<data::Database>& db,
                               const std::shared_ptr<const data::Schema>& schema) {
  if (!kept) return nullptr;
  if (kept->file && (kept->file->database() != db.get() || kept->file->schema_ptr() != schema)) {
    kept->file->Close();
    kept->file.reset();
  }
  if (!kept->file) {
    kept->buffer.assign(schema->size, std::byte{0});
    auto file = std::make_unique<data::File>(schema, kept->buffer);
    if (!file->Open(db).ok()) return nullptr;
    kept->file = std::move(file);
  }
  std::fill(kept->buffer.begin(), kept->buffer.end(), std::byte{0});
  return kept->file.get();
}

std::vector<AttachmentRecord> DocumentAttachments(const DocumentMailRow& kind, std::int64_t id) {
  std::vector<AttachmentRecord> out;
  const int index = dict::FindFile("ATTACHMENTS");
  if (id == 0 || index < 0) return out;
  data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) return out;
  const auto& schema = dict::SchemaOf(index);
  std::vector<std::byte> own_buffer;
  std::unique_ptr<data::File> own;
  data::File* held =
      HeldAttachmentFile(t_attachment_records ? t_attachment_records->kept() : nullptr, db, schema);
  if (!held) {
    own_buffer.assign(schema->size, std::byte{0});
    own = std::make_unique<data::File>(schema, own_buffer);
    if (!own->Open(db).ok()) return out;
  }
  data::File& att = held ? *held : *own;
  const int key = att.FindKey(kind.attachment_key);
  auto owner = att.Field(kind.attachment_field);
  if (key >= 0 && owner.valid()) {
    owner.Set(Value(id));
    // Through the run's read of the file, if a document run narrowed it:
    // the question its walks ahead asked.
    if (att.SetFrom(key, dict::Access::ATTACHMENTS.File().RunRead()).ok()) {
      while (att.Next().ok() && owner.Get().ToLong() == id) {
        AttachmentRecord r;
        r.name = std::string(Clip(att.Field("FileName").Get().ToString()));
        r.full_path = std::string(Clip(att.Field("FullPath").Get().ToString()));
        r.output = att.Field("Output").Get().ToLong();
        r.prompt = att.Field("Prompt").Get().ToLong() == 1;
        r.linked = att.Field("UseFullPath").Get().ToLong() == 1;
        out.push_back(std::move(r));
      }
    }
  }
  if (held)
    att.Park();
  else
    att.Close();
  return out;
}

// The file an attachment record names: the stored path when linked, else its
// plain name in the kind's folder of the attachments folder. "" when that is
// not an existing regular file.
std::string AttachmentPath(const DocumentMailRow& kind, const AttachmentRecord& r) {
  if (r.linked) return ExistingFile(r.full_path);
  const std::string name = dict::GETFILEPART(r.name, 12);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string folder =
      os::JoinPath(Clip(dict::GLO::NONTHREADED.AttachmentsFolder.view()), kind.attachment_folder);
  return ExistingFile(os::JoinPath(folder, name));
}

// Whether a mail must never carry the file, wherever a row or a setting
// points: the database and its journals, the settings and password files.
bool Withheld(const std::string& path, std::string_view name) {
  const std::filesystem::path which = os::KeptFileOf(path);
  if (which.empty()) return false;
  ui::Session::Current().Note("attachment " + std::string(name) + " is " + which.string() +
                              ", a file this system keeps: not attached");
  return true;
}

// Whether a linked file lies within the attachments folder, through links
// and dot-dots as the system resolves them.
bool InAttachmentsFolder(const std::string& path) {
  const std::string folder(Clip(dict::GLO::NONTHREADED.AttachmentsFolder.view()));
  if (folder.empty()) return false;
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(os::NormalizePath(folder), ec);
  if (ec) return false;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  auto r = root.begin();
  auto f = file.begin();
  for (; r != root.end() && !r->empty(); ++r, ++f)
    if (f == file.end() || *f != *r) return false;
  return f != file.end();
}

// The records to send or print: output flag 1 (any but 0 where `any_output`),
// a name, and a yes where the record asks first.
template <typename Take>
void EachDocumentAttachment(const DocumentMailRow& kind, std::int64_t id, std::string_view question,
                            std::string_view caption, bool any_output, Take take) {
  for (const auto& r : DocumentAttachments(kind, id)) {
    if (r.name.empty() || !(r.output == 1 || (any_output && r.output != 0))) continue;
    if (r.prompt) {
      ui::Session::Current().Beep("Question");
      const int answer = ui::Message(Translate(question) + "\r\n\r\n" + r.name, Translate(caption),
                                     kind.ask_icon, ui::button::Yes | ui::button::No, ui::button::Yes);
      if (answer != ui::button::Yes) continue;
    }
    const std::string path = AttachmentPath(kind, r);
    if (path.empty()) {
      ui::Session::Current().Note("attachment " + r.name + " is not a file: not attached");
      continue;
    }
    if (Withheld(path, r.name)) continue;
    // A row may link any file: one outside the attachments folder goes only
    // when the user says so, and an unattended run answers no.
    if (r.linked && !InAttachmentsFolder(path)) {
      const int answer = ui::Message(
          Translate("The attachment") + " " + r.name + " " + Translate("is not in the attachments folder:") +
              "\r\n" + path + "\r\n\r\n" + Translate("Send it with this document?"),
          Translate("Attach file?"), ui::icon::Exclamation, ui::button::Yes | ui::button::No, ui::button::No);
      if (answer != ui::button::Yes) {
        ui::Session::Current().Note("attachment " + r.name + " (" + path +
                                    ") is outside the attachments folder: not attached");
        continue;
      }
    }
    take(r.name, path);
  }
}

// The standing attachments of the kind's INI section, Attachment1 up to the
// first empty key; each existing file as listed (a mail carries a file once:
// CollectAttachments skips one already queued).
template <typename Take>
void EachStandingAttachment(const DocumentMail& doc, Take take) {
  if (doc.request.ATTACHMENTS != 1) return;
  const std::string_view section = doc.supplier_request && !doc.row->request_ini_section.empty()
                                       ? doc.row->request_ini_section
                                       : doc.row->ini_section;
  if (section.empty()) return;
  for (int n = 1; n <= 99; ++n) {
    const std::string value(
        Clip(GetIni(section, "Attachment" + std::to_string(n), "", dict::GLO::LocalINIFile.view())));
    if (value.empty()) break;
    const std::string path = ExistingFile(os::NormalizePath(value));
    if (path.empty()) {
      ui::Session::Current().Note("attachment " + value + " is not a file: not attached");
      continue;
    }
    if (Withheld(path, value)) continue;
    take(path);
  }
}

}  // namespace

EMAILPARAMTYPE& ThreadSend() {
  thread_local auto group = std::make_unique<EMAILPARAMTYPE>();
  return *group;
}

dict::EMAILBUFFERTYPE& ThreadEmailBuffer() {
  thread_local dict::EMAILBUFFERTYPE buffer{};
  return buffer;
}

EMAILPARAMTYPE& ThreadSmsSend() {
  thread_local auto group = std::make_unique<EMAILPARAMTYPE>();
  return *group;
}

namespace {

// A text as part of a file name: every character a file name could misread
// (a separator, a dot, a blank) made "_".
std::string FileNameText(std::string_view text) {
  std::string safe;
  for (unsigned char c : text) safe += (std::isalnum(c) || c == '-' || c == '_') ? static_cast<char>(c) : '_';
  return safe;
}

}  // namespace

std::string DocumentNumberText(std::string_view number) {
  const std::string text(Trim(number));
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](unsigned char c) { return c >= '0' && c <= '9'; });
  // A number in plain digits; a reference that is not a number keeps its own
  // text, cleaned.
  if (digits) return std::to_string(Value(text).ToLong());
  const std::string safe = FileNameText(text);
  return safe.empty() ? std::string("0") : safe;
}

std::string PdfPathRefusal(std::string_view path) {
  const auto folder = WholeDocumentsFolder();
  if (folder && folder->empty()) return "no documents folder is set, so the PDF has no place";
  return std::string(path) + " does not fit (" +
         (folder ? "the path is longer than its field"
                 : "the documents folder fills its field and may have been cut") +
         ")";
}

std::optional<std::string> WholeDocumentsFolder() {
  const std::string folder(Clip(dict::INI.DocumentsFolder.view()));
  if (folder.size() + 1 >= sizeof dict::INI.DocumentsFolder.bytes) return std::nullopt;
  return folder;
}

std::optional<std::string> RequestedPdfPath(std::string_view given, std::string* why) {
  namespace fs = std::filesystem;
  const std::string path(Clip(given));
  if (fs::path(os::NormalizePath(path)).is_absolute()) return path;
  // A relative name is the documents folder's, as an unattended listing's
  // is: never the working folder's, which names no file for another run.
  const auto folder = WholeDocumentsFolder();
  if (!folder || folder->empty()) {
    if (why) *why = "is relative, and there is no documents folder to hold it";
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(os::NormalizePath(*folder)), ec);
  const fs::path file = ec ? fs::path() : fs::weakly_canonical(base / os::NormalizePath(path), ec);
  const fs::path rel = ec ? fs::path() : file.lexically_relative(base);
  if (rel.empty() || rel == "." || *rel.begin() == ".." || !file.has_filename() || path.ends_with('/')) {
    if (why) *why = "is not a file inside the documents folder " + *folder;
    return std::nullopt;
  }
  return os::JoinPath(*folder, rel.string());
}

bool MakePDFFileName(DocumentMail& doc) {
  doc.pdf_name = "";
  doc.pdf_path = "";
  std::string path(Clip(doc.request.FILENAME.view()));
  std::string name;
  if (!path.empty()) {
    const auto requested = RequestedPdfPath(path);
    if (!requested) return false;
    path = *requested;
    name = dict::GETFILEPART(path, 12);
  } else {
    // A blank documents folder would put the kind's folder wherever the
    // program happens to run: no path at all.
    const auto folder = WholeDocumentsFolder();
    if (doc.row->pdf_folder.empty() || !folder || folder->empty()) return false;
    // The revision is a letter, but a record may hold any character there.
    name = DocumentNumberText(by_label::Text(doc.row->number)) +
           FileNameText(Trim(by_label::Text(doc.row->revision)));
    if (doc.supplier_request && !doc.row->supplier_suffix.empty())
      if (const std::string code = by_label::Text(doc.row->supplier_suffix); !code.empty())
        name += "-" + FileNameText(code);
    name += ".pdf";
    path = os::JoinPath(os::JoinPath(by_label::Text(kDocumentsFolder), doc.row->pdf_folder), name);
  }
  // A path that does not fit is a failure, never a cut one.
  if (path.size() >= sizeof doc.pdf_path.bytes || name.size() >= sizeof doc.pdf_name.bytes) return false;
  doc.pdf_name = name;
  doc.pdf_path = path;
  return true;
}

void PrepareEmail(DocumentMail& doc) {
  const DocumentMailRow& kind = *doc.row;
  EMAILPARAMTYPE& send = ThreadSend();
  send = EMAILPARAMTYPE{};
  // A payment link is asked for from the document's owner, whom the record
  // step loaded; the dialogs then work as the logged-in user.
  const std::string owner_sender =
      kind.payment == DocumentMailRow::Payment::Prepay ? Sender() : std::string();
  LoadLoginUser();
  const OutputRequest& req = doc.request;

  send.REPUSER = FirstOf(kind.rep, kind.rep_fallback);
  send.MGRUSER = by_label::Text(kind.manager);
  send.ESTIMATORUSER = by_label::Text(kind.estimator);
  send.CCREP = req.CCREP != 0 ? req.CCREP : static_cast<std::uint8_t>(by_label::Number("CLI:CCRep"));
  send.CCMGR = req.CCMGR != 0 ? req.CCMGR : static_cast<std::uint8_t>(by_label::Number("CLI:CCManager"));
  send.CCOWNER = req.CCOWNER;
  if (kind.assign_from_owner) send.ASSIGNFROM = "Owner";
  send.OWNERUSER = kind.signee_role ? SigneeOwner() : by_label::Text(kind.owner);
  if (!kind.from_user.empty()) send.FROMUSER = by_label::Text(kind.from_user);

  // Recipient by method.
  const std::string_view fallback_email = doc.supplier_request ? "SUP:Email" : kind.fallback_email;
  if (doc.method == "FAX") {
    send.TOADDRESS = kind.addressee_by_dtype
                         ? RecipientAddress(AddresseeOf(by_label::Text("HDR:DType")), "FAX")
                         : FirstOf("CON:Fax", doc.supplier_request ? "SUP:Fax" : kind.fallback_fax);
  } else if (doc.method == "EMAIL" || doc.method == "PDF" || kind.notices) {
    send.TOADDRESS = kind.addressee_by_dtype
                         ? RecipientAddress(AddresseeOf(by_label::Text("HDR:DType")), "EMAIL")
                         : FirstOf("CON:Email", fallback_email);
    if (!doc.supplier_request) {
      send.CCOTHERADDRESS = req.CCOTHERADDRESS.clipped();
      send.BCCOTHERADDRESS = req.BCCOTHERADDRESS.clipped();
    }
  }
  // A sender address from the request only where the mail settings allow it.
  if (kind.from_address && !req.EMAILFROMADDRESS.clipped().empty() &&
      dict::LoadMailSettings().AllowsSender(req.EMAILFROMADDRESS.clipped())) {
    send.FROMADDRESS = req.EMAILFROMADDRESS.clipped();
    if (kind.owner_address) send.OWNERADDRESS = send.FROMADDRESS.view();
  }

  // No recipient: the dialog opens so that the user can address it. The
  // procedure's own copy of the request keeps that for the rest of its run.
  if (kind.force_dialog && Clip(send.TOADDRESS.view()).empty()) doc.request.SENDDIALOG = 1;
  send.DIALOG = doc.request.SENDDIALOG;
  const std::string_view as_set = doc.method_as_set.empty() ? doc.method : doc.method_as_set;
  send.OUTPUTTO = kind.output_to.empty() ? as_set : kind.output_to;
  send.COUNTRYCODE = by_label::Text(kind.country_code);
  send.THREADNO = ThreadNumber();
  send.NOTIFY = 0;
  send.DOMAINID = static_cast<std::int32_t>(by_label::Number(kind.domain));
  // A prepaying client's unpaid invoice: its link and its PDF go with the
  // notices as well as with the document's own mail.
  if (kind.payment == DocumentMailRow::Payment::Prepay) PrepayPaymentLink(doc, send, owner_sender);
  dict::ASSIGNBUFFERS(ThreadEmailBuffer(), 0);

  if (kind.notices) {
    if (req.EMAILNOTICE == 1) OpenEmailDialog(doc);
    if (req.SMSNOTICE == 1) PrepareSMS(doc);
    send.OUTPUTTO = req.OUTPUTTO.clipped();
    if (doc.method != "EMAIL" && doc.method != "FAX") return;
  }

  // Template: the layout set's for the kind, else the request's. A field
  // left blank gives way to the kind's own template; a named file that is
  // missing leaves the request's.
  const bool for_client = !kind.client_subtype.empty() && by_label::Text(kind.client_subtype) == "CLI";
  send.TEMPLATE = "";
  const bool set_template =
      kind.set_template_by_request ? Upper(req.OUTPUTTO.clipped()) == "EMAIL" : doc.method == "EMAIL";
  if (LayoutLoaded() && set_template) {
    std::string stored;
    if (doc.supplier_request)
      stored = LayoutText(kind.request_template);
    else if (!kind.service_template.empty() && Upper(by_label::Text("ORD:OrderType")) == "SERVICE")
      stored = LayoutText(kind.service_template);
    else if (for_client)
      stored = LayoutText(kind.client_template);
    if (stored.empty() && doc.use_alternative) stored = LayoutText(kind.alternative_template);
    if (stored.empty()) stored = LayoutText(kind.email_template);
    if (!stored.empty()) send.TEMPLATE = TemplateIn(dict::GLO::EMAIL.view(), stored);
  }
  // The request's template for the document's own method: under "ASPARENT"
  // a document that goes by fax takes the fax template; a client's e-mailed
  // document takes the request's other template first.
  if (Clip(send.TEMPLATE.view()).empty())
    send.TEMPLATE = for_client && doc.method == "EMAIL" && !req.OTHERTEMPLATE.clipped().empty()
                        ? req.OTHERTEMPLATE.clipped()
                        : (doc.method == "FAX" ? req.FAXTEMPLATE : req.EMAILTEMPLATE).clipped();
  ReadTemplate(doc, send);

  if (kind.payment == DocumentMailRow::Payment::Invoice) InvoicePaymentLink(doc, send);
}

std::string InvoicePaymentLink(std::string_view to, std::string_view description) {
  auto send = std::make_unique<EMAILPARAMTYPE>();
  send->TOADDRESS = to;
  InvoicePaymentLink(*send, description);
  return std::string(Clip(send->PAYMENTURL.view()));
}

std::string StorePaymentLink(const EMAILPARAMTYPE& send, bool kept) {
  return StorePaymentLink(Clip(send.PAYMENTURL.view()), kept);
}

std::string StorePaymentLink(std::string_view payment_link, bool kept) {
  const std::string link(Clip(payment_link));
  if (link.empty()) return {};
  auto& header = dict::Access::HEADER;
  const std::string_view field = "HDR:ExternalURL";
  if (auto st = header.File().PutText(header.File().FindField(field), link); !st.ok()) return st.message;
  const std::array<std::string_view, 1> fields{field};
  if ((kept ? header.TryUpdateFieldsLater(fields) : header.TryUpdateFields(fields)) != 0)
    return std::string(field) + ": " + header.LastErrorText();
  return {};
}

void OpenEmailDialog(DocumentMail& doc) {
  if (by_label::Number(kNoticesOff) == 1 || by_label::Text("CON:Email").empty()) return;
  // The notice works on a copy: the document's own mail keeps its recipients,
  // template and dialog flag. With a fax the notice still goes by e-mail.
  auto notice = std::make_unique<EMAILPARAMTYPE>(ThreadSend());
  EMAILPARAMTYPE& send = *notice;
  if (doc.method == "FAX") {
    send.TOADDRESS = by_label::Text("CON:Email");
    send.PAYMENTURL = "";
    send.BUTTONURL = "";
  }
  send.TEMPLATE = "";
  if (LayoutLoaded() && !doc.row->notice_template.empty()) {
    const std::string stored = LayoutText(doc.row->notice_template);
    if (!stored.empty()) send.TEMPLATE = TemplateIn(dict::GLO::EMAIL.view(), stored);
  }
  if (Clip(send.TEMPLATE.view()).empty()) send.TEMPLATE = ExistingFile(doc.request.NOTIFYTEMPLATE.clipped());
  send.OUTPUTTO = "Email";
  send.DIALOG = doc.request.SENDDIALOG == 1 || by_label::Number("CON:EmailDialog") == 1 ||
                Clip(send.TOADDRESS.view()).empty();
  dict::EMAILDIALOG(send, ThreadEmailBuffer());
}

void PrepareSMS(DocumentMail& doc) {
  if (by_label::Number(kSmsOn) != 1 || by_label::Number("CON:DoNotSMS") == 1) return;
  EMAILPARAMTYPE& sms = ThreadSmsSend();
  sms = EMAILPARAMTYPE{};
  if (LayoutLoaded() && !doc.row->sms_template.empty()) {
    const std::string stored = LayoutText(doc.row->sms_template);
    if (!stored.empty()) sms.TEMPLATE = TemplateIn(dict::GLO::SMS.view(), stored);
  }
  if (Clip(sms.TEMPLATE.view()).empty()) sms.TEMPLATE = doc.request.SMSTEMPLATE.clipped();
  sms.FORMAT = "Text";
  sms.OUTPUTTO = "SMS";
  sms.COUNTRYCODE = FirstOf("OFF:CountryCode", "CLI:CountryCode");
  sms.TOADDRESS = by_label::Text("CON:Mobile");
  sms.DISPLAYNAME = by_label::Text("CON:Name");
  sms.SUBJECT = Translate("SMS Message");
  sms.MESSAGETEXT = "";
  sms.BROADCAST = 0;
  sms.DIALOG = 1;
  doc.sms_result = dict::SENDSMSTEXT(sms);
}

void CollectAttachments(DocumentMail& doc) {
  const std::int64_t id = by_label::Number(doc.row->document_id);
  CollectAttachments(doc, std::span<const std::int64_t>(&id, 1));
}

void CollectAttachments(DocumentMail& doc, std::span<const std::int64_t> documents) {
  for (const std::int64_t id : documents)
    EachDocumentAttachment(*doc.row, id, "Do you want to this add the following attachment?",
                           "Add attachment?", false,
                           [](const std::string& name, const std::string& path) { AddToQueue(name, path); });
  EachStandingAttachment(doc, [](const std::string& path) {
    if (!InQueue(path)) AddToQueue(dict::GETFILEPART(path, 12), path);
  });
}

void PrintAttachments(DocumentMail& doc) {
  EachDocumentAttachment(*doc.row, by_label::Number(doc.row->document_id), doc.row->print_question,
                         doc.row->print_caption, doc.row->prints_any_output,
                         [](const std::string&, const std::string& path) { gen::ShellPrint(path); });
  PrintStandingAttachments(doc);
}

void PrintStandingAttachments(DocumentMail& doc) {
  EachStandingAttachment(doc, [](const std::string& path) { gen::ShellPrint(path); });
}

}  // namespace tv::lib

namespace tv::lib {

namespace {

// Appends one chosen recipient's address to the To list; an address the
// list cannot hold whole is left out with a line naming it, since a cut
// address would mail someone else.
void AppendRecipient(dict::EMAILPARAMTYPE& send, std::string_view address) {
  const std::string_view clean = Clip(address);
  if (clean.empty()) return;
  std::string to(Clip(send.TOADDRESS.view()));
  const std::size_t room = sizeof(send.TOADDRESS.bytes) - 1;
  const std::size_t wanted = to.size() + (to.empty() ? 0 : 1) + clean.size();
  if (wanted > room) {
    ui::Session::Current().Failure("Recipient " + std::string(clean) + " left out: the To list holds " +
                                       std::to_string(room) + " characters",
                                   "E-mail recipients");
    return;
  }
  if (!to.empty()) to += ';';
  to += clean;
  send.TOADDRESS = to;
}

// Every member of an in-memory tag set, fetched by `key` through its id
// field, gives the address in `email`; the window is let run every tenth.
void AppendTagged(dict::EMAILPARAMTYPE& send, std::int32_t set, classlib::FileManager& fm,
                  std::string_view id_field, classlib::KeyRef key, std::string_view email) {
  if (fm.UseFile() != 0) return;
  int handled = 0;
  for (std::int32_t id = dict::FstTag_PtrM(set); id != 0; id = dict::NXTTAG_PTRM(set)) {
    if (FetchOrClear(fm, id_field, id, key)) AppendRecipient(send, by_label::Text(email));
    if (++handled % 10 == 0) ui::Session::Current().Yield();
  }
}

}  // namespace

std::string CollectRecipients(dict::EMAILPARAMTYPE& send) {
  send.TOADDRESS = "";
  dict::GLO::ATTACHMENTQ.Free();
  shell::SELECTRECIPIENTS("Email", 0, 1, 1, 1);
  const std::string unread = shell::RecipientsAnswerUnread();
  AppendTagged(send, kRecipientContacts, dict::Access::CONTACTALIAS, "CONA:ContactID",
               dict::CONA_ContactIDKey, "CONA:Email");
  // A user number is a SHORT: the set holds it as it was tagged.
  AppendTagged(send, kRecipientUsers, dict::Access::USERALIAS, "USRA:No", dict::USRA_NoKey, "USRA:Email");
  dict::NEWTAG_PTRM(kRecipientContacts);
  dict::NEWTAG_PTRM(kRecipientUsers);
  return unread;
}

}  // namespace tv::lib
