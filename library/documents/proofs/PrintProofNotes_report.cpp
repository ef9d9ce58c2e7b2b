// The proof note on the document frame: its two DocumentSpec rows, its
// fetches, its design choice and its one band. Everything else is the frame's.
#include "library/documents/proofs/PrintProofNotes_report.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_steps.h"
#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "platform/os/os.h"

namespace tv::lib {

std::int32_t ChooseProofNoteDesign(const ProofNoteDesignInputs& in) {
  // A set that names no proof-note design is no reason to keep the design
  // of the client before: the run's own design comes back.
  const std::int32_t wanted = in.layout_set && in.proof_design != 0 ? in.proof_design : in.saved;
  return wanted != 0 && wanted != in.in_use ? wanted : 0;
}

namespace print_proof_notes {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The shell both twins read: page header 1 (the tab text, 2), the note's
// one detail 3, page footer 4, form 5.
enum Band : int { kPageHeader = 1, kDetail = 3, kPageFooter = 4, kPageForm = 5 };

CatalogueSpec Catalogue(std::initializer_list<const char*> files) {
  CatalogueSpec c;
  c.leading = TabColumnRows();
  for (const char* r : {"GLO:Date", "GLO:Time", "LOC:TabPrompts", "LOC:TabText"}) c.leading.emplace_back(r);
  for (const char* f : files)
    c.blocks.push_back({f, std::string_view(f) == "TABTEXT" ? std::vector<std::string>{"TXT:TextValue"}
                                                            : std::vector<std::string>{}});
  return c;
}

DocumentSpec ProofDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return TwinSpec(pdf ? "PDFProofNotes" : "PrintProofNotes",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {kDetail}}, kDetail,
                   pdf ? PdfProofNoteCatalogue() : PrintedProofNoteCatalogue(), true});
}

class ProofNote final : public DocumentFrame {
 public:
  ProofNote(DocumentTwin twin, const OutputRequest& request, std::uint8_t alternative_template)
      : DocumentFrame(ProofDocument(twin), request, {.use_alternative = alternative_template == 1}),
        pdf_(twin == DocumentTwin::Pdf) {}

 protected:
  // Beyond the kind's rows: the tab texts of the window's lines' jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.Values("ITM:OrderID")); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    // One note's records only: nothing of the note before stays.
    const auto& h = dict::HDR;
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", h.ClientID, dict::CLI_ClientIDKey);
    FetchOrClear(dict::Access::CONTACT, "CON:ContactID", h.ContactID, dict::CON_ContactIDKey);
    LoadDocumentCurrency(h.Currency.view());
    LoadSender();
    // The job the proof belongs to: the one the header's first line names.
    std::int32_t job = 0;
    auto& items = dict::Access::ITEMS;
    items.Clear();
    dict::ITM.HeaderID = h.HeaderID;
    if (items.SetKeyFrom(dict::ITM_HeaderIDKey) != lvl::Benign || !NextDocumentLine() ||
        dict::ITM.HeaderID != h.HeaderID)
      items.Clear();
    else
      job = dict::ITM.OrderID;
    FetchDocumentJob(job);
    // The pictures as paths under the images folder; a blank name stays
    // blank, so that no image control is handed a folder.
    const std::string proof_name(Clip(dict::ITM.Document.view()));
    JobPicturesUnderImages();
    dict::ITM.Document = ImagePathUnder("proofs", proof_name);
    // The proof file the mail carries: its name alone, in the proofs folder.
    proof_file_.clear();
    if (!proof_name.empty()) {
      const std::string name = dict::GETFILEPART(proof_name, 12);
      const std::string path =
          os::JoinPath(os::JoinPath(Clip(dict::GLO::NONTHREADED.ImagesFolder.view()), "proofs"), name);
      std::error_code ec;
      if (!name.empty() && std::filesystem::is_regular_file(path, ec)) proof_file_ = path;
    }
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // A client's layout set that is gone is no layout set; the client's row
    // is left as it is.
    ProofNoteDesignInputs in;
    in.layout_set = LoadLayoutSet(dict::CLI.LayoutSetID);
    in.proof_design = dict::LYT.ProofLayout;
    in.saved = Request().SAVEDLAYOUT;
    in.in_use = dict::R_D.DesignNumber;
    const std::int32_t design = ChooseProofNoteDesign(in);
    // The set's design through the layout switch (which falls back to the
    // saved design when it is gone); the saved design itself directly.
    return {.design = design, .direct = design != 0 && design == in.saved};
  }

  DocumentTexts ComputeTexts() override {
    AssignOrderTabs();
    return {};
  }

  void PrintBands() override { PrintBand(kDetail); }

  bool PrepareDocumentMail() override {
    DocumentFrame::PrepareDocumentMail();
    // An HTML mail is sent from the mail settings' own sender.
    if (Upper(Trim(dict::INI.EmailFormat.view())) == "HTML") ThreadSend().DISABLEFROMADDRESS = 1;
    if (pdf_ && !proof_file_.empty()) {
      dict::GLO::ATTACHMENTQ.buffer = dict::AttachmentRow{};
      dict::GLO::ATTACHMENTQ.buffer.FileName = dict::GETFILEPART(proof_file_, 12);
      dict::GLO::ATTACHMENTQ.buffer.FullPath = proof_file_;
      dict::GLO::ATTACHMENTQ.Add();
    }
    return true;
  }

  std::vector<CatalogueLocal> CatalogueLocals() override { return TabLocals(); }

 private:
  TabTextsAhead tab_texts_;
  // The PDF twin mails the proof file itself with the note.
  const bool pdf_;
  std::string proof_file_;
};

}  // namespace print_proof_notes

const CatalogueSpec& PdfProofNoteCatalogue() {
  static const CatalogueSpec spec =
      print_proof_notes::Catalogue({"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "SYCONF", "SSEC::USER",
                                    "SPECTEXT", "TABTEXT", "COMPANY"});
  return spec;
}

const CatalogueSpec& PrintedProofNoteCatalogue() {
  static const CatalogueSpec spec =
      print_proof_notes::Catalogue({"ORDERS", "SYCONF", "ITEMS", "HEADER", "CLIENT", "CONTACT", "SSEC::USER",
                                    "SPECTEXT", "TABTEXT", "COMPANY"});
  return spec;
}

std::string PDFProofNotes(const OutputRequest& request, std::uint8_t alternative_template) {
  print_proof_notes::ProofNote frame(DocumentTwin::Pdf, request, alternative_template);
  return frame.Run();
}

void PrintProofNotes(const OutputRequest& request, std::uint8_t) {
  print_proof_notes::ProofNote frame(DocumentTwin::Printed, request, 0);
  frame.Run();
}

namespace print_proof_notes {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFProofNotes, &PrintProofNotes>("PDFProofNotes", "PrintProofNotes");
}  // namespace print_proof_notes

}  // namespace tv::lib
