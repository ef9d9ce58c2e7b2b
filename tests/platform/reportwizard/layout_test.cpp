// The run-time layout: columns that fit the page, numbers at the right,
// groups with their footers, the totals band, the realigned page header;
// and the settings, translation and records of the wizard's entries.
#include "platform/reportwizard/layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/fieldref.h"
#include "platform/core/layout.h"
#include "platform/report/current_target.h"
#include "platform/report/engine.h"
#include "platform/report/structure.h"
#include "platform/reportwizard/reportwizard.h"

namespace tv::reportwizard {
namespace {

using report::Control;
using report::ControlType;

// The wizards' shell: A4 portrait, a header with the two rules, a footer.
report::Report Shell() {
  // The shell has no detail band: band 506, which the tests look up, exists only once LayOut has
  // run. Rules 12 and 13 start 7300 wide in a body of 8250, so a test can tell whether the layout
  // stretched them.
  return report::Report::FromJson(
      R"({"kind": "report", "name": "P1$REPORT", "units": "thousandths", "paper": 9,
    "at": [250, 710, 8250, 10550], "font": {"face": "Arial", "size": 8},
    "controls": [
      {"no": 1, "type": "header", "at": [250, 200, 8250, 470], "controls": [
        {"no": 2, "type": "string", "at": [115, 52, 3740, 198]},
        {"no": 3, "type": "string", "at": [6698, 52, 427, 177], "text": "Page:"},
        {"no": 12, "type": "line", "at": [104, 427, 7300, 0]},
        {"no": 13, "type": "line", "at": [104, 31, 7300, 0]}]},
      {"no": 482, "type": "footer", "at": [250, 11250, 8250, 400], "controls": [
        {"no": 483, "type": "line", "at": [0, 0, 8250, 0]}]}]})");
}

// The variables behind the test columns. Every number column refers to g_number and every text
// column to g_text, so they have to outlive the reports; the page test assigns g_text between
// prints to bring about a new group.
std::int32_t g_number = 0;
FString<20> g_text;

// Heading and name both carry the index, so Column(1, true) is "T:F1" under "Heading 1" with a
// numeric picture, and a test can find it again by either text.
LayoutColumn Column(int i, bool number) {
  LayoutColumn c;
  c.name = "T:F" + std::to_string(i);
  c.heading = "Heading " + std::to_string(i);
  c.picture = number ? "@n-14.2B" : "@s20";
  c.number = number;
  c.ref = number ? RefOf(g_number) : RefOf(g_text);
  return c;
}

// Kinds alternate, starting with a text: Columns(2) gives the text T:F0 and the number T:F1. The
// tests that check alignment, totals and groups depend on that order.
LayoutSpec Columns(int n) {
  LayoutSpec s;
  for (int i = 0; i < n; ++i) s.columns.push_back(Column(i, i % 2 == 1));
  return s;
}

// Page size in the report's units.
std::int32_t PageWidth(const report::Report& r) {
  // The page size comes in points and a point is 20 twips, so the product is what FromTwips
  // expects.
  return static_cast<std::int32_t>(r.FromTwips(r.PageSize().width * 20));
}

TEST(WizardLayout, ColumnsFitTheirPageWithoutOverlap) {
  // One column stays upright on a single line, eight turn the page but still fit one line, and
  // twenty-five need more than one line even on the turned page.
  struct Case {
    int columns;
    bool landscape;
    bool more_lines;
  } cases[] = {{1, false, false}, {8, true, false}, {25, true, true}};
  for (const auto& c : cases) {
    auto r = Shell();
    auto result = LayOut(r, Columns(c.columns));
    EXPECT_EQ(result.landscape, c.landscape) << c.columns;
    EXPECT_EQ(result.rows > 1, c.more_lines) << c.columns;
    EXPECT_GE(result.font_size, kSmallestFont);
    const Control* detail = r.Find(506);
    // The checks below read through this pointer, so a missing band has to end the test here.
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->controls.size(), static_cast<std::size_t>(c.columns));
    // Nothing off the page: every control inside the body's width.
    for (const auto& k : detail->controls) {
      EXPECT_GE(k.x, 0);
      EXPECT_LE(k.x + k.w, r.w) << c.columns;
      EXPECT_LE(r.x + r.w, PageWidth(r));
    }
    // No two columns of one line overlap, and at least the gap apart.
    for (std::size_t i = 1; i < detail->controls.size(); ++i) {
      // Comparing neighbours is enough as long as a line's controls are stored from left to right.
      // A pair with different y values spans the change from one line to the next and is skipped.
      const auto& a = detail->controls[i - 1];
      const auto& b = detail->controls[i];
      if (a.y == b.y) {
        EXPECT_GE(b.x, a.x + a.w + kGap) << c.columns << " column " << i;
      }
    }
  }
}

