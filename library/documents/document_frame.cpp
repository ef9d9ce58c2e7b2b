#include "library/documents/document_frame.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "library/documents/document_after_output.h"
#include "library/documents/document_fields.h"
#include "library/documents/document_records.h"
#include "library/documents/document_send.h"
#include "library/documents/document_steps.h"
#include "library/framework/SwitchLayout_report.h"
#include "library/framework/batch_transaction.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "library/framework/record_filters.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/row_cache.h"
#include "platform/data/view.h"
#include "platform/designer/runtime.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;
namespace fs = std::filesystem;

namespace {

// The file whose id the kind names ("QTE:QuoteID": QUOTES), whatever the view reads.
classlib::FileManager* DocumentFileOf(const DocumentSpec& doc) {
  return dict::FindFileManager(doc.id_field.substr(0, doc.id_field.find(':')));
}

// The frame's settings of a document run: the record process walks the
// document's file by its id key, or the tag file by its pointer.
FrameSpec DocumentRunSettings(const DocumentSpec& doc) {
  FrameSpec settings = doc.frame;
  classlib::FileManager* document = DocumentFileOf(doc);
  if (doc.view == DocumentView::OneRecord) {
    if (document) settings.primary_file = document->Name();
    settings.sort_key = std::string(doc.id_key);
  } else {
    settings.primary_file = "TAGFILE_";
    settings.sort_key = "PtrKey";
    // Only rows whose document exists: an inner join.
    if (document) settings.view.joins = {{document->Name(), std::string(doc.id_key), {"TF_:Ptr"}, true}};
  }
  settings.view.order_key = settings.sort_key;
  // Each document is fetched afresh before it prints (PrintRecord): the
  // view's rows need only what picks and orders them and what the record
  // step tests first (its own method), not whole records of hundreds of fields.
  std::vector<std::string> reads{std::string(doc.id_field)};
  if (!doc.own_method.empty()) reads.emplace_back(doc.own_method);
  // And what names the document in what the run says of it before it is
  // read for its pages (KnownName).
  if (const DocumentMailRow* mail = FindDocumentMailRow(doc.mail_row))
    for (const std::string_view label : {mail->number, mail->revision})
      if (!label.empty()) reads.emplace_back(label);
  settings.record_reads = std::move(reads);
  // Documents report nothing of an empty or cancelled run themselves.
  settings.run_messages = false;
  // The PDF twin writes its PDFs itself: its previewer offers no spreadsheet.
  if (doc.twin_row.twin == DocumentTwin::Pdf) settings.spreadsheet_target = false;
  return settings;
}

}  // namespace

DocumentFrame::DocumentFrame(DocumentSpec spec, const OutputRequest& request, DocumentMailChoice mail)
    : ReportFrame(DocumentRunSettings(spec)),
      doc_(std::move(spec)),
      request_(request),
      pdfs_(doc_.pdf_subject) {
  ahead_.SetWindowReads([this](const WindowDocuments& window) { ReadWindowAhead(window); });
  mail_.row = FindDocumentMailRow(doc_.mail_row);
  mail_.use_alternative = mail.use_alternative;
  mail_.supplier_request = mail.supplier_request;
  // A PDF twin takes FILENAME as its one document's path; a printed twin
  // only when its row says so.
  if (doc_.twin_row.twin == DocumentTwin::Printed && !doc_.twin_row.reads_file_name) request_.FILENAME = "";
  if (doc_.tab_columns) FindTabColumns();
}

std::string DocumentFrame::Run() {
  // A run that switches designs document by document reads and parses each
  // design once, not once per document.
  designer::DesignCacheScope designs;
  // And reads its documents' attachment records through one file.
  AttachmentRecordsHold attachment_records;
  // The members' files are read whole again once the run ends, however it ends.
  struct Widen {
    DocumentFrame& frame;
    ~Widen() { frame.WidenMembers(); }
  } widen{*this};
  ReportFrame::Run();
  return path_;
}

