#pragma once
// The document pattern: every business document the library sends out
// (quotation, acknowledgement, delivery note, invoice, purchase order ...)
// is a designed report whose record step prints one document at a time,
// each starting on a page of its own, and whose end cuts the run's pages
// into one PDF per document, then offers a hardcopy, sends the PDFs on and,
// for every PDF this run wrote and kept, stamps the document as printed,
// logs the web-portal task and links the PDF to the customer-relations
// activity.
//
// Everything that differs between documents is a DocumentSpec row (data);
// a kind's own file supplies only its fetches, its texts and its bands
// through the hooks of DocumentFrame.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/document_mail.h"
#include "library/documents/document_pdfs.h"
#include "library/documents/document_row_cache.h"
#include "library/documents/document_rows.h"
#include "library/documents/document_run_pdfs.h"
#include "library/documents/document_tags.h"
#include "library/framework/output_request.h"
#include "library/framework/record_fetches.h"
#include "library/framework/report_frame.h"
#include "library/output/pdf_writer.h"
#include "modules/dictionary/email_params.h"
#include "modules/dictionary/tags.h"
#include "modules/dictionary/webtask.h"

namespace tv::lib {

// Which records a run prints: the one document in the primary file's buffer
// at call time, or the user's tagged documents, copied by the kind's rule
// into the user's disk tag set of the kind.
enum class DocumentView { OneRecord, TagSet };

// How the starting design is found.
enum class DocumentDesign {
  // The caller's design in the design buffer, else the type's standard one;
  // SAVEDLAYOUT := OTHERLAYOUT, else DEFAULTLAYOUT.
  CallersElseStandard,
  // With no design in the buffer: DEFAULTLAYOUT, else the standard design
  // (written back to DEFAULTLAYOUT); SAVEDLAYOUT := that design.
  TwoStageDefault,
};

struct DocumentSpec {
  // What every report procedure states: procedure name, report type,
  // previewer texts (report title, option bytes), output texts, catalogue,
  // the resource and its bands.
  FrameSpec frame;
  // The kind prints the record's tabs in the two tab columns (its shell's
  // flag): the frame finds their controls in the designs as they load.
  bool tab_columns = false;
  // The kind's row and the twin's (DocumentKindRows(), DocumentTwinRows()),
  // held whole: the steps read each of their facts from them by its row's
  // name, the twin (twin_row.twin) among them. A spec made without rows
  // has the rows' defaults, which are what most kinds have.
  DocumentKindRow kind_row;
  DocumentTwinRow twin_row;
  // The document's mail row (folder and number of its PDF, its
  // attachments, addressing): a row of DocumentMailRows() by name.
  std::string_view mail_row;
  DocumentView view = DocumentView::OneRecord;
  std::string_view id_field;  // "QTE:QuoteID": the range of the view, the tag set's ids
  std::string_view id_key;    // "QuoteIDKey"
  // The tag set the printed twin reads (in memory) and copies (on disk); the
  // user's tags in memory stay as they were.
  std::int32_t tag_set = 0;
  // The document's fields Qualifies reads (with the tag set's view): a tagged
  // document is tested on these alone. Empty: on the whole record.
  std::vector<std::string_view> qualify_reads;
  // The document's fields the kind's steps read while a document prints
  // (the frame's own labels among them), besides those its designs print:
  // each document is read for printing with these and the fields of every
  // design the run has loaded. Empty: the whole record.
  std::vector<std::string_view> print_reads;
  // The files the kind's steps read besides the frame's own, by name
  // ("QUOTES", "TABS" ...): opened with the run, closed at its end.
  std::vector<std::string_view> files;
  // The document's own output method, used when OUTPUTTO is "ASPARENT"; a
  // document whose own method is `own_method_elsewhere` belongs to the other
  // twin and is left out.
  std::string_view own_method;            // "QTE:RespondBy"
  std::string_view own_method_elsewhere;  // "Print" (the PDF twin), "" (the printed one)
  // The other way round: a document whose own method is anything but this
  // belongs to the other twin ("Print": a printed twin that prints only
  // what goes on paper); "" keeps every document.
  std::string_view own_method_here;
  // The method of a document whose method is blank (a blank OUTPUTTO, or
  // under "ASPARENT" a blank own method): "" sends and previews nothing of
  // it by method ("PRINT": a printed letter goes on paper).
  std::string_view blank_method;
  // Approval gate: the switch in DEFAULTS and the document's flag.
  std::string_view gate_switch;  // "DEF:QuoteApproval"
  std::string_view gate_flag;    // "QTE:CheckedFlag"
  // The row's domain, owner and date, read from the document; "" leaves
  // them to FillRow.
  std::string_view domain_field;  // "QTE:DomainID"
  std::string_view parent_field;  // "QTE:ClientID"
  std::string_view date_field;    // "QTE:CreatedOn"
  // Files AfterDocument writes besides the document's own.
  std::vector<std::string> after_output_files;
  // Each document written is linked to the customer-relations records where
  // the system keeps them (LinkDocument).
  bool crm_links = false;
  DocumentStamp stamp;
  DocumentWebTask web;
  // The PDF's document information: the title from a field (else the text
  // given), the subject as given.
  std::string_view pdf_title_field;  // "QTE:Title"
  std::string_view pdf_title;        // "Delivery note", with no title field
  std::string_view pdf_subject;      // "Estimate"
  // The printed twin's printer memory and progress window are the frame's;
  // the PDF twin hides its progress window.
  bool hide_progress = true;
  // Whether the PDF writer shows its progress window when DISPLAYPROGRESS
  // asks: the PDF twin's; a printed twin writes its PDFs without one.
  bool pdf_progress = true;
  // The files ("QUOTES", "CONTACT" ...) whose buffers the PDF twin hands
  // back as its last document printed them (converted prices, signatory,
  // formatted quantities), not as stored: its caller reads them after the
  // call.
  std::vector<std::string_view> printed_buffers;
  // Whether a run that finds no document leaves the answer to the class
  // library (the run ends cancelled; the reason is still said) rather than
  // answering completed for the end of the run to find no pages.
  bool no_records_by_class_library = false;
  // Whether closing the window empties the attachment queue; else the queue
  // stays as the run left it.
  bool frees_attachments_on_close = true;

