#include "platform/report/engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/report/structure.h"
#include "platform/wmf/cairo_player.h"
#include "platform/wmf/reader.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::report {
namespace {

using wmf::testing::RecordingSink;
using wmf::testing::ScratchDir;

// A record buffer of the kind a procedure binds controls to.
struct Row {
  char dept[4];
  char code[10];
  std::int32_t hours = 0;
  void Set(std::string_view d, std::string_view c, std::int32_t h) {
    std::memset(dept, ' ', sizeof dept);
    std::memset(code, ' ', sizeof code);
    std::memcpy(dept, d.data(), std::min(d.size(), sizeof dept));
    std::memcpy(code, c.data(), std::min(c.size(), sizeof code));
    hours = h;
  }
};

FieldRef Ref(char (&s)[4]) { return FieldRef{s, Kind::String, 0, 0, 4}; }
FieldRef Ref(char (&s)[10]) { return FieldRef{s, Kind::String, 0, 0, 10}; }
FieldRef Ref(std::int32_t& v) { return FieldRef{&v, Kind::Long, 0, 0, 4}; }

// Letter paper in thousandths of an inch; a body two inches high, so that
// four half-inch details fill a page.
constexpr const char* kListing = R"({
  "kind": "report", "name": "LISTING", "units": "thousandths", "paper": 1,
  "at": [1000, 1000, 6500, 2000], "font": {"face": "Arial", "size": 10},
  "controls": [
    {"no": 1, "type": "header", "at": [1000, 500, 6500, 400], "controls": [
      {"no": 11, "type": "string", "at": [0, 0, 3000, 200], "text": "Labour list"},
      {"no": 12, "type": "string", "at": [4000, 0, 2500, 200], "special": "pageno", "align": "right"} ]},
    {"no": 3, "type": "break", "controls": [
      {"no": 4, "type": "header", "at": [0, 0, 6500, 500], "controls": [
        {"no": 41, "type": "string", "at": [0, 0, 3000, 200], "use": "DEPT"} ]},
      {"no": 2, "type": "detail", "at": [0, 0, 6500, 500], "controls": [
        {"no": 21, "type": "string", "at": [0, 0, 1500, 200], "use": "CODE"},
        {"no": 22, "type": "string", "at": [2000, 0, 1000, 200], "use": "HOURS", "align": "right"} ]},
      {"no": 5, "type": "footer", "at": [0, 0, 6500, 500], "controls": [
        {"no": 51, "type": "string", "at": [0, 0, 1000, 200], "use": "DEPT"},
        {"no": 52, "type": "string", "at": [1000, 0, 1000, 200], "use": "HOURS", "total": "count", "reset": "group"},
        {"no": 53, "type": "string", "at": [2000, 0, 1000, 200], "use": "HOURS", "total": "sum", "reset": "group"},
        {"no": 54, "type": "string", "at": [3000, 0, 1000, 200], "use": "HOURS", "total": "average", "reset": "group"} ]} ]},
    {"no": 6, "type": "detail", "at": [0, 0, 6500, 500], "controls": [
      {"no": 61, "type": "string", "at": [0, 0, 1000, 200], "use": "HOURS", "total": "count"},
      {"no": 62, "type": "string", "at": [2000, 0, 1000, 200], "use": "HOURS", "total": "sum"} ]},
    {"no": 7, "type": "footer", "at": [1000, 10000, 6500, 300], "controls": [
      {"no": 71, "type": "string", "at": [0, 0, 2000, 200], "text": "Page end"},
      {"no": 72, "type": "string", "at": [3000, 0, 1000, 200], "use": "HOURS", "total": "sum", "reset": "page"},
      {"no": 73, "type": "string", "at": [5000, 0, 1000, 200], "special": "pagecount", "align": "right"} ]},
    {"no": 8, "type": "form", "at": [0, 0, 8500, 11000], "controls": [
      {"no": 81, "type": "box", "at": [500, 500, 7500, 10000]} ]} ]})";

