// The job ticket: its rules as tables, its catalogue, and runs over the demo
// data read back from the PDFs, the jobs' stamps and the outbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "library/documents/document_member_reads.h"
#include "library/documents/job_paperwork.h"
#include "library/documents/jobsheets/PrintJobSheets_report.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/data/file.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::RunTool;

TEST(JobTicketRules, LayerSlotsTakeTheFirstLayersThenBlanks) {
  struct Case {
    int layers, slots, shown, blanks;
  } cases[] = {{2, 4, 2, 2}, {5, 4, 4, 0}, {4, 4, 4, 0}, {0, 4, 0, 4}, {3, 0, 0, 0}, {3, -1, 0, 0}};
  for (const auto& c : cases) {
    const LayerSlotFill f = FillLayerSlots(c.layers, c.slots);
    EXPECT_EQ(f.layers, c.shown) << c.layers << "/" << c.slots;
    EXPECT_EQ(f.blanks, c.blanks) << c.layers << "/" << c.slots;
  }
}

TEST(JobTicketRules, ClickChargesWithoutAnOrderStayOffTheTicket) {
  struct Case {
    int porder, click;
    bool shown;
  } cases[] = {{1, 0, true}, {1, 1, true}, {0, 0, true}, {0, 1, false}};
  for (const auto& c : cases) EXPECT_EQ(OutworkOnTicket(c.porder, c.click), c.shown) << c.porder << c.click;
}

TEST(JobTicketRules, DesignOfTheJobsTypeElseTheSavedOne) {
  struct Case {
    const char* type;
    std::int32_t type_design, saved, in_use, wanted;
  } cases[] = {
      {"BROCHURE", 40, 12, 12, 40},                     // the type's own
      {"BROCHURE", 40, 12, 40, 0},                      // already loaded: no reload
      {"LEAFLET", 0, 12, 40, 12},                       // a type without a design: back to the saved one
      {"", 40, 12, 40, 12},                             // no type at all
      {"  ", 40, 12, 12, 0},        {"", 0, 0, 12, 0},  // nothing saved: keep what is there
  };
  for (const auto& c : cases)
    EXPECT_EQ(JobTicketDesign(c.type, c.type_design, c.saved, c.in_use), c.wanted)
        << "'" << c.type << "' " << c.in_use;
}

TEST(JobTicketRules, PackBarcodeAndImposition) {
  EXPECT_EQ(TicketPackType("BOX250 ", "SHRINK", "PAL"), "BOX250");
  EXPECT_EQ(TicketPackType("", "SHRINK", "PAL"), "SHRINK");
  EXPECT_EQ(TicketPackType(" ", "", "PAL"), "PAL");
  EXPECT_EQ(TicketPackType("", "", ""), "");
  EXPECT_EQ(JobBarcode(5001), "*5001*");
  EXPECT_EQ(JobBarcode(7), "*7*");
  EXPECT_EQ(fs::path(ImpositionPath("/att", 5001, 2)), fs::path("/att/orders/5001_imposition_2.jpg"));
}

