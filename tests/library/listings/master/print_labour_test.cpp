// The labour list end to end: a user picks the design, the run prints the
// company's labour items, and the pages go to the previewer or through an
// output target; the empty, cancelled and failed runs end with their
// messages; the tag set, the printer and the temporary pages are left as
// they should be.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>

#include "library/framework/report_frame.h"
#include "modules/component/window_services.h"
#include "platform/data/view.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

using Texts = std::vector<std::string>;

// Where each code appears in the text (npos when it does not).
std::vector<std::size_t> Positions(const std::string& text, const Texts& codes) {
  std::vector<std::size_t> at;
  for (const auto& c : codes) at.push_back(text.find(c));
  return at;
}

int PdfPages(const std::filesystem::path& pdf) {
  std::string info = Capture("pdfinfo", pdf);
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

const Texts kCompany1 = {"ART", "PROOF", "PLATE", "SM52", "SM74", "GUIL", "PACK", "LAM"};
const Texts kCompany2Only = {"DIGI", "WIDE", "FOLD", "STITCH"};

TEST_F(LabourTest, CompanyFilterPrintsOwnAndSharedItemsToText) {
  EXPECT_EQ(Run(Pick({"save Text", "close"})), 1);
  std::string text = ReadText(dir_ / "out.txt");
  ASSERT_FALSE(text.empty());
  for (auto at : Positions(text, kCompany1)) EXPECT_NE(at, std::string::npos) << text;
  for (const auto& c : kCompany2Only) EXPECT_EQ(text.find(c), std::string::npos) << c;
  // Sequence order: ART (10) before PACK (110) before LAM (120).
  EXPECT_LT(text.find("ART"), text.find("PACK"));
  EXPECT_LT(text.find("PACK"), text.find("LAM")) << text;
  EXPECT_EQ(MessageTexts(), Texts{});
  // The design is remembered for the next run.
  EXPECT_EQ(GetIniLong("PrintLabour", "LayoutNo", 0, dict::GLO::LocalINIFile.view()), design_);
  EXPECT_EQ(PageFolders(), pages_before_);
}

// The bar's total is the rows the run takes (company 1's and the shared
// ones), not every row of the file: it moves in step with the run, where it
// stopped at the company's share of the file and jumped to 100 % at the end.
TEST_F(LabourTest, TheProgressBarCountsTheRowsTheRunTakes) {
  AddLabour(140);  // company 1: three timer events of rows
  for (int copy : {5000, 10000})
    ASSERT_TRUE(
        db_->Exec("INSERT INTO LABOUR (LabourID, CompanyNo, DeptID, Sequence, Code, Description) SELECT "
                  "LabourID + " +
                  std::to_string(copy) + ", 2, DeptID, Sequence + " + std::to_string(copy) +
                  ", 'Y' || LabourID, Description FROM LABOUR WHERE LabourID BETWEEN 1000 AND 1139")
            .ok());
  session_ = std::make_unique<ui::Session>(Pick({"save Text", "close"}));
  session_->SetTerminalProgress(true);
  ui::Session::Scope scope(*session_);
  dict::GlobalRequest = 0;
  ::testing::internal::CaptureStderr();
  PrintLabour();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(dict::GlobalResponse, 1);
  std::vector<int> shown;
  for (std::size_t at = err.find("] "); at != std::string::npos; at = err.find("] ", at + 2))
    shown.push_back(std::atoi(err.c_str() + at + 2));
  ASSERT_GE(shown.size(), 3u) << err;
  EXPECT_EQ(shown.back(), 100) << err;
  // Before the end the bar has passed half way: 50 of some 150 rows a timer event.
  int before_end = 0;
  for (std::size_t i = 0; i + 1 < shown.size(); ++i)
    if (shown[i] < 100) before_end = std::max(before_end, shown[i]);
  EXPECT_GE(before_end, 60) << err;
}

TEST_F(LabourTest, SingleSiteOrCompanyZeroPrintsEveryItem) {
  struct Case {
    std::uint8_t multi_site;
    std::int32_t company;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}}) {
    dict::SY.MultiSite = c.multi_site;
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    std::filesystem::remove(dir_ / "out.txt");
    EXPECT_EQ(Run(Pick({"save Text", "close"})), 1);
    std::string text = ReadText(dir_ / "out.txt");
    for (const auto& codes : {kCompany1, kCompany2Only})
      for (auto at : Positions(text, codes)) EXPECT_NE(at, std::string::npos);
  }
}