  // The usual twins: the PDF twin writes the one document its request names
  // (FILENAME, when given) and hides its progress window; the printed twin
  // prints the documents tagged in `printed_tags`, each PDF under its own
  // name and without the PDF writer's progress window.
  void SetTwin(DocumentTwin t, std::int32_t printed_tags) {
    twin_row.twin = t;
    const bool pdf = t == DocumentTwin::Pdf;
    view = pdf ? DocumentView::OneRecord : DocumentView::TagSet;
    tag_set = pdf ? 0 : printed_tags;
    hide_progress = pdf;
    pdf_progress = pdf;
  }

  // How the twin finds its starting design: a PDF twin from the request's
  // default design unless its row takes the caller's.
  DocumentDesign Design() const {
    return twin_row.twin == DocumentTwin::Pdf && !twin_row.pdf_takes_callers_design
               ? DocumentDesign::TwoStageDefault
               : DocumentDesign::CallersElseStandard;
  }
};

// One row per document printed in this run.
struct DocumentRow {
  std::string file_name, path;  // the PDF's name and full path
  std::string method;           // the document's output method, upper-cased
  std::int32_t record_id = 0;   // the document's id
  int first_page = 0;           // 1-based, in the run's pages
  int pages = 0;                // the pages the document printed
  std::uint8_t web_enabled = 0;
  DayNumber web_history = 0;
  std::int32_t domain_id = 0;
  std::int32_t parent_id = 0;
  std::string reference;
  std::uint8_t has_artwork = 0;
  std::uint8_t checked = 1;
  DayNumber date = 0;
  std::string pdf_title;   // the PDF's title, kept per document
  bool landscape = false;  // its design's orientation and paper
  std::int16_t paper = 0;
  // The document's own e-mail groups, filled by PrepareEmail. Held apart
  // (the send group alone is some 200 KB): a row is cheap to keep and move
  // when the document sends nothing.
  std::unique_ptr<dictionary::EMAILPARAMTYPE> send;
  std::unique_ptr<dictionary::EMAILBUFFERTYPE> buffer;
  // Files the document's own mail carries besides its PDF (an invoice of a
  // prepaying client): queued for this document only, never the next one's.
  std::vector<std::pair<std::string, std::string>> extra_attachments;
  bool written = false;   // this run wrote the PDF and keeps it
  bool declined = false;  // the user declined the sending; the earlier file stays
  // What became of the document's own message, when the run sends one: it
  // went out only once it was written to the outbox or sent. A document
  // whose message did not go out is not stamped as sent.
  enum class Mail : std::uint8_t { None, NotSent, WentOut };
  Mail mail = Mail::None;
};

// The web task group and its recording live in the dictionary module.
using dictionary::WEBTASK;
using dictionary::WebTaskGroup;

// What a design choice of one document asks for.
using DocumentDesignChoice = RecordDesignChoice;

// What the texts of one document decide.
struct DocumentTexts {
  bool skip = false;  // the document is none: nothing prints
  // false: this document's notice by e-mail (by SMS) is not sent.
  bool email_notice = true;
  bool sms_notice = true;
  // false: nothing of this document's mail is prepared, its notices
  // included (a printed note whose contact hears of nothing).
  bool prepares_mail = true;
};

// How a kind lays a record's specification tabs out where it departs from
// the usual.
struct DocumentTabsLayout {
  bool works = false;      // the works' selection of tabs, not the document's
  bool blank_line = true;  // a blank line between tabs
  bool grows = true;       // the columns grow with their text
  // The two columns composed of every tab; false for a kind that prints a
  // line a tab itself and needs only the tabs' slots the designs may print.
  bool columns = true;
};

// The mail a kind's whole run takes, settled when the run is made.
struct DocumentMailChoice {
  bool use_alternative = false;   // the kind's alternative e-mail template
  bool supplier_request = false;  // a request for quotation: the supplier's address, wording, attachments
};

class DocumentSending;

class DocumentFrame : public ReportFrame {
 public:
  DocumentFrame(DocumentSpec spec, const OutputRequest& request, DocumentMailChoice mail = {});

