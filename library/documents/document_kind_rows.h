#pragma once
// One row per kind of document and one per twin procedure. The tag-copy rules
// of the kinds' procedures, the dispatchers' document facts and the shared
// part of every twin's DocumentSpec are read from these rows, so that a new
// kind is its procedure file and its rows here and nothing has to be kept in
// step by hand.
#include <cstdint>
#include <span>
#include <string_view>

#include "library/documents/document_frame.h"
#include "library/framework/exports.h"

namespace tv::lib {

struct DocumentKindRow {
  std::string_view kind{};                                 // its mail row (DocumentKinds()) by name
  std::string_view document_file{}, id_field{}, id_key{};  // "HEADER", "HDR:HeaderID", "HeaderIDKey"
  // The approval gate: the switch in DEFAULTS and the document's own flag;
  // empty: the kind has none.
  std::string_view gate_switch{}, gate_flag{};
  // The document's domain, owner and date, for its web task and link.
  std::string_view domain_field{}, parent_field{}, date_field{};
  // The set the printed twins read in memory and copy to disk, and whether
  // it is emptied once copied.
  std::int32_t tag_set = 0;
  bool empties_tags = false;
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
  // ATTACHMENTS says, unless the kind's Part ties them to it.
  OwnAttachments own_attachments = OwnAttachments::Always;
  // The title the PDF twin's previewer writes into its PDF's information
  // (the printed twin's is that of a plain report under its procedure's
  // name); empty: the kind's procedures set up their previewer and output
  // themselves.
  std::string_view output_title{};
};

// What a twin procedure of a kind states beyond its kind's row.
struct DocumentTwinRow {
  std::string_view procedure{};  // "PDFDeliveryNotes"
  std::string_view kind{};
  DocumentTwin twin = DocumentTwin::Pdf;
  std::string_view mail_kind{};  // empty: the kind's own mail row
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

// A twin procedure's export, its file rule from its twin row.
template <auto Procedure>
Registration ExportedTwin(std::string_view procedure) {
  return Exported<Procedure>(procedure, TwinOwnFiles(procedure));
}

// Fills what a twin procedure's spec takes from its rows: the twin and its
// view, the mail kind, the id, the gate, the tag set and its untagging, the
// stamp, the web task, the PDF's information, the attachment rule, the
// preview rule, and, for a kind with an output title, the previewer's
// corrections and the twin's output set-up. The procedure must have a twin row.
void ApplyDocumentRows(DocumentSpec& spec, std::string_view procedure);

}  // namespace tv::lib