void DocumentFrame::NarrowMembers(const std::vector<FieldRef>& printed) {
  const std::span<const std::string_view> labels = MemberReads();
  if (labels.empty()) return;
  classlib::FileManager* own = DocumentFile();
  std::map<classlib::FileManager*, std::vector<FieldRef>> used;
  for (const std::string_view label : labels) {
    const std::string_view prefix = label.substr(0, label.find(':'));
    classlib::FileManager* fm = dict::FindFileManager(prefix);
    if (!fm || fm == own) continue;
    std::vector<FieldRef>& fields = used[fm];
    if (fields.empty()) {
      // Every key's fields: a fetch or a walk from the buffer keeps its place by them.
      const data::Schema& schema = fm->Schema();
      for (const auto& key : schema.keys)
        for (const auto& c : key.components)
          fields.push_back(dict::FindFieldRef(schema.fields[c.field].label));
    }
    fields.push_back(document_frame::Field(label));
  }
  bool widened = false;
  for (auto& [fm, fields] : used) {
    fields.insert(fields.end(), printed.begin(), printed.end());
    data::File& file = fm->File();
    const bool before = file.RunRead() != nullptr;
    // The same fields keep the set the run's statements and read-ahead were made for.
    if (!file.SetRunRead(file.ReadSetFor(fields))) continue;
    if (std::find(narrowed_members_.begin(), narrowed_members_.end(), fm) == narrowed_members_.end())
      narrowed_members_.push_back(fm);
    widened = widened || before;
    // A row read before with fewer fields takes those the design now loaded prints.
    if (data::Status st = file.Complete(fields); !st.ok())
      throw std::runtime_error(file.schema().file + " cannot be read: " + st.message);
  }
  // The window's members were asked through the sets before: asked again.
  if (widened) ahead_.AskWindowAgain();
}

void DocumentFrame::WidenMembers() {
  for (classlib::FileManager* fm : narrowed_members_) fm->File().SetRunRead(nullptr);
  narrowed_members_.clear();
  member_printed_.clear();
  members_read_ = false;
}

std::int32_t DocumentFrame::CurrentId() const {
  return static_cast<std::int32_t>(document_frame::Number(doc_.id_field));
}

classlib::FileManager* DocumentFrame::DocumentFile() const { return DocumentFileOf(doc_); }

void DocumentFrame::ReadWindowAhead(const WindowDocuments& window) {
  WindowReadRun run(window, doc_.kind_row.document_file);
  if (mail_.row && !mail_.row->attachment_key.empty())
    run.Run(WalkAhead("ATTACHMENTS", mail_.row->attachment_key));
  for (const WindowRead& row : doc_.kind_row.window_reads) run.Run(row);
  ReadAheadBeyondRows(run);
}

bool DocumentFrame::FetchDocument(std::int32_t id) {
  classlib::FileManager* fm = DocumentFile();
  if (!fm) return false;
  // From a blank record: the view's row, which may be narrowed, is not
  // completed only to be read over.
  const classlib::KeyRef key = document_frame::KeyOf(*fm, doc_.id_key);
  ahead_.Before(*fm, key.index, id, nullptr);
  fm->Clear();
  document_frame::Put(doc_.id_field, Value(std::int64_t{id}));
  return fm->TryFetch(key) == lvl::Benign;
}

bool DocumentFrame::FetchToPrint(std::int32_t id) {
  if (doc_.print_reads.empty()) return DocumentFrame::FetchDocument(id);
  classlib::FileManager* fm = DocumentFile();
  if (!fm) return false;
  if (!members_read_) {
    // The members take the fields of the design loaded for the run's first
    // document; a design met later widens them (CoverDesign).
    member_printed_ = FieldsTheRunReads();
    NarrowMembers(member_printed_);
    members_read_ = true;
    // The document is read with them too: widened by them only once the
    // design is covered (after the fetch), its read would have the window's
    // documents, and all they name, asked of the server again.
    design_reads_.insert(design_reads_.end(), member_printed_.begin(), member_printed_.end());
    print_read_.reset();
  }
  if (!print_read_) {
    std::vector<FieldRef> used = design_reads_;
    used.push_back(document_frame::Field(doc_.id_field));
    for (std::string_view label : doc_.print_reads) used.push_back(document_frame::Field(label));
    // The number and revision the document is named by in what the run says of it (KnownName).
    if (mail_.row)
      for (std::string_view label : {mail_.row->number, mail_.row->revision})
        if (!label.empty()) used.push_back(document_frame::Field(label));
    print_read_ = fm->File().ReadSetFor(used);
  }
  const classlib::KeyRef key = document_frame::KeyOf(*fm, doc_.id_key);
  ahead_.Before(*fm, key.index, id, print_read_);
  fm->Clear();
  const Value value{std::int64_t{id}};
  return fm->TryFetch(key, {&value, 1}, print_read_) == lvl::Benign;
}