struct Fixture {
  ScratchDir dir;
  Report report = Report::FromJson(kListing);
  Row row;
  Fixture() {
    for (int no : {21}) report.Find(no)->ref = Ref(row.code);
    for (int no : {22, 52, 53, 54, 61, 62, 72}) report.Find(no)->ref = Ref(row.hours);
    for (int no : {41, 51}) report.Find(no)->ref = Ref(row.dept);
  }
  // Three details in two departments: ADM A1 2, ADM A2 4, PRE P1 7.
  void PrintThree(PrintEngine& engine) {
    struct In {
      const char* dept;
      const char* code;
      int hours;
    };
    for (In in : {In{"ADM", "A1", 2}, In{"ADM", "A2", 4}, In{"PRE", "P1", 7}}) {
      row.Set(in.dept, in.code, in.hours);
      engine.Print(2);
    }
  }
  // A run of fifty details, four a page (13 pages), each page handed over
  // to `queue` as it is done.
  void PrintFiftyHandingOver(PrintEngine& engine, wmf::PageList& queue) {
    engine.Open();
    for (int i = 0; i < 50; ++i) {
      row.Set("", "C" + std::to_string(i), i);
      engine.Print(2);
      engine.HandOverPages(queue);
    }
    engine.Close();
    engine.HandOverPages(queue);
  }
  // Texts of each page, in drawing order.
  std::vector<std::vector<std::string>> Texts(const std::vector<std::filesystem::path>& pages) {
    std::vector<std::vector<std::string>> out;
    for (const auto& p : pages) {
      RecordingSink sink;
      wmf::PageFile::Load(p).Play(sink);
      out.emplace_back();
      for (const auto& item : sink.items)
        if (item.what == "text") out.back().push_back(item.text);
    }
    return out;
  }
  // The texts of a report of one page; empty (and a failure) for any other.
  std::vector<std::string> OnePage(PrintEngine& engine) {
    auto pages = Texts(engine.Pages());
    if (pages.size() == 1) return pages[0];
    ADD_FAILURE() << "pages: " << pages.size();
    return {};
  }
  // Its flow between the page header (title, page number) and the page
  // footer (text, page sum, page count).
  static std::vector<std::string> Flow(const std::vector<std::string>& page) {
    if (page.size() <= 5) return {};
    return {page.begin() + 2, page.end() - 3};
  }
};

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(PrintEngine, DetailsFlowAcrossPagesWithFormHeaderAndFooterOnEach) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  for (int i = 0; i < 10; ++i) {
    f.row.Set("", "C" + std::to_string(i), i);
    engine.Print(2);
  }
  engine.Close();
  auto pages = f.Texts(engine.Pages());
  // Four half-inch details to a two-inch body: 4 + 4 + 2.
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(Has(pages[p], "Labour list")) << p;
    EXPECT_TRUE(Has(pages[p], std::to_string(p + 1))) << p;  // page number
    EXPECT_TRUE(Has(pages[p], "Page end")) << p;
  }
  EXPECT_TRUE(Has(pages[0], "C3"));
  EXPECT_FALSE(Has(pages[0], "C4"));
  EXPECT_TRUE(Has(pages[1], "C4"));
  EXPECT_TRUE(Has(pages[2], "C9"));
  // The page total covers the page's own details: 4+5+6+7 on page 2.
  EXPECT_TRUE(Has(pages[1], "22"));
  // The page count went into every page once known.
  for (const auto& p : pages) EXPECT_TRUE(Has(p, "     3")) << ::testing::PrintToString(p);
  // The form's box is on every page.
  for (const auto& file : engine.Pages()) {
    RecordingSink sink;
    wmf::PageFile::Load(file).Play(sink);
    EXPECT_EQ(std::count_if(sink.items.begin(), sink.items.end(), [](auto& i) { return i.what == "rect"; }),
              1);
  }
}

// A footer control marked last-page-only prints on the page that ends a
// document (ENDPAGE, or the report's close) and not on the pages the
// document's lines ran over: of two documents of ten and two lines, each
// shows "Last" on its last page alone, and its own page count.
TEST(PrintEngine, ALastPageOnlyFooterControlPrintsWhereTheDocumentEnds) {
  Fixture f;
  Control* last = f.report.Find(71);
  last->text = "Last";
  last->special = Special::LastPageOnly;
  // The count left-aligned under a picture that pads: it stands at the left.
  Control* count = f.report.Find(73);
  count->align = Align::Left;
  count->picture = "@n_6";
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  for (int lines : {10, 2}) {
    engine.RestartPageNumbers();
    for (int i = 0; i < lines; ++i) {
      f.row.Set("", "C" + std::to_string(i), i);
      engine.Print(6);
    }
    if (lines == 10) engine.EndPage();
  }
  engine.Close();
  const auto pages = f.Texts(engine.Pages());
  ASSERT_EQ(pages.size(), 4u);
  const bool shown[] = {false, false, true, true};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(Has(pages[p], "Last"), shown[p]) << p << ": " << ::testing::PrintToString(pages[p]);
    EXPECT_TRUE(Has(pages[p], p < 3 ? "3     " : "1     "))
        << p << ": " << ::testing::PrintToString(pages[p]);
  }
}

