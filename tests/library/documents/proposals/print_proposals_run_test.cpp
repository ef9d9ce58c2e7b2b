// The proposals run in the process on the demo database: one PDF per
// proposal, each in its client's design and holding its own client's
// estimates only; the header and its estimates stamped once the PDF is
// written, never before nor after a cancelled sending; the mail carrying
// every estimate's attachments once; the standing list printed with each
// printed proposal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/proposals/PrintProposals_report.h"
#include "library/framework/output_request.h"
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

constexpr std::int32_t kProposals = 50;  // the proposal tag set

// The letter's heading, as the two demo designs word it.
std::string Heading(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line == "Proposal" || line == "Proposal for Acme Widgets") return line;
  }
  return {};
}

std::vector<std::string> AttachmentNames(const std::string& eml) {
  std::vector<std::string> out;
  for (auto at = eml.find("filename=\""); at != std::string::npos; at = eml.find("filename=\"", at + 1))
    out.push_back(eml.substr(at + 10, eml.find('"', at + 10) - at - 10));
  return out;
}

class ProposalRun : public tv::testing::LibraryDemoTest {
 protected:
  ProposalRun() : LibraryDemoTest({.prefix = "proposal_run", .company = 0, .tag_sets = {kProposals}}) {}
  void SetUp() override {
    RegisterLibraryResources({"report$PrintProposals_report"});
    dict::GLO::THREADED.PrintMode = 0;
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    dict::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
    gen::SetOutboxFolder(dir_ / "outbox");
  }
  void TearDown() override {
    session_in_.reset();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    gen::SetOutboxFolder({});
    LibraryDemoTest::TearDown();
  }
  void Play(const std::string& steps = {}) {
    auto script = ui::Script::Parse(steps);
    ASSERT_TRUE(script) << steps;
    session_in_.reset();
    session_ = std::make_unique<ui::Session>(std::move(*script));
    session_in_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  fs::path Letters() const {
    return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "proposals";
  }
  std::string Text(const std::string& file) const {
    return tv::testing::RunTool({"pdftotext", "-layout", (Letters() / file).string(), "-"}).out;
  }
  int Pages(const std::string& file) const {
    const std::string info = tv::testing::RunTool({"pdfinfo", (Letters() / file).string()}).out;
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  }
  void Sql(const std::string& sql) { ASSERT_TRUE(db_->Exec(sql).ok()) << sql; }
  // The first column of the first row as text.
  std::string One(const std::string& sql) {
    data::Status st;
    auto q = db_->Prepare("SELECT CAST((" + sql + ") AS TEXT)", st);
    if (!q || !q->Step(st)) return "?";
    return std::string(q->Column(0).s);
  }
  std::string Printed(const std::string& file, const std::string& id_field, int id) {
    return One("SELECT Printed FROM " + file + " WHERE " + id_field + "=" + std::to_string(id));
  }
  std::string Outbox(std::string_view name) const {
    const fs::path file = dir_ / "outbox" / name;
    return fs::exists(file) ? tv::testing::Slurp(file) : std::string();
  }
  std::vector<std::string> Mails() const {
    std::vector<std::string> all;
    if (fs::is_directory(dir_ / "outbox"))
      for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") all.push_back(tv::testing::Slurp(e.path()));
    return all;
  }
  std::string Transcript() const {
    std::string all;
    for (const auto& l : session_->GetTranscript().Lines()) all += l + "\n";
    return all;
  }
  // The proposal in the HEADER buffer, as the dispatcher leaves it.
  void Current(std::int32_t header) {
    dict::Access::HEADER.Open();
    dict::Access::HEADER.Clear();
    dict::HDR.HeaderID = header;
    ASSERT_EQ(dict::Access::HEADER.TryFetch(dict::HDR_HeaderIDKey), 0);
    dict::Access::HEADER.Close();
  }

  std::unique_ptr<ui::Session::Scope> session_in_;
};

// Each proposal of a printed run is a PDF of its own holding its own
// client's estimates (the line whose estimate is gone left out), in the
// design its client's layout set names; one whose client's set names none,
// or who has none, prints in the run's own design after Acme's. The pages
// of the run add up to the PDFs'. Both are stamped with their estimates;
// the standing list prints once per proposal; the tags are done with.
TEST_F(ProposalRun, EachPrintedProposalIsItsOwnPdfInItsClientsDesign) {
  const struct {
    const char* name;
    const char* cafe_set;
  } cases[] = {{"the cafe's set names no proposal design", "1"}, {"the cafe has no layout set", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(std::string("UPDATE CLIENT SET LayoutSetID=") + c.cafe_set + " WHERE ClientID=3");
    fs::remove_all(Letters());
    fs::remove_all(dir_ / "outbox");
    Sql("UPDATE HEADER SET Printed=0, Document='' WHERE HeaderID IN (501,502,503)");
    Sql("UPDATE QUOTES SET Printed=0 WHERE QuoteID IN (1,2,3,4)");
    dict::R_D = {};
    for (auto id : {501, 502}) dict::SetTag_PtrM(kProposals, id);
    Play("choose RPM_REPORTPREVIEW close\n");
    OutputRequest request{};
    request.SETPRINTED = 1;
    request.ATTACHMENTS = 1;
    PrintProposals(request, 0, "", 0, "");
    EXPECT_EQ(dict::GlobalResponse, 1) << Transcript();

    const std::string acme = Text("7001.pdf"), cafe = Text("7002.pdf");
    EXPECT_EQ(Heading(acme), "Proposal for Acme Widgets") << acme;
    EXPECT_TRUE(Has(acme, "Acme Widgets Ltd") && Has(acme, "A5 leaflets") && Has(acme, "A4 brochure"))
        << acme;
    EXPECT_FALSE(Has(acme, "Menu cards")) << acme;
    EXPECT_EQ(Heading(cafe), "Proposal") << cafe;
    EXPECT_TRUE(Has(cafe, "Menu cards")) << cafe;
    EXPECT_FALSE(Has(cafe, "Acme") || Has(cafe, "A5 leaflets")) << cafe;
    const int pages = Pages("7001.pdf") + Pages("7002.pdf");
    EXPECT_TRUE(Has(Transcript(), "preview of PrintProposals, " + std::to_string(pages) + " page(s)"))
        << Transcript();

    EXPECT_EQ(One("SELECT Document FROM HEADER WHERE HeaderID=501"), (Letters() / "7001.pdf").string());
    EXPECT_EQ(One("SELECT Document FROM HEADER WHERE HeaderID=502"), (Letters() / "7002.pdf").string());
    for (int quote : {1, 2, 4}) EXPECT_EQ(Printed("QUOTES", "QuoteID", quote), "1") << quote;
    EXPECT_EQ(Printed("QUOTES", "QuoteID", 3), "0");
    EXPECT_EQ(Printed("HEADER", "HeaderID", 503), "0");

    const std::string shell = Outbox("shell.txt");
    std::size_t printed = 0;
    for (auto at = shell.find("proposal-terms.pdf"); at != std::string::npos;
         at = shell.find("proposal-terms.pdf", at + 1))
      ++printed;
    EXPECT_EQ(printed, 2u) << shell;
    EXPECT_FALSE(Has(shell, "artwork-guide.pdf")) << shell;
    EXPECT_TRUE(Mails().empty());
    EXPECT_EQ(dict::CNTTAG_PTRM(kProposals), 0);
    EXPECT_EQ(dict::CNTTAG_(kProposals), 0);
  }
}

// The design the run leaves (and remembers) is the one it chose, never the
// design the last proposal's layout set switched to.
TEST_F(ProposalRun, TheRunLeavesTheDesignItChose) {
  dict::R_D = {};
  dict::SetTag_PtrM(kProposals, 501);
  Play("choose RPM_REPORTPREVIEW close\n");
  PrintProposals(OutputRequest{}, 0, "", 0, "");
  EXPECT_EQ(Heading(Text("7001.pdf")), "Proposal for Acme Widgets");
  EXPECT_EQ(std::to_string(dict::R_D.DesignNumber),
            One("SELECT StandardDesign FROM R_TYPES WHERE TypeName='Proposals'"));
}

// The stamps follow the written PDF: a proposal whose sending was declined
// after a cancelled preview has no PDF, no stamp and answers no path; the
// stamp writes the stamp's fields alone, never the converted prices.
TEST_F(ProposalRun, TheHeaderAndItsEstimatesAreStampedOnlyOnceThePdfIsWritten) {
  const struct {
    const char* name;
    const char* method;
    int hardcopy, set_printed;
    const char* steps;
    bool written, stamped;
  } cases[] = {
      {"written and stamped", "PDF", 0, 1, "", true, true},
      {"written, no stamp asked", "PDF", 0, 0, "", true, false},
      {"preview aborted, sending declined", "FAX", 1, 1,
       "answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n", false, false},
  };
  const std::string stored = One("SELECT SellingPrice1 FROM QUOTES WHERE QuoteID=2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Letters());
    Sql("UPDATE HEADER SET Printed=0, Document='' WHERE HeaderID=501");
    Sql("UPDATE QUOTES SET Printed=0 WHERE QuoteID IN (1,2)");
    Current(501);
    Play(c.steps);
    OutputRequest request{};
    request.OUTPUTTO = c.method;
    request.HARDCOPY = static_cast<std::uint8_t>(c.hardcopy);
    request.SETPRINTED = static_cast<std::uint8_t>(c.set_printed);
    const std::string path = PDFProposals(request, 0, "Origination", 1, "");
    EXPECT_EQ(path, c.written ? (Letters() / "7001.pdf").string() : std::string()) << Transcript();
    EXPECT_EQ(fs::exists(Letters() / "7001.pdf"), c.written);
    const std::string stamp = c.stamped ? "1" : "0";
    EXPECT_EQ(Printed("HEADER", "HeaderID", 501), stamp);
    EXPECT_EQ(One("SELECT Document FROM HEADER WHERE HeaderID=501"), c.stamped ? path : std::string());
    for (int quote : {1, 2}) EXPECT_EQ(Printed("QUOTES", "QuoteID", quote), stamp) << quote;
    // Estimate 1002 printed in euros; stored in pounds as it was.
    EXPECT_EQ(One("SELECT SellingPrice1 FROM QUOTES WHERE QuoteID=2"), stored);
  }
}

// An estimate that cannot be read back to be stamped (another program left
// a quantity its field cannot hold once the first was stamped) is said with
// the letter that names it; the one that could be read is stamped.
TEST_F(ProposalRun, AnEstimateThatCannotBeReadBackIsSaid) {
  Sql("UPDATE QUOTES SET Printed=0 WHERE QuoteID IN (1,2)");
  const std::string quantity = One("SELECT Quantity1 FROM QUOTES WHERE QuoteID=2");
  Sql("CREATE TRIGGER damage AFTER UPDATE ON QUOTES WHEN new.QuoteID = 1 BEGIN "
      "UPDATE QUOTES SET Quantity1 = 99999999999 WHERE QuoteID = 2; END");
  Current(501);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.SETPRINTED = 1;
  EXPECT_EQ(PDFProposals(request, 0, "Origination", 1, ""), (Letters() / "7001.pdf").string())
      << Transcript();
  EXPECT_EQ(Printed("QUOTES", "QuoteID", 1), "1");
  EXPECT_EQ(Printed("QUOTES", "QuoteID", 2), "0");
  EXPECT_NE(
      Transcript().find("7001.pdf is written, but an estimate it names could not be read to be stamped"),
      std::string::npos)
      << Transcript();
  Sql("DROP TRIGGER damage");
  Sql("UPDATE QUOTES SET Quantity1 = " + quantity + " WHERE QuoteID = 2");
}

// A proposal's mail carries its PDF, then the attachments of every estimate
// it names (each once, however many lines name it, the asking one asked),
// then the standing list; without ATTACHMENTS the PDF alone.
TEST_F(ProposalRun, TheMailCarriesEveryEstimatesAttachmentsOnce) {
  // A second line naming estimate 1001A.
  Sql("INSERT INTO ITEMS (ItemID, HeaderID, ItemNo, Type, QuoteID) VALUES (50114, 501, 4, 'PR', 1)");
  const struct {
    int attachments;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"7001.pdf", "artwork-guide.pdf", "paper-samples.pdf", "proposal-terms.pdf", "portfolio.pdf"}},
      {0, {"7001.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachments);
    fs::remove_all(Letters());
    fs::remove_all(dir_ / "outbox");
    Current(501);
    Play();
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.ATTACHMENTS = static_cast<std::uint8_t>(c.attachments);
    EXPECT_EQ(PDFProposals(request, 0, "", 0, ""), (Letters() / "7001.pdf").string()) << Transcript();
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u) << Transcript();
    EXPECT_TRUE(Has(mails[0], "buyer@1.invalid"));
    EXPECT_EQ(AttachmentNames(mails[0]), c.names);
    int asked = 0;
    for (const auto& m : session_->GetTranscript().Messages()) asked += m.caption == "Add attachment?";
    EXPECT_EQ(asked, c.attachments);
  }
}

// FILENAME names the PDF twin's one proposal; the printed twin names each
// of its proposals itself, whatever the request says.
TEST_F(ProposalRun, OnlyThePdfTwinTakesTheRequestsFileName) {
  const fs::path offer = dir_ / "Offer.pdf";
  Current(501);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.FILENAME = offer.string();
  EXPECT_EQ(PDFProposals(request, 0, "", 0, ""), offer.string());
  EXPECT_TRUE(fs::exists(offer));
  EXPECT_FALSE(fs::exists(Letters() / "7001.pdf"));

  for (auto id : {501, 502}) dict::SetTag_PtrM(kProposals, id);
  Play("choose RPM_REPORTPREVIEW close\n");
  PrintProposals(request, 0, "", 0, "");
  EXPECT_EQ(dict::GlobalResponse, 1) << Transcript();
  EXPECT_TRUE(fs::exists(Letters() / "7001.pdf"));
  EXPECT_TRUE(fs::exists(Letters() / "7002.pdf"));
}

// The estimator's signature picture prints on the proposal: the signature
// is the signatory's before the design's image controls are bound.
TEST_F(ProposalRun, TheProposalPrintsTheSignatorysSignature) {
  ASSERT_NE(One("SELECT Signature FROM \"SSEC::USER\" WHERE User='EST'"), "");
  Current(502);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  ASSERT_EQ(PDFProposals(request, 0, "", 0, ""), (Letters() / "7002.pdf").string());
  const std::string images =
      tv::testing::RunTool({"pdfimages", "-list", (Letters() / "7002.pdf").string()}).out;
  EXPECT_TRUE(Has(images, " image ")) << images;
}

// With no documents folder the PDF has no place: nothing is written or
// stamped, and the run says why.
TEST_F(ProposalRun, ABlankDocumentsFolderWritesNothing) {
  dict::INI.DocumentsFolder = "";
  Current(501);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.SETPRINTED = 1;
  EXPECT_EQ(PDFProposals(request, 0, "", 0, ""), "");
  EXPECT_FALSE(fs::exists(fs::path("proposals") / "7001.pdf"));
  EXPECT_EQ(Printed("HEADER", "HeaderID", 501), "0");
  EXPECT_TRUE(Has(Transcript(), "no documents folder is set")) << Transcript();
}

}  // namespace
}  // namespace tv::lib