  // The entry: runs the report window; answers the path of the last PDF
  // this run wrote and kept, blank when it wrote none; with OVERWRITE 0 and
  // the PDF already there, that path and nothing run.
  std::string Run();

  const DocumentSpec& Document() const { return doc_; }
  const std::vector<DocumentRow>& Rows() const { return rows_; }

 protected:
  // --- what a kind supplies ---
  // Whether the tagged document in the buffer is one of this kind's (the
  // printed twin's copy rule); the document's record is fetched.
  virtual bool Qualifies() { return true; }
  // The document is exempt from the approval gate (a request for quotation).
  virtual bool GateExempt() { return false; }
  // The caller put the run's documents into the disk tag set itself (a
  // request for quotation): the printed twin prints those, leaving the
  // caller's rows and the in-memory set as they are.
  virtual bool CallerTaggedOnDisk() { return false; }
  // On a server, as a window of the run's documents is read ahead, after
  // its rows (DocumentKindRow::window_reads): what the kind reads ahead that
  // no row can say (the tab texts of every tab of the window's jobs), by the
  // values the rows read (WindowReadRun::Values). By default nothing.
  virtual void ReadAheadBeyondRows(WindowReadRun&) {}
  // The fields the kind's code reads of the records it reads besides the
  // document (DocumentMemberReads): each of those files is read in the run
  // with these, its keys' and the fields of the designs loaded, not whole.
  // Empty, the default: they are read whole.
  virtual std::span<const std::string_view> MemberReads() const { return {}; }
  // Fetches the rows the design shows, before the file name is made.
  virtual void FetchRelated() {}
  // The layout set of the document's owner and the design it names.
  virtual DocumentDesignChoice ChooseDocumentDesign() { return {}; }
  // Texts computed before the bands print, and what they decide.
  virtual DocumentTexts ComputeTexts() { return {}; }
  // Prints the document's bands (the frame ends the page).
  virtual void PrintBands() = 0;
  // What the kind decides of the row beyond what its fields give (the
  // frame has set the domain, owner and date, the client's web history and
  // the gate's checked flag): whether it is web-enabled, an owner of its own.
  // By default nothing: the document is not web-enabled.
  virtual void FillRow(DocumentRow&) {}
  // How many web tasks, all alike, the kind logs for a written document that
  // passed the common tests: one by default, none to log none. Asked after
  // the document is fetched again, so the kind may read its records.
  virtual int WebTasks(const DocumentRow&) { return 1; }
  // The customer-relations link of the document in the buffer.
  virtual void LinkDocument() {}
  // A step of the kind's own for each document this run wrote and stamped,
  // after its task and link, in the same batch of writes (its files named in
  // DocumentSpec::after_output_files).
  virtual void AfterDocument(const DocumentRow&) {}
  // Whether that step writes the document's own record (its stamp is then
  // written before it, and a document left unstamped takes no such step).
  virtual bool AfterDocumentWritesDocument(const DocumentRow&) const { return false; }
  // Whether every write after a document's stamp (its payment link, that
  // step's, its customer-relations link) is kept to go in with the stamps,
  // after them (StorePaymentLink): the stamp then need not go in first.
  virtual bool AfterStampWritesAreKept() const { return false; }
  // The files a document's mail carries besides its PDF, when the request
  // asks for attachments: by default the document's and the kind's standing
  // ones.
  virtual void DocumentAttachments(DocumentMail& mail) { CollectAttachments(mail); }
  // The files a printed run prints with each document after a completed
  // preview: by default the document's and the kind's standing ones.
  virtual void PrintDocumentAttachments(DocumentMail& mail) { PrintAttachments(mail); }
  // Whether the request asks a printed-only kind for its PDFs (the kind
  // reads its own option byte).
  virtual bool PdfsRequested() { return false; }
  // The document's output method, as the request gives it upper-cased: a
  // kind whose own options decide that its documents are mailed ("EMAIL")
  // says so here.
  virtual std::string DocumentMethod(std::string method) { return method; }
  // The document's mail, prepared into the thread's groups once its pages
  // are printed (by default the kind's mail row's); the files the hook puts
  // in GLO:ATTACHMENTQ go with this document's mail only. Answers whether
  // the document keeps a mail of its own (a run mailed as one message
  // keeps the first document's).
  virtual bool PrepareDocumentMail() {
    PrepareEmail(mail_);
    return true;
  }
  // Whether a printed run prints each document's attachments with it (a
  // kind may print them only when its request asks).
  virtual bool PrintsAttachments() { return true; }
  // The ATTACHMENTS the run goes by, given the caller's: a kind whose own
  // options decide what its documents carry answers its own.
  virtual std::uint8_t AttachmentsAsked(std::uint8_t asked) { return asked; }
  // The document in the buffer again (by id), with the records its steps read.
  virtual bool FetchDocument(std::int32_t id);
  // The document read for printing (print_reads): with the fields of the
  // designs loaded so far; a design met for the first time has the row
  // completed. Without print_reads, the frame's FetchDocument.
  bool FetchToPrint(std::int32_t id);
  // After a read of the document file that failed: blank when the document
  // is not there, else the line saying it cannot be read and why (`name`:
  // the document as its user knows it, "document <id>" when blank).
  std::string ReadFailure(std::int32_t id, std::string_view name = {}) const;
  // The document in the buffer as its user knows it: its kind and number
  // ("sales invoice 1234", "estimate 2101A"), "document <id>" without one.
  virtual std::string KnownName(std::int32_t id) const;