void DocumentFrame::CoverDesign() {
  if (doc_.print_reads.empty() || !read_designs_.insert(dict::R_D.DesignNumber).second) return;
  // A design not loaded before this document may print fields its read left
  // out: those are read for the row, and the next documents' reads take them too.
  const std::vector<FieldRef> printed = FieldsTheRunReads();
  design_reads_.insert(design_reads_.end(), printed.begin(), printed.end());
  print_read_.reset();
  member_printed_.insert(member_printed_.end(), printed.begin(), printed.end());
  NarrowMembers(member_printed_);
  classlib::FileManager* fm = DocumentFile();
  if (!fm) return;
  if (data::Status st = fm->File().Complete(printed); !st.ok())
    throw std::runtime_error("document " + std::to_string(CurrentId()) + " cannot be read: " + st.message);
}

std::string DocumentFrame::ReadFailure(std::int32_t id, std::string_view name) const {
  const classlib::FileManager* fm = DocumentFile();
  if (!fm || !fm->LastFailed()) return {};
  return (name.empty() ? "document " + std::to_string(id) : std::string(name)) +
         " cannot be read: " + fm->LastErrorText();
}

std::string DocumentFrame::KnownName(std::int32_t id) const {
  std::string number;
  if (mail_.row && !mail_.row->number.empty()) {
    number = Trim(document_frame::Text(mail_.row->number));
    if (!number.empty() && !mail_.row->revision.empty())
      number += Trim(document_frame::Text(mail_.row->revision));
  }
  if (number.empty()) return "document " + std::to_string(id);
  std::string noun = doc_.pdf_subject.empty() ? std::string("document") : std::string(doc_.pdf_subject);
  if (noun.size() > 1 && !std::isupper(static_cast<unsigned char>(noun[1])))
    noun[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(noun[0])));
  return noun + " " + number;
}

// ---------------------------------------------------------------------------
// Files and view

std::vector<classlib::RelationManager*> DocumentFrame::KindFiles() const {
  std::vector<classlib::RelationManager*> files;
  for (std::string_view name : doc_.files)
    if (classlib::RelationManager* rm = dict::FindRelationManager(name)) files.push_back(rm);
  return files;
}

std::vector<const data::Schema*> DocumentFrame::KindSchemas() const {
  return classlib::RelationManager::SchemasToOpen(KindFiles());
}

std::vector<std::string_view> DocumentFrame::LaterFiles() const {
  return DocumentAfterOutput::StepFiles(doc_);
}

void DocumentFrame::OpenFiles() {
  start_id_ = CurrentId();
  // On a server the files are checked in one question first.
  const auto relations = KindFiles();
  classlib::RelationManager::CheckAhead(relations);
  for (auto* rm : relations) rm->Open();
}

void DocumentFrame::CloseFiles() {
  tags_.ReleaseRows();
  if (doc_.view == DocumentView::TagSet) dict::NEWTAG_(doc_.tag_set);
  tags_.ReleaseSet();
  for (auto* rm : KindFiles()) rm->Close();
}

void DocumentFrame::ProcessSetUp() {
  if (doc_.view == DocumentView::OneRecord) {
    // One document per call: the one in the buffer at call time.
    const Value id(std::int64_t{start_id_});
    Process().AddRange(doc_.id_field, id, id);
  } else {
    Process().SetFilter(TagRangeFilter(dict::ST::GETTAGUSR(), doc_.tag_set), filter_id::k2TagRange);
  }
}

// ---------------------------------------------------------------------------
// Init