TEST(PrintEngine, PagesHandedOverDuringTheRunStillGetThePageCount) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  std::vector<std::filesystem::path> queue;
  for (int i = 0; i < 50; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%d", i);
    f.row.Set("", code, i);
    engine.Print(2);
    engine.HandOverPages(queue);
  }
  engine.Close();
  engine.HandOverPages(queue);
  // The engine keeps no list of its own once the pages are handed over.
  EXPECT_TRUE(engine.Pages().empty());
  // Four details a page: 13 pages, in order, each numbered and counted.
  ASSERT_EQ(queue.size(), 13u);
  for (std::size_t i = 0; i < queue.size(); ++i)
    EXPECT_EQ(queue[i], engine.PageFile(static_cast<int>(i + 1)));
  auto pages = f.Texts(queue);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(Has(pages[p], std::to_string(p + 1))) << p;
    EXPECT_TRUE(Has(pages[p], "    13")) << ::testing::PrintToString(pages[p]);
  }
  EXPECT_TRUE(Has(pages[12], "C49"));
}

// The preview queue of a long report keeps a number a page; the names it
// gives back are the engine's, and the count reaches pages handed over early.
TEST(PrintEngine, PagesHandedOverIntoAPageListAreTheEnginesFiles) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  wmf::PageList queue;
  f.PrintFiftyHandingOver(engine, queue);
  ASSERT_EQ(queue.size(), 13u);
  for (std::size_t i = 0; i < queue.size(); ++i)
    EXPECT_EQ(queue[i], engine.PageFile(static_cast<int>(i + 1)));
  auto pages = f.Texts(queue.Paths());
  EXPECT_TRUE(Has(pages[0], "    13"));
  EXPECT_TRUE(Has(pages[12], "C49"));
}

TEST(PrintEngine, TakePagesWaitsForThePagesBeingWritten) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  for (int i = 0; i < 40; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%d", i);
    f.row.Set("", code, i);
    engine.Print(2);
  }
  engine.EndPage();
  // Without Close: every finished page is complete on disk when taken.
  auto pages = engine.TakePages();
  ASSERT_EQ(pages.size(), 10u);
  for (const auto& p : pages) EXPECT_NO_THROW(wmf::PageFile::Load(p)) << p;
  EXPECT_TRUE(engine.TakePages().empty());
  engine.Close();
}

TEST(PrintEngine, DetailsStandWhereTheLayoutPutsThem) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "A1", 5);
  engine.Print(2);
  f.row.Set("", "A2", 6);
  engine.Print(2);
  engine.Close();
  RecordingSink sink;
  wmf::PageFile::Load(engine.Pages()[0]).Play(sink);
  std::vector<std::pair<std::int32_t, std::int32_t>> at;
  for (const auto& i : sink.items)
    if (i.what == "text" && (i.text == "A1" || i.text == "A2" || i.text == "5")) at.emplace_back(i.x, i.y);
  // 1/1000 in is 1.44 page units: body at (1440, 1440), details 720 apart;
  // the right-aligned hours stand at their control's right edge (3000).
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[0], std::make_pair(1440, 1440));
  EXPECT_EQ(at[1], std::make_pair(1440 + 4320, 1440));
  EXPECT_EQ(at[2], std::make_pair(1440, 1440 + 720));
}

TEST(PrintEngine, GroupBreakPrintsHeadersFootersAndTotalsOfTheGroupItCloses) {
  Fixture f;
  f.report.Find(3)->ref = Ref(f.row.dept);  // the break field, set at open
  // Room for everything on one page.
  f.report.h = 8000;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.PrintThree(engine);
  engine.Print(6);  // the grand total, printed explicitly
  engine.Close();
  const auto all = f.OnePage(engine);
  ASSERT_GT(all.size(), 5u);
  const auto body = Fixture::Flow(all);
  // Group header, details, footer (the closing group's name, count, sum,
  // average), the next group likewise, then the grand total; the grand
  // total band does not count itself.
  std::vector<std::string> want{"ADM", "A1", "2", "A2",  "4", "ADM", "2", "6", "3",
                                "PRE", "P1", "7", "PRE", "1", "7",   "7", "3", "13"};
  EXPECT_EQ(all[all.size() - 2], "13");  // page total
  EXPECT_EQ(body, want);
}

