// The output selector: the target queue the previewer offers, choosing a
// target by name, and writing all, the marked or one of the pages.
#include "library/framework/output_selector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/output_targets.h"
#include "library/framework/previewer_setup.h"
#include "platform/classlib/report_manager.h"
#include "platform/classlib/report_target_selector.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

// A generator that writes nothing and remembers which page files it was given.
class Recorder : public gen::ReportGenerator {
 public:
  // The window is held by reference and must outlive the recorder.
  Recorder(std::string name, classlib::ReportManager& window) : name_(std::move(name)), window_(window) {}
  std::string DisplayName() const override { return name_; }
  std::string DisplayIcon() const override { return name_ + ".ico"; }
  std::string_view Extension() const override { return ".rec"; }
  void Setup() override {
    ++setups;
    SetFileName("/tmp/unused");
  }
  int setups = 0;
  std::vector<std::vector<std::filesystem::path>> outputs;

 protected:
  // The page source is ignored. What is kept is a copy of the window's queue at the moment of
  // writing, which shows a narrowed queue even if the selector puts all the pages back afterwards.
  // The file is reported as written but is not created.
  std::vector<std::filesystem::path> Write(const gen::PageSource&,
                                           const std::filesystem::path& file) override {
    outputs.push_back(window_.PreviewQueue.Paths());
    return {file};
  }

 private:
  std::string name_;
  classlib::ReportManager& window_;
};

struct Fixture {
  // Members are built in the order declared, and the recorders take a reference to `window`, so it
  // has to stay above them.
  classlib::ReportManager window;
  ReportTargetSelectorClass targets;
  Recorder excel{"Excel", window}, text{"Text", window}, pdf{"PDF", window}, html{"HTML", window};
  TargetQueue queue;
  OutputSelector selector;
  Fixture() {
    // Registration order, as every report registers them.
    targets.AddItem(excel, 1);
    targets.AddItem(text, 1);
    targets.AddItem(pdf, 1);
    targets.AddItem(html, 1);
    // The selector gets plain pointers to members of this fixture. The targets and the queue must
    // be set before FillTargetList, which turns the first into rows of the second.
    selector.TARGETREF = &targets;
    selector.PAGESQUE = &window;
    selector.TARGETQUE = &queue;
    selector.ALLOWMARKEDPGS = 1;
    selector.INCPRNONEPG = 1;
    selector.FillTargetList();
    // Sorting comes after filling, so a row's position no longer tells which generator it stands
    // for; RPMTARGET_QREC keeps that number.
    queue.Sort(By([](const TargetRow& r) { return r.RPMTARGET_TEXT.view(); }));
    window.PreviewQueue = {"/tmp/p1.wmf", "/tmp/p2.wmf", "/tmp/p3.wmf"};
  }
  ~Fixture() { window.PreviewQueue.clear(); }  // the page names are not files
};

TEST(OutputSelector, TargetQueueHoldsFourRowsSortedByName) {
  Fixture f;
  ASSERT_EQ(f.queue.Records(), 4u);
  EXPECT_EQ(f.selector.TARGETCOUNT, 4);
  struct Row {
    std::string text;
    int qrec;
    std::string lookup;
  };
  // The number is the place in the registration order, not in the list: HTML was registered fourth
  // but sorts second, so its row holds 4.
  const Row expected[] = {{"Excel", 1, "EXCEL"}, {"HTML", 4, "HTML"}, {"PDF", 3, "PDF"}, {"Text", 2, "TEXT"}};
  for (std::size_t i = 0; i < 4; ++i) {
    // Queue rows count from 1 and the array from 0, hence the added 1.
    const auto& r = f.queue.At(i + 1);
    EXPECT_EQ(r.RPMTARGET_TEXT.view(), expected[i].text);
    EXPECT_EQ(r.RPMTARGET_QREC, expected[i].qrec);
    EXPECT_EQ(r.RPMTARGET_LOOKUP.view(), expected[i].lookup);
    EXPECT_EQ(r.RPMTARGET_PGRANGE, 1);
    EXPECT_EQ(r.RPMTARGET_SVCOMP, 1);
    EXPECT_EQ(r.RPMTARGET_SPECIAL, 0);
    EXPECT_EQ(r.RPMTARGET_ICON.view(), expected[i].text + ".ico");
  }
}