int DocumentFrame::InitOwn() {
  request_.ATTACHMENTS = AttachmentsAsked(request_.ATTACHMENTS);
  // An unknown method is refused before anything is read or written.
  if (const std::string refusal = MethodRefusal(Spec().procedure, request_); !refusal.empty()) {
    ui::Session::Current().Reason(refusal);
    Window().Response = classlib::response::Cancelled;
    return lvl::Cancel;
  }
  mail_.request = request_;
  as_parent_ = IsOutputMethod(request_, "ASPARENT");
  mail_.method = OutputMethod(request_);
  if (!mail_.row) {
    Errors().Throw(lvl::Program, Spec().procedure + ": no document kind " + std::string(doc_.mail_row));
    return lvl::Fatal;
  }
  if (!DocumentFile()) {
    Errors().Throw(lvl::Program, Spec().procedure + ": no document file for " + std::string(doc_.id_field));
    return lvl::Fatal;
  }
  for (std::string_view name : doc_.files)
    if (!dict::FindRelationManager(name)) {
      Errors().Throw(lvl::Program, Spec().procedure + ": no file " + std::string(name));
      return lvl::Fatal;
    }
  // An explicit file name names one document: a folder or anything but a
  // regular file is refused before anything is printed.
  const std::string given(Clip(request_.FILENAME.view()));
  if (!given.empty()) {
    std::string why;
    const std::optional<std::string> requested = RequestedPdfPath(given, &why);
    if (!requested) {
      ui::Message(Spec().procedure + ": FILENAME " + given + " " + why, "", ui::icon::Hand);
      return lvl::Fatal;
    }
    std::error_code ec;
    if (fs::exists(*requested, ec) && !fs::is_regular_file(*requested, ec)) {
      ui::Message(Spec().procedure + ": FILENAME " + given + " is not a file", "", ui::icon::Hand);
      return lvl::Fatal;
    }
    if (const std::string kept = os::KeptFileRefusal(fs::absolute(*requested, ec).string()); !kept.empty()) {
      ui::Message(Spec().procedure + ": FILENAME " + kept, "", ui::icon::Hand);
      return lvl::Fatal;
    }
    // One file name for several documents would leave one PDF for all of
    // them, stamped as if each had its own: a batch is refused it.
    if (doc_.view == DocumentView::TagSet) {
      int tagged = 0;
      for (std::int32_t id = dict::FstTag_PtrM(doc_.tag_set); id != 0 && tagged < 2;
           id = dict::NXTTAG_PTRM(doc_.tag_set))
        ++tagged;
      if (tagged > 1) {
        ui::Message(
            Spec().procedure + ": FILENAME " + given +
                " names one file, and several documents are tagged: leave FILENAME blank so that each "
                "has its own",
            "", ui::icon::Hand);
        return lvl::Fatal;
      }
    }
  }
  if (doc_.view == DocumentView::TagSet) {
    // Nothing tagged: nothing to print, and the caller learns why.
    if (dict::FstTag_PtrM(doc_.tag_set) == 0) {
      ui::Session::Current().Reason(Spec().procedure + ": no tagged records in set " +
                                    std::to_string(doc_.tag_set));
      Window().Response = classlib::response::Cancelled;
      return lvl::Cancel;
    }
    if (!CopyTags()) return lvl::Fatal;
  } else {
    // The PDF path of the document in the buffer: with OVERWRITE 0 an
    // existing PDF is the answer and nothing runs.
    if (!MakePDFFileName(mail_)) {
      ui::Message(Spec().procedure + ": " + PdfPathRefusal("the PDF path of the document"), "",
                  ui::icon::Hand);
      return lvl::Fatal;
    }
    const std::string path(mail_.pdf_path.view());
    if (doc_.twin_row.twin == DocumentTwin::Pdf && WritesPdfs() && request_.OVERWRITE == 0 &&
        os::IsRegularFileAsNamed(path)) {
      path_ = path;
      nothing_run_ = true;
      // The PDF asked for is there: the call is answered, not cancelled,
      // and the caller learns that nothing was written.
      ui::Session::Current().Reason(Spec().procedure + ": nothing written: " + path +
                                    " is there already (OVERWRITE=1 writes it again)");
      Window().Response = classlib::response::Completed;
      return lvl::Notify;
    }
  }
  return lvl::Benign;
}

void DocumentFrame::SettleSavedDesign() {
  // The design for a document whose layout set names none. Settled once the
  // run's design is chosen: the window opens before the choice, and the
  // design buffer then still holds whatever the thread ran last.
  if (doc_.Design() != DocumentDesign::CallersElseStandard) return;
  if (doc_.twin_row.saved_design == DocumentSavedDesign::LoadedElseDefault) {
    const std::int32_t loaded = dict::R_D.DesignNumber;
    if (request_.DEFAULTLAYOUT == 0) request_.DEFAULTLAYOUT = loaded;
    request_.SAVEDLAYOUT = loaded > 0 ? loaded : +request_.DEFAULTLAYOUT;
    return;
  }
  if (doc_.twin_row.saved_design == DocumentSavedDesign::Default) {
    request_.SAVEDLAYOUT = request_.DEFAULTLAYOUT;
    return;
  }
  request_.SAVEDLAYOUT = request_.OTHERLAYOUT != 0 ? +request_.OTHERLAYOUT : +request_.DEFAULTLAYOUT;
}