TEST_F(LabourTest, TaggedItemsOnlyAndTheTagSetIsEmptiedAfterwards) {
  dict::SetTag_PtrM(7, 11);  // PACK, sequence 110
  dict::SetTag_PtrM(7, 3);   // PLATE, sequence 30
  EXPECT_EQ(Run(Pick({"save Text", "close"})), 1);
  std::string text = ReadText(dir_ / "out.txt");
  EXPECT_NE(text.find("PLATE"), std::string::npos);
  EXPECT_NE(text.find("PACK"), std::string::npos);
  EXPECT_LT(text.find("PLATE"), text.find("PACK"));
  for (const auto& c : {"ART", "PROOF", "SM52", "SM74", "GUIL", "LAM", "DIGI"})
    EXPECT_EQ(text.find(c), std::string::npos) << c;
  EXPECT_EQ(dict::CNTTAG_PTRM(7), 0);
}

TEST_F(LabourTest, EmptyRunEndsWithTheEmptyMessageAndNoPreview) {
  dict::SetTag_PtrM(7, 999);  // no such item: nothing passes
  EXPECT_EQ(Run(Pick()), 2);
  auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "|Report is empty!||Nothing to print or preview.|");
  EXPECT_EQ(m[0].caption, "Please note...");
  EXPECT_EQ(m[0].icon, "Exclamation");
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_EQ(dict::CNTTAG_PTRM(7), 0);  // a tagged-only run empties its set, empty or not
  EXPECT_EQ(PageFolders(), pages_before_);
}

TEST_F(LabourTest, CancelAfterPagesEndsCancelledAndLeavesNoPages) {
  AddLabour(400);
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design_));
  s.Window("P1$PROGRESSWINDOW").AfterTimers(4).Press(5);
  EXPECT_EQ(Run(std::move(s)), 2);
  EXPECT_EQ(MessageTexts(), Texts{"|Report was canceled!|"});
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_EQ(PageFolders(), pages_before_);
  // A cancelled run does not remember its design.
  EXPECT_EQ(GetIniLong("PrintLabour", "LayoutNo", -1, dict::GLO::LocalINIFile.view()), -1);
}

TEST_F(LabourTest, CancelBeforeAnyPageIsAnEmptyRun) {
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design_));
  s.Window("P1$PROGRESSWINDOW").Press(5);
  EXPECT_EQ(Run(std::move(s)), 2);
  EXPECT_EQ(MessageTexts(), Texts{"|Report is empty!||Nothing to print or preview.|"});
}

