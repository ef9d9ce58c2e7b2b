#pragma once
// The proof note: the note that goes with a proof to the customer, naming
// the job the proof belongs to, its specification tabs and the proof file,
// in the design the client's layout set names for proof notes. Two
// procedures print it: PDFProofNotes (the header in the HEADER buffer, its
// PDF's path returned, mailed or faxed with the proof file) and
// PrintProofNotes (the user's tagged headers, previewed, a PDF each, their
// attachments printed).
#include <cstdint>
#include <string>

#include "library/framework/output_request.h"
#include "library/framework/record_catalogue.h"

namespace tv::lib {

// `alternative_template` 1: the mail takes the layout set's alternative
// proof-note template when it names one.
std::string PDFProofNotes(const OutputRequest& request, std::uint8_t alternative_template);
// The byte is accepted and read by nothing: any value prints the same.
void PrintProofNotes(const OutputRequest& request, std::uint8_t unused);

// The twins' catalogues: the same head (the tab columns and the session's
// date and time, then the procedure's two tab texts) over the same record
// blocks in each twin's own order.
const CatalogueSpec& PdfProofNoteCatalogue();
const CatalogueSpec& PrintedProofNoteCatalogue();

// The design a proof note asks for: the client's layout set's proof-note
// design; with a layout set that names none, or with none, the run's saved
// design. 0: keep the design in use.
struct ProofNoteDesignInputs {
  bool layout_set = false;        // the client's layout set is on file
  std::int32_t proof_design = 0;  // LYT:ProofLayout
  std::int32_t saved = 0;         // SAVEDLAYOUT
  std::int32_t in_use = 0;        // R_D:DesignNumber
};
std::int32_t ChooseProofNoteDesign(const ProofNoteDesignInputs& in);

}  // namespace tv::lib