TEST(OutputSelector, EntryForAMissingGeneratorIsNotAdded) {
  Fixture f;
  // Four generators are registered, numbered from 1, so 9 lies past the end and 0 before the
  // start.
  f.selector.AddTargetEntry(9, "x.ico", "Nine", 0, 1, 1);
  f.selector.AddTargetEntry(0, "x.ico", "Zero", 0, 1, 1);
  EXPECT_EQ(f.queue.Records(), 4u);
}

TEST(OutputSelector, SelectTargetByNameIgnoresCaseAndLeadingBlanks) {
  for (const char* name : {"pdf", "  PDF", "Pdf  "}) {
    // A new fixture for each spelling makes the counts start at zero, so exactly one output
    // belongs to this name.
    Fixture f;
    f.selector.SelectTargetByName(name);
    EXPECT_EQ(f.pdf.outputs.size(), 1u) << name;
    EXPECT_EQ(f.pdf.setups, 1) << name;
    EXPECT_EQ(f.text.outputs.size(), 0u);
    EXPECT_EQ(f.targets.PRINTSELECTED, 0);
    EXPECT_EQ(f.targets.Selected(), &f.pdf);
  }
  Fixture f;
  // An empty, a blank and an unknown name must all do nothing. They share one fixture, because any
  // output from any of them would fail the check.
  f.selector.SelectTargetByName("");
  f.selector.SelectTargetByName("   ");
  f.selector.SelectTargetByName("Word");
  EXPECT_TRUE(f.pdf.outputs.empty() && f.text.outputs.empty() && f.excel.outputs.empty() &&
              f.html.outputs.empty());
}

TEST(OutputSelector, MarkedPagesOnlyThenAllPagesAgain) {
  Fixture f;
  f.selector.TARGETID = 3;  // PDF
  std::vector<std::string> marked{"/tmp/p1.wmf", "/tmp/p3.wmf"};
  wmf::PageList all{"/tmp/p1.wmf", "/tmp/p2.wmf", "/tmp/p3.wmf"};
  // A list of marked pages limits the output to the names in it.
  f.selector.OutputPreviewPages(all, &marked, false);
  ASSERT_EQ(f.pdf.outputs.size(), 1u);
  EXPECT_EQ(f.pdf.outputs[0], (std::vector<std::filesystem::path>{"/tmp/p1.wmf", "/tmp/p3.wmf"}));
  // The narrowing is only for the time of writing. If page 2 stayed out of the queue, a later
  // output of all pages would lack it.
  EXPECT_EQ(f.window.PreviewQueue.Paths(),
            (std::vector<std::filesystem::path>{"/tmp/p1.wmf", "/tmp/p2.wmf", "/tmp/p3.wmf"}));
}

TEST(OutputSelector, MarkedNamesAfterANumber) {
  Fixture f;
  // 2 means Text, the second generator registered, although the second row of the sorted queue is
  // HTML. TARGETID is matched with RPMTARGET_QREC, not with the row's position.
  f.selector.TARGETID = 2;
  f.selector.LONGINMARKEDQ = 1;
  wmf::PageList all;
  // With LONGINMARKEDQ set, each entry starts with a four-byte number that must be skipped to
  // reach the name. The length 4 is given because the number contains NUL bytes, at which a plain
  // literal would end.
  std::vector<std::string> marked{std::string("\x02\0\0\0", 4) + "/tmp/p2.wmf"};
  f.selector.OutputPreviewPages(all, &marked, false);
  ASSERT_EQ(f.text.outputs.size(), 1u);
  EXPECT_EQ(f.text.outputs[0], (std::vector<std::filesystem::path>{"/tmp/p2.wmf"}));
}

