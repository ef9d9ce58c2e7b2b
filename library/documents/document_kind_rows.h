#pragma once
// The kinds' rows (one per kind of document and one per twin procedure, their
// types in document_rows.h) and what is derived from them: the tag-copy rules
// of the kinds' procedures, the dispatchers' document facts and every twin's
// DocumentSpec (but its shell's bands and catalogue, which the kind's code
// supplies), so that a new kind is its procedure file, its header and its
// rows and nothing has to be kept in step by hand.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_rows.h"
#include "library/framework/exports.h"

namespace tv::lib {

struct DocumentMailRow;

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

// Fills what a twin procedure's spec takes from its rows: the rows
// themselves (whose flags the steps read: the twin, the tag set's untagging,
// the attachment, preview, mail, stamp and design rules), and from them the
// view, the mail row, the id, the gate, the tag set, the stamp, the web task,
// the PDF's information, the report and previewer set-up and the files.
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