TEST(JobSheetCatalogue, AHeadOf43OverTwentyTwoBlocks) {
  const CatalogueSpec& c = JobSheetCatalogue();
  ASSERT_EQ(c.leading.size(), 43u);
  EXPECT_EQ(c.leading[0], "ORD:ImageFile");
  EXPECT_EQ(c.leading[8], "LOC:Barcode");
  EXPECT_EQ(c.leading[10], "LOC:TabPrompts");
  EXPECT_EQ(c.leading[11], "TAB:TextValue01");
  EXPECT_EQ(c.leading[40], "TAB:TextValue30");
  EXPECT_EQ(c.leading[41], "LOC:ImpositionFile");
  EXPECT_EQ(c.leading[42], "CMPY:CompanyLogo");
  const std::vector<std::string> order{
      "ORDERS",      "LAYERS",     "LABOUR",      "MATERIAL", "OUTWORK",  "CONTACT",  "CLIENT",  "ORDERITEMS",
      "ORDERPOINTS", "SSEC::USER", "QUOTES",      "SECTIONS", "CURRENCY", "SPECTEXT", "TABTEXT", "PROJECTS",
      "SUPPLIER",    "OFFICE",     "OFFICEALIAS", "NOTES",    "COMPANY",  "PACKAGING"};
  ASSERT_EQ(c.blocks.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(c.blocks[i].file, order[i]) << i;
  EXPECT_EQ(BlockLabels(c.blocks[14]), (std::vector<std::string>{"TXT:TEXTVALUE"}));
  // Every name the design binds once; no prompt one by one.
  const std::vector<std::string_view> locals{"LOC:TabText", "LOC:TabPrompts", "LOC:Barcode",
                                             "LOC:ImpositionFile"};
  const auto labels = CatalogueLabels(c, locals);
  for (const char* name : {"LOC:BARCODE", "LOC:IMPOSITIONFILE", "ORD:NUMBER", "LYR:MATERIAL", "OW:CODE",
                           "ORDP:NAME", "OFFA:NAME", "NTE:NOTES", "PKG:DESCRIPTION"})
    EXPECT_EQ(std::count(labels.begin(), labels.end(), name), 1) << name;
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "TAB:TEXTPROMPT01"), 0);
}

