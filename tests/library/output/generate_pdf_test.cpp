/*
 * Runs ReportPdfWriter over small page files made on the spot and inspects the PDFs it leaves,
 * through QPDF and command line tools. A typical test names the output with Begin, changes
 * settings, calls GeneratePDF and then looks at the folder, the list of generated names and the
 * failure text. The fixture points TMPDIR into its own scratch folder, so counting the files there
 * before and after a run shows whether parts were left behind. The window tests add a scripted
 * user who presses cancel while pages are being written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <qpdf/QPDF.hh>

#include "library/output/pdf_writer.h"
#include "platform/os/os.h"
#include "platform/pdflib/post_processor.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/platform/pdflib/page_fixture.h"

namespace tv::lib::output {
namespace {

using pdftest::MakePage;
using pdftest::PdfPages;
using pdftest::PdfText;
using pdftest::ScratchDir;

namespace fs = std::filesystem;

class GeneratePdfTest : public ::testing::Test {
 protected:
  // A temporary folder of the test's own, so that what is left there is ours.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    old_tmp_ = old ? old : "";
    // The folder has to exist before anything is counted in it, since directory_iterator throws on
    // a missing path.
    fs::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    // An empty saved value stands for a variable that was not set, so it is removed again instead
    // of being left behind as an empty one.
    if (old_tmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmp_.c_str(), 1);
  }
  std::string old_tmp_;
  // n page files showing "Page k".
  std::vector<std::string> Pages(int n) {
    std::vector<std::string> out;
    for (int k = 1; k <= n; ++k)
      out.push_back(
          MakePage(dir / ("page" + std::to_string(k) + ".wmf"), {"Page " + std::to_string(k)}).string());
    return out;
  }
  // The folder is passed with its closing slash and the name without an extension, so a run writes
  // Q123.pdf in the scratch folder unless a test says otherwise. Settings that a test changes come
  // after this call.
  void Begin(ReportPdfWriter& w, const std::string& name = "Q123") {
    w.Begin(dir.path().string() + "/", name);
    w.ApplyDocumentPreset({"Quotation", "Quotation 123", PaperSetting{}});
  }
  // Files of ours in the temporary folder: parts and merged files.
  static std::size_t TempPdfs() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(os::TempFolder())) ++n;
    return n;
  }
  // Looks at the top of the scratch folder only, so parts under tmp do not show up here. The names
  // are sorted because directory_iterator promises no order.
  std::vector<std::string> PdfsInDir() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".pdf") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  ScratchDir dir;
};

// A file that asks for nothing of the second stage is written in one; a
// bookmark row (here one no marker places) sends it through both. Either way
// it says the same.
struct Stages {
  const char* what;
  bool finishing;
};
constexpr Stages kStages[] = {{"one stage", false}, {"two stages", true}};

TEST_F(GeneratePdfTest, OneDocumentWithTheDocumentSettings) {
  for (const auto& stages : kStages) {
    ReportPdfWriter w;
    Begin(w);
    if (stages.finishing) w.BOOKMARKS->AddItem("unplaced", 0, 1);
    // Counted before the run and compared after it, so the check does not depend on the folder
    // being empty at the start.
    const std::size_t temps = TempPdfs();
    ASSERT_EQ(w.GeneratePDF(Pages(3), false, 0, 0), 1) << stages.what;
    ASSERT_EQ(w.GENFILENAMELIST.size(), 1u);
    EXPECT_EQ(w.GENFILENAMELIST[0], (dir / "Q123.pdf").string());
    EXPECT_EQ(PdfPages(dir / "Q123.pdf"), 3) << stages.what;
    const std::string info = pdftest::PdfInfo(dir / "Q123.pdf", dir.path());
    EXPECT_NE(info.find("Quotation 123"), std::string::npos) << stages.what;
    EXPECT_NE(info.find("PDF-Tools v4.0"), std::string::npos) << stages.what;
    EXPECT_NE(info.find("Tolvan"), std::string::npos) << stages.what;
    EXPECT_NE(info.find("PDF version:     1.5"), std::string::npos) << stages.what;
    QPDF q;
    q.processFile((dir / "Q123.pdf").c_str());
    EXPECT_TRUE(q.getRoot().getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue())
        << stages.what;
    EXPECT_FALSE(q.getRoot().hasKey("/PageLayout")) << stages.what;
    // The added row never gets a place on a page, so the two-stage file must not carry an outline
    // either.
    EXPECT_FALSE(q.getRoot().hasKey("/Outlines")) << stages.what;
    EXPECT_NE(pdftest::RunProgram({"qpdf", "--check", (dir / "Q123.pdf").string()}, dir.path())
                  .find("No syntax or stream"),
              std::string::npos)
        << stages.what;
    EXPECT_EQ(TempPdfs(), temps) << stages.what;  // parts and merged file are gone
    EXPECT_EQ(PdfsInDir(), std::vector<std::string>{"Q123.pdf"}) << stages.what;
    // Removed so that the second round cannot pass on the file the first one wrote.
    fs::remove(dir / "Q123.pdf");
  }
}

// A run that fails leaves the file of that name as it was before.
TEST_F(GeneratePdfTest, AFailedRunLeavesAnEarlierFileAsItWas) {
  const auto bad = dir / "bad.wmf";
  std::ofstream(bad) << "damaged";
  std::ofstream(dir / "Q123.pdf") << "earlier";
  for (const auto& stages : kStages) {
    ReportPdfWriter w;
    Begin(w);
    if (stages.finishing) w.BOOKMARKS->AddItem("unplaced", 0, 1);
    const std::size_t temps = TempPdfs();
    auto pages = Pages(3);
    // The damaged file goes in third place, so the run has two good pages behind it when it fails.
    pages.insert(pages.begin() + 2, bad.string());
    EXPECT_EQ(w.GeneratePDF(pages, false, 0, 0), 0) << stages.what;
    EXPECT_NE(w.LastFailure().find("bad.wmf"), std::string::npos) << stages.what;
    EXPECT_EQ(os::ReadFile((dir / "Q123.pdf").string()).value_or(""), "earlier") << stages.what;
    EXPECT_EQ(PdfsInDir(), std::vector<std::string>{"Q123.pdf"}) << stages.what;
    EXPECT_EQ(TempPdfs(), temps) << stages.what;
    std::size_t beside = 0;  // nothing half-written next to it either
    // The second round writes its pages under the same names as the first, so the total stays at
    // six for both.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++beside;
    EXPECT_EQ(beside, 3u + 2u + 1u) << stages.what;  // the pages, tmp and bad.wmf, Q123.pdf
  }
}

TEST_F(GeneratePdfTest, SplitFilesAreNumberedByTheFileCount) {
  struct Case {
    // The file count is the page count divided by the pages per file, rounded up: 25 pages at 10
    // give files of 10, 10 and 5.
    int pages, per_file;
    std::vector<std::string> names;
    std::vector<int> counts;
  } cases[] = {
      {25, 10, {"Q123_1.pdf", "Q123_2.pdf", "Q123_3.pdf"}, {10, 10, 5}},
      {9,
       1,
       {"Q123_1.pdf", "Q123_2.pdf", "Q123_3.pdf", "Q123_4.pdf", "Q123_5.pdf", "Q123_6.pdf", "Q123_7.pdf",
        "Q123_8.pdf", "Q123_9.pdf"},
       {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {20, 2, {}, {}},
  };
  for (auto& c : cases) {
    // Files of the case before would otherwise be counted with this one, as the cases share the
    // name Q123.
    for (const auto& f : PdfsInDir()) fs::remove(dir / f);
    ReportPdfWriter w;
    Begin(w);
    w.DORUN = 1;  // ignored for split output
    ASSERT_EQ(w.GeneratePDF(Pages(c.pages), false, 0, c.per_file), 1);
    const auto names = PdfsInDir();
    // Twenty pages at two per file make ten files, so the number takes two digits. That also keeps
    // sorted order and page order the same, with _01 first and _10 last.
    if (c.names.empty()) {
      ASSERT_EQ(names.size(), 10u);
      EXPECT_EQ(names.front(), "Q123_01.pdf");
      EXPECT_EQ(names.back(), "Q123_10.pdf");
      continue;
    }
    EXPECT_EQ(names, c.names);
    for (std::size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(PdfPages(dir / c.names[i]), c.counts[i]);
    EXPECT_TRUE(os::DesktopLog().empty());
  }
}

TEST_F(GeneratePdfTest, PartsOfThreePagesMergeInOrder) {
  for (const auto& stages : kStages) {
    ReportPdfWriter w;
    Begin(w);
    if (stages.finishing) w.BOOKMARKS->AddItem("unplaced", 0, 1);
    // The third argument is the pages per part: seven pages at three make parts of 3, 3 and 1,
    // which must still end up in one file.
    ASSERT_EQ(w.GeneratePDF(Pages(7), false, 3, 0), 1) << stages.what;
    EXPECT_EQ(PdfPages(dir / "Q123.pdf"), 7) << stages.what;
    const std::string text = PdfText(dir / "Q123.pdf", dir.path());
    std::size_t at = 0;
    for (int k = 1; k <= 7; ++k) {
      // Each search starts where the last page was found, so a page merged out of order is not
      // found and the test fails.
      const auto found = text.find("Page " + std::to_string(k), at);
      ASSERT_NE(found, std::string::npos) << stages.what << " " << k;
      at = found;
    }
    fs::remove(dir / "Q123.pdf");
  }
}

TEST_F(GeneratePdfTest, PaperAndLandscape) {
  ReportPdfWriter w;
  Begin(w);
  // The last value asks for landscape, which swaps the sides: an A4 sheet of 595.28 by 841.89
  // points comes out 841.89 wide.
  w.SetPaper({9, 0, 0, 0, true});
  ASSERT_EQ(w.GeneratePDF(Pages(1), false, 0, 0), 1);
  QPDF q;
  q.processFile((dir / "Q123.pdf").c_str());
  auto first = q.getAllPages().front();
  auto box = first.getKey("/MediaBox").getArrayAsRectangle();
  EXPECT_NEAR(box.urx, 841.89, 0.01);
  EXPECT_NEAR(box.ury, 595.28, 0.01);
  // Paper 0: the page file's own size.
  ReportPdfWriter own;
  Begin(own, "own");
  // The size is in 1440ths of an inch, 20 to a point, so 2880 by 4320 becomes 144 by 216 points.
  ASSERT_EQ(own.GeneratePDF({MakePage(dir / "small.wmf", {"x"}, 2880, 4320).string()}, false, 0, 0), 1);
  QPDF q2;
  q2.processFile((dir / "own.pdf").c_str());
  auto own_first = q2.getAllPages().front();
  box = own_first.getKey("/MediaBox").getArrayAsRectangle();
  EXPECT_DOUBLE_EQ(box.urx, 144);
  EXPECT_DOUBLE_EQ(box.ury, 216);
}

TEST_F(GeneratePdfTest, FailuresLeaveNoFile) {
  const auto bad = dir / "bad.wmf";
  std::ofstream(bad) << "damaged";
  struct Case {
    const char* what;
    // Runs after Begin, so what a case sets here replaces what Begin has set, such as the output
    // file in the last case.
    std::function<void(ReportPdfWriter&)> setup;
    bool bad_page;
  } cases[] = {
      {"a damaged page file", [](ReportPdfWriter&) {}, true},
      {"encryption without an owner password",
       [](ReportPdfWriter& w) {
         // The third value is the owner password and the fourth the user password. A user password
         // alone is not enough for the run to start writing.
         w.SetSecurity({3, 0, "", "user"});
       },
       false},
      {"a weak encryption",
       [](ReportPdfWriter& w) {
         w.SetSecurity({1, 0, "o", "u"});
       },
       false},
      {"a signature", [](ReportPdfWriter& w) { w.DSG.SOURCE = 2; }, false},
      {"an output folder that is not there",
       [](ReportPdfWriter& w) { w.SetOutputFile("/nonexistent/dir/x.pdf"); }, false},
  };
  for (const auto& c : cases) {
    ReportPdfWriter w;
    Begin(w);
    c.setup(w);
    const std::size_t temps = TempPdfs();
    auto pages = Pages(3);
    if (c.bad_page) pages.insert(pages.begin() + 1, bad.string());
    // One page per part, with the damaged page second: a good page comes before the failure, and
    // its part must be gone afterwards too.
    EXPECT_EQ(w.GeneratePDF(pages, false, 1, 0), 0) << c.what;
    EXPECT_FALSE(w.LastFailure().empty()) << c.what;
    EXPECT_TRUE(PdfsInDir().empty()) << c.what;
    EXPECT_EQ(TempPdfs(), temps) << c.what;
    EXPECT_TRUE(w.GENFILENAMELIST.empty()) << c.what;
  }
  ReportPdfWriter w;
  // A writer that was never begun refuses to run. The same object is then begun with an empty name
  // and refuses again.
  EXPECT_EQ(w.GeneratePDF(Pages(1), false, 0, 0), 0);  // not initialised
  Begin(w, "");
  EXPECT_EQ(w.GeneratePDF(Pages(1), false, 0, 0), 0);  // no file name
  EXPECT_EQ(w.GeneratePDF({}, false, 0, 0), 0);
}

TEST_F(GeneratePdfTest, RunAfterOpensTheFinishedFile) {
  // The desktop log is shared by the whole process, so it is emptied before the run and again at
  // the end of the test.
  os::ClearDesktopLog();
  ReportPdfWriter w;
  Begin(w);
  // With no program named, the finished file is handed to the desktop, which shows as one "open"
  // entry in the log.
  w.SetRunAfter({true, ""});
  ASSERT_EQ(w.GeneratePDF(Pages(1), false, 0, 0), 1);
  const auto log = os::DesktopLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].verb, "open");
  EXPECT_EQ(log[0].target, (dir / "Q123.pdf").string());
  // A named program gets the file as its one argument, never a shell line.
  pdflib::PDFPostProcessor opener;
  EXPECT_EQ(opener.OpenFile(-1, false, false, (dir / "Q123.pdf").string(), "viewer"), 0);  // opens nothing
  EXPECT_EQ(opener.OpenFile(1, false, false, (dir / "none.pdf").string(), "true"), -1);    // no such file
  EXPECT_EQ(opener.OpenFile(1, false, false, (dir / "Q123.pdf").string(), "true"), 0);
  // The count is still one because starting a named program does not go through the desktop log.
  EXPECT_EQ(os::DesktopLog().size(), 1u);
  os::ClearDesktopLog();
}

TEST_F(GeneratePdfTest, FontEmbeddingAsTheSettingsAsk) {
  for (bool embed : {false, true}) {
    ReportPdfWriter w;
    Begin(w, embed ? "embedded" : "named");
    w.SetFontEmbedding(embed);
    // One page per part puts the two pages in separate parts, so the fonts have to survive the
    // merge as well.
    ASSERT_EQ(w.GeneratePDF(Pages(2), false, 1, 0), 1);
    const auto pdf = dir / (embed ? "embedded.pdf" : "named.pdf");
    const std::string fonts = pdftest::RunProgram({"pdffonts", pdf.string()}, dir.path());
    // The three "yes" are the pdffonts columns for embedded, subset and Unicode map. The match
    // depends on the exact column spacing of that tool.
    EXPECT_EQ(fonts.find("TrueType          WinAnsi          yes yes yes") != std::string::npos, embed)
        << fonts;
    // The text must be readable from the PDF whether or not its font is embedded.
    EXPECT_NE(PdfText(pdf, dir.path()).find("Page 2"), std::string::npos);
    EXPECT_NE(pdftest::RunProgram({"qpdf", "--check", pdf.string()}, dir.path()).find("No syntax or stream"),
              std::string::npos);
  }
}

TEST_F(GeneratePdfTest, EncryptedOutputNeedsItsPassword) {
  ReportPdfWriter w;
  Begin(w);
  w.SetSecurity({3, 4, "owner", "user"});
  ASSERT_EQ(w.GeneratePDF(Pages(2), false, 0, 0), 1);
  // Opening the file without a password has to throw. With the user password the same file shows
  // its two pages.
  EXPECT_THROW(PdfPages(dir / "Q123.pdf"), std::exception);
  EXPECT_EQ(PdfPages(dir / "Q123.pdf", "user"), 2);
}

TEST_F(GeneratePdfTest, MarkersMakeBookmarksPerFile) {
  ReportPdfWriter w;
  Begin(w);
  w.BOOKMARKS->AddItem("", 0, 1);
  w.WPAR.AddMarker(PageMarkerScanner::kBookmark, 1, "#BM#");
  std::vector<std::string> pages;
  // Odd pages carry the marker. With two pages per file, pages 1 and 3 fall into different files,
  // so each file gets exactly one bookmark.
  for (int k = 1; k <= 4; ++k)
    pages.push_back(
        MakePage(dir / ("m" + std::to_string(k) + ".wmf"),
                 {k % 2 ? "#BM#Section " + std::to_string(k) : "plain", "Body " + std::to_string(k)})
            .string());
  ASSERT_EQ(w.GeneratePDF(pages, false, 0, 2), 1);
  for (const char* name : {"Q123_1.pdf", "Q123_2.pdf"}) {
    QPDF q;
    q.processFile((dir / name).c_str());
    auto outlines = q.getRoot().getKey("/Outlines");
    ASSERT_TRUE(outlines.isDictionary()) << name;
    EXPECT_EQ(outlines.getKey("/Count").getIntValue(), 1) << name;  // only this file's marker
    const std::string text = PdfText(dir / name, dir.path());
    // The marker characters are rubbed out of the page and must not be found in the PDF's text.
    EXPECT_EQ(text.find("#BM#"), std::string::npos) << name;
  }
  EXPECT_EQ(w.BOOKMARKS->BOOKMARKSQ.size(), 1u);  // the writer's own row is untouched
  // Page 0 is the value the row was added with. Had a file's bookmarks been written into this
  // list, the row would now hold a page number or have others beside it.
  EXPECT_EQ(w.BOOKMARKS->BOOKMARKSQ[0].page, 0);
}

// Adds a scripted session to the fixture. The scope refers to the session and is declared after
// it, so it is destroyed first.
class GeneratePdfWindowTest : public GeneratePdfTest {
 protected:
  void Play(ui::Script script) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    scope_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  std::unique_ptr<ui::Session> session_;
  std::unique_ptr<ui::Session::Scope> scope_;
};

TEST_F(GeneratePdfWindowTest, CancelDuringTheSecondFileKeepsTheFirst) {
  ui::Script script;
  // Three page timers and the finishing timer of file 1, then one page of file 2.
  script.Window("PDFRPT41").AfterTimers(5).Press(4).Answer("Yes");
  Play(std::move(script));
  ReportPdfWriter w;
  Begin(w);
  const std::size_t temps = TempPdfs();
  // The second argument runs the job with its window, which the script needs in order to press
  // anything. A cancelled run returns 0 just as a failed one does, so Cancelled is what tells the
  // two apart.
  EXPECT_EQ(w.GeneratePDF(Pages(6), true, 0, 3), 0);
  EXPECT_TRUE(w.Cancelled());  // the user's answer, not a failure
  // The first file was complete before the cancel and stays. Nothing of the second may remain,
  // here or in the temporary folder.
  EXPECT_EQ(PdfsInDir(), std::vector<std::string>{"Q123_1.pdf"});
  EXPECT_EQ(TempPdfs(), temps);
  ASSERT_FALSE(session_->GetTranscript().Messages().empty());
  EXPECT_EQ(session_->GetTranscript().Messages().back().caption, "Cancel PDF?");
}

TEST_F(GeneratePdfWindowTest, CancelAnsweredNoCarriesOn) {
  ui::Script script;
  // The press comes after the first timer, while pages are still to be written, so the run has to
  // pick up again after the answer and finish all three.
  script.Window("PDFRPT41").AfterTimers(1).Press(4).Answer("No");
  Play(std::move(script));
  ReportPdfWriter w;
  Begin(w);
  EXPECT_EQ(w.GeneratePDF(Pages(3), true, 0, 0), 1);
  EXPECT_FALSE(w.Cancelled());
  EXPECT_EQ(PdfPages(dir / "Q123.pdf"), 3);
}

// The one step that writes a run's pages as a PDF: a bare name is written
// in the folder with ".pdf" added, the writer is left ready for the next
// file, and a page that cannot be read leaves no file and one line why.
TEST_F(GeneratePdfTest, PagesToOnePdfWithTheWriterResetAfterwards) {
  ReportPdfWriter w;
  const std::string folder = dir.path().string() + "/";
  // Fields not named here, such as landscape and author, keep their defaults.
  const PagesPdfResult first = WritePagesPdf(
      w, Pages(2), {.folder = folder, .path = "R1", .preset = {"Run", "Report", PaperSetting{}}});
  EXPECT_TRUE(first.written);
  EXPECT_FALSE(first.cancelled);
  EXPECT_TRUE(first.failure.empty());
  EXPECT_EQ(first.file, (dir / "R1.pdf").string());
  EXPECT_EQ(PdfPages(dir / "R1.pdf"), 2);

  const auto bad = dir / "bad.wmf";
  std::ofstream(bad) << "damaged";
  // The same writer is used for all three calls, so this failure must not spoil the one after it.
  const PagesPdfResult second = WritePagesPdf(
      w, {bad.string()},
      {.folder = folder, .path = "R2", .preset = {"Run", "Report", PaperSetting{}}, .author = "VIZ"});
  EXPECT_FALSE(second.written);
  EXPECT_FALSE(second.cancelled);
  EXPECT_FALSE(second.failure.empty());
  EXPECT_FALSE(fs::exists(dir / "R2.pdf"));

  // Reset: the next file is begun afresh, in its own orientation.
  const PagesPdfResult third = WritePagesPdf(
      w, Pages(1),
      {.landscape = true, .folder = folder, .path = "R3.pdf", .preset = {"Run", "Report", PaperSetting{}}});
  // This path already ends in ".pdf", so the extension is not added a second time.
  EXPECT_TRUE(third.written);
  EXPECT_EQ(PdfPages(dir / "R3.pdf"), 1);
}

}  // namespace
}  // namespace tv::lib::output
