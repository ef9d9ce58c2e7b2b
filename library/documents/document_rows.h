#pragma once
// The rows a kind of document is stated in: one row per kind and one per
// twin procedure (the rows themselves are in document_kinds.cpp). A twin's
// DocumentSpec holds both rows and its steps read each fact from them; what
// the rows derive (the tag-copy rules, the dispatchers' document facts, a
// twin's spec) is declared in document_kind_rows.h.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "library/documents/window_reads.h"
#include "library/framework/design_choice.h"

namespace tv::lib {

// The two procedures of a kind: the PDF one ("PDFDetailedQuotes") returns
// the PDF's path; the printed one ("PrintDetailedQuotes") previews or prints
// the pages by the output method and prints the documents' attachments.
enum class DocumentTwin { Pdf, Printed };

// What SAVEDLAYOUT holds once the window has opened: the design a document
// falls back to when its owner's layout set names none.
enum class DocumentSavedDesign {
  OtherElseDefault,   // OTHERLAYOUT, else DEFAULTLAYOUT
  LoadedElseDefault,  // the design loaded at Init, else DEFAULTLAYOUT (made the loaded one when 0)
  Default,            // DEFAULTLAYOUT: OTHERLAYOUT names another kind's design (a summary quotation's)
};

// The fields of the document's own record that record its output. Labels;
// empty for a field the kind does not keep.
struct DocumentStamp {
  std::string_view flag, date, time, by, path;
};

// The web-portal task of a document.
struct DocumentWebTask {
  std::string_view type;     // "Quote", "Order"; empty: the kind logs none
  std::string_view subtype;  // "Quote"
};

// When a sent document carries its own attachment records, by the request's
// ATTACHMENTS.
enum class OwnAttachments {
  Always,      // whatever ATTACHMENTS says
  UnlessNone,  // unless ATTACHMENTS is 0
  WithList,    // only with ATTACHMENTS 1, as the standing list
};

struct DocumentKindRow {
  std::string_view kind{};                                 // its mail row (DocumentMailRows()) by name
  std::string_view document_file{}, id_field{}, id_key{};  // "HEADER", "HDR:HeaderID", "HeaderIDKey"
  // The approval gate: the switch in DEFAULTS and the document's own flag;
  // empty: the kind has none.
  std::string_view gate_switch{}, gate_flag{};
  // The document's domain, owner and date, for its web task and link.
  std::string_view domain_field{}, parent_field{}, date_field{};
  // The set the printed twins read in memory and copy to disk, and whether
  // it is emptied once copied (the tag-copy rules' empty_memory_set): a
  // printed run that started empties the user's in-memory set (the tags were
  // printed); a run that never started keeps them. A PDF twin reads no set.
  std::int32_t tag_set = 0;
  bool empty_memory_set = false;
  // The batch dispatcher of the kind, empty when it has none; the disk set
  // it walks (the document procedures it calls must not share it), the PDF
  // procedure it calls, and the printed one "PRINT" rows go to.
  std::string_view dispatcher{};
  std::int32_t dispatch_disk_set = 0;
  std::string_view dispatch_pdf{}, dispatch_print{};
  DocumentStamp stamp{};
  DocumentWebTask web{};
  std::string_view pdf_title_field{}, pdf_title{}, pdf_subject{};
  // When a sent document carries its own attachment records: whatever
  // ATTACHMENTS says, unless the kind ties them to it (the standing list
  // goes only with ATTACHMENTS 1).
  OwnAttachments own_attachments = OwnAttachments::Always;
  // The title the PDF twin's previewer writes into its PDF's information
  // (the printed twin's is that of a plain report under its procedure's
  // name); empty: the kind's twin rows state their previewer's PDF texts.
  std::string_view output_title{};
  // An e-mail carries the document's PDF only when INCLUDEDOC asks for it
  // (a fax always carries it).
  bool pdf_mailed_on_request = false;
  // A document's own files (DocumentRow::extra_attachments) go ahead of its
  // PDF in its mail (a proof note's proof file); else after it.
  bool extras_before_pdf = false;
  // The steps after the output (stamp, web task, CRM link) read only the
  // document; else its related records too (FetchRelated).
  bool document_alone_after_output = false;
  // Where the system keeps customer-relations links, each document written
  // is linked to them (LinkDocument: an activity and a numbered link).
  bool crm_links = false;
  // A printed-only kind (a job ticket, a work sheet): it writes its PDFs
  // only when PdfsRequested() says the request asks for them (its documents
  // still cut the run's pages); its stamp follows a completed preview or
  // target rather than a written PDF, which it may not have; and the run's
  // documents go out in one e-mail, the first document's message carrying
  // them all, rather than one each.
  bool printed_only = false;
  // The document's own output method (under "ASPARENT"), the document's
  // fields Qualifies reads, the files AfterDocument writes, and the files
  // whose buffers the PDF twin hands back as printed.
  std::string_view own_method{};
  std::span<const std::string_view> qualify_reads{};
  // The document's fields the kind's steps read while a document prints,
  // besides those its designs print: the document is read for printing with
  // these alone. Empty: the whole record.
  std::span<const std::string_view> print_reads{};
  std::span<const std::string_view> after_output_files{};
  std::span<const std::string_view> printed_buffers{};
  // What a window of the kind's documents reads ahead on a server, in
  // order, after the attachments walk its mail row implies: the members its
  // documents walk and fetch one by one (their lines, the records they
  // name), each asked for the window in one statement. Only what the kind's
  // steps read of every document: a row no document reads costs the server.
  std::span<const WindowRead> window_reads{};
};

// The texts the previewer writes into a PDF's information. Empty title: the
// twin's default (the PDF twin's titled by its kind's output title, the
// printed twin's those of a plain report under its procedure's name).
struct DocumentPdfTarget {
  std::string_view title{}, author{}, subject{}, keywords{}, creator{}, producer{};
};

// What a twin procedure of a kind states beyond its kind's row.
struct DocumentTwinRow {
  std::string_view procedure{};  // "PDFDeliveryNotes"
  std::string_view kind{};
  DocumentTwin twin = DocumentTwin::Pdf;
  std::string_view mail_row{};  // empty: the kind's own mail row
  // Stamp every document written, whatever the request's SETPRINTED says.
  bool stamp_always = false;
  // The pages are previewed whatever the output method, with no hardcopy
  // question, and each document's attachments print after a completed
  // preview; else the method decides (the printed twin previews "PRINT" and
  // offers "PDF" a hardcopy, the PDF twin offers one).
  bool always_previews = false;
  // The PDF's title when the twin has one of its own; empty: its kind's.
  std::string_view pdf_title{};
  // The stem of the twin's spreadsheet files; empty: none from the rows.
  std::string_view spreadsheet_stem{};
  // The method of a document whose method is blank; empty: nothing is sent
  // or previewed by method.
  std::string_view blank_method{};
  // The document's web task names the PDF by its full path and asks for no
  // upload (the portal reads the file where it lies), rather than by its
  // file name with the PDF uploaded.
  bool web_task_by_path = false;