class JobTicketRun : public tv::testing::LibraryDemoTest {
 protected:
  JobTicketRun() : LibraryDemoTest({.prefix = "jobtickets", .company = 0, .tag_sets = {tagset::kJobs}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    // The folders come from this test's data folder, not an earlier test's.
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
  fs::path Sheets() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "jobsheets"; }
  static std::string Text(const fs::path& pdf) {
    return RunTool({"pdftotext", "-layout", pdf.string(), "-"}).out;
  }
  void Tag(std::initializer_list<std::int32_t> jobs) {
    dict::NEWTAG_PTRM(tagset::kJobs);
    for (auto j : jobs) dict::SetTag_PtrM(tagset::kJobs, j);
  }
  void SetDefaults(int gate, int slots) {
    auto& d = dict::Access::DEFAULTS;
    ASSERT_EQ(d.Open(), 0);
    dict::DEF.RecordID = 1;
    ASSERT_EQ(d.TryFetch(dict::DEF_RecordIDKey), 0);
    dict::DEF.JobApproval = static_cast<decltype(dict::DEF.JobApproval)>(gate);
    dict::DEF.LayerSlots = static_cast<decltype(dict::DEF.LayerSlots)>(slots);
    ASSERT_EQ(d.TryUpdate(), 0);
    d.Close();
  }
  std::int64_t Printed(std::int32_t job) {
    auto& o = dict::Access::ORDERS;
    EXPECT_EQ(o.Open(), 0);
    dict::ORD.OrderID = job;
    const bool found = o.TryFetch(dict::ORD_OrderIDKey) == 0;
    const std::int64_t flag = found ? static_cast<std::int64_t>(dict::ORD.Printed) : -1;
    o.Close();
    return flag;
  }
  // One run; the script answers the previewer and the choosers.
  void Run(const std::string& script, JobTicketOptions o) {
    auto parsed = ui::Script::Parse(script);
    ASSERT_TRUE(parsed);
    session_ = std::make_unique<ui::Session>(std::move(*parsed));
    ui::Session::Scope in(*session_);
    OutputRequest request{};
    PrintJobSheets(request, o.unused, o.print_list, o.pdfs, o.email, o.item_lines, o.points);
  }
  std::vector<std::int32_t> Tagged() const {
    std::vector<std::int32_t> ids;
    for (auto id = dict::FstTag_PtrM(tagset::kJobs); id != 0; id = dict::NXTTAG_PTRM(tagset::kJobs))
      ids.push_back(id);
    return ids;
  }
};

// Gate on: the unchecked job gets no ticket and no stamp; each ticket has its
// bands, its own PDF titled by its job; the tags stay the user's.
TEST_F(JobTicketRun, EachCheckedJobGetsItsTicketAndStamp) {
  SetDefaults(1, 4);
  Tag({5001, 9102, 9104, 9103});
  Run("choose RPM_REPORTPREVIEW close\n", {0, 0, 1, 0, 1, 1});
  for (std::int32_t job : {5001, 9102, 9103}) {
    EXPECT_TRUE(fs::is_regular_file(Sheets() / (std::to_string(job) + ".pdf"))) << job;
    EXPECT_EQ(Printed(job), 1) << job;
  }
  EXPECT_FALSE(fs::exists(Sheets() / "9104.pdf"));
  EXPECT_EQ(Printed(9104), 0);
  EXPECT_EQ(Tagged(), (std::vector<std::int32_t>{5001, 9102, 9103, 9104}));

  struct Case {
    std::int32_t job;
    const char* title;  // the design's heading
    int layers;         // "Layer" bands: a band per slot whatever the layers
    int outwork, items, points;
  } cases[] = {{5001, "Job ticket", 4, 1, 3, 2},
               {9102, "Brochure ticket", 4, 0, 1, 0},
               {9103, "Job ticket", 4, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    const auto pdf = Sheets() / (std::to_string(c.job) + ".pdf");
    const std::string text = Text(pdf);
    EXPECT_TRUE(Has(text, c.title)) << text;
    EXPECT_EQ(Count(text, "Layer"), c.layers) << text;
    EXPECT_EQ(Count(text, "Outwork "), c.outwork) << text;
    EXPECT_EQ(Has(text, "End of items"), c.items > 0);
    EXPECT_EQ(Has(text, "End of delivery points"), c.points > 0);
    const std::string info = RunTool({"pdfinfo", pdf.string()}).out;
    EXPECT_TRUE(Has(info, c.job == 5001   ? "A5 leaflets"
                          : c.job == 9102 ? "A4 brochure"
                                          : "Spring price list"))
        << info;
  }
  // The first ticket's layers, lines and points, in their order.
  const std::string first = Text(Sheets() / "5001.pdf");
  for (const char* in_order : {"Artwork and typesetting", "130gsm silk for layer 1",
                               "Gloss lamination one side", "Acme goods entrance", "Acme Leeds showroom"})
    EXPECT_TRUE(Has(first, in_order)) << in_order;
  EXPECT_LT(first.find("Artwork and typesetting"), first.find("Gloss lamination one side"));
  EXPECT_LT(first.find("Acme goods entrance"), first.find("Acme Leeds showroom"));
  // The brochure's fifth layer has no slot.
  EXPECT_FALSE(Has(Text(Sheets() / "9102.pdf"), "Layer 5"));
  // The barcode scans as the job number.
  if (RunTool({"zbarimg", "--version"}).status == 0) {
    ASSERT_EQ(RunTool({"pdftoppm", "-r", "150", "-png", "-singlefile", (Sheets() / "5001.pdf").string(),
                       (dir_ / "ticket").string()})
                  .status,
              0);
    EXPECT_EQ(RunTool({"zbarimg", "-q", "--raw", (dir_ / "ticket.png").string()}).out, "5001\n");
  }
}

// What the options and the preview decide: PDFs only when asked, the stamp
// only once the tickets were output, item lines and points only when asked.
TEST_F(JobTicketRun, OptionsAndThePreviewDecidePdfsStampsAndBands) {
  struct Case {
    const char* preview;
    JobTicketOptions options;
    bool pdf, stamped, items, points;
  } cases[] = {
      {"close", {0, 0, 0, 0, 1, 1}, false, true, true, true},
      // The PDFs are cut from the run's pages whatever the preview did.
      {"abort", {0, 0, 1, 0, 1, 1}, true, false, true, true},
      {"close", {0, 0, 1, 0, 0, 0}, true, true, false, false},
      {"close", {0, 0, 1, 0, 1, 0}, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.preview) + " pdf " + std::to_string(c.options.pdfs));
    fs::remove_all(Sheets());
    auto& o = dict::Access::ORDERS;
    ASSERT_EQ(o.Open(), 0);
    dict::ORD.OrderID = 5001;
    ASSERT_EQ(o.TryFetch(dict::ORD_OrderIDKey), 0);
    dict::ORD.Printed = 0;
    ASSERT_EQ(o.TryUpdate(), 0);
    o.Close();
    Tag({5001});
    Run(std::string("choose RPM_REPORTPREVIEW ") + c.preview + "\n", c.options);
    EXPECT_EQ(fs::exists(Sheets() / "5001.pdf"), c.pdf);
    EXPECT_EQ(Printed(5001), c.stamped ? 1 : 0);
    if (c.pdf) {
      const std::string text = Text(Sheets() / "5001.pdf");
      EXPECT_EQ(Has(text, "End of items"), c.items);
      EXPECT_EQ(Has(text, "End of delivery points"), c.points);
    }
  }
}

// A line whose labour is gone prints no band; the others print.
TEST_F(JobTicketRun, AnItemWhoseRecordIsGoneIsLeftOut) {
  auto& items = dict::Access::ORDERITEMS;
  ASSERT_EQ(items.Open(), 0);
  dict::ORDI.ItemID = 19001;
  ASSERT_EQ(items.TryFetch(dict::ORDI_ItemIDKey), 0);
  dict::ORDI.LabourID = 999;
  ASSERT_EQ(items.TryUpdate(), 0);
  items.Close();
  Tag({5001});
  Run("choose RPM_REPORTPREVIEW close\n", {0, 0, 1, 0, 1, 0});
  const std::string text = Text(Sheets() / "5001.pdf");
  EXPECT_FALSE(Has(text, "Artwork and typesetting"));
  EXPECT_TRUE(Has(text, "130gsm silk for layer 1"));
  EXPECT_TRUE(Has(text, "Gloss lamination one side"));
}

// A layer whose material is not on file shows no material or supplier, not
// the layer's before it.
TEST_F(JobTicketRun, ALayersUnknownMaterialShowsNoEarlierLayersData) {
  auto& layers = dict::Access::LAYERS;
  ASSERT_EQ(layers.Open(), 0);
  dict::LYR.LayerID = 19002;
  ASSERT_EQ(layers.TryFetch(dict::LYR_LayerIDKey), 0);
  dict::LYR.Material = "NOSUCH";
  ASSERT_EQ(layers.TryUpdate(), 0);
  layers.Close();
  Tag({5001});
  Run("choose RPM_REPORTPREVIEW close\n", {0, 0, 1, 0, 0, 0});
  const std::string text = Text(Sheets() / "5001.pdf");
  EXPECT_EQ(Count(text, "130gsm silk coated"), 1) << text;
  EXPECT_EQ(Count(text, "Paper Company Ltd"), 1) << text;
  EXPECT_TRUE(Has(text, "NOSUCH")) << text;
}

// A type whose ticket design is gone prints on the run's saved design, and
// a type naming another report type's design is refused it the same way.
TEST_F(JobTicketRun, AMissingOrForeignTypeDesignFallsBackToTheSavedOne) {
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign);
    auto& types = dict::Access::JOBTYPE;
    ASSERT_EQ(types.Open(), 0);
    dict::TYP.JobTypeID = 2;
    ASSERT_EQ(types.TryFetch(dict::TYP_JobTypeIDKey), 0);
    // Design 1 is the first design installed, of another report type.
    dict::TYP.TicketLayout = foreign ? 1 : 987654;
    ASSERT_EQ(types.TryUpdate(), 0);
    types.Close();
    fs::remove_all(Sheets());
    Tag({9102});
    Run("choose RPM_REPORTPREVIEW close\n", {0, 0, 1, 0, 0, 0});
    const std::string text = Text(Sheets() / "9102.pdf");
    EXPECT_TRUE(Has(text, "Job ticket")) << text;
    EXPECT_FALSE(Has(text, "Brochure ticket")) << text;
    EXPECT_TRUE(Has(text, "A4 brochure, 16 pages")) << text;
  }
}