TEST(OutputSelector, EmptyMarkedListWritesNothing) {
  Fixture f;
  f.selector.TARGETID = 3;
  wmf::PageList all;
  // An empty list is not the same as none: this writes nothing, while a null pointer without a
  // page number writes all pages.
  std::vector<std::string> marked;
  f.selector.OutputPreviewPages(all, &marked, false);
  EXPECT_TRUE(f.pdf.outputs.empty());
  EXPECT_EQ(f.window.PreviewQueue.size(), 3u);
}

TEST(OutputSelector, OnePage) {
  Fixture f;
  f.selector.TARGETID = 3;
  // Pages count from 1, so 2 picks /tmp/p2.wmf. The marked list is null here, which leaves the
  // choice to this number.
  f.selector.PRNONEPGNUMBER = 2;
  wmf::PageList all;
  f.selector.OutputPreviewPages(all, nullptr, false);
  ASSERT_EQ(f.pdf.outputs.size(), 1u);
  EXPECT_EQ(f.pdf.outputs[0], (std::vector<std::filesystem::path>{"/tmp/p2.wmf"}));
  EXPECT_EQ(f.window.PreviewQueue.size(), 3u);
}

TEST(OutputSelector, AllPagesWithoutChoiceAndNothingWithoutATarget) {
  Fixture f;
  wmf::PageList all;
  f.selector.OutputPreviewPages(all, nullptr, false);  // TARGETID 0
  EXPECT_TRUE(f.pdf.outputs.empty());
  f.selector.TARGETID = 7;  // no such row
  f.selector.OutputPreviewPages(all, nullptr, false);
  EXPECT_TRUE(f.pdf.outputs.empty());
  f.selector.TARGETID = 1;
  f.selector.OutputPreviewPages(all, nullptr, false);
  // The list passed in has no names, yet three pages are written: they come from the window's
  // PreviewQueue.
  ASSERT_EQ(f.excel.outputs.size(), 1u);
  EXPECT_EQ(f.excel.outputs[0].size(), 3u);
}

TEST(OutputSelector, SaveAsGroupReachesTheSelector) {
  Fixture f;
  previewer::PreviewerSaveAs g;
  FillSaveAsGroup(g, f.selector);
  // SAVEASREF holds a 32-bit reference, not the selector's address, and ResolveSaveAsTarget finds
  // the object for it. The field is read as a signed number first and then passed on with its bits
  // unchanged.
  EXPECT_EQ(previewer::ResolveSaveAsTarget(static_cast<std::uint32_t>(std::int32_t(g.SAVEASREF))),
            &f.selector);
  EXPECT_EQ(std::int32_t(g.TRAPKEYCODE), 123);
  EXPECT_EQ(g.HTMLEXTENSION.view(), "HTML");
  auto offered = f.selector.PreviewTargets();
  ASSERT_EQ(offered.size(), 4u);
  // The first half of the pair is the number to put in TARGETID, the second the name to show.
  EXPECT_EQ(offered[0], (std::pair<std::int32_t, std::string>{1, "Excel"}));
}