// The extremes a group footer shows are its own group's, however the values
// come, next to the count, sum and average of the same field.
TEST(PrintEngine, GroupMinimumAndMaximumAreTheClosingGroupsOwn) {
  Fixture f;
  f.report.Find(3)->ref = Ref(f.row.dept);
  f.report.h = 8000;
  for (auto [no, kind] : {std::pair{55, TotalKind::Minimum}, std::pair{56, TotalKind::Maximum}}) {
    f.report.Create(5, ControlType::String, no);
    Control* c = f.report.Find(no);
    c->w = 1000, c->h = 200;
    c->total = kind;
    c->reset = TotalReset::Group;
    c->ref = Ref(f.row.hours);
  }
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  struct In {
    const char* dept;
    int hours;
  };
  for (In in : {In{"ADM", 4}, In{"ADM", 2}, In{"ADM", 9}, In{"PRE", 7}}) {
    f.row.Set(in.dept, "X", in.hours);
    engine.Print(2);
  }
  engine.Close();
  const auto body = Fixture::Flow(f.OnePage(engine));
  // Each footer: name, count, sum, average, minimum, maximum.
  std::vector<std::string> want{"ADM", "X", "4",   "X", "2", "X",   "9", "ADM", "3", "15", "5",
                                "2",   "9", "PRE", "X", "7", "PRE", "1", "7",   "7", "7",  "7"};
  EXPECT_EQ(body, want);
}

// A text field holding figures as a picture formatted them ("1,000") adds
// up to what it shows; a text that is no such figure counts as it always did.
TEST(PrintEngine, ATotalOfATextFieldAddsItsFormattedFigures) {
  Fixture f;
  f.report.Find(3)->ref = Ref(f.row.dept);
  f.report.h = 8000;
  f.report.Create(5, ControlType::String, 55);
  Control* c = f.report.Find(55);
  c->w = 1000, c->h = 200;
  c->total = TotalKind::Sum;
  c->reset = TotalReset::Group;
  c->ref = Ref(f.row.code);
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  struct In {
    const char* dept;
    const char* quantity;
  };
  for (In in : {In{"ADM", "1,000"}, In{"ADM", "250"}, In{"ADM", "-2,000.50"}, In{"PRE", "12 boxes"},
                In{"PRE", "1,00"}, In{"PRE", "N/A"}}) {
    f.row.Set(in.dept, in.quantity, 1);
    engine.Print(2);
  }
  engine.Close();
  const auto body = Fixture::Flow(f.OnePage(engine));
  // Each footer: name, count, sum and average of the hours, the quantities' sum.
  std::vector<std::string> want{"ADM", "1,000", "1", "250",    "1",   "-2,000.50", "1", "ADM",
                                "3",   "3",     "1", "-750.5", "PRE", "12 boxes",  "1", "1,00",
                                "1",   "N/A",   "1", "PRE",    "3",   "3",         "1", "13"};
  EXPECT_EQ(body, want);
}