// The run's one mail: to the chosen recipients, named by the first job,
// each PDF followed by its job's own files; the standing list is printed,
// never mailed.
TEST_F(JobTicketRun, OneMailForTheRunToTheChosenRecipients) {
  Tag({5001, 9102, 9103});
  Run("choose SELECTRECIPIENTS \"contacts 1; users 3\"\nchoose RPM_REPORTPREVIEW close\nchoose EMAILDIALOG "
      "send\n",
      {0, 1, 1, 1, 1, 1});
  std::vector<fs::path> mails;
  for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
    if (e.path().extension() == ".eml") mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u);
  const std::string eml = tv::testing::Slurp(mails[0]);
  EXPECT_TRUE(Has(eml, "Subject: Job-ticket ref: 5001")) << eml.substr(0, 600);
  EXPECT_TRUE(Has(eml, "buyer@1.invalid")) << eml.substr(0, 600);
  EXPECT_TRUE(Has(eml, "EST@demo.invalid")) << eml.substr(0, 600);
  std::vector<std::string> names;
  for (auto at = eml.find("filename=\""); at != std::string::npos; at = eml.find("filename=\"", at + 1))
    names.push_back(eml.substr(at + 10, eml.find('"', at + 10) - at - 10));
  EXPECT_EQ(names, (std::vector<std::string>{"5001.pdf", "artwork-notes.pdf", "9102.pdf", "9103.pdf"}));
  // Printed after the completed preview: the job's file, and the standing
  // list once for each job.
  const std::string shell = tv::testing::Slurp(dir_ / "outbox" / "shell.txt");
  EXPECT_EQ(Count(shell, "artwork-notes.pdf"), 1) << shell;
  EXPECT_EQ(Count(shell, "ticket-checklist.pdf"), 3) << shell;
}

