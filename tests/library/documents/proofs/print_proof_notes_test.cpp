// The proof note: its design rule as a table, its twins' catalogues, and
// runs over the demo data read back from the PDFs, the headers and the outbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "library/documents/proofs/PrintProofNotes_report.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::RunTool;

// The set's proof-note design; a set that names none, or no set, goes back
// to the run's saved design; what is loaded already is kept.
TEST(ProofNoteDesign, TheSetsDesignElseTheSavedOne) {
  struct Case {
    bool set;
    std::int32_t proof, saved, in_use, wanted;
  } cases[] = {
      {true, 945, 12, 12, 945},  {true, 945, 12, 945, 0}, {true, 0, 12, 945, 12},
      {false, 945, 12, 945, 12}, {false, 0, 12, 12, 0},   {false, 0, 0, 945, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseProofNoteDesign({c.set, c.proof, c.saved, c.in_use}), c.wanted)
        << c.set << " " << c.proof << " " << c.in_use;
}

// Both twins: the same 64 head rows and the same names over ten blocks, each
// twin in its own block order.
TEST(ProofNoteCatalogue, TwinsOfferTheSameNamesInTheirOwnOrder) {
  const CatalogueSpec& pdf = PdfProofNoteCatalogue();
  const CatalogueSpec& printed = PrintedProofNoteCatalogue();
  EXPECT_EQ(pdf.leading, printed.leading);
  ASSERT_EQ(pdf.leading.size(), 64u);
  EXPECT_EQ(pdf.leading[0], "TAB:TextValue01");
  EXPECT_EQ(pdf.leading[59], "TAB:TextPrompt30");
  EXPECT_EQ((std::vector<std::string>(pdf.leading.begin() + 60, pdf.leading.end())),
            (std::vector<std::string>{"GLO:Date", "GLO:Time", "LOC:TabPrompts", "LOC:TabText"}));
  const auto files = [](const CatalogueSpec& c) {
    std::vector<std::string> out;
    for (const auto& b : c.blocks) out.push_back(b.file);
    return out;
  };
  EXPECT_EQ(files(pdf), (std::vector<std::string>{"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "SYCONF",
                                                  "SSEC::USER", "SPECTEXT", "TABTEXT", "COMPANY"}));
  EXPECT_EQ(files(printed),
            (std::vector<std::string>{"ORDERS", "SYCONF", "ITEMS", "HEADER", "CLIENT", "CONTACT",
                                      "SSEC::USER", "SPECTEXT", "TABTEXT", "COMPANY"}));
  const std::vector<std::string_view> locals{"LOC:TabText", "LOC:TabPrompts"};
  auto a = CatalogueLabels(pdf, locals), b = CatalogueLabels(printed, locals);
  EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size());  // no name twice
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  for (const char* name : {"HDR:REFERENCE", "ITM:DOCUMENT", "ORD:TITLE", "TXT:TEXTVALUE", "LOC:TABTEXT"})
    EXPECT_TRUE(std::binary_search(a.begin(), a.end(), name)) << name;
}

class ProofNoteRun : public tv::testing::LibraryDemoTest {
 protected:
  ProofNoteRun()
      : LibraryDemoTest({.prefix = "proofnotes", .company = 0, .tag_sets = {tagset::kProofNotes}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    dict::GLO::NONTHREADED.ImagesFolder = "";
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    gen::SetOutboxFolder(dir_ / "outbox");
  }
  void TearDown() override {
    gen::SetOutboxFolder({});
    LibraryDemoTest::TearDown();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    dict::GLO::NONTHREADED.ImagesFolder = "";
  }
  fs::path Proofs() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "proofs"; }
  static std::string Text(const fs::path& pdf) { return RunTool({"pdftotext", pdf.string(), "-"}).out; }
  void Script(const std::string& text) {
    auto parsed = ui::Script::Parse(text);
    ASSERT_TRUE(parsed);
    session_ = std::make_unique<ui::Session>(std::move(*parsed));
  }
  struct Stamp {
    std::int64_t printed;
    std::string document;
  };
  Stamp StampOf(std::int32_t header) {
    auto& h = dict::Access::HEADER;
    EXPECT_EQ(h.Open(), 0);
    dict::HDR.HeaderID = header;
    EXPECT_EQ(h.TryFetch(dict::HDR_HeaderIDKey), 0);
    Stamp s{dict::HDR.Printed, std::string(dict::HDR.Document.clipped())};
    h.Close();
    return s;
  }
  void LoadHeader(std::int32_t header) {
    ASSERT_EQ(dict::Access::HEADER.Open(), 0);
    dict::HDR.HeaderID = header;
    ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0);
  }
};