// A break without a field marked to enclose the whole run prints its header
// once before the first line, its footer once after the last with the run's
// totals, before a total band printed outside the breaks or at the close.
// Unmarked, it prints none of its bands.
TEST(PrintEngine, ABreakWithoutAFieldMarkedSoEnclosesTheWholeRun) {
  struct Case {
    const char* what;
    int whole_run;  // -1: not set
    bool total_band;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"marked, closed by the report's end",
       1,
       false,
       {"ADM", "A1", "2", "A2", "4", "P1", "7", "PRE", "3", "13", "4.33333333333333333333"}},
      {"marked, closed by the total band",
       1,
       true,
       {"ADM", "A1", "2", "A2", "4", "P1", "7", "PRE", "3", "13", "4.33333333333333333333", "3", "13"}},
      {"unmarked", -1, true, {"A1", "2", "A2", "4", "P1", "7", "3", "13"}},
      {"marked not to", 0, true, {"A1", "2", "A2", "4", "P1", "7", "3", "13"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.report.h = 8000;
    if (c.whole_run >= 0) f.report.Find(3)->props[kBreakWholeRun] = Value(std::int64_t{c.whole_run});
    PrintEngine engine(f.report, f.dir.path());
    engine.Open();
    f.PrintThree(engine);
    if (c.total_band) engine.Print(6);
    engine.Close();
    auto body = Fixture::Flow(f.OnePage(engine));
    // The page footer's text and page total are no part of the body.
    EXPECT_EQ(body, c.want);
  }
}

TEST(PrintEngine, HiddenZeroHeightDetailsStillCountInTotals) {
  Fixture f;
  f.report.h = 8000;
  f.report.Find(3)->ref = Ref(f.row.dept);
  // The summary form: no detail height, every detail control hidden.
  f.report.Set(2, prop::Height, 0);
  for (auto& c : f.report.Find(2)->controls) f.report.Set(c.no, prop::Hide, 1);
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  for (int h : {1, 2, 3}) {
    f.row.Set("ADM", "X" + std::to_string(h), h);
    engine.Print(2);
  }
  engine.Close();
  auto pages = f.Texts(engine.Pages());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(Has(pages[0], "X1"));
  EXPECT_TRUE(Has(pages[0], "6"));  // the group's sum
  EXPECT_TRUE(Has(pages[0], "3"));  // and count
}

TEST(PrintEngine, EndPageStartsTheNextBandOnANewPageAndNothingPrintsNoPage) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  engine.EndPage();  // nothing in progress: no page
  f.row.Set("", "D1", 1);
  engine.Print(2);
  engine.EndPage();
  engine.EndPage();  // twice: still no empty page
  f.row.Set("", "D2", 1);
  engine.Print(2);
  engine.Close();
  EXPECT_EQ(engine.Pages().size(), 2u);

  Fixture empty;
  PrintEngine none(empty.report, empty.dir.path());
  none.Open();
  none.Close();
  EXPECT_TRUE(none.Pages().empty());
}

// A run of several documents numbers each one's pages from 1, and the page
// count of each page is its own document's, also on pages handed over (and
// read) before the run ends.
// Pages past the folder's budget go to the overflow folder, made once when
// first needed: the queue names them where they are, and the page count
// reaches the pages of both folders. An overflow that gives no folder fails
// the page that needed it.
TEST(PrintEngine, PagesPastTheBudgetGoToTheOverflowFolderAndStillGetTheCount) {
  Fixture f;
  const std::filesystem::path first = f.dir.path() / "first", more = f.dir.path() / "more";
  std::filesystem::create_directories(first);
  PrintEngine one(f.report, first);
  one.Open();
  for (int i = 0; i < 4; ++i) one.Print(2);
  one.Close();
  const std::uint64_t page = std::filesystem::file_size(one.Pages().at(0));

  PrintEngine engine(f.report, first);
  int made = 0;
  engine.SpillAfter(3 * page, [&] {
    ++made;
    std::filesystem::create_directories(more);
    return more;
  });
  wmf::PageList queue;
  f.PrintFiftyHandingOver(engine, queue);
  EXPECT_EQ(made, 1);
  ASSERT_EQ(queue.size(), 13u);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    EXPECT_EQ(queue[i], engine.PageFile(static_cast<int>(i + 1)));
    EXPECT_EQ(std::filesystem::path(queue[i]).parent_path(), i < 3 ? first : more) << i;
  }
  auto pages = f.Texts(queue.Paths());
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_TRUE(Has(pages[p], "    13")) << p;
  EXPECT_TRUE(Has(pages[12], "C49"));

  PrintEngine none(f.report, f.dir.path() / "none");
  none.SpillAfter(page, [] { return std::filesystem::path(); });
  none.Open();
  for (int i = 0; i < 4; ++i) none.Print(2);
  EXPECT_ANY_THROW({
    for (int i = 0; i < 8; ++i) none.Print(2);
  });
}

TEST(PrintEngine, EachSectionNumbersAndCountsItsOwnPages) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  wmf::PageList queue;
  std::vector<int> first_counted;  // after each section's last page
  for (int details : {6, 1, 3}) {
    engine.RestartPageNumbers();
    for (int i = 0; i < details; ++i) {
      f.row.Set("", "C" + std::to_string(i), i);
      engine.Print(2);
      engine.HandOverPages(queue);
    }
    engine.EndPage();
    first_counted.push_back(engine.FirstCountedPage());
  }
  engine.Close();
  engine.HandOverPages(queue);
  // Once the next section starts, the pages before it are final.
  EXPECT_EQ(first_counted, (std::vector<int>{1, 3, 4}));
  auto pages = f.Texts(queue.Paths());
  ASSERT_EQ(pages.size(), 4u);
  const struct {
    std::string number, count;
  } want[] = {{"1", "     2"}, {"2", "     2"}, {"1", "     1"}, {"1", "     1"}};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    ASSERT_GE(pages[p].size(), 2u);
    EXPECT_EQ(pages[p][1], want[p].number) << p;
    EXPECT_EQ(pages[p].back(), want[p].count) << p;
  }
  // The engine still tells the run's page.
  EXPECT_EQ(engine.PageNumber(), 4);
}