bool DocumentFrame::ChooseTheDesign() {
  const bool ok = ChooseStartingDesign();
  if (ok) starting_design_ = dict::R_D.DesignNumber;
  if (ok) SettleSavedDesign();
  // A document without its design is a failure the caller must learn of:
  // nothing is written, and the run says so in one line.
  if (!ok)
    Errors().Throw(lvl::Fatal,
                   Spec().procedure + ": no design of the report type \"" + Spec().type_name + "\"");
  return ok;
}

bool DocumentFrame::OffersDesignList() const {
  return dict::GLO::NONTHREADED.Unattended != 1 && request_.AUTOMATED != 1;
}

bool DocumentFrame::ChooseStartingDesign() {
  if (doc_.Design() == DocumentDesign::TwoStageDefault) {
    // First stage, only with no design from the caller: DEFAULTLAYOUT when
    // it is a design of this type, else the type's own default design, which
    // becomes DEFAULTLAYOUT. A default design the type names but the
    // database lacks is no design to offer a list for: the run ends with
    // "Layout not found/selected". With no default design (or another
    // type's) the buffer stays empty and the second stage goes on: the
    // remembered design, then the standard design, then the list.
    if (dict::R_D.DesignNumber == 0) {
      dict::R_T.TypeName = Spec().type_name;
      if (dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) == lvl::Benign) {
        auto of_type = [](std::int32_t design) {
          if (design == 0) return false;
          dict::R_D.DesignNumber = design;
          return dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) == lvl::Benign &&
                 dict::R_D.TypeNumber == dict::R_T.TypeNumber;
        };
        if (!of_type(request_.DEFAULTLAYOUT) && !of_type(dict::R_T.StandardDesign)) {
          const std::int32_t named = dict::R_T.StandardDesign;
          dict::R_D.DesignNumber = named;
          const bool gone =
              named != 0 && dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) != lvl::Benign;
          dict::R_D.DesignNumber = gone ? named : 0;
        }
        request_.DEFAULTLAYOUT = dict::R_D.DesignNumber;
      }
    }
    const bool ok = ReportFrame::ChooseTheDesign();
    if (ok) {
      if (request_.DEFAULTLAYOUT == 0) request_.DEFAULTLAYOUT = dict::R_D.DesignNumber;
      request_.SAVEDLAYOUT = dict::R_D.DesignNumber;
    }
    return ok;
  }
  return ReportFrame::ChooseTheDesign();
}

bool DocumentFrame::WritesPdfs() { return !doc_.kind_row.printed_only || PdfsRequested(); }

// ---------------------------------------------------------------------------
// The record step

int DocumentFrame::ValidateOwn() {
  if (as_parent_ && !doc_.own_method_elsewhere.empty() &&
      EqualsNoCase(document_frame::Text(doc_.own_method), doc_.own_method_elsewhere))
    return classlib::record::Filtered;
  if (as_parent_ && !doc_.own_method_here.empty() &&
      !EqualsNoCase(document_frame::Text(doc_.own_method), doc_.own_method_here))
    return classlib::record::Filtered;
  return classlib::record::OK;
}

namespace {
// Why the document may not be issued, given by a step inside it
// (RefuseDocument) or by its pages: an amount its design cannot show.
std::string Refusal(std::uint64_t unshown_before) {
  std::string why = TakeDocumentRefusal();
  if (why.empty() && NumbersNotShown() != unshown_before)
    why = LastNotShown().empty() ? "an amount is wider than its design shows"
                                 : "an amount is wider than its design shows (" + LastNotShown() + ")";
  return why;
}
std::string NotIssued(std::string_view document, std::string_view why) {
  return std::string(document) + " is not issued: " + std::string(why);
}
}  // namespace

void DocumentFrame::RefuseIssue(std::string_view document, std::string_view why) {
  Errors().Throw(lvl::Program, Spec().procedure + ": " + NotIssued(document, why));
}

std::optional<Decimal> DocumentFrame::HeaderRate(std::string& why) const {
  const auto& h = dict::HDR;
  std::optional<Decimal> rate = DocumentRate(h.CurrencyRate.get(), h.Currency.view());
  if (!rate) why = NoRateRefusal(h.Currency.view());
  return rate;
}