TEST(WizardLayout, NumbersStandRightTextsLeftHeadingsAboveTheColumnLine) {
  auto r = Shell();
  LayOut(r, Columns(2));
  const Control* detail = r.Find(506);
  EXPECT_EQ(detail->controls[0].align, report::Align::Left);
  EXPECT_EQ(detail->controls[1].align, report::Align::Right);
  const Control* header = r.Find(1);
  const Control* line = r.Find(13);
  int headings = 0;
  for (const auto& k : header->controls) {
    // The header also holds the shell's own strings and rules. rfind with position 0 matches only
    // at the start of the text, so "Page:" is passed over and just the column headings are
    // counted.
    if (k.text.rfind("Heading", 0) != 0) continue;
    ++headings;
    EXPECT_LE(k.y + k.h, line->y);
    // Heading 1 belongs to the number column and has to line up with the figures below it; Heading
    // 0 stands over a text.
    EXPECT_EQ(k.align, k.text == "Heading 1" ? report::Align::Right : report::Align::Left);
  }
  EXPECT_EQ(headings, 2);
  // The body starts below the taller header.
  EXPECT_GE(r.y, header->y + header->h);
}

TEST(WizardLayout, LongTextsWrapInTheirColumn) {
  auto r = Shell();
  LayoutSpec s;
  auto c = Column(0, false);
  // The longest text picture used here. At full width it would need more room than the column
  // gets, so the control has to become a Text that grows in height instead of a plain string.
  c.picture = "@s255";
  s.columns.push_back(c);
  LayOut(r, s);
  const Control& k = r.Find(506)->controls.at(0);
  EXPECT_EQ(k.type, ControlType::Text);
  EXPECT_TRUE(k.resize);
  EXPECT_LT(k.w, PictureWidth("@s255", kFontSize));
}

TEST(WizardLayout, GroupsAroundTheDetailWithFootersAndTheTotalsBand) {
  auto r = Shell();
  auto s = Columns(2);
  // Column 1 is the number of the pair, so exactly one sum is expected in the group footer.
  s.columns[1].total = true;
  LayoutGroup g;
  g.name = "T:F0";
  g.heading = "Status";
  g.picture = "@s20";
  g.footer = true;
  g.count = true;
  s.groups.push_back(g);
  s.grand = true;
  s.grand_count = true;
  auto result = LayOut(r, s);
  // The break holds the detail band and its footer.
  const Control* brk = r.Parent(506);
  ASSERT_NE(brk, nullptr);
  EXPECT_EQ(brk->type, ControlType::Break);
  EXPECT_EQ(brk->use, "T:F0");
  const Control* footer = nullptr;
  for (const auto& k : brk->controls)
    if (k.type == ControlType::Footer) footer = &k;
  // The pointer leads into the break's own control list and holds only while the report is left
  // unchanged.
  ASSERT_NE(footer, nullptr);
  int sums = 0, counts = 0, names = 0;
  for (const auto& k : footer->controls) {
    if (k.total == report::TotalKind::Sum) {
      ++sums;
      EXPECT_EQ(k.reset, report::TotalReset::Group);
    }
    if (k.total == report::TotalKind::Count) {
      ++counts;
      // The count tallies band 506, so it goes up with the detail rows and not with the footers.
      EXPECT_EQ(k.tally, std::vector<int>{506});
    }
    // A total may refer to the group's field as well, so only a control without a total counts as
    // the group's name.
    if (k.use == "T:F0" && k.total == report::TotalKind::None) ++names;
  }
  EXPECT_EQ(sums, 1);
  EXPECT_EQ(counts, 1);
  EXPECT_EQ(names, 1) << "the footer names its group";
  // The totals band stands outside the break.
  ASSERT_NE(result.totals_band, 0);
  EXPECT_EQ(r.Parent(result.totals_band), nullptr);
  EXPECT_EQ(r.Find(result.totals_band)->type, ControlType::Detail);

  // With neither grand totals nor a grand count asked for, no band is made and its number stays 0.
  auto plain = Shell();
  EXPECT_EQ(LayOut(plain, Columns(2)).totals_band, 0);
}