// Without a restart, and on a run opened again after one, the run is one
// section.
TEST(PrintEngine, ARestartLastsOneRunOnly) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "A", 1);
  engine.Print(2);
  engine.EndPage();
  engine.RestartPageNumbers();
  engine.Close();  // asked for, but no page followed
  engine.Open();
  for (int i = 0; i < 5; ++i) {
    f.row.Set("", "B", i);
    engine.Print(2);
  }
  engine.Close();
  auto pages = f.Texts(engine.Pages());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][1], "1");
  EXPECT_EQ(pages[1][1], "2");
  EXPECT_EQ(pages[1].back(), "     2");
}

TEST(PrintEngine, ABandTallerThanTheBodyPrintsOnceCutNotForever) {
  Fixture f;
  f.report.Set(2, prop::Height, 5000);
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "BIG", 1);
  engine.Print(2);
  engine.Print(2);
  engine.Close();
  EXPECT_EQ(engine.Pages().size(), 2u);
}

TEST(PrintEngine, LandscapeLetterPageIsElevenByEightAndAHalf) {
  Fixture f;
  f.report.landscape = true;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "L1", 1);
  engine.Print(2);
  engine.Close();
  auto page = wmf::PageFile::Load(engine.Pages()[0]);
  EXPECT_EQ(page.info().width, 15840);
  EXPECT_EQ(page.info().height, 12240);
  auto pdf = f.dir / "landscape.pdf";
  wmf::RenderPdf(engine.Pages(), pdf);
  std::string raw = wmf::testing::RunProgram({"pdfinfo", pdf.string()}, f.dir.path());
  EXPECT_NE(raw.find("792 x 612"), std::string::npos) << raw;
}

// A procedure may change a field's or a band's font between two records: the
// next line shows it, though the engine keeps the fonts it resolved.
TEST(PrintEngine, AFontSetWhileTheRunGoesShowsOnTheNextLine) {
  struct Step {
    int control;
    int property;
    Value value;
    std::string face;
    std::int32_t weight, height;
    std::uint32_t colour;
  };
  const std::vector<Step> steps = {
      {21, prop::FontStyle, Value(700), "Arial", 700, -200, 0},
      {21, prop::FontName, Value("Times New Roman"), "Times New Roman", 700, -200, 0},
      {21, prop::FontSize, Value(12), "Times New Roman", 700, -240, 0},
      {21, prop::FontColor, Value(255), "Times New Roman", 700, -240, 255},
      {2, prop::FontName, Value("Courier New"), "Times New Roman", 700, -240, 255},  // the field's own wins
      {22, prop::FontStyle, Value(400), "Times New Roman", 700, -240, 255},          // another field's
  };
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "A0", 7);
  engine.Print(2);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    f.report.Set(steps[i].control, steps[i].property, steps[i].value);
    f.row.Set("", "A" + std::to_string(i + 1), 7);
    engine.Print(2);
  }
  engine.Close();
  std::vector<wmf::testing::Recorded> codes;
  std::vector<std::string> hours_faces;
  for (const auto& page : engine.Pages()) {
    RecordingSink sink;
    wmf::PageFile::Load(page).Play(sink);
    for (const auto& item : sink.items) {
      if (item.what != "text") continue;
      if (item.text.size() == 2 && item.text[0] == 'A') codes.push_back(item);
      if (item.text == "7") hours_faces.push_back(item.face);
    }
  }
  ASSERT_EQ(codes.size(), steps.size() + 1);
  EXPECT_EQ(codes[0].face, "Arial");
  EXPECT_EQ(codes[0].weight, 400);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(codes[i + 1].face, steps[i].face);
    EXPECT_EQ(codes[i + 1].weight, steps[i].weight);
    EXPECT_EQ(codes[i + 1].height, steps[i].height);
    EXPECT_EQ(codes[i + 1].colour, steps[i].colour);
  }
  // The hours field has no face of its own: the band's, once it has one.
  ASSERT_EQ(hours_faces.size(), steps.size() + 1);
  EXPECT_EQ(hours_faces[4], "Arial");
  EXPECT_EQ(hours_faces[5], "Courier New");
  EXPECT_EQ(hours_faces[6], "Courier New");
}