void DocumentFrame::PrintRecord() {
  // The document's lines are read once for its several walks of them.
  DocumentLineWalks line_walks;
  const std::int32_t id = CurrentId();
  TakeDocumentRefusal();  // what a step before this document met is not its own
  const std::uint64_t unshown = NumbersNotShown();
  // Named as the view's row has it: a read that fails leaves a blank buffer.
  std::string name = KnownName(id);
  // The document and its records afresh: the view's row may be narrowed or stale.
  if (!FetchToPrint(id)) {
    // Not there is none to print; there but unreadable fails the run.
    if (std::string failure = ReadFailure(id, name); !failure.empty()) throw std::runtime_error(failure);
    return;
  }
  name = KnownName(id);
  ShowProgress();

  std::string given =
      as_parent_ ? document_frame::Text(doc_.own_method) : std::string(Clip(request_.OUTPUTTO.view()));
  if (given.empty()) given = std::string(doc_.blank_method);
  const std::string method = DocumentMethod(Upper(given));
  mail_.method = method;
  // The mail names the method as it was given, unless the kind decided another.
  mail_.method_as_set = method == Upper(given) ? given : method;

  // Approval gate: an unapproved document is neither printed, stamped nor queued.
  if (!doc_.gate_switch.empty() && document_frame::Number(doc_.gate_switch) == 1 && !GateExempt() &&
      document_frame::Number(doc_.gate_flag) == 0) {
    ++passed_over_;
    return;
  }

  FetchRelated();
  mail_.request = request_;
  if (!MakePDFFileName(mail_)) {
    // Not printed, so not written nor stamped: said for the document.
    Errors().Throw(lvl::Program, Spec().procedure + ": " + name + ": " + PdfPathRefusal("its PDF path"));
    return;
  }

  // The stamp goes into the buffer now, so that a design may print it; the
  // record is written only once the PDF was written and kept.
  if (Stamps()) PutStamp(doc_.stamp);

  const DocumentDesignChoice choice = ChooseDocumentDesign();
  if (choice.saved) request_.SAVEDLAYOUT = *choice.saved;
  SwitchRecordDesign(choice, request_.SAVEDLAYOUT, request_.DEFAULTLAYOUT);
  CoverDesign();
  BindImages();
  const DocumentTexts texts = ComputeTexts();
  // Refused before a page of it prints: the document alone is left out.
  if (const std::string why = Refusal(unshown); !why.empty()) {
    Errors().Throw(lvl::Program, Spec().procedure + ": " + NotIssued(name, why));
    return;
  }
  if (texts.skip) {
    ++passed_over_;
    return;
  }
  if (!texts.email_notice) mail_.request.EMAILNOTICE = 0;
  if (!texts.sms_notice) mail_.request.SMSNOTICE = 0;

  auto* engine = Window().Engine();
  const int before = engine ? engine->PageNumber() : 0;
  // Each customer's document reads "Page 1" on its first page, in its own PDF
  // and in the run's stack of pages alike.
  Window().RestartPageNumbers();
  PrintBands();
  Window().EndPage();
  const int after = engine ? engine->PageNumber() : 0;
  // A document that printed nothing has no page and no PDF.
  if (after <= before) return;

  DocumentRow row;
  row.file_name = std::string(mail_.pdf_name.view());
  row.path = std::string(mail_.pdf_path.view());
  row.method = method;
  row.record_id = id;
  row.first_page = before + 1;
  row.pages = after - before;
  row.pdf_title =
      doc_.pdf_title_field.empty() ? std::string(doc_.pdf_title) : document_frame::Text(doc_.pdf_title_field);
  if (Structure()) {
    row.landscape = Structure()->landscape;
    row.paper = static_cast<std::int16_t>(Structure()->paper);
  }
  // Kinds with notices send them whatever the method; the queue of files
  // the mails carry starts empty for every document.
  dict::GLO::ATTACHMENTQ.Free();
  if (texts.prepares_mail &&
      ((doc_.twin_row.sends_document && (method == "EMAIL" || method == "FAX")) || mail_.row->notices) &&
      PrepareDocumentMail()) {
    row.send = std::make_unique<dict::EMAILPARAMTYPE>(ThreadSend());
    row.buffer = std::make_unique<dict::EMAILBUFFERTYPE>(ThreadEmailBuffer());
    for (const auto& a : dict::GLO::ATTACHMENTQ)
      row.extra_attachments.emplace_back(std::string(Clip(a.FileName.view())),
                                         std::string(Clip(a.FullPath.view())));
  }
  dict::GLO::ATTACHMENTQ.Free();
  row.domain_id = static_cast<std::int32_t>(document_frame::Number(doc_.domain_field));
  row.parent_id = static_cast<std::int32_t>(document_frame::Number(doc_.parent_field));
  row.date = static_cast<DayNumber>(document_frame::Number(doc_.date_field));
  row.web_history = dict::CLI.WebHistory;
  row.checked = GateChecked(doc_.gate_switch, doc_.gate_flag);
  FillRow(row);
  // Refused once its pages are in the run's: the run stops, so that nothing
  // of it is written, stamped or sent.
  if (const std::string why = Refusal(unshown); !why.empty()) throw std::runtime_error(NotIssued(name, why));
  rows_.push_back(std::move(row));
  KeepPrintedBuffers();
  // Without a progress window to show, a document's PDF is written as soon
  // as its pages are final, while the next documents print.
  if (WritesPdfs() && !PdfProgress()) pdfs_.WriteAlong(std::string(Clip(dict::INI.DocumentsFolder.view())));
  pdfs_.QueueFinal(rows_, Window().PreviewQueue, Window().FinalPages());
}