TEST_F(LabourTest, CancelledDesignListIsLayoutNotFound) {
  ui::Script s;
  s.Choose("SELECTDESIGN", "cancel");
  EXPECT_EQ(Run(std::move(s)), 2);
  EXPECT_EQ(MessageTexts(), Texts{"Layout not found/selected"});
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

// A type the run cannot install (a database that refuses the write) is
// refused in the words it always had.
TEST_F(LabourTest, MissingReportTypeIsReportTypeNotFound) {
  ASSERT_TRUE(db_->Exec("DELETE FROM R_TYPES").ok());
  ASSERT_TRUE(
      db_->Exec("CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END")
          .ok());
  EXPECT_EQ(Run(Pick({"save Text", "close"})), 2);
  auto texts = MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Report type not found");
  for (const auto& m : Messages()) {
    EXPECT_EQ(m.caption, "");
    EXPECT_EQ(m.icon, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

TEST_F(LabourTest, ADesignCannotPrintASecret) {
  // A design that names the configuration's API key: the catalogue does not
  // offer it, so the control keeps the design's own text.
  designer::Design d;
  d.type_name = "Labour list";
  d.name = "Leaky";
  for (auto [use, text] : {std::pair{"LBR:Code", ""}, std::pair{"SY:GoogleAPIKey", "(none)"}}) {
    designer::Control c;
    c.band = designer::band::Detail;
    c.detail = 1;
    c.width = 3000;
    c.height = 200;
    c.x = use[0] == 'L' ? 0 : 3500;
    c.use = use;
    c.text = text;
    d.controls.push_back(c);
  }
  d.bands.push_back({designer::band::Detail, 1, 250});
  int leaky = 0;
  ASSERT_TRUE(designer::SaveDesign(*db_, d, {}, &leaky).ok());
  dict::SY.GoogleAPIKey = "SECRET-API-KEY";
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(leaky));
  s.Choose("RPM_REPORTPREVIEW", "save Text");
  s.Choose("RPM_REPORTPREVIEW", "close");
  EXPECT_EQ(Run(std::move(s)), 1);
  std::string text = ReadText(dir_ / "out.txt");
  EXPECT_NE(text.find("PLATE"), std::string::npos);
  EXPECT_EQ(text.find("SECRET-API-KEY"), std::string::npos);
  EXPECT_NE(text.find("(none)"), std::string::npos);
}

// The run reads only the fields it uses, and the design decides which: a
// field no code of the list reads and no standard design prints comes
// from the records as soon as a design prints it (and a secret stays out).
TEST_F(LabourTest, ADesignPrintsAFieldNoCodeReads) {
  designer::Design d;
  d.type_name = "Labour list";
  d.name = "External references";
  for (auto [use, x] : {std::pair{"LBR:Code", 0}, std::pair{"LBR:ExternalRef", 3500}}) {
    designer::Control c;
    c.band = designer::band::Detail;
    c.detail = 1;
    c.width = 3000;
    c.height = 200;
    c.x = x;
    c.use = use;
    d.controls.push_back(c);
  }
  d.bands.push_back({designer::band::Detail, 1, 250});
  int design = 0;
  ASSERT_TRUE(designer::SaveDesign(*db_, d, {}, &design).ok());
  AddLabour(1);
  auto& fm = dict::Access::LABOUR;
  ASSERT_EQ(fm.Open(), 0);
  dict::LBR.LabourID = 1000;
  ASSERT_EQ(fm.TryFetch(dict::LBR_LabourIDKey), 0);
  dict::LBR.ExternalRef = "EXT-REF-77";
  ASSERT_EQ(fm.Update(), 0);
  fm.Close();
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design));
  s.Choose("RPM_REPORTPREVIEW", "save Text");
  s.Choose("RPM_REPORTPREVIEW", "close");
  EXPECT_EQ(Run(std::move(s)), 1);
  const std::string text = ReadText(dir_ / "out.txt");
  const auto code = text.find("X0001"), ref = text.find("EXT-REF-77");
  ASSERT_NE(code, std::string::npos) << text;
  ASSERT_NE(ref, std::string::npos) << text;
  // On the item's own line.
  EXPECT_EQ(text.find('\n', code), text.find('\n', ref)) << text;
}

TEST_F(LabourTest, PdfIsWrittenAndReadable) {
  EXPECT_EQ(Run(Pick({"save PDF", "close"})), 1);
  auto pdf = dir_ / "out.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::string text = Capture("pdftotext", pdf);
  for (const auto& c : kCompany1) EXPECT_NE(text.find(c), std::string::npos) << c;
  std::string info = Capture("pdfinfo", pdf);
  EXPECT_NE(info.find("Labour report"), std::string::npos) << info;
}

TEST_F(LabourTest, HtmlAndSpreadsheetOutputs) {
  EXPECT_EQ(Run(Pick({"save HTML", "save Excel", "close"})), 1);
  std::string html = ReadText(dir_ / "out.html");
  EXPECT_NE(html.find("PLATE"), std::string::npos);
  // The spreadsheet goes to the user's documents folder under the report's name.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "docs" / "Labour_report.xlsx"));
}

TEST_F(LabourTest, MarkedPagesAndOnePageThroughThePreviewer) {
  AddLabour(150);
  EXPECT_EQ(Run(Pick({"save PDF", "close"})), 1);
  ASSERT_GE(PdfPages(dir_ / "out.pdf"), 3);
  std::filesystem::remove(dir_ / "out.pdf");
  EXPECT_EQ(Run(Pick({"save PDF page 2", "close"})), 1);
  EXPECT_EQ(PdfPages(dir_ / "out.pdf"), 1);
  std::filesystem::remove(dir_ / "out.pdf");
  EXPECT_EQ(Run(Pick({"save PDF marked 1,3", "close"})), 1);
  EXPECT_EQ(PdfPages(dir_ / "out.pdf"), 2);
}

TEST_F(LabourTest, PrinterIsAsItWasAfterTheCall) {
  auto& printer = report::Printer::Default();
  printer.device = "Office laser";
  printer.paper = 9;
  dict::DEF.Units = "inches";  // not metric: report and printer paper become Letter during the run
  int paper_during = 0;
  previewer::SetPrintHandler([&](const wmf::PageList&, int, std::string_view) {
    paper_during = printer.paper;
    printer.device = "Changed in the previewer";
  });
  EXPECT_EQ(Run(Pick({"print", "close"})), 1);
  previewer::SetPrintHandler(nullptr);
  EXPECT_EQ(paper_during, 1);
  EXPECT_EQ(printer.device, "Office laser");
  EXPECT_EQ(printer.paper, 9);
}

TEST_F(LabourTest, KeysResetAndCapture) {
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design_));
  s.Window("P1$PROGRESSWINDOW")
      .Key(ui::ParseKey("Ctrl+F11"))
      .Key(ui::ParseKey("Ctrl+F12"))
      .Key(ui::ParseKey("F5"));
  s.Choose("RPM_REPORTPREVIEW", "close");
  dict::GLO::LastProcedure = "";
  EXPECT_EQ(Run(std::move(s)), 1);
  EXPECT_TRUE(Noted("SCREENCAPTURE ActiveWindow"));
  EXPECT_TRUE(Noted("SCREENCAPTURE Desktop"));
  EXPECT_EQ(dict::GLO::LastProcedure.view(), "PrintLabour");
}