  // --- the frame's steps, as the report frame calls them ---
  // The kind's files, then the range and filter of the view the constructor
  // describes (the one document by its id key, or the user's disk tag set
  // joined to the document's file).
  std::vector<const data::Schema*> KindSchemas() const override;
  // What its stamps, tasks and links open once its pages are out.
  std::vector<std::string_view> LaterFiles() const override;
  void OpenFiles() override;
  void ProcessSetUp() override;
  int InitOwn() override;
  bool ChooseTheDesign() override;
  // Not in an unattended run, nor for a caller that asked for an automated one.
  bool OffersDesignList() const override;
  int ValidateOwn() override;
  void PrintRecord() override;
  int AskPreview() override;
  void TakeNoRecords() override;
  void CloseEventOwn() override;
  void CloseFiles() override;

  // The text controls (by number, 0: none) grow their band to show all of
  // their lines, whatever the design says.
  void GrowWithText(std::initializer_list<std::int32_t> controls);
  // The same for the design's text controls bound to these names (any case):
  // a column of one line per quantity, a terms text.
  void GrowWithText(std::initializer_list<std::string_view> uses);
  // The record's specification tabs, in document mode, into the two tab
  // columns (a blank line between tabs), which grow with their text: the
  // record of `kind` ("ORD", "QTE") with its id, title and job type. The
  // designs print the columns as LOC:TabText and LOC:TabPrompts; their
  // controls (LOC:TABTEXT, LOC:TABPROMPTS) are found where the kind's spec
  // says `tab_columns`.
  void AssignDocumentTabs(std::string_view kind, std::int32_t record_id, std::string_view title,
                          std::int32_t job_type_id, DocumentTabsLayout layout = {});
  // The same for the job in the ORD buffer.
  void AssignOrderTabs(DocumentTabsLayout layout = {});
  // The two tab columns as catalogue rows (LOC:TabText, LOC:TabPrompts).
  std::vector<CatalogueLocal> TabLocals() { return tabs_.Locals(); }
  // Both columns emptied.
  void ClearTabs() { tabs_.Clear(); }
  // One line of each column: a prompt and its text.
  void SetTabLine(std::string_view prompt, std::string_view text) {
    tabs_.prompts = prompt;
    tabs_.values = text;
  }
  // The two columns as a step that writes a record's tabs takes them: their
  // texts, filled in place, and their controls.
  RecordTabs TabColumnsRequest() {
    return {.values = &tabs_.values,
            .values_control = tabs_.values_control,
            .prompts = &tabs_.prompts,
            .prompts_control = tabs_.prompts_control};
  }
  // The document's own file (the stamp's, the id's).
  classlib::FileManager* DocumentFile() const;
  // The current document's record id.
  std::int32_t CurrentId() const;
  // The design the run started with (chosen before the first document).
  std::int32_t StartingDesign() const { return starting_design_; }
  // Whether this run stamps the documents it writes.
  bool Stamps() const;
  // The run's request as the frame holds it: the caller's, with the run's
  // designs (DEFAULTLAYOUT, SAVEDLAYOUT) as they are settled.
  const OutputRequest& Request() const { return request_; }
  // The current document's PDF path, made before its design is chosen.
  std::string_view PdfPath() const { return mail_.pdf_path.view(); }
  // The rate a header document's amounts print at (HDR:CurrencyRate; 1 for
  // a blank currency or the base one); none for another currency without a
  // rate, `why` then saying so.
  std::optional<Decimal> HeaderRate(std::string& why) const;
  // The document is left out, said in one line of the run:
  // "<procedure>: <document> is not issued: <why>".
  void RefuseIssue(std::string_view document, std::string_view why);