TEST(PrintEngine, PdfShowsTheTextAtItsPlace) {
  Fixture f;
  PrintEngine engine(f.report, f.dir.path());
  engine.Open();
  f.row.Set("", "WORD1", 42);
  engine.Print(2);
  engine.Close();
  auto pdf = f.dir / "listing.pdf";
  wmf::RenderPdf(engine.Pages(), pdf);
  auto words = wmf::testing::PdfWords(pdf, f.dir.path());
  auto it = std::find_if(words.begin(), words.end(), [](auto& w) { return w.text == "WORD1"; });
  ASSERT_NE(it, words.end());
  EXPECT_NEAR(it->x_min, 72, 1.0);  // body left at one inch
  EXPECT_NEAR(it->y_min, 72, 1.5);  // body top at one inch
  auto hours = std::find_if(words.begin(), words.end(), [](auto& w) { return w.text == "42"; });
  ASSERT_NE(hours, words.end());
  EXPECT_NEAR(hours->x_max, 72 + 216, 1.0);  // right edge of its control, three inches in
  std::string layout = wmf::testing::RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, f.dir.path());
  EXPECT_NE(layout.find("WORD1"), std::string::npos);
}

constexpr const char* kText = R"({"kind": "report", "units": "points", "paper": 9, "at": [36, 36, 500, 700],
  "controls": [{"no": 1, "type": "detail", "at": [0, 0, 500, 20], "controls": [
    {"no": 2, "type": "text", "at": [0, 0, 100, 12], "font": {"face": "Arial", "size": 10}, "resize": true}]}]})";

struct WrapCase {
  const char* text;
  int lines;
};

class WrappedText : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedText, CountsTheLinesItShows) {
  ScratchDir dir;
  Report r = Report::FromJson(kText);
  r.Set(2, prop::Text, GetParam().text);
  PrintEngine engine(r, dir.path());
  engine.Open();
  EXPECT_EQ(engine.LineCount(2), GetParam().lines);
}

// 100 points of Arial 10: "The quick brown fox " is 89.5 points, so a
// sentence of nine words takes three lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedText,
    ::testing::Values(WrapCase{"", 1}, WrapCase{"short", 1},
                      WrapCase{"The quick brown fox jumps over the lazy dog again", 3},
                      WrapCase{"one\r\ntwo", 2}, WrapCase{"one\r\n", 2}, WrapCase{"a\nb\rc", 3},
                      WrapCase{"Supercalifragilisticexpialidocious", 2},
                      // Blank-padded fields count as their text.
                      WrapCase{"short                                                  ", 1},
                      WrapCase{"The quick brown fox jumps                              "
                               "                                                       ",
                               2},
                      WrapCase{"one\r\n                                                 ", 2},
                      WrapCase{"                                                       ", 1}));

TEST(PrintEngine, AResizingTextGrowsItsBandLineByLine) {
  ScratchDir dir;
  Report r = Report::FromJson(kText);
  r.Set(2, prop::Text, "The quick brown fox jumps over the lazy dog again");
  PrintEngine engine(r, dir.path());
  engine.Open();
  engine.Print(1);
  engine.Print(1);
  engine.Close();
  RecordingSink sink;
  wmf::PageFile::Load(engine.Pages()[0]).Play(sink);
  std::vector<std::int32_t> ys;
  for (const auto& i : sink.items) ys.push_back(i.y);
  ASSERT_EQ(ys.size(), 6u);
  // Three lines of 11.5 pt cells (Liberation Sans: 2288/2048 em), then the
  // second band right below the first band's three lines.
  EXPECT_EQ(ys[0], 720);
  EXPECT_EQ(ys[1] - ys[0], 223);
  EXPECT_EQ(ys[3] - ys[0], 671);
}

TEST(PrintEngine, WrapBreaksAtBlanksAndInsideLongWords) {
  const auto& face = wmf::FontCache::Instance().Get("Arial", 400, false);
  auto lines = PrintEngine::Wrap("aaa bbb ccc", face.Width("aaa bbb", 200) + 1, face, 200);
  EXPECT_EQ(lines, (std::vector<std::string_view>{"aaa bbb", "ccc"}));
  lines = PrintEngine::Wrap("abcdef", face.Width("abc", 200) + 1, face, 200);
  EXPECT_EQ(lines, (std::vector<std::string_view>{"abc", "def"}));
  // Narrower than one character: one character a line, never an endless loop.
  lines = PrintEngine::Wrap("abc", 1, face, 200);
  EXPECT_EQ(lines.size(), 3u);
}

