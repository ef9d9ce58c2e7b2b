/*
 * Drives the report previewer without a screen: scripted or host-set actions decide what happens
 * to three small page files, and the tests look at the return value, the transcript and what was
 * saved, printed or drawn. The fixture makes the pages, registers a fake save target and runs one
 * session per Preview call, copying lines and refusals out before that session ends. A return of 1
 * means a completed run, 2 an aborted one or one in which an action failed. The parameter groups
 * are checked apart from this, byte by byte at fixed offsets.
 */
#include "platform/previewer/previewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ui/session.h"
#include "platform/wmf/writer.h"

namespace tv::previewer {
namespace {

// Views the group's own memory without copying, so the group must outlive the result. The length
// is explicit because the bytes looked at may hold NULs.
std::string_view Bytes(const void* group, std::size_t offset, std::size_t n) {
  return {static_cast<const char*>(group) + offset, n};
}

// The labour list's group as its Init fills it.
PreviewerParams LabourParams() {
  PreviewerParams p;
  // Fields not assigned below keep what Clear gives them; the offset test relies on this for the
  // blank text at 894 and the zero number at 3025.
  p.Clear();
  p.LSIOPTIONS1 = 16, p.LSIOPTIONS2 = 0, p.LSIOPTIONS3 = 1, p.LSIOPTIONS4 = 128, p.LSIOPTIONS5 = 128,
  p.LSIOPTIONS6 = 114;
  p.LSIARCFILENAME = "RPM";
  p.LSITIMERCOUNT = 1;
  p.LSIPRINTCOUNT = 1;
  p.LSIRPT_DEST = 1;
  // Procedure name and title hold the same text, so a test that sees "PrintLabour" does not tell
  // which of the two was used.
  p.LSIPROCEDURENAME = "PrintLabour";
  p.LSIREPORTTITLE = "PrintLabour";
  p.LSIINIFILENAME = "./Tolvan.ini";
  p.LSISTARTPAGE = 1;
  p.LSIPOPFILL = "0";
  p.LSISTRINGTEXT = "PageNumber##";
  p.LSIRESTOREHELP = "TOLVAN.HLP";
  // Shows up again as "x2" in the print test, where the handler is given the group's copies.
  p.LSICOPIES = 2;
  p.LSIUPCOUNT = 1;
  p.LSIBORDERTYPE = 1;
  p.LSIDIALOGTITLE = "Select Printer";
  p.LSIUPWIDTH2 = 8240;
  p.LSIUPHEIGHT2 = 11680;
  p.LSIUPPAPER2 = 9;
  p.LSIHELPFILE = "rpmhelp.chm";
  return p;
}

TEST(PreviewerGroupTest, FieldsSitAtTheirOffsets) {
  const PreviewerParams p = LabourParams();
  // Expected values holding NULs are built with a length, since a string_view made from the
  // literal alone would end at the first NUL. The six options take one byte each: 16, 0, 1, 128,
  // 128, 114 are 10 00 01 80 80 72 in hex.
  EXPECT_EQ(Bytes(&p, 0, 6), std::string_view("\x10\x00\x01\x80\x80\x72", 6));
  // The file name ends with a NUL, while the names at 532 and 562 are filled with blanks to 30
  // characters. Both kinds of text occur in the one group, so a field of the wrong kind fails
  // here.
  EXPECT_EQ(Bytes(&p, 9, 4), std::string_view("RPM\0", 4));
  // The three neighbouring bytes all hold 1, so this check would not notice two of them changing
  // places.
  EXPECT_EQ(Bytes(&p, 529, 3), std::string_view("\x01\x01\x01", 3));
  EXPECT_EQ(Bytes(&p, 532, 30), "PrintLabour                   ");
  EXPECT_EQ(Bytes(&p, 562, 30), "PrintLabour                   ");
  EXPECT_EQ(Bytes(&p, 852, 2), std::string_view("\x01\x00", 2));
  EXPECT_EQ(Bytes(&p, 874, 20), "PageNumber##        ");
  EXPECT_EQ(Bytes(&p, 894, 10), "          ");  // blank STRING, not NULs
  EXPECT_EQ(Bytes(&p, 1795, 11), std::string_view("TOLVAN.HLP\0", 11));
  EXPECT_EQ(Bytes(&p, 2593, 2), std::string_view("\x02\x00", 2));
  EXPECT_EQ(Bytes(&p, 2597, 20), "Select Printer      ");
  EXPECT_EQ(Bytes(&p, 2617, 4), std::string_view("\x30\x20\x00\x00", 4));  // 8240 little-endian
  EXPECT_EQ(Bytes(&p, 2625, 2), std::string_view("\x09\x00", 2));
  EXPECT_EQ(Bytes(&p, 2637, 12), std::string_view("rpmhelp.chm\0", 12));
  EXPECT_EQ(Bytes(&p, 3025, 4), std::string_view("\0\0\0\0", 4));

  PreviewerSaveAs s;
  s.SAVEASREF = 7;
  s.TRAPKEYCODE = 123;
  s.HTMLEXTENSION = "HTML";
  // Two four-byte numbers come first, 7 and 123 (7B in hex), then the extension from byte 8: 4 + 4
  // + 9 = 17 bytes compared.
  EXPECT_EQ(Bytes(&s, 0, 17), std::string_view("\x07\0\0\0\x7B\0\0\0HTML\0\0\0\0\0", 17));
  s.HTMLEXTENSION = "XHTML5";  // four characters and the NUL at most
  EXPECT_EQ(Bytes(&s, 8, 5), std::string_view("XHTM\0", 5));
}

// Stands in for the report's output selector and writes no files. Each save becomes one log line
// made from the state at that moment, such as "target 4 pages 3 marked 2", so a test can compare a
// whole run with a list of strings.
struct FakeSelector : PreviewSaveAsTarget {
  std::vector<std::string> log;
  std::int32_t target = 0, one = 0;
  std::vector<std::pair<std::int32_t, std::string>> PreviewTargets() const override {
    // Actions name a target by this text, in any case: "save pdf" must arrive as id 3.
    return {{1, "Excel"}, {2, "Text"}, {3, "PDF"}, {4, "HTML"}};
  }
  void SetTargetId(std::int32_t id) override { target = id; }
  void SetOnePage(std::int32_t page) override { one = page; }
  void OutputPreviewPages(wmf::PageList& pages, const std::vector<std::string>* marked, bool close) override {
    // The count is that of the whole queue even when fewer pages are wanted; the choice travels
    // beside it, as the marked list or the single page number.
    std::string entry = "target " + std::to_string(target) + " pages " + std::to_string(pages.size());
    if (marked) entry += " marked " + std::to_string(marked->size());
    // Zero means that no single page was asked for, so the log line leaves it out.
    if (one) entry += " one " + std::to_string(one);
    if (close) entry += " close";
    log.push_back(entry);
  }
};

class PreviewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvan-preview-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (int p = 1; p <= 3; ++p) {
      wmf::PageWriter w;
      w.BeginPage({11906, 16838, 1440});
      wmf::Font f;
      f.face = "Arial";
      f.height = 200;
      w.Text(720, 720, "Page " + std::to_string(p) + " L00" + std::to_string(p), f, 0, wmf::TextAlign::Left,
             nullptr);
      w.EndPage();
      const auto file = dir_ / ("page" + std::to_string(p) + ".wmf");
      w.Save(file);
      // The order of the queue is the order of the pages: "page 2" in an action means the second
      // entry, counted from 1.
      queue_.push_back(file.string());
    }
    // The group carries only a number for the target, not a pointer. The registration refers to
    // selector_, so TearDown has to release it while the fixture still exists.
    save_as_.SAVEASREF = static_cast<std::int32_t>(RegisterSaveAsTarget(selector_));
    save_as_.TRAPKEYCODE = 123;
    save_as_.HTMLEXTENSION = "HTML";
  }
  void TearDown() override {
    // The field is read as a signed number first and only then turned into the unsigned handle
    // that the release takes.
    ReleaseSaveAsTarget(static_cast<std::uint32_t>(std::int32_t(save_as_.SAVEASREF)));
    // Handler and actions are set through free functions and outlast a test. A handler left in
    // place would reach the next test and could write to local variables of this one that are
    // gone.
    SetPrintHandler(nullptr);
    SetPreviewActions({});
    std::filesystem::remove_all(dir_);
  }
  std::uint8_t Preview(ui::Script script) {
    ui::Session session(std::move(script));
    // The previewer is not handed the session; the scope makes it the current one for the call.
    ui::Session::Scope scope(session);
    const auto r = RPM_REPORTPREVIEW(queue_, params_, nullptr, 0, 0, 1, "./Rpm_trn.ini", save_as_);
    lines_ = session.GetTranscript().Lines();
    // One test may call Preview several times. The lines are replaced by assignment, but refusals
    // are appended, so the old ones have to go first.
    refusals_.clear();
    for (const auto& m : session.GetTranscript().Messages())
      if (m.refusal) refusals_.push_back(m.text);
    return r;
  }
  std::filesystem::path dir_;
  wmf::PageList queue_;
  PreviewerParams params_ = LabourParams();
  PreviewerSaveAs save_as_;
  FakeSelector selector_;
  std::vector<std::string> lines_;
  std::vector<std::string> refusals_;
};