void DocumentFrame::KeepPrintedBuffers() {
  if (doc_.twin_row.twin != DocumentTwin::Pdf) return;
  printed_.clear();
  for (std::string_view name : doc_.printed_buffers) {
    classlib::FileManager* fm = dict::FindFileManager(name);
    if (!fm) continue;
    const auto buffer = fm->Buffer();
    // A row read narrowed (the document, a member) is handed back as read
    // and completed then.
    printed_.push_back(
        {fm, {buffer.begin(), buffer.end()}, fm->File().CurrentRow(), fm->File().BufferRead()});
  }
}

void DocumentFrame::ReturnPrintedBuffers() {
  // The steps after the output read the documents again as stored.
  for (const PrintedBuffer& kept : printed_) {
    kept.file->File().Recall(kept.image, kept.row, kept.read);
    if (kept.read) (void)kept.file->File().Complete();
  }
  printed_.clear();
}

void DocumentFrame::GrowWithText(std::initializer_list<std::int32_t> controls) {
  if (!Structure()) return;
  for (std::int32_t c : controls)
    if (auto* control = c != 0 ? Structure()->Find(c) : nullptr) control->resize = true;
}

void DocumentFrame::GrowWithText(std::initializer_list<std::string_view> uses) {
  if (!Structure()) return;
  for (int no = Structure()->FirstControl(), last = Structure()->LastControl(); no != 0 && no <= last; ++no) {
    report::Control* c = Structure()->Find(no);
    if (!c || c->type != report::ControlType::Text) continue;
    for (std::string_view use : uses)
      if (EqualsNoCase(Trim(c->use), use)) c->resize = true;
  }
}

void DocumentFrame::AssignDocumentTabs(std::string_view kind, std::int32_t record_id, std::string_view title,
                                       std::int32_t job_type_id, DocumentTabsLayout layout) {
  // A long tab text wraps: its row grows rather than running into the next.
  if (layout.grows) GrowWithText({tabs_.values_control, tabs_.prompts_control});
  AssignRecordTabs({.caller = Spec().procedure,
                    .kind = kind,
                    .record_id = record_id,
                    .title = title,
                    .job_type_id = job_type_id,
                    .values = layout.columns ? &tabs_.values : nullptr,
                    .values_control = tabs_.values_control,
                    .prompts = layout.columns ? &tabs_.prompts : nullptr,
                    .prompts_control = tabs_.prompts_control,
                    .line_count = [this](std::int32_t control) { return LineCount(control); },
                    .blank_line = layout.blank_line,
                    .document_mode = !layout.works});
}

void DocumentFrame::AssignOrderTabs(DocumentTabsLayout layout) {
  AssignDocumentTabs("ORD", dict::ORD.OrderID, Clip(dict::ORD.Title.view()), dict::ORD.JobTypeID, layout);
}