// A group marked "page" starts each group after the first on a new page;
// without it the groups run on down the page.
TEST(WizardLayout, APageGroupStartsEachGroupOnANewPage) {
  // The process number keeps test runs that share the temporary folder out of each other's pages.
  const auto dir = std::filesystem::temp_directory_path() / ("rw_page_" + std::to_string(::getpid()));
  // The five rows printed below form three groups: Active, Held and Done. Running on they fill one
  // page; with page breaks they take three, not four, because the first group must not leave an
  // empty page before it.
  struct Case {
    bool page;
    int pages;
  } cases[] = {{false, 1}, {true, 3}};
  for (const auto& c : cases) {
    // Each case starts with an empty folder, so pages of the case before cannot mix with its own.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto r = Shell();
    auto s = Columns(2);
    LayoutGroup g;
    g.name = "T:F0";
    g.heading = "Status";
    g.picture = "@s20";
    g.ref = RefOf(g_text);
    g.footer = true;
    g.page = c.page;
    s.groups.push_back(g);
    LayOut(r, s);
    r.Index();
    {
      // The engine has a block to itself so that it is gone before the folder is cleared for the
      // next case.
      report::PrintEngine engine(r, dir);
      engine.Open();
      for (const char* status : {"Active", "Active", "Held", "Held", "Done"}) {
        // The group watches this variable through g.ref, so the new value has to be in place
        // before Print is called for the row.
        g_text = status;
        engine.Print(506);
      }
      engine.Close();
      // Pages are taken after Close, when the last one has been finished too.
      EXPECT_EQ(engine.TakePages().size(), static_cast<std::size_t>(c.pages)) << c.page;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(WizardLayout, SuppressedDetailStillCounts) {
  auto r = Shell();
  auto s = Columns(2);
  s.suppress = true;
  LayOut(r, s);
  // Suppressing does not remove the band: it stays in the report under its number, only marked as
  // hidden, and so can still be printed by number and tallied.
  EXPECT_TRUE(r.Find(506)->hidden);
}

// The header's two rules and the footer's run the body's width, whichever
// way the page turned; the header's realignment after the turn takes them no
// further, so no rule runs off the paper.
TEST(WizardLayout, RulesRunTheBodysWidthInPortraitAndLandscape) {
  struct Case {
    int columns;
    bool landscape;
    bool footer_named;  // the footer band is given to the layout
  } cases[] = {{2, false, true}, {8, true, true}, {8, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    auto r = Shell();
    // URADJUST takes no report as an argument; it works on the one this scope makes current.
    report::TargetScope target(r);
    // The width has to be noted before LayOut, which may turn the page and widen the body.
    // URADJUST measures the change against it.
    const std::int32_t saved = r.w;
    auto spec = Columns(c.columns);
    // Zero leaves the footer band unnamed, so LayOut does not touch its rule.
    spec.footer_band = c.footer_named ? 482 : 0;
    ASSERT_EQ(LayOut(r, spec).landscape, c.landscape);
    // LayOut has already brought these rules to the body's width. Adding the whole gain in width a
    // second time would push them past the edge, so URADJUST has to stop at r.w.
    for (int line : {12, 13}) URADJUST(line, saved, 3);
    for (int line : {12, 13}) {
      EXPECT_EQ(r.Find(line)->x, 0) << line;
      EXPECT_EQ(r.Find(line)->w, r.w) << line;
    }
    const Control* footer = r.Find(483);
    // The unnamed footer still has the shell's 8250 here; the URADJUST call below is what brings
    // it to the width of the turned page.
    EXPECT_EQ(footer->w, c.footer_named ? r.w : 8250);
    URADJUST(483, saved, 3);
    EXPECT_EQ(footer->w, r.w) << "stretched as far as the body, never past it";
    EXPECT_LE(r.x + r.w, PageWidth(r));
  }
}

TEST(WizardAdjust, RightItemsKeepTheirDistanceRulesStretch) {
  auto r = Shell();
  report::TargetScope target(r);
  const std::int32_t saved = r.w;
  // A widening by 3000 shows the three modes: mode 2 moves the item from x 6698 to 9698, mode 3
  // stretches the rule from 7300 to 10300, and mode 0 leaves the item at x 115.
  r.w += 3000;
  URADJUST(3, saved, 2);
  URADJUST(12, saved, 3);
  URADJUST(2, saved, 0);
  EXPECT_EQ(r.Find(3)->x, 6698 + 3000);
  EXPECT_EQ(r.Find(12)->w, 7300 + 3000);
  EXPECT_EQ(r.Find(2)->x, 115);
}

TEST(WizardEntries, URPOSTLaysOutTheChosenColumnsOfTheInitialisedFields) {
  auto r = Shell();
  report::TargetScope target(r);
  GroupingOptions grouping;
  grouping.GREPORTTOTALS = 1;
  Queue<TQRPTFIELD> chosen;
  chosen.buffer.Reset();
  chosen.buffer.NAME = "T:F1";
  chosen.buffer.ALTDESC = "Amount";
  chosen.buffer.PICTURE = "@n-14.2B";
  chosen.buffer.TOTAL = 1;
  chosen.Add();
  std::int32_t totals = 0, work = 0;
  // The entries are called in the order a report uses them: start, paper, one URINITCONTROL for
  // each field, then URPOST, which lays out what the earlier calls collected.
  URINIT(grouping, 1, 12);
  REPWIZSETPAPERSIZE(r, 1, 506, 482, 9);
  URINITCONTROL(chosen, RefOf(g_number), "T:F1", &totals, 1, grouping, &work);
  URPOST(chosen, &totals, r, 1, 12, 13, 482, grouping);
  ASSERT_NE(totals, 0);
  const Control& col = r.Find(506)->controls.at(0);
  // The queue row carries only the name T:F1. A valid reference shows that URPOST matched that
  // name with the variable handed to URINITCONTROL.
  EXPECT_TRUE(col.ref.valid());
  EXPECT_EQ(col.align, report::Align::Right);
}

// Gives each test an empty data folder of its own, so that settings come from the file the test
// writes and not from the machine.
class WizardSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rw_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    SetDataFolder(dir_.string());
  }
  void TearDown() override {
    // The setting outlives the fixture, so it is undone before the folder is deleted; later tests
    // must not be pointed at a directory that is gone.
    SetDataFolder("");
    std::filesystem::remove_all(dir_);
  }
  // Replaces the whole file. The stream is a temporary and closes at the end of the statement, so
  // the text is on disk before the next read.
  void Write(const std::string& text) { std::ofstream(dir_ / "Rwizard.ini") << text; }
  std::filesystem::path dir_;
};

TEST_F(WizardSettings, FeaturesAreOffUnlessSetAndTranslationIsGated) {
  Features f;
  // No settings file has been written yet, so this reads the defaults.
  f.Assign(REPWIZGETFEATURES());
  EXPECT_EQ(f.DADIDEZEVORE.TRANENABLED.get(), 0);
  Write(
      "[Features]\nTranEnabled=1\nFieldDesc=1\nSortFieldDesc=0\nSortKeyDesc=1\n"
      "[Translation]\nORD:Number=Auftragsnummer\nJob-no=Auftrag\nJob Number key=Nach Nummer\n");
  // Features hold a copy of the settings, so they have to be fetched again after each Write.
  f.Assign(REPWIZGETFEATURES());
  Queue<TQRPTFIELD> list;
  list.buffer.Reset();
  list.buffer.DESC = "ORD:Number";
  list.Add();
  list.buffer.DESC = "ORD:Untranslated";
  list.Add();
  Queue<TQRWFIELD> catalogue;
  catalogue.buffer.DESC = "Job-no";
  catalogue.Add();
  Queue<SortKeyRow> sorts;
  sorts.buffer.KEYDESC = "Job Number key";
  sorts.Add();
  TranslateFieldList(list, f);
  TranslateCatalogue(catalogue, f);
  TranslateSortKeys(sorts, f);
  EXPECT_EQ(list.begin()->DESC.view(), "Auftragsnummer");
  EXPECT_EQ((list.begin() + 1)->DESC.view(), "ORD:Untranslated") << "untranslated texts pass unchanged";
  // The file does translate "Job-no", but SortFieldDesc=0 turns this list off, so the row keeps
  // its own text.
  EXPECT_EQ(catalogue.begin()->DESC.view(), "Job-no") << "its own switch is off";
  EXPECT_EQ(sorts.begin()->KEYDESC.clipped(), "Nach Nummer");

  // The master switch gates all three.
  Write("[Features]\nTranEnabled=0\nFieldDesc=1\n[Translation]\nORD:Number=Auftragsnummer\n");
  f.Assign(REPWIZGETFEATURES());
  // The first pass left the German text in this row. The source text is put back, or an unchanged
  // row would prove nothing about the switch.
  list.begin()->DESC = "ORD:Number";
  TranslateFieldList(list, f);
  EXPECT_EQ(list.begin()->DESC.view(), "ORD:Number");
}

}  // namespace
}  // namespace tv::reportwizard
