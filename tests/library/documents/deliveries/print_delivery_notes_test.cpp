// The delivery note's rules that need no database: the web-task rule, the
// image folder of a line's job and the PDF name of a reference; the
// printed run in this process, where the user's tags live; and a trial kind
// over the note's shell for what the document frame offers every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/deliveries/PrintDeliveryNotes_report.h"
#include "library/documents/deliveries/delivery_catalogues.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_mail.h"
#include "library/documents/document_member_reads.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "platform/data/file.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ini/ini.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

// One task for each distinct job the items name; how many items name a job
// does not count.
TEST(DeliveryNoteWebTask, OnePerDistinctJob) {
  struct Case {
    std::vector<std::int32_t> jobs;
    int tasks;
  } cases[] = {
      {{}, 0},   // no item
      {{0}, 0},  // an item without a job
      {{0, 0}, 0},
      {{7101}, 1},
      {{0, 7102}, 1},           // one job among items without
      {{7101, 7101, 7102}, 2},  // a job twice is one task
      {{7101, 7102, 7101, 7103}, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeliveryNoteWebTasks(c.jobs), c.tasks) << ::testing::PrintToString(c.jobs);
}

TEST(DeliveryNoteImages, FolderByTheJobsType) {
  struct Case {
    const char* type;
    const char* folder;
  } cases[] = {
      {"Service", "orders"}, {"Service  ", "orders"}, {"Product", "stock"},
      {"SERVICE", ""},       {"Stock", ""},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeliveryImageFolder(c.type), c.folder) << c.type;
}

TEST(DocumentPdfName, DigitsAsANumberAnyOtherReferenceAsSafeText) {
  struct Case {
    const char* number;
    const char* name;
  } cases[] = {
      {"7001", "7001"}, {"007", "7"},     {" 42 ", "42"}, {"DN-5", "DN-5"},
      {"A/B", "A_B"},   {"../x", "___x"}, {"N 1", "N_1"}, {"", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DocumentNumberText(c.number), c.name) << c.number;
}

// The demo database, the library's structures registered and the globals
// the host sets.
class DeliveryNoteRun : public tv::testing::LibraryDemoTest {
 protected:
  DeliveryNoteRun()
      : LibraryDemoTest({.prefix = "delivery_run", .company = 0, .tag_sets = {tagset::kDeliveryNotes}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    LibraryDemoTest::SetUp();
  }
  std::filesystem::path Notes() const {
    return std::filesystem::path(std::string(dictionary::INI.DocumentsFolder.clipped())) / "deliveries";
  }
  std::vector<std::int32_t> Tagged() const {
    std::vector<std::int32_t> ids;
    for (std::int32_t id = dictionary::FstTag_PtrM(tagset::kDeliveryNotes); id != 0;
         id = dictionary::NXTTAG_PTRM(tagset::kDeliveryNotes))
      ids.push_back(id);
    return ids;
  }
};

// The user's tags are the user's: the run prints the tagged notes and leaves
// the tags as they were, also the one of a note that printed nothing.
TEST_F(DeliveryNoteRun, ThePrintedRunKeepsTheUsersTags) {
  for (std::int32_t id : {7001, 7002, 7004}) dictionary::SetTag_PtrM(tagset::kDeliveryNotes, id);
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  {
    ui::Session session;
    ui::Session::Scope in(session);
    PrintDeliveryNotes(request);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(Notes() / "7001.pdf"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Notes() / "7002.pdf"));
  EXPECT_FALSE(std::filesystem::exists(Notes() / "7004.pdf"));
  EXPECT_EQ(Tagged(), (std::vector<std::int32_t>{7001, 7002, 7004}));
  // A second run over the same tags prints the same notes again, its own only.
  std::filesystem::remove_all(Notes());
  {
    ui::Session session;
    ui::Session::Scope in(session);
    PrintDeliveryNotes(request);
  }
  EXPECT_TRUE(tv::testing::Has(tv::testing::RunTool({"pdftotext", (Notes() / "7002.pdf").string(), "-"}).out,
                               "Unused paper returned"));
  EXPECT_EQ(Tagged(), (std::vector<std::int32_t>{7001, 7002, 7004}));
}

// A note of several pages and a note of one, printed in one run: each PDF
// takes its own pages of the run, in the order of the notes.
TEST_F(DeliveryNoteRun, EachPdfTakesItsOwnPagesOfTheRun) {
  auto& items = dictionary::Access::ITEMS;
  ASSERT_EQ(items.Open(), 0);
  constexpr int kLines = 120;
  for (int l = 0; l < kLines; ++l) {
    items.Clear();
    dictionary::ITM.ItemID = 800000 + l;
    dictionary::ITM.HeaderID = 7001;
    dictionary::ITM.ItemNo = static_cast<decltype(dictionary::ITM.ItemNo)>(10 + l);
    dictionary::ITM.Type = "DN";
    dictionary::ITM.PrintLine = 1;
    dictionary::ITM.OrderID = 7101;
    dictionary::ITM.Description = "Extra line " + std::to_string(l + 1) + " of the long note";
    ASSERT_EQ(items.Insert(), 0);
  }
  items.Close();
  for (std::int32_t id : {7001, 7002}) dictionary::SetTag_PtrM(tagset::kDeliveryNotes, id);
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  {
    ui::Session session;
    ui::Session::Scope in(session);
    PrintDeliveryNotes(request);
  }
  auto pages = [](const std::filesystem::path& pdf) {
    const std::string info = tv::testing::RunTool({"pdfinfo", pdf.string()}).out;
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
  };
  const auto text = [](const std::filesystem::path& pdf) {
    return tv::testing::RunTool({"pdftotext", pdf.string(), "-"}).out;
  };
  EXPECT_GE(pages(Notes() / "7001.pdf"), 2);
  EXPECT_EQ(pages(Notes() / "7002.pdf"), 1);
  const std::string long_note = text(Notes() / "7001.pdf");
  for (int l : {1, kLines / 2, kLines})
    EXPECT_TRUE(tv::testing::Has(long_note, "Extra line " + std::to_string(l) + " of the long note")) << l;
  EXPECT_FALSE(tv::testing::Has(long_note, "Unused paper returned"));
  const std::string short_note = text(Notes() / "7002.pdf");
  EXPECT_TRUE(tv::testing::Has(short_note, "Unused paper returned")) << short_note;
  EXPECT_FALSE(tv::testing::Has(short_note, "of the long note")) << short_note;
}

// A trial document kind on the delivery note's PDF shell: one band a
// document, and a step of its own after each document's output.
class TrialKind final : public DocumentFrame {
 public:
  // `shape` changes the trial's row where a case needs another kind.
  explicit TrialKind(const OutputRequest& request, const std::function<void(DocumentSpec&)>& shape = {})
      : DocumentFrame(Spec(shape), request) {}
  std::vector<std::pair<std::int32_t, std::string>> after;  // id, path
  std::vector<int> printed_flags;                           // the stamp, as the step sees it
  bool pdfs_requested = false;
  bool prints_attachments = true;

 protected:
  static DocumentSpec Spec(const std::function<void(DocumentSpec&)>& shape) {
    DocumentSpec d = Spec();
    if (shape) shape(d);
    return d;
  }
  static DocumentSpec Spec() {
    DocumentSpec d;
    FrameSpec& s = d.frame;
    s.procedure = "TrialDocuments";
    s.type_name = "Delivery notes";
    s.way = DesignWay::Standard;
    s.bands = ShellBands{5, 1, 4, {2}};
    s.detail_band = 2;
    s.resource = "report$PDFDeliveryNotes_report";
    s.previewer.procedure = s.procedure;
    s.previewer.report_title = "Trial";
    s.output.pdf_title = "Trial";
    s.catalogue = PdfDeliveryNoteCatalogue();
    d.SetTwin(DocumentTwin::Pdf, tagset::kDeliveryNotes);
    d.mail_row = "delivery notes";
    d.id_field = "HDR:HeaderID";
    d.id_key = "HeaderIDKey";
    d.files = {"HEADER",      "ITEMS",    "CLIENT",   "CONTACT", "LAYOUTSET", "CURRENCY",
               "ATTACHMENTS", "TAGFILE_", "DEFAULTS", "TOLVAN",  "COMPANY",   "WEBTASK"};
    d.stamp = {"HDR:Printed", "HDR:PrintedDate", "HDR:PrintedTime", "HDR:PrintedBy", "HDR:Document"};
    d.pdf_title_field = "HDR:Reference";
    return d;
  }
  void PrintBands() override { PrintBand(2); }
  void FillRow(DocumentRow& row) override { row.checked = 1; }
  bool PdfsRequested() override { return pdfs_requested; }
  bool PrintsAttachments() override { return prints_attachments; }
  void AfterDocument(const DocumentRow& row) override {
    after.emplace_back(row.record_id, row.path);
    printed_flags.push_back(dictionary::HDR.Printed);
  }
  void DocumentAttachments(DocumentMail&) override {
    ++attachment_calls;
    dictionary::GLO::ATTACHMENTQ.buffer = dictionary::AttachmentRow{};
    dictionary::GLO::ATTACHMENTQ.buffer.FileName = "trial-sheet.txt";
    dictionary::GLO::ATTACHMENTQ.buffer.FullPath = attachment.string();
    dictionary::GLO::ATTACHMENTQ.Add();
  }

 public:
  std::filesystem::path attachment;
  int attachment_calls = 0;
};

// The kind's own step follows each written document, once, with the stamp
// already in its record; a run that writes nothing takes no step.
TEST_F(DeliveryNoteRun, AKindsOwnStepFollowsEachWrittenDocument) {
  dictionary::HDR.HeaderID = 7001;
  ASSERT_EQ(dictionary::Access::HEADER.Open(), 0);
  ASSERT_EQ(dictionary::Access::HEADER.TryFetch(dictionary::HDR_HeaderIDKey), 0);
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.SETPRINTED = 1;
  ui::Session session;
  ui::Session::Scope in(session);
  TrialKind kind(request);
  const std::string path = kind.Run();
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(kind.after.size(), 1u);
  EXPECT_EQ(kind.after[0].first, 7001);
  EXPECT_EQ(kind.after[0].second, path);
  EXPECT_EQ(kind.printed_flags, (std::vector<int>{1}));

  // The file is there and not to be overwritten: nothing is written, no step.
  dictionary::HDR.HeaderID = 7001;
  ASSERT_EQ(dictionary::Access::HEADER.TryFetch(dictionary::HDR_HeaderIDKey), 0);
  TrialKind again(request);
  EXPECT_EQ(again.Run(), path);
  EXPECT_TRUE(again.after.empty());
  dictionary::Access::HEADER.Close();
}

// A printed-only kind writes its document's PDF only when the request asks
// for it; either way the document takes its page of the run, and the stamp
// follows the completed output, naming a PDF only when one was written.
TEST_F(DeliveryNoteRun, APrintedOnlyKindWritesItsPdfOnlyWhenAsked) {
  auto& header = dictionary::Access::HEADER;
  ASSERT_EQ(header.Open(), 0);
  for (const bool asked : {false, true}) {
    std::filesystem::remove_all(Notes());
    dictionary::HDR.HeaderID = 7001;
    ASSERT_EQ(header.TryFetch(dictionary::HDR_HeaderIDKey), 0);
    dictionary::HDR.Printed = 0;
    dictionary::HDR.Document = "kept.pdf";
    ASSERT_EQ(header.TryUpdate(), 0);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    request.SETPRINTED = 1;
    ui::Session session;
    ui::Session::Scope in(session);
    TrialKind kind(request, [](DocumentSpec& d) { d.kind_row.printed_only = true; });
    kind.pdfs_requested = asked;
    const std::string path = kind.Run();
    ASSERT_EQ(kind.Rows().size(), 1u) << asked;
    EXPECT_EQ(kind.Rows()[0].first_page, 1);
    EXPECT_EQ(kind.Rows()[0].pages, 1);
    EXPECT_EQ(std::filesystem::exists(Notes() / "7001.pdf"), asked);
    EXPECT_EQ(path.empty(), !asked) << path;
    EXPECT_EQ(kind.after.size(), 1u) << asked;
    dictionary::HDR.HeaderID = 7001;
    ASSERT_EQ(header.TryFetch(dictionary::HDR_HeaderIDKey), 0);
    EXPECT_EQ(dictionary::HDR.Printed, 1) << asked;
    EXPECT_EQ(std::string(dictionary::HDR.Document.clipped()), asked ? path : "kept.pdf");
  }
  header.Close();
}

// A kind that collects its documents' attachments itself has them in the
// mail of each document: whatever ATTACHMENTS says, unless its rule ties
// them to it.
TEST_F(DeliveryNoteRun, AKindsOwnAttachmentsGoWithItsMail) {
  gen::SetOutboxFolder(dir_ / "outbox");
  const std::filesystem::path sheet = dir_ / "trial-sheet.txt";
  std::ofstream(sheet) << "the trial's own sheet\n";
  const struct {
    OwnAttachments rule;
    int asked;
    bool carried;
  } cases[] = {
      {OwnAttachments::Always, 0, true},      {OwnAttachments::Always, 2, true},
      {OwnAttachments::UnlessNone, 0, false}, {OwnAttachments::UnlessNone, 2, true},
      {OwnAttachments::WithList, 2, false},   {OwnAttachments::WithList, 1, true},
  };
  for (const auto& c : cases) {
    const int asked = c.asked;
    SCOPED_TRACE(std::to_string(static_cast<int>(c.rule)) + " with " + std::to_string(asked));
    std::filesystem::remove_all(dir_ / "outbox");
    dictionary::HDR.HeaderID = 7001;
    ASSERT_EQ(dictionary::Access::HEADER.Open(), 0);
    ASSERT_EQ(dictionary::Access::HEADER.TryFetch(dictionary::HDR_HeaderIDKey), 0);
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.ATTACHMENTS = static_cast<std::uint8_t>(asked);
    request.OVERWRITE = 1;
    request.SENDDIALOG = 1;
    auto script = ui::Script::Parse("choose EMAILDIALOG \"send to goods@1.invalid\"\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    TrialKind kind(request, [&](DocumentSpec& d) { d.kind_row.own_attachments = c.rule; });
    kind.attachment = sheet;
    kind.Run();
    dictionary::Access::HEADER.Close();
    EXPECT_EQ(kind.attachment_calls, c.carried ? 1 : 0);
    std::string mails;
    if (std::filesystem::is_directory(dir_ / "outbox"))
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") mails += tv::testing::Slurp(e.path());
    ASSERT_FALSE(mails.empty()) << asked;
    EXPECT_EQ(tv::testing::Has(mails, "trial-sheet.txt"), c.carried);
  }
  gen::SetOutboxFolder({});
}

// The mails of a printed run over two tagged notes: one each, or, of a
// printed-only kind, one for the run that carries both PDFs and the kind's
// own file once.
TEST_F(DeliveryNoteRun, ARunsDocumentsGoInOneMailWhenTheKindSendsOnePerRun) {
  gen::SetOutboxFolder(dir_ / "outbox");
  const std::filesystem::path sheet = dir_ / "trial-sheet.txt";
  std::ofstream(sheet) << "the trial's own sheet\n";
  int sheet_mentions = 0;  // in a mail that carries the sheet once
  for (const bool per_run : {false, true}) {
    std::filesystem::remove_all(dir_ / "outbox");
    for (std::int32_t id : {7001, 7002}) dictionary::SetTag_PtrM(tagset::kDeliveryNotes, id);
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.OVERWRITE = 1;
    request.SENDDIALOG = 1;
    request.ATTACHMENTS = 1;
    std::string choices;
    for (int m = 0; m < (per_run ? 1 : 2); ++m) choices += "choose EMAILDIALOG \"send to goods@1.invalid\"\n";
    auto script = ui::Script::Parse(choices);
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    TrialKind kind(request, [per_run](DocumentSpec& d) {
      d.SetTwin(DocumentTwin::Printed, tagset::kDeliveryNotes);
      d.kind_row.printed_only = per_run;
    });
    // A printed-only kind writes its PDFs only when asked: these are asked
    // for, as a mailed run of job tickets asks for them.
    kind.pdfs_requested = true;
    kind.attachment = sheet;
    kind.Run();
    std::vector<std::string> mails;
    if (std::filesystem::is_directory(dir_ / "outbox"))
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") mails.push_back(tv::testing::Slurp(e.path()));
    ASSERT_EQ(mails.size(), per_run ? 1u : 2u) << per_run;
    // Each note's PDF goes once: both in the run's one mail, else one a mail.
    for (const auto& mail : mails) {
      const int notes = tv::testing::Has(mail, "7001.pdf") + tv::testing::Has(mail, "7002.pdf");
      EXPECT_EQ(notes, per_run ? 2 : 1) << mail.substr(0, 2000);
      const int mentions = tv::testing::Count(mail, "trial-sheet.txt");
      if (!per_run) sheet_mentions = mentions;
      EXPECT_GT(mentions, 0);
      EXPECT_EQ(mentions, sheet_mentions) << mail.substr(0, 2000);
    }
    dictionary::NEWTAG_PTRM(tagset::kDeliveryNotes);
  }
  gen::SetOutboxFolder({});
}

// A printed run prints a note's own attachments after the completed preview
// only when the kind asks for them.
TEST_F(DeliveryNoteRun, APrintedRunPrintsAttachmentsOnlyWhenTheKindAsks) {
  gen::SetOutboxFolder(dir_ / "outbox");
  dictionary::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
  std::filesystem::create_directories(dir_ / "attachments" / "deliveries");
  std::ofstream(dir_ / "attachments" / "deliveries" / "packing-list.pdf") << "%PDF-1.4\n";
  for (const bool asked : {true, false}) {
    std::filesystem::remove_all(dir_ / "outbox");
    dictionary::SetTag_PtrM(tagset::kDeliveryNotes, 7001);
    OutputRequest request{};
    request.OUTPUTTO = "PRINT";
    auto script = ui::Script::Parse("choose RPM_REPORTPREVIEW close\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    TrialKind kind(request,
                   [](DocumentSpec& d) { d.SetTwin(DocumentTwin::Printed, tagset::kDeliveryNotes); });
    kind.prints_attachments = asked;
    kind.Run();
    const auto shell = dir_ / "outbox" / "shell.txt";
    const std::string printed = std::filesystem::exists(shell) ? tv::testing::Slurp(shell) : std::string();
    EXPECT_EQ(tv::testing::Has(printed, "packing-list.pdf"), asked) << printed;
    dictionary::NEWTAG_PTRM(tagset::kDeliveryNotes);
  }
  gen::SetOutboxFolder({});
}

// The printed notes: the previewer always shows them, whatever the method,
// asks for no hardcopy and mails no note (nor reads a template for it); once
// the preview completed each note's attachments print. The PDF beside is titled as a delivery note, and
// the previewer's option bytes are the notes' own.
TEST_F(DeliveryNoteRun, ThePrintedNotesAlwaysPreviewAndPrintTheirAttachments) {
  gen::SetOutboxFolder(dir_ / "outbox");
  dictionary::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
  std::filesystem::create_directories(dir_ / "attachments" / "deliveries");
  std::ofstream(dir_ / "attachments" / "deliveries" / "packing-list.pdf") << "%PDF-1.4\n";
  struct Case {
    const char* method;
    const char* preview;
    bool printed;
  } cases[] = {{"PRINT", "close", true},
               {"PDF", "close", true},
               {"EMAIL", "close", true},
               {"FAX", "close", true},
               {"EMAIL", "abort", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.preview);
    std::filesystem::remove_all(dir_ / "outbox");
    dictionary::SetTag_PtrM(tagset::kDeliveryNotes, 7001);
    OutputRequest request{};
    request.OUTPUTTO = c.method;
    request.HARDCOPY = 1;
    request.SENDDIALOG = 1;
    request.EMAILTEMPLATE = (dir_ / "no-such-template.txt").string();
    request.FAXTEMPLATE = (dir_ / "no-such-template.txt").string();
    auto script = ui::Script::Parse(std::string("choose RPM_REPORTPREVIEW ") + c.preview + "\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    PrintDeliveryNotes(request);
    std::string transcript;
    for (const auto& l : session.GetTranscript().Lines()) transcript += l + "\n";
    EXPECT_TRUE(
        tv::testing::Has(transcript, "preview of PrintDeliveryNotes, 1 page(s); options 18,0,25,132,128,123"))
        << transcript;
    for (const auto& m : session.GetTranscript().Messages()) {
      EXPECT_NE(m.caption, "Print hardcopy");
      EXPECT_NE(m.caption, "Template not found");
    }
    EXPECT_FALSE(tv::testing::Has(transcript, "EMAILDIALOG")) << transcript;
    const auto shell = dir_ / "outbox" / "shell.txt";
    const std::string printed = std::filesystem::exists(shell) ? tv::testing::Slurp(shell) : std::string();
    EXPECT_EQ(tv::testing::Has(printed, "packing-list.pdf"), c.printed) << printed;
    const std::string info = tv::testing::RunTool({"pdfinfo", (Notes() / "7001.pdf").string()}).out;
    EXPECT_TRUE(tv::testing::Has(info, "Delivery note\n")) << info;
    EXPECT_FALSE(tv::testing::Has(info, "7001\n")) << info;
    dictionary::NEWTAG_PTRM(tagset::kDeliveryNotes);
  }
  dictionary::GLO::NONTHREADED.AttachmentsFolder = "";
  gen::SetOutboxFolder({});
}

// The PDF note mails its own attachments whatever ATTACHMENTS says; that
// flag governs the standing list alone.
TEST_F(DeliveryNoteRun, ANoteMailsItsOwnAttachmentsWhateverAttachmentsSays) {
  gen::SetOutboxFolder(dir_ / "outbox");
  dictionary::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
  std::filesystem::create_directories(dir_ / "attachments" / "deliveries");
  std::ofstream(dir_ / "attachments" / "deliveries" / "packing-list.pdf") << "%PDF-1.4\n";
  std::ofstream(dir_ / "care-card.pdf") << "%PDF-1.4\n";
  PutIni("SelectDeliveryNotes", "Attachment1", Value((dir_ / "care-card.pdf").string()),
         dictionary::GLO::LocalINIFile.view());
  for (const int asked : {0, 1}) {
    SCOPED_TRACE(asked);
    std::filesystem::remove_all(dir_ / "outbox");
    dictionary::HDR.HeaderID = 7001;
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.OVERWRITE = 1;
    request.SENDDIALOG = 1;
    request.ATTACHMENTS = static_cast<std::uint8_t>(asked);
    auto script = ui::Script::Parse("choose EMAILDIALOG \"send to goods@1.invalid\"\n");
    ASSERT_TRUE(script);
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    ASSERT_FALSE(PDFDeliveryNotes(request).empty());
    std::string mails;
    if (std::filesystem::is_directory(dir_ / "outbox"))
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") mails += tv::testing::Slurp(e.path());
    ASSERT_FALSE(mails.empty());
    EXPECT_TRUE(tv::testing::Has(mails, "7001.pdf"));
    EXPECT_TRUE(tv::testing::Has(mails, "packing-list.pdf"));
    EXPECT_EQ(tv::testing::Has(mails, "care-card.pdf"), asked == 1);
  }
  dictionary::GLO::NONTHREADED.AttachmentsFolder = "";
  gen::SetOutboxFolder({});
}

// The printed notes' own settings: the print destination (modes 1, 3 and 5
// ask for the printer first, and a cancelled dialog starts no run), the
// printer memory of their section "PrintDeliveryNotes15", and each twin's
// remembered design in its own section.
TEST_F(DeliveryNoteRun, ThePrintedNotesKeepTheirPrinterAndDesignInTheirOwnSections) {
  const std::string ini(dictionary::GLO::LocalINIFile.view());
  const auto spool = dir_ / "spool";
  std::filesystem::create_directories(spool);
  ::setenv("TOLVAN_SPOOL", spool.string().c_str(), 1);
  PutIni("PrintDeliveryNotes15", "PRN_Device", Value("Dispatch printer"), ini);
  PutIni("PrintDeliveryNotes15", "PRN_Port", Value("LPT2"), ini);
  PutIni("PrintDeliveryNotes15", "PRN_Copy", Value(std::int64_t{3}), ini);
  dictionary::INI.RememberDesign = 1;
  auto run = [&](std::uint8_t mode, const std::string& steps) {
    std::filesystem::remove_all(Notes());
    dictionary::SetTag_PtrM(tagset::kDeliveryNotes, 7002);
    dictionary::GLO::THREADED.PrintMode = mode;
    dictionary::R_D = {};
    auto script = ui::Script::Parse(steps);
    EXPECT_TRUE(script) << steps;
    ui::Session session(std::move(*script));
    ui::Session::Scope in(session);
    OutputRequest request{};
    request.OUTPUTTO = "PRINT";
    PrintDeliveryNotes(request);
    dictionary::NEWTAG_PTRM(tagset::kDeliveryNotes);
    dictionary::GLO::THREADED.PrintMode = 0;
    std::string transcript;
    for (const auto& l : session.GetTranscript().Lines()) transcript += l + "\n";
    return transcript;
  };
  // The dialog left without a printer: nothing runs.
  for (const std::uint8_t mode : {1, 3, 5}) {
    SCOPED_TRACE(mode);
    run(mode, "");
    EXPECT_EQ(dictionary::GlobalResponse, 2);
    EXPECT_FALSE(std::filesystem::exists(Notes() / "7002.pdf"));
  }
  // Mode 2 asks nothing; the remembered printer prints its three copies.
  std::string t = run(2, "choose RPM_REPORTPREVIEW print\nchoose RPM_REPORTPREVIEW close\n");
  EXPECT_TRUE(std::filesystem::exists(Notes() / "7002.pdf"));
  EXPECT_TRUE(tv::testing::Has(t, "printed 1 page(s), 3 copies")) << t;
  const std::int64_t printed_design = GetIniLong("PrintDeliveryNotes", "LayoutNo", 0, ini);
  EXPECT_NE(printed_design, 0);
  // The PDF twin remembers its design in its own section.
  dictionary::R_D = {};
  dictionary::HDR.HeaderID = 7002;
  {
    ui::Session session;
    ui::Session::Scope in(session);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    request.OVERWRITE = 1;
    EXPECT_FALSE(PDFDeliveryNotes(request).empty());
  }
  EXPECT_NE(GetIniLong("PDFDeliveryNotes", "LayoutNo", 0, ini), 0);
  // A remembered design that is gone: the list is offered, and without a
  // pick the run does not start.
  PutIni("PrintDeliveryNotes", "LayoutNo", Value(std::int64_t{999999}), ini);
  t = run(0, "choose SELECTDESIGN cancel\n");
  EXPECT_TRUE(tv::testing::Has(t, "choose SELECTDESIGN")) << t;
  EXPECT_TRUE(tv::testing::Has(t, "Layout not found/selected")) << t;
  EXPECT_FALSE(std::filesystem::exists(Notes() / "7002.pdf"));
  ::unsetenv("TOLVAN_SPOOL");
}

// Every delivery line sets the tab texts of its own job: a line without a
// job shows none, never the line's before.
TEST_F(DeliveryNoteRun, EachLineShowsItsOwnJobsTabTexts) {
  auto& items = dictionary::Access::ITEMS;
  ASSERT_EQ(items.Open(), 0);
  items.Clear();
  dictionary::ITM.ItemID = 70052;
  dictionary::ITM.HeaderID = 7005;
  dictionary::ITM.ItemNo = 2;
  dictionary::ITM.Type = "DN";
  dictionary::ITM.PrintLine = 1;
  dictionary::ITM.Description = "Loose pallets returned";
  ASSERT_EQ(items.Insert(), 0);
  items.Close();
  designer::Design d;
  d.type_name = "Delivery notes";
  d.name = "Lines with tabs";
  for (auto [use, x] : {std::pair{"ITM:Description", 0}, std::pair{"LOC:TabText", 4000}}) {
    designer::Control c;
    c.band = designer::band::Detail;
    c.detail = 1;
    c.width = 3800;
    c.height = 200;
    c.x = x;
    c.use = use;
    d.controls.push_back(c);
  }
  d.bands.push_back({designer::band::Detail, 1, 400});
  int design = 0;
  ASSERT_TRUE(designer::SaveDesign(*db_, d, {}, &design).ok());
  dictionary::R_D = {};
  dictionary::R_D.DesignNumber = design;
  // The caller's current record: the note alone, not what an earlier run left.
  dictionary::Access::HEADER.Clear();
  dictionary::HDR.HeaderID = 7005;
  std::string pdf;
  {
    ui::Session session;
    ui::Session::Scope in(session);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    request.OVERWRITE = 1;
    pdf = PDFDeliveryNotes(request);
  }
  dictionary::R_D = {};
  ASSERT_FALSE(pdf.empty());
  const std::string text = tv::testing::RunTool({"pdftotext", pdf, "-"}).out;
  EXPECT_TRUE(tv::testing::Has(text, "Loose pallets returned")) << text;
  EXPECT_EQ(tv::testing::Count(text, "Exhibition banners"), 1) << text;
}

// The fields a delivery note's design prints of its header and lines, and no
// step of the kind reads (the delivery town, a line's quantity), come with
// those records read narrowed all the same: the notes print as read whole.
TEST_F(DeliveryNoteRun, FieldsOnlyTheDesignPrintsComeWithTheNarrowedReads) {
  const auto reads = DocumentMemberReads();
  ASSERT_EQ(std::find(reads.begin(), reads.end(), std::string_view("ITM:Quantity")), reads.end());
  ASSERT_TRUE(db_->Exec("UPDATE HEADER SET DTown = 'Narrowtown' WHERE HeaderID = 7001").ok());
  std::string texts[2];
  for (const bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    std::filesystem::remove_all(Notes());
    for (std::int32_t id : {7001, 7002}) dictionary::SetTag_PtrM(tagset::kDeliveryNotes, id);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    {
      ui::Session session;
      ui::Session::Scope in(session);
      PrintDeliveryNotes(request);
    }
    data::ForceWholeReads(false);
    for (const char* note : {"7001.pdf", "7002.pdf"})
      texts[whole ? 1 : 0] +=
          tv::testing::RunTool({"pdftotext", "-layout", (Notes() / note).string(), "-"}).out;
  }
  EXPECT_TRUE(tv::testing::Has(texts[0], "Narrowtown")) << texts[0];
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace tv::lib