// The PDF twin mails the proof file with the note and stamps the header
// once the PDF is written; without SETPRINTED it stamps nothing.
TEST_F(ProofNoteRun, ThePdfNoteIsMailedWithItsProofFile) {
  for (const int stamp : {0, 1}) {
    SCOPED_TRACE(stamp);
    fs::remove_all(dir_ / "outbox");
    LoadHeader(301);
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.INCLUDEDOC = 1;
    request.SETPRINTED = static_cast<std::uint8_t>(stamp);
    request.OVERWRITE = 1;
    Script("choose EMAILDIALOG send\n");
    std::string path;
    {
      ui::Session::Scope in(*session_);
      path = PDFProofNotes(request, 0);
    }
    dict::Access::HEADER.Close();
    ASSERT_EQ(fs::path(path), Proofs() / "4001.pdf");
    const std::string text = Text(path);
    for (const char* shown :
         {"ACME PROOF NOTE", "A5 leaflets, four colour both sides", "Four colour process"})
      EXPECT_TRUE(Has(text, shown)) << shown << "\n" << text;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
      if (e.path().extension() == ".eml") {
        const std::string eml = tv::testing::Slurp(e.path());
        for (auto at = eml.find("filename=\""); at != std::string::npos; at = eml.find("filename=\"", at + 1))
          names.push_back(eml.substr(at + 10, eml.find('"', at + 10) - at - 10));
      }
    // The proof first, then the note.
    EXPECT_EQ(names, (std::vector<std::string>{"5001_proof1.pdf", "4001.pdf"}));
    const Stamp s = StampOf(301);
    EXPECT_EQ(s.printed, stamp);
    EXPECT_EQ(s.document.empty(), stamp == 0);
  }
}

// The note's values stand in one column: the job number starts where the
// addressee, the contact and the proof file start, with no blanks before it.
TEST_F(ProofNoteRun, TheJobNumberStandsInLineWithTheOtherValues) {
  LoadHeader(301);
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  Script("");
  std::string path;
  {
    ui::Session::Scope in(*session_);
    path = PDFProofNotes(request, 0);
  }
  dict::Access::HEADER.Close();
  ASSERT_FALSE(path.empty());
  const std::string words = tv::testing::RunTool({"pdftotext", "-bbox", path, "-"}).out;
  // The left edge of the first word that reads `word` after the label.
  const auto left = [&](const std::string& label, const std::string& word) {
    const auto at = words.find(">" + word + "</word>", words.find(">" + label + "</word>"));
    if (at == std::string::npos) return -1.0;
    const auto x = words.rfind("xMin=\"", at);
    return std::stod(words.substr(x + 6));
  };
  const double column = left("To:", "Acme");
  ASSERT_GT(column, 0) << words;
  const std::pair<const char*, const char*> values[] = {
      {"Contact:", "Sam"}, {"Job:", "5001"}, {"file:", "5001_proof1.pdf"}};
  for (const auto& [label, value] : values) EXPECT_NEAR(left(label, value), column, 0.5) << value;
}

// A printed run over three clients' notes: Acme's in its own design, the
// others in the run's (no set's design carries over), each only its client's,
// all stamped whatever SETPRINTED says, the tags done with.
TEST_F(ProofNoteRun, APrintedRunKeepsEachNoteToItsClient) {
  for (std::int32_t id : {301, 302, 303}) dict::SetTag_PtrM(tagset::kProofNotes, id);
  OutputRequest request{};
  Script("choose RPM_REPORTPREVIEW close\n");
  {
    ui::Session::Scope in(*session_);
    PrintProofNotes(request, 7);
  }
  struct Case {
    std::int32_t header;
    const char* reference;
    const char* client;
    bool acme_design;
  } cases[] = {
      {301, "4001", "Acme Widgets", true}, {302, "4002", "Caf", false}, {303, "4003", "Bluebell", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const fs::path pdf = Proofs() / (std::string(c.reference) + ".pdf");
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const std::string text = Text(pdf);
    EXPECT_TRUE(Has(text, c.client)) << text;
    EXPECT_EQ(Has(text, "ACME PROOF NOTE"), c.acme_design) << text;
    for (const char* other : {"Acme Widgets", "Bluebell", "Caf\xC3\xA9"})
      if (!Has(c.client, std::string_view(other).substr(0, 3))) {
        EXPECT_FALSE(Has(text, other)) << other;
      }
    const Stamp s = StampOf(c.header);
    EXPECT_EQ(s.printed, 1);
    EXPECT_EQ(fs::path(s.document), pdf);
  }
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kProofNotes), 0);
}

// A client's layout set that is gone is no set: the note prints in the run's
// design and the client's row keeps its link as it was.
TEST_F(ProofNoteRun, ADanglingLayoutSetReadsAsNoneAndIsNotWritten) {
  auto& clients = dict::Access::CLIENT;
  ASSERT_EQ(clients.Open(), 0);
  dict::CLI.ClientID = 1;
  ASSERT_EQ(clients.TryFetch(dict::CLI_ClientIDKey), 0);
  dict::CLI.LayoutSetID = 4242;
  ASSERT_EQ(clients.TryUpdate(), 0);
  clients.Close();
  dict::SetTag_PtrM(tagset::kProofNotes, 301);
  OutputRequest request{};
  Script("choose RPM_REPORTPREVIEW close\n");
  {
    ui::Session::Scope in(*session_);
    PrintProofNotes(request, 0);
  }
  const std::string text = Text(Proofs() / "4001.pdf");
  EXPECT_TRUE(Has(text, "Proof note")) << text;
  EXPECT_FALSE(Has(text, "ACME PROOF NOTE")) << text;
  ASSERT_EQ(clients.Open(), 0);
  dict::CLI.ClientID = 1;
  ASSERT_EQ(clients.TryFetch(dict::CLI_ClientIDKey), 0);
  EXPECT_EQ(dict::CLI.LayoutSetID, 4242);
  clients.Close();
}

}  // namespace
}  // namespace tv::lib