TEST_F(PreviewerTest, SavesThroughTargetsByNameForAllMarkedAndOnePage) {
  ui::Script s;
  s.Choose("RPM_REPORTPREVIEW", "save pdf")
      .Choose("RPM_REPORTPREVIEW", "save HTML marked 1,3")
      .Choose("RPM_REPORTPREVIEW", "save Text page 2")
      .Choose("RPM_REPORTPREVIEW", "close");
  EXPECT_EQ(Preview(std::move(s)), 1);
  // No line ends in "close", so the saves did not ask the target to close. Marking 1 and 3 gives
  // "marked 2", a count and not a page number.
  EXPECT_EQ(selector_.log, (std::vector<std::string>{"target 3 pages 3", "target 4 pages 3 marked 2",
                                                     "target 2 pages 3 one 2"}));
  EXPECT_EQ(selector_.target, 0);  // chosen for one save only
  EXPECT_EQ(params_._RPM_OUTPUTUSED, 1);
  EXPECT_EQ(std::int16_t(params_._RPM_PAGECOUNT), 3);
}

// A save through a target the report does not offer makes nothing: the
// preview ends as not completed, and says why.
TEST_F(PreviewerTest, ASaveThroughATargetTheReportLacksIsNotACompletedRun) {
  ui::Script s;
  // The refused save does not stop the script: "close" still follows, yet the result stays 2.
  s.Choose("RPM_REPORTPREVIEW", "save Word").Choose("RPM_REPORTPREVIEW", "close");
  EXPECT_EQ(Preview(std::move(s)), 2);
  EXPECT_TRUE(selector_.log.empty());
  bool noted = false;
  for (const auto& l : lines_) noted = noted || l.find("no target named \"Word\"") != std::string::npos;
  EXPECT_TRUE(noted);
}