// An answer the recipient chooser cannot read makes no message: the run
// says which part it could not read, not that the message has no recipient.
TEST_F(JobTicketRun, AnUnreadableRecipientsAnswerIsSaid) {
  const struct {
    const char* answer;
    const char* says;
  } cases[] = {
      {"contacts 99999", "the recipients' answer names no contacts 99999"},
      {"friends 1", "the recipients' answer names no list friends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(dir_ / "outbox");
    Tag({5001});
    Run(std::string("choose SELECTRECIPIENTS \"") + c.answer +
            "\"\nchoose RPM_REPORTPREVIEW close\nchoose EMAILDIALOG send\n",
        {0, 1, 1, 1, 1, 1});
    std::string said;
    for (const auto& m : session_->GetTranscript().Messages()) said += m.text + "\n";
    EXPECT_TRUE(Has(said, std::string("the run's message is not sent: ") + c.says)) << said;
    EXPECT_FALSE(Has(said, "has no recipient")) << said;
    int mails = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "outbox", ec)) mails += e.path().extension() == ".eml";
    EXPECT_EQ(mails, 0);
  }
}

// The fields a job ticket's design prints of the job's items and delivery
// points, and no step of the kind reads, come with those records read
// narrowed all the same: the tickets print as they do read whole.
TEST_F(JobTicketRun, FieldsOnlyTheDesignPrintsComeWithTheNarrowedMembers) {
  const auto reads = DocumentMemberReads();
  for (const std::string_view printed : {"ORDI:Description", "ORDP:Name", "ORDP:Town", "CLI:Name"})
    ASSERT_EQ(std::find(reads.begin(), reads.end(), printed), reads.end()) << printed;
  std::string texts[2];
  for (const bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    fs::remove_all(Sheets());
    Tag({5001});
    Run("choose RPM_REPORTPREVIEW close\n", {0, 0, 1, 0, 1, 1});
    data::ForceWholeReads(false);
    texts[whole ? 1 : 0] = Text(Sheets() / "5001.pdf");
  }
  for (const char* printed : {"130gsm silk for layer 1", "Acme goods entrance", "Acme Leeds showroom"})
    EXPECT_TRUE(Has(texts[0], printed)) << printed << "\n" << texts[0];
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace tv::lib