TEST(PreviewerGroup, LabourValuesAtTheirOffsets) {
  previewer::PreviewerParams g;
  std::memset(static_cast<void*>(&g), 'x', sizeof g);  // whatever was there before is cleared
  PreviewerTexts t;
  t.procedure = "PrintLabour";
  t.page_text = "PageNumber##";
  t.connector_text = "";
  t.restore_help = "TOLVAN.HLP";
  t.options = {16, 0, 1, 128, 128, 114};
  FillPreviewerGroup(g, t, "/home/u/local.ini");
  const auto* b = reinterpret_cast<const char*>(&g);
  // Fields compared with a length are filled with blanks, here 11 letters and 19 blanks for 30
  // bytes. Those compared without one are read up to their NUL, so they also prove that the
  // terminator is there.
  EXPECT_EQ(std::string(b + 532, 30), "PrintLabour" + std::string(19, ' '));
  EXPECT_EQ(std::string(b + 562, 30), "PrintLabour" + std::string(19, ' '));
  EXPECT_EQ(std::string(b + 9), "RPM");
  EXPECT_EQ(std::string(b + 592), "/home/u/local.ini");
  EXPECT_EQ(std::string(b + 874, 20), "PageNumber##        ");
  EXPECT_EQ(std::string(b + 894, 10), std::string(10, ' '));
  EXPECT_EQ(std::string(b + 1795), "TOLVAN.HLP");
  EXPECT_EQ(std::string(b + 2597, 20), "Select Printer      ");
  EXPECT_EQ(std::string(b + 2637), "rpmhelp.chm");
  EXPECT_EQ(b[529], 1);
  EXPECT_EQ(b[530], 1);
  EXPECT_EQ(b[531], 0);  // the destination byte is set at the end of Init
  EXPECT_EQ(std::int16_t(g.LSICOPIES), 1);
  EXPECT_EQ(std::int32_t(g.LSIUPWIDTH2), 8240);
  EXPECT_EQ(std::int32_t(g.LSIUPHEIGHT4), 11680);
  EXPECT_EQ(std::int16_t(g.LSIUPPAPER4), 9);
  EXPECT_EQ(b[0], 0);  // option bytes wait for SetPreviewerFlags
  // The flags must be set after the group is filled, because FillPreviewerGroup clears the bytes
  // they go into.
  EXPECT_FALSE(SetPreviewerFlags(g, t));
  // These are the six options from above in hexadecimal: 16 is 10, 128 is 80 and 114 is 72. The
  // length is given because the second byte is zero and would end the text.
  EXPECT_EQ(std::string(b, 6), std::string("\x10\x00\x01\x80\x80\x72", 6));
  EXPECT_EQ(std::int32_t(g._RPM_FUTURERETURN), 0);
  // The procedure's trailing blanks are dropped before 15 is added; otherwise 19 blanks would
  // stand between them and the INI section would have another name.
  EXPECT_EQ(PrinterMemorySection(g), "PrintLabour15");
}

TEST(OutputTargets, SetupsGiveTheReportsSettings) {
  OutputTexts texts;
  texts.pdf_title = "Labour report";
  texts.pdf_subject = "PrintLabour";
  texts.pdf_keywords = "Labour report";
  texts.spreadsheet_stem = "Labour_report";
  PDFOutput pdf(texts);
  EXPECT_EQ(pdf.PAGEHEIGHT, 792);
  EXPECT_EQ(pdf.PAGEWIDTH, 612);
  EXPECT_EQ(pdf.HYPERLINKBOXCOLOR, 255u);
  // A name is set beforehand so that the empty one after Setup shows it was cleared, not merely
  // never set.
  pdf.SetFileName("/tmp/old.pdf");
  pdf.Setup();
  EXPECT_EQ(pdf.FileName(), "");
  EXPECT_EQ(pdf.DocumentInfo().title, "Labour report");
  EXPECT_EQ(pdf.DocumentInfo().author, "Tolvan");
  EXPECT_EQ(pdf.DocumentInfo().subject, "PrintLabour");
  EXPECT_EQ(pdf.DocumentInfo().keywords, "Labour report");
  pdf.Setup();  // safe to run again
  EXPECT_EQ(pdf.DocumentInfo().title, "Labour report");

  TextOutput text;
  EXPECT_EQ(text.PAGELEN, 72);
  text.Setup();
  EXPECT_EQ(text.PAGELEN, 0);

  ExcelAutomation automation;
  // Being static, the text can be used by the lambda without a capture, and the view it returns
  // stays valid after the lambda ends.
  static std::string docs = "/tmp/docs-frame-test";
  ExcelOutput excel(texts, automation, nullptr, [] { return std::string_view(docs); });
  excel.Setup();
  EXPECT_TRUE(excel.SetupResult());
  EXPECT_EQ(excel.INCLUDEHEADER, 0);
  EXPECT_EQ(excel.INCLUDEFOOTER, 2);
  EXPECT_EQ(excel.FileName(), "/tmp/docs-frame-test/Labour_report.xlsx");
  std::filesystem::remove_all(docs);
}

}  // namespace
}  // namespace tv::lib