TEST_F(LabourTest, PreviewerGetsTheLabourGroup) {
  EXPECT_EQ(Run(Pick({"close"})), 1);
  EXPECT_TRUE(Noted("preview of PrintLabour")) << "the previewer was shown";
  EXPECT_TRUE(Noted("options 16,0,1,128,128,114"));
  EXPECT_TRUE(Noted("page text \"PageNumber##\""));
  EXPECT_TRUE(Noted("save key 123"));
  EXPECT_EQ(PageFolders(), pages_before_);
}

TEST_F(LabourTest, CloseDownIsRefusedWhileTheGuardIsUp) {
  AddLabour(200);
  component::WE::CantCloseNow = 1;
  component::WE::MustClose = 0;
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design_));
  s.Window("P1$PROGRESSWINDOW").AfterTimers(1).CloseDown();
  s.Choose("RPM_REPORTPREVIEW", "close");
  int response = Run(std::move(s));
  component::WE::CantCloseNow = 0;
  EXPECT_EQ(component::WE::MustClose, 1);
  EXPECT_EQ(response, 1);  // the run went on to its end
}

// No file of the process may grow past a few bytes while the run saves its
// pages: each page write fails as on a full disk, on the page saver's thread.
class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved_;
    tight.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

TEST_F(LabourTest, FullDiskWhilePagesAreSavedFailsTheRunAndLeavesNothing) {
  AddLabour(400);
  int response = 0;
  {
    FullDisk full;
    response = Run(Pick({"save Text", "close"}));
  }
  EXPECT_EQ(response, 2);
  // One message says what happened; the run is neither empty nor cancelled.
  auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_NE(texts[0].find("cannot write page file"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("File too large"), std::string::npos) << texts[0];
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp")) << "no page folder or page is left";
}

// A design damaged with an SQL tool: one row of the standard labour design
// is changed, and the run must refuse the design rather than print a blank
// or a plausible but wrong report.
struct DamageCase {
  const char* what;
  const char* assignment;  // SET clause for the design's LBR:Code control
  const char* reason;      // part of the message that says why
};

class DamagedDesignTest : public LabourTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDesignTest, IsLayoutNotFoundAndPrintsNothing) {
  const auto& c = GetParam();
  ASSERT_TRUE(db_->Exec("UPDATE R_DESIGNCTRL SET " + std::string(c.assignment) +
                        " WHERE DesignNumber = " + std::to_string(design_) + " AND UseName = 'LBR:Code'")
                  .ok());
  EXPECT_EQ(Run(Pick({"save Text", "close"})), 2);
  auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0].rfind("Layout not found/selected|", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedDesignTest,
    ::testing::Values(DamageCase{"alignment", "Alignment = 'diagonal'", "unknown alignment \"diagonal\""},
                      DamageCase{"negative width", "Width = -5", "negative size"},
                      DamageCase{"text for a width", "Width = 'wide'", "Width holds \"wide\""},
                      DamageCase{"real for a position", "XPos = 1.5", "XPos holds"},
                      DamageCase{"width past an int", "Width = 4294968237", "Width holds"},
                      DamageCase{"position out of bounds", "XPos = 2000000000", "x position 2000000000"},
                      DamageCase{"kind", "Kind = 99", "kind 99"},
                      DamageCase{"font size", "FontSize = 100000", "font size 100000"},
                      DamageCase{"band", "Band = 3", "band kind 3"}),
    [](const ::testing::TestParamInfo<DamageCase>& i) {
      std::string name = i.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The labour list's frame over the labour file, walked in sequence, as the
// probes below run it.
FrameSpec LabourSpec() {
  FrameSpec s;
  s.procedure = "PrintLabour";
  s.type_name = "Labour list";
  s.primary_file = "LABOUR";
  s.sort_key = "SequenceKey";
  return s;
}

class LabourFrame : public ReportFrame {
 public:
  explicit LabourFrame(FrameSpec spec = LabourSpec()) : ReportFrame(std::move(spec)) {}

 protected:
  data::View& View() override {
    if (!view_) view_ = std::make_unique<data::View>(dict::Access::LABOUR.File());
    return *view_;
  }

 private:
  std::unique_ptr<data::View> view_;
};

// One that looks at its own report window while it prints.
class ProbeFrame final : public LabourFrame {
 public:
  bool selector_in_window = false;

 protected:
  void PrintRecord() override {
    selector_in_window = Window().HoldsItem(TargetSelector());
    ReportFrame::PrintRecord();
  }
};

TEST_F(LabourTest, TheTargetSelectorIsAnItemOfTheReportWindow) {
  session_ = std::make_unique<ui::Session>(Pick({"close"}));
  ui::Session::Scope scope(*session_);
  ProbeFrame frame;
  frame.Run();
  EXPECT_TRUE(frame.selector_in_window);
}

// One with a report of its own whose controls name fields, noting what the
// run reads as its files open: before the report is bound for printing,
// when a run on a server plans its joins.
class ReadsProbeFrame final : public LabourFrame {
 public:
  ReadsProbeFrame() : LabourFrame(Spec()) {}
  std::vector<FieldRef> read_as_files_open;

 protected:
  static FrameSpec Spec() {
    FrameSpec s = LabourSpec();
    s.resource = "report$PrintLabourEnquiry_report";
    return s;
  }
  void OpenFiles() override { read_as_files_open = FieldsTheRunReads(); }
};

TEST_F(LabourTest, TheFieldsARunReadsAreItsReportsBeforeTheReportIsBound) {
  RegisterLibraryResources({"report$PrintLabourEnquiry_report"});
  session_ = std::make_unique<ui::Session>(Pick({"close"}));
  ui::Session::Scope scope(*session_);
  ReadsProbeFrame frame;
  frame.Run();
  const auto read = [&](const char* label) {
    const FieldRef f = dict::FindFieldRef(label);
    return f.valid() && std::any_of(frame.read_as_files_open.begin(), frame.read_as_files_open.end(),
                                    [&](const FieldRef& r) { return r.addr == f.addr; });
  };
  // Printed in the report's detail, of its walked file and of a joined one.
  EXPECT_TRUE(read("ENT:Code"));
  EXPECT_TRUE(read("DPT:Name"));
  // Of the walked file, printed nowhere.
  EXPECT_FALSE(read("ENT:EntryID"));
}

// One whose records choose their design: every other record the second one.
class SwitchingFrame final : public LabourFrame {
 public:
  SwitchingFrame(bool page_per_record, std::int32_t first, std::int32_t second)
      : LabourFrame(Spec(page_per_record)), first_(first), second_(second) {}
  std::vector<std::int32_t> designs;  // the design each record printed with

 protected:
  static FrameSpec Spec(bool page_per_record) {
    FrameSpec s = LabourSpec();
    s.page_per_record = page_per_record;
    return s;
  }
  void PrintRecord() override {
    SwitchRecordDesign({.design = designs.size() % 2 == 1 ? second_ : first_}, 0, 0);
    ReportFrame::PrintRecord();
    designs.push_back(dict::R_D.DesignNumber);
  }

 private:
  std::int32_t first_, second_;
};

// Each record prints with the design it chose, on a page of its own or
// many records a page.
TEST_F(LabourTest, EachRecordPrintsWithTheDesignItChooses) {
  designer::Design second;
  ASSERT_TRUE(designer::LoadDesign(*db_, design_, second).ok());
  second.name = "Second";
  int other = 0;
  ASSERT_TRUE(designer::SaveDesign(*db_, second, {}, &other).ok());
  ASSERT_NE(other, design_);
  for (const bool page_per_record : {true, false}) {
    std::filesystem::remove(dir_ / "out.pdf");
    session_ = std::make_unique<ui::Session>(Pick({"save PDF", "close"}));
    ui::Session::Scope scope(*session_);
    SwitchingFrame frame(page_per_record, design_, other);
    frame.Run();
    ASSERT_GE(frame.designs.size(), 4u);
    for (std::size_t i = 0; i < frame.designs.size(); ++i)
      EXPECT_EQ(frame.designs[i], i % 2 == 1 ? other : design_) << i;
    EXPECT_EQ(PdfPages(dir_ / "out.pdf"), page_per_record ? static_cast<int>(frame.designs.size()) : 1)
        << page_per_record;
  }
}

}  // namespace
}  // namespace tv::lib::testing