void DocumentFrame::TakeNoRecords() {
  // No document to print: the caller learns why, as nothing is written.
  const classlib::FileManager* fm = DocumentFile();
  const std::string file = fm ? std::string(fm->Name()) : std::string(doc_.id_field);
  std::string why;
  if (doc_.view == DocumentView::OneRecord)
    why = start_id_ == 0 ? "no current " + file + " record"
                         : "the " + file + " record " + std::to_string(start_id_) + " is not one it prints";
  else
    why = tags_.Tagged() == 0 ? "no tagged records in set " + std::to_string(doc_.tag_set)
                              : "none of the " + std::to_string(tags_.Tagged()) + " records tagged in set " +
                                    std::to_string(doc_.tag_set) + " is one it prints";
  ui::Session::Current().Reason(Spec().procedure + ": " + why);
  if (doc_.no_records_by_class_library) {
    Window().classlib::ReportManager::TakeNoRecords();
    return;
  }
  // AskPreview still runs and finds no pages.
  Window().Response = classlib::response::Completed;
}

// ---------------------------------------------------------------------------
// The end of the run

int DocumentFrame::AskPreview() {
  ReportWindow& w = Window();
  // The run started: the tags it was given are done with.
  if (doc_.view == DocumentView::TagSet && doc_.kind_row.empty_memory_set) dict::NEWTAG_PTRM(doc_.tag_set);
  if (w.Response == classlib::response::Completed && ReportOpen() && !PrintFailed()) w.EndReport();
  const bool failed = PrintFailed() || w.Failed();
  // A failed or cancelled run, or one that printed nothing: no PDF, no
  // preview, nothing sent.
  if (failed || w.Response != classlib::response::Completed || w.PreviewQueue.empty() || rows_.empty()) {
    // Documents read but none issued: the caller learns why nothing was written.
    if (!failed && rows_.empty() && passed_over_ > 0)
      ui::Session::Current().Reason(
          Spec().procedure + ": " +
          (passed_over_ == 1 ? std::string("the document it was given is not")
                             : "none of the " + std::to_string(passed_over_) + " documents it was given is") +
          " one it issues (not approved, or nothing of its own to print)");
    w.Response = classlib::response::Cancelled;
    pdfs_.Discard();
    w.FreePages();
    ReportClosed();
    path_.clear();
    return lvl::Benign;
  }
  SetPreviewerFlags(PreviewParams(), Spec().previewer);
  auto& printer = report::Printer::Default();
  if (printer.copies > static_cast<std::int16_t>(PreviewParams().LSICOPIES))
    PreviewParams().LSICOPIES = static_cast<std::int16_t>(printer.copies);

  // The sending is settled before any PDF takes its document's name: a
  // document the user declines to send keeps the file it had.
  DocumentSending sending(doc_, request_);
  Preview(sending.ShowsPages(rows_));
  const bool output_completed = dict::GlobalResponse == classlib::response::Completed;
  sending.Confirm(rows_);
  // From the first PDF put under its document's name to the last stamp, a
  // SIGINT or SIGTERM waits: no document is left in place without its stamp
  // and web task.
  std::optional<os::DeferredSignals> in_place;
  if (WritesPdfs()) {
    MakeDocumentPdfs(in_place);
    // The previewed pages were written, as the documents' own PDFs.
    if (std::any_of(rows_.begin(), rows_.end(), [](const DocumentRow& row) { return row.written; }))
      previewer::NoteOwnOutput();
  } else {
    // No PDF of this run names the documents: no task or stamp may point at one.
    pdfs_.Discard();
    for (auto& row : rows_) row.path.clear();
  }
  Send(sending);
  AfterOutput(output_completed);
  in_place.reset();
  ReturnPrintedBuffers();

  previewer::RPM_CLEANUPFILES(w.PreviewQueue);
  w.PreviewQueue.clear();
  ReportClosed();
  // The result names the last document's PDF, when this run wrote and kept it.
  path_.clear();
  if (!rows_.empty() && rows_.back().written) path_ = rows_.back().path;
  return lvl::Benign;
}

void DocumentFrame::CloseEventOwn() {
  // Output routines load other users as signatories: the login user comes back.
  if (Clip(dict::SUser_.User.view()) != Clip(dict::GLO::NONTHREADED.LoginUser.view())) {
    dict::SUser_.User = dict::GLO::NONTHREADED.LoginUser.view();
    dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey);
  }
  if (doc_.frees_attachments_on_close) dict::GLO::ATTACHMENTQ.Free();
}

}  // namespace tv::lib