// The greedy fill, blank by blank over the whole text.
std::vector<std::string> PlainWrap(std::string_view text, double width, const wmf::FontFace& face,
                                   double em) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view para =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (true) {
      double w = 0;
      std::size_t i = 0, last_blank = std::string_view::npos;
      for (; i < para.size(); ++i) {
        const double a = face.Advance(static_cast<unsigned char>(para[i]), em);
        if (w + a > width + 1e-6 && i > 0) break;
        if (para[i] == ' ') last_blank = i;
        w += a;
      }
      if (i == para.size()) {
        lines.emplace_back(para);
        break;
      }
      std::size_t cut = i, next = i;
      if (para[i] != ' ' && last_blank != std::string_view::npos && last_blank > 0) cut = next = last_blank;
      std::string_view line = para.substr(0, cut);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      lines.emplace_back(line);
      para.remove_prefix(next);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
      if (para.empty()) break;
    }
    if (end == std::string_view::npos) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// Padded fields wrap as they would blank by blank, however long the padding
// and whatever the width: texts that end inside, at and past a line's end.
TEST(PrintEngine, WrapOfAPaddedFieldIsThePlainFill) {
  const auto& face = wmf::FontCache::Instance().Get("Arial", 400, false);
  const char* texts[] = {"",
                         "short",
                         "The quick brown fox jumps over the lazy dog",
                         "one\r\ntwo\r\n",
                         "x y",
                         "Supercalifragilisticexpialidocious"};
  for (const char* text : texts)
    for (double width : {1.0, 300.0, 1000.0, 2000.0, 5000.0})
      for (std::size_t blanks : {0, 1, 3, 7, 20, 60, 200, 2000}) {
        const std::string padded = text + std::string(blanks, ' ');
        const auto lines = PrintEngine::Wrap(padded, width, face, 200);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), PlainWrap(padded, width, face, 200))
            << '"' << text << "\" " << width << " " << blanks;
      }
}

// A web address its picture cuts, or its box wraps, is whole in the page
// file: the texts that show parts of it are marked as standing for all of
// it. A link shown whole on one line, and a cut text that is no address,
// carry no mark.
TEST(PrintEngine, AnAddressShownInPartIsMarkedWithTheWholeAddress) {
  constexpr const char* kLinks = R"({
    "kind": "report", "name": "LINKS", "units": "thousandths", "paper": 1,
    "at": [500, 500, 7500, 10000], "font": {"face": "Arial", "size": 10},
    "controls": [
      {"no": 2, "type": "detail", "at": [0, 0, 7500, 1500], "controls": [
        {"no": 21, "type": "string", "at": [0, 0, 7000, 200], "use": "URL", "picture": "@s30"},
        {"no": 22, "type": "text", "at": [0, 300, 1500, 800], "use": "URL"},
        {"no": 23, "type": "string", "at": [0, 1200, 7000, 200], "use": "SHORT"} ]} ]})";
  const std::string url = "https://pay.example.invalid/pay?reference=1234&amount=600.00&currency=GBP";
  char whole[100], short_one[40];
  std::memset(whole, ' ', sizeof whole);
  std::memset(short_one, ' ', sizeof short_one);
  std::memcpy(whole, url.data(), url.size());
  std::memcpy(short_one, "www.example.invalid", 19);
  Report report = Report::FromJson(kLinks);
  report.Find(21)->ref = FieldRef{whole, Kind::String, 0, 0, sizeof whole};
  report.Find(22)->ref = FieldRef{whole, Kind::String, 0, 0, sizeof whole};
  report.Find(23)->ref = FieldRef{short_one, Kind::String, 0, 0, sizeof short_one};
  ScratchDir dir;
  PrintEngine engine(report, dir.path());
  engine.Open();
  engine.Print(2);
  engine.Close();
  RecordingSink sink;
  wmf::PageFile::Load(engine.Pages().at(0)).Play(sink);
  std::vector<std::string> seen;  // each text with the link in force
  std::string target;
  for (const auto& item : sink.items) {
    if (item.what == "link") target = item.text;
    if (item.what == "text") seen.push_back(item.text + " -> " + target);
  }
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], url.substr(0, 30) + " -> " + url);
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_TRUE(seen[i].ends_with(" -> " + url)) << seen[i];
  EXPECT_EQ(seen.back(), "www.example.invalid -> ");
}

}  // namespace
}  // namespace tv::report