TEST_F(PreviewerTest, PrintsAllMarkedOrOnePageWithTheGroupsCopies) {
  std::vector<std::string> printed;
  // Unlike a save target, the handler gets a list already reduced to the chosen pages, so page
  // names show the choice directly.
  SetPrintHandler([&](const wmf::PageList& pages, int copies, std::string_view title) {
    std::string e = std::string(title) + " x" + std::to_string(copies) + ":";
    for (const auto& p : pages) e += " " + p.filename().string();
    printed.push_back(e);
  });
  ui::Script s;
  s.Choose("RPM_REPORTPREVIEW", "print")
      .Choose("RPM_REPORTPREVIEW", "print marked 1, 3")
      .Choose("RPM_REPORTPREVIEW", "print page 2");
  EXPECT_EQ(Preview(std::move(s)), 1);  // no action left: closed
  EXPECT_EQ(printed,
            (std::vector<std::string>{"PrintLabour x2: page1.wmf page2.wmf page3.wmf",
                                      "PrintLabour x2: page1.wmf page3.wmf", "PrintLabour x2: page2.wmf"}));
}

// Pages the report does not have print and save nothing: the action is
// refused with what the report has, and the run is not a completed one.
TEST_F(PreviewerTest, PagesTheReportDoesNotHaveAreRefused) {
  // The refusal is compared as a whole text. "marked 1, 9" names one page that exists and one that
  // does not, and must still save nothing, not page 1 alone.
  struct Case {
    const char* action;
    const char* says;
  } cases[] = {
      {"print page 9", "No page 9: the report has 3 pages"},
      {"save PDF pages 99", "No page 99: the report has 3 pages"},
      {"save PDF marked 1, 9", "No page 9: the report has 3 pages"},
      {"print marked", "No page is chosen: the report has 3 pages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    int printed = 0;
    SetPrintHandler([&](const wmf::PageList&, int, std::string_view) { ++printed; });
    // Emptied for each case, so that a save made wrongly in one is not counted against the next.
    selector_.log.clear();
    ui::Script s;
    s.Choose("RPM_REPORTPREVIEW", c.action).Choose("RPM_REPORTPREVIEW", "close");
    EXPECT_EQ(Preview(std::move(s)), 2);
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(selector_.log.empty()) << ::testing::PrintToString(selector_.log);
    EXPECT_EQ(refusals_, std::vector<std::string>{c.says});
  }
}

// With no handler set, a print becomes a PDF in the folder named by TOLVAN_SPOOL. The final abort
// makes the result 2, but files already made by earlier actions stay.
TEST_F(PreviewerTest, DefaultPrintSpoolsAPdfAndPicturesArePngs) {
  ::setenv("TOLVAN_SPOOL", (dir_ / "spool").c_str(), 1);
  ui::Script s;
  s.Choose("RPM_REPORTPREVIEW", "print marked 2")
      .Choose("RPM_REPORTPREVIEW", "png " + (dir_ / "png").string())
      .Choose("RPM_REPORTPREVIEW", "abort");
  EXPECT_EQ(Preview(std::move(s)), 2) << ::testing::PrintToString(lines_);
  ::unsetenv("TOLVAN_SPOOL");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "spool" / "PrintLabour-1.pdf"));
  for (int p = 1; p <= 3; ++p) {
    const auto png = dir_ / "png" / ("PrintLabour-" + std::to_string(p) + ".png");
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    char head[4] = {};
    std::FILE* f = std::fopen(png.c_str(), "rb");
    // Has to stop the test, since reading from a null file would crash it.
    ASSERT_TRUE(f);
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    // A PNG file starts with the byte 89 hex followed by the letters "PNG", hence the step of one.
    EXPECT_EQ(std::string_view(head + 1, 3), "PNG");
  }
}