 private:
  // The two tab columns: their texts and the controls that print them.
  struct TabColumns {
    CString<10001> values;
    std::int32_t values_control = 0;
    CString<2001> prompts;
    std::int32_t prompts_control = 0;
    void Clear() {
      values = "";
      prompts = "";
    }
    std::vector<CatalogueLocal> Locals() {
      return {{"LOC:TabText", RefOf(values)}, {"LOC:TabPrompts", RefOf(prompts)}};
    }
  };
  TabColumns tabs_;
  // The design's tab-column controls are found by their names at its load.
  void FindTabColumns() {
    AddSpecialName({"LOC:TABTEXT", &tabs_.values_control});
    AddSpecialName({"LOC:TABPROMPTS", &tabs_.prompts_control});
  }

  DocumentSpec doc_;
  OutputRequest request_;  // the procedure's own copy of the caller's group
  DocumentMail mail_;
  bool as_parent_ = false;
  std::vector<DocumentRow> rows_;
  std::string path_;  // the procedure's result
  bool nothing_run_ = false;
  std::int32_t starting_design_ = 0;
  std::int32_t start_id_ = 0;  // the document in the buffer at call time
  int passed_over_ = 0;        // documents read and not issued (the gate, a kind's skip)

  bool CopyTags();
  DocumentTagCopy tags_;
  // Whether this run writes its documents' PDFs.
  bool WritesPdfs();
  bool ChooseStartingDesign();
  // SAVEDLAYOUT (and a blank DEFAULTLAYOUT, for a kind whose saved design
  // is the loaded one) once the run's design is chosen.
  void SettleSavedDesign();
  void MakeDocumentPdfs(std::optional<os::DeferredSignals>& hold);
  bool PdfProgress() const;
  // The run's pages shown (`show`), or its output taken as completed.
  void Preview(bool show);
  // The run's sending and its steps after output, each a part of its own.
  void Send(DocumentSending& sending);
  void AfterOutput(bool output_completed);
  // The buffers of DocumentSpec::printed_buffers as the last document
  // printed them, and putting them back once the run's output is done.
  void KeepPrintedBuffers();
  void ReturnPrintedBuffers();
  std::vector<classlib::RelationManager*> KindFiles() const;

  DocumentPdfRun pdfs_;
  struct PrintedBuffer {
    classlib::FileManager* file = nullptr;
    std::vector<std::byte> image;
    std::int64_t row = 0;
    std::shared_ptr<const data::ReadSet> read;  // the row's read set when read narrowed
  };
  std::vector<PrintedBuffer> printed_;

  void CoverDesign();
  std::shared_ptr<const data::ReadSet> print_read_;  // null: made again at the next read
  // The run's documents, read ahead a window at a time on a server, each
  // window with the attachments walk its mail row implies, the kind's rows
  // and what it reads beyond them.
  DocumentsAhead ahead_;
  void ReadWindowAhead(const WindowDocuments& window);
  std::set<std::int32_t> read_designs_;
  std::vector<FieldRef> design_reads_;
  // The members read narrowed (MemberReads) with the designs' fields known
  // so far: each file's run read set, and set back to whole when the run ends.
  void NarrowMembers(const std::vector<FieldRef>& printed);
  std::vector<FieldRef> member_printed_;  // the fields of every design loaded so far
  void WidenMembers();
  std::vector<classlib::FileManager*> narrowed_members_;
  bool members_read_ = false;  // NarrowMembers ran for the run's first design
};

}  // namespace tv::lib
