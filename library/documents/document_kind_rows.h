#pragma once
// One row per kind of document and one per twin procedure. The tag-copy rules
// of the kinds' procedures, the dispatchers' document facts and every twin's
// DocumentSpec (but its shell's bands and catalogue, which the kind's code
// supplies) are read from these rows, so that a new kind is its procedure
// file, its header and its rows here and nothing has to be kept in step by
// hand.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/framework/exports.h"

namespace tv::lib {

struct DocumentMailRow;

struct DocumentKindRow {
  std::string_view kind{};                                 // its mail row (DocumentMailRows()) by name
  std::string_view document_file{}, id_field{}, id_key{};  // "HEADER", "HDR:HeaderID", "HeaderIDKey"
  // The approval gate: the switch in DEFAULTS and the document's own flag;
  // empty: the kind has none.
  std::string_view gate_switch{}, gate_flag{};
  // The document's domain, owner and date, for its web task and link.
  std::string_view domain_field{}, parent_field{}, date_field{};
  // The set the printed twins read in memory and copy to disk, and whether
  // it is emptied once copied (the tag-copy rules' empty_memory_set).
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
  // ATTACHMENTS says, unless the kind ties them to it.
  OwnAttachments own_attachments = OwnAttachments::Always;
  // The title the PDF twin's previewer writes into its PDF's information
  // (the printed twin's is that of a plain report under its procedure's
  // name); empty: the kind's twin rows state their previewer's PDF texts.
  std::string_view output_title{};
  // An e-mail carries the document's PDF only when INCLUDEDOC asks for it.
  bool pdf_mailed_on_request = false;
  // A document's own files go ahead of its PDF in its mail.
  bool extras_before_pdf = false;
  // The steps after the output read only the document, not its related
  // records.
  bool document_alone_after_output = false;
  // A printed-only kind: a PDF each only when asked, the stamp after a
  // completed preview or target, the run's PDFs in one mail.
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
  bool stamp_always = false;
  // The pages are previewed whatever the output method, with no hardcopy
  // question; the attachments print after a completed preview.
  bool always_previews = false;
  // The PDF's title when the twin has one of its own; empty: its kind's.
  std::string_view pdf_title{};
  // The stem of the twin's spreadsheet files; empty: none from the rows.
  std::string_view spreadsheet_stem{};
  // The method of a document whose method is blank; empty: nothing is sent
  // or previewed by method.
  std::string_view blank_method{};
  // The document's web task names the PDF's full path, with no upload.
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
  DocumentSavedDesign saved_design = DocumentSavedDesign::OtherElseDefault;
  // The twin takes FILENAME as its PDF's path: a PDF twin always does, a
  // printed twin when its row says so.
  bool reads_file_name = false;
  // Whether the twin sends the document itself (a printed twin may only
  // print it, or send only its notices).
  bool sends_document = true;
};

std::span<const DocumentKindRow> DocumentKindRows();
std::span<const DocumentTwinRow> DocumentTwinRows();
const DocumentKindRow* FindDocumentKindRow(std::string_view kind);
const DocumentTwinRow* FindDocumentTwinRow(std::string_view procedure);

// Where a twin's pages go besides its own files, as the host is told: a PDF
// twin's reach the previewer when the request asks for a hardcopy; a
// printed twin that always previews has no files of its own; any other
// printed twin's reach the previewer when printed. None for a procedure
// without a twin row.
OwnFiles TwinOwnFiles(std::string_view procedure);

// What is wrong with a twin procedure's rows, as one sentence naming the
// procedure and the row: no twin row, a twin row of the other twin, a kind
// or mail row it names that is not there. Empty: its rows are whole.
std::string DocumentRowsFault(std::string_view procedure, DocumentTwin twin);

// What names nothing among the fields and files a twin procedure's rows (its
// twin row, its kind's row and its mail row) give, as one sentence naming
// the procedure and the name. Empty: every name resolves. Checked for every
// registered twin as the library loads.
std::string DocumentNamesFault(std::string_view procedure);
// The same of the rows given.
std::string DocumentNamesFault(std::string_view procedure, const DocumentTwinRow& twin,
                               const DocumentKindRow& kind, const DocumentMailRow& mail);

// What a kind's file supplies of a twin's spec beyond its rows: the shell's
// bands (the kind's hooks print them by number) and its design catalogue.
struct DocumentShell {
  ShellBands bands;
  int detail_band = 0;
  CatalogueSpec catalogue;
  // The kind prints the record's tabs in the two tab columns (LOC:TabText,
  // LOC:TabPrompts), which the frame finds in its designs by their names.
  bool tab_columns = false;
};

// A twin procedure's spec, built from its rows and its kind's shell. The
// procedure's rows are whole (DocumentRowsFault): a registered twin's are.
DocumentSpec TwinSpec(std::string_view procedure, DocumentShell shell);

// Fills what a twin procedure's spec takes from its rows: the twin and its
// view, the mail row, the id, the gate, the tag set and its untagging, the
// stamp, the web task, the PDF's information, the attachment and preview
// rules, the report and previewer set-up, the files and the design rules.
// False, and nothing filled, when the procedure's rows are not whole.
bool DocumentDefaults(DocumentSpec& spec, std::string_view procedure);

// One registration per kind: both twins exported (a printed-only kind's
// one), each with its file rule from its twin row. A twin whose rows are
// not whole is not exported and the library refuses to load, saying why.
struct DocumentKindRegistration {
  std::vector<Registration> twins;
};

namespace document_kind_detail {
// False, the fault refused at load, when the rows are not whole.
bool Admit(std::string_view procedure, DocumentTwin twin);
}  // namespace document_kind_detail

template <auto PdfProcedure, auto PrintedProcedure>
DocumentKindRegistration ExportedKind(std::string_view pdf, std::string_view printed) {
  DocumentKindRegistration r;
  if (document_kind_detail::Admit(pdf, DocumentTwin::Pdf))
    r.twins.push_back(Exported<PdfProcedure>(pdf, TwinOwnFiles(pdf)));
  if (document_kind_detail::Admit(printed, DocumentTwin::Printed))
    r.twins.push_back(Exported<PrintedProcedure>(printed, TwinOwnFiles(printed)));
  return r;
}

// A printed-only kind (job tickets, work sheets).
template <auto PrintedProcedure>
DocumentKindRegistration ExportedKind(std::string_view printed) {
  DocumentKindRegistration r;
  if (document_kind_detail::Admit(printed, DocumentTwin::Printed))
    r.twins.push_back(Exported<PrintedProcedure>(printed, TwinOwnFiles(printed)));
  return r;
}

}  // namespace tv::lib