  // --- the twin's report ---
  std::string_view type_name{};  // the report type of its designs ("Delivery notes")
  // The design in the buffer, else the remembered one ("LayoutNo" in the
  // twin's own section), else the type's standard design.
  DesignWay way = DesignWay::Remembered;
  // The report structures; empty: the printed twin's ("report$PrintX_report").
  std::string_view resource{};
  // The previewer's title, naming the printer memory's section; empty: the
  // procedure's name.
  std::string_view report_title{};
  std::array<std::uint8_t, 6> previewer_options{18, 0, 25, 132, 128, 123};
  // The previewer's column and row corrections (500 and 10).
  bool previewer_corrections = true;
  // The previewer's pages numbered "PageNumber##", a new palette and the
  // upper-case help file.
  bool numbered_previewer = false;
  // The PDF twin too takes the previewer's destination from the print mode
  // (a printed twin always does).
  bool pdf_print_destination = false;
  std::string_view progress_caption{};  // empty: the shell's
  // The progress window's Pause/Restart button; 0: none (a PDF twin's
  // window is hidden).
  int pause_button = 0;
  bool spreadsheet_target = true;
  DocumentPdfTarget target{};
  // The files the kind's steps read besides the frame's own.
  std::span<const std::string_view> files{};
  // A document whose own method is this belongs to the other twin; one
  // whose method is anything but `own_method_here` too ("" keeps all).
  std::string_view own_method_elsewhere{}, own_method_here{};
  // The PDF twin starts from the caller's design, as the printed twin does,
  // not from the request's default one.
  bool pdf_takes_callers_design = false;
  // What SAVEDLAYOUT holds for a twin that starts from the caller's design.
  DocumentSavedDesign saved_design = DocumentSavedDesign::OtherElseDefault;
  // The twin takes FILENAME as its PDF's path: a PDF twin always does (its
  // one document), a printed twin only when its row says so (one path for
  // all of its documents would keep only the last).
  bool reads_file_name = false;
  // Whether the twin sends the document itself (a printed twin may only
  // print it, or send only its notices).
  bool sends_document = true;
};

}  // namespace tv::lib