// Pictures are all written or none: a page that cannot be drawn leaves no
// part of a set, and the run is not a completed one.
TEST_F(PreviewerTest, PicturesAreAWholeSetOrNone) {
  const auto png = dir_ / "png";
  // Spoils the second page, not the first, so that a picture could already have been drawn when
  // the failure comes.
  std::ofstream(queue_[1], std::ios::binary | std::ios::trunc) << "not a page";
  ui::Script s;
  s.Choose("RPM_REPORTPREVIEW", "png " + png.string()).Choose("RPM_REPORTPREVIEW", "close");
  EXPECT_EQ(Preview(std::move(s)), 2) << ::testing::PrintToString(lines_);
  EXPECT_FALSE(std::filesystem::exists(png));
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().extension(), ".wmf") << e.path();  // no folder under a temporary name either
}

// A folder that already holds pictures gets the new set whole; pictures of
// an earlier, longer run of the same report go, other files stay.
TEST_F(PreviewerTest, PicturesReplaceAnEarlierSetInTheFolder) {
  const auto png = dir_ / "png";
  std::filesystem::create_directories(png);
  // One file for each rule: number 4 lies beyond the three pages and must go, number 1 must be
  // replaced, and the last two do not belong to this report and must stay.
  for (const char* name : {"PrintLabour-4.png", "PrintLabour-1.png", "notes.txt", "Other-9.png"})
    std::ofstream(png / name) << "old";
  SetPreviewActions({"png " + png.string(), "close"});
  EXPECT_EQ(Preview(ui::Script{}), 1) << ::testing::PrintToString(lines_);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(png))
    names.push_back(e.path().filename().string());
  // Directory order is not defined. The sort goes by character code, which puts capitals before
  // "notes.txt".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Other-9.png", "PrintLabour-1.png", "PrintLabour-2.png",
                                             "PrintLabour-3.png", "notes.txt"}));
  // The old content "old" is three bytes long, so a larger file shows that the picture was really
  // replaced.
  EXPECT_GT(std::filesystem::file_size(png / "PrintLabour-1.png"), 3u);
}

// A print that cannot be made is shown and the run is not a completed one.
TEST_F(PreviewerTest, AFailedPrintIsNotACompletedRun) {
  // The exception must not leave the previewer: its text appears in the transcript and the
  // following "close" still runs.
  SetPrintHandler([](const wmf::PageList&, int, std::string_view) {
    throw std::runtime_error("printing failed: no paper");
  });
  SetPreviewActions({"print", "close"});
  EXPECT_EQ(Preview(ui::Script{}), 2);
  const std::string all = ::testing::PrintToString(lines_);
  EXPECT_NE(all.find("printing failed: no paper"), std::string::npos) << all;
}

TEST_F(PreviewerTest, HostActionsApplyWhenTheScriptHasNone) {
  // The save is made before the abort, so the log has its line although the run returns 2.
  SetPreviewActions({"save PDF page 3", "abort"});
  EXPECT_EQ(Preview(ui::Script{}), 2);
  EXPECT_EQ(selector_.log, std::vector<std::string>{"target 3 pages 3 one 3"});
}

TEST_F(PreviewerTest, CleanupRemovesListedFilesOnly) {
  std::filesystem::create_directories(dir_ / "folder");
  // Works on a copy, so queue_ still lists just the three page files for the check below. A folder
  // and a missing file in the list must neither be removed nor stop the cleanup.
  wmf::PageList q = queue_;
  q.push_back((dir_ / "folder").string());
  q.push_back((dir_ / "never-there.wmf").string());
  RPM_CLEANUPFILES(q);
  for (const auto& f : queue_) EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
}

}  // namespace
}  // namespace tv::previewer
