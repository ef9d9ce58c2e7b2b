// Tab texts over the demo database's tabs of estimate 1.
#include "library/framework/tab_spec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/core/strfun.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

constexpr const char* kPrinting =
    "Four colour process both sides on a long run, with a varnish on the cover and a spot colour for the "
    "logo";

// Lines a text control shows: every line of the text, wrapped at `width`
// characters (control 1 is 40 wide, control 2 is 20 wide, others unknown).
int Shown(const std::string& text, int width) {
  int lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::size_t len = end - start;
    lines += len == 0 ? 1 : static_cast<int>((len + width - 1) / width);
    start = end + 2;
  }
  return lines;
}

class TabSpecTest : public dict::testing::DemoDb {
 protected:
  TabSpecRequest Request(std::string_view job_type = "", std::uint8_t mode = 1, std::uint8_t blank = 0) {
    TabSpecRequest r;
    r.document_mode = mode;
    r.values = &values_;
    r.values_control = 1;
    r.prompts = &prompts_;
    r.prompts_control = 2;
    r.blank_line = blank;
    r.caller = "PDFDetailedQuotes";
    r.title = "A5 leaflets";
    r.kind = "QTE";
    r.record_id = "1";
    r.job_type_id = job_type;
    return r;
  }
  std::string Values() const { return std::string(values_.view()); }
  std::string Prompts() const { return std::string(prompts_.view()); }
  CString<10001> values_;
  CString<2001> prompts_;
};

TEST_F(TabSpecTest, ColumnsAndSlotsInSequenceOrder) {
  dict::GLO::TABPROMPTS[4] = "left from another record";
  AssignTabSpec(Request());
  EXPECT_EQ(Prompts(), "Title:\r\nSize:\r\nPaper:\r\nPrinting:\r\nNotes:\r\n");
  EXPECT_EQ(Values(), std::string("A5 leaflets\r\nA5 (148 x 210 mm)\r\n\r\n") + kPrinting +
                          "\r\nDeliver to the goods entrance\r\n");
  struct Slot {
    int n;
    const char* text;
    const char* prompt;
  };
  const Slot slots[] = {
      {1, "A5 (148 x 210 mm)", "Size:"},
      {2, "", ""},  // an empty text empties both slots
      {3, kPrinting, "Printing:"},
      {4, "Trim, fold to DL and pack in 250s", "Finishing:"},  // works-only: slots, not columns
      {5, "", ""}};                                            // cleared per call
  for (const auto& s : slots) {
    EXPECT_EQ(dict::GLO::TABSPECS[s.n - 1].view(), s.text) << s.n;
    EXPECT_EQ(dict::GLO::TABPROMPTS[s.n - 1].view(), s.prompt) << s.n;
  }
  // The estimate's fixed texts are in the buffer for the caller's report.
  EXPECT_EQ(dict::SPTXT.Brief.view(), "Spring offer leaflet");
}

TEST_F(TabSpecTest, ModesJobTypesAndBlankLines) {
  struct Case {
    const char* what;
    std::string job_type;
    std::uint8_t mode, blank;
    std::string prompts;
  };
  const Case cases[] = {
      {"works papers show the works-only tab", "", 0, 0,
       "Title:\r\nSize:\r\nPaper:\r\nPrinting:\r\nFinishing:\r\nNotes:\r\n"},
      {"the job type's links decide order and prompts", "1", 1, 0,
       "Title:\r\nPrint run:\r\nFinished size:\r\nStock:\r\n"},
      {"a job type without links is as none", "3", 1, 0,
       "Title:\r\nSize:\r\nPaper:\r\nPrinting:\r\nNotes:\r\n"},
      {"blank lines after every entry", "1", 1, 1,
       "Title:\r\n\r\nPrint run:\r\n\r\nFinished size:\r\n\r\nStock:\r\n\r\n"},
  };
  for (const auto& c : cases) {
    AssignTabSpec(Request(c.job_type, c.mode, c.blank));
    EXPECT_EQ(Prompts(), c.prompts) << c.what;
  }
  // With links the slots still hold the tabs' own prompts.
  AssignTabSpec(Request("1"));
  EXPECT_EQ(dict::GLO::TABPROMPTS[2].view(), "Printing:");
  EXPECT_EQ(dict::GLO::TABPROMPTS[1].view(), "");  // Paper's text is empty
}

TEST_F(TabSpecTest, AWrappedValueIsPaddedOnThePromptSide) {
  auto r = Request();
  r.line_count = [this](std::int32_t control) {
    if (control == 1) return Shown(Values(), 40);
    if (control == 2) return Shown(Prompts(), 20);
    return 0;
  };
  AssignTabSpec(r);
  // The printing text wraps over three lines: two padding lines follow its prompt.
  EXPECT_EQ(Prompts(), "Title:\r\nSize:\r\nPaper:\r\nPrinting:\r\n\r\n\r\nNotes:\r\n");
  EXPECT_EQ(Shown(Values(), 40), Shown(Prompts(), 20));
  // An unknown control counts no lines: nothing is padded.
  r.values_control = 99;
  r.prompts_control = 98;
  AssignTabSpec(r);
  EXPECT_EQ(Prompts(), "Title:\r\nSize:\r\nPaper:\r\nPrinting:\r\nNotes:\r\n");
}

// A document line without a job (or quote) shows no tabs: never the texts
// another record keeps under id 0, nor a title line of its own.
TEST_F(TabSpecTest, NoRecordShowsNoTabs) {
  for (const char* kind : {"ORD", "QTE"}) {
    SCOPED_TRACE(kind);
    AssignTabSpec(Request());  // a record's tabs before
    auto r = Request();
    r.kind = kind;
    r.record_id = "0";
    AssignTabSpec(r);
    EXPECT_EQ(Values(), "");
    EXPECT_EQ(Prompts(), "");
    for (const auto& slot : dict::GLO::TABSPECS) EXPECT_EQ(slot.view(), "");
  }
}

TEST_F(TabSpecTest, UnknownKindGivesTheTitleOnlyAndPromptsStayPerThread) {
  AssignTabSpec(Request());
  auto r = Request();
  r.kind = "qte";  // compared as written
  AssignTabSpec(r);
  EXPECT_EQ(Prompts(), "Title:\r\n");
  EXPECT_EQ(dict::GLO::TABPROMPTS[0].view(), "");
  dict::GLO::TABPROMPTS[0] = "this thread's";
  std::thread([] { EXPECT_EQ(dict::GLO::TABPROMPTS[0].view(), ""); }).join();
  EXPECT_EQ(dict::GLO::TABPROMPTS[0].view(), "this thread's");
}

// A run holding its tab walks prints what a run without prints, the walk's
// buffers left alike; its later calls take the tabs and links as its first
// call of the job type found them, while each call reads the texts afresh.
TEST_F(TabSpecTest, ARunsWalksAreReadOnceAndPrintAsTheyWouldHave) {
  struct Case {
    const char* job_type;
    std::uint8_t mode;
  };
  const Case cases[] = {{"", 1}, {"", 0}, {"1", 1}, {"1", 0}, {"3", 1}};
  auto buffer = [](classlib::FileManager& fm) {
    const auto b = fm.Buffer();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  };
  struct Seen {
    std::string values, prompts, tabs, links;
    std::vector<std::string> slots;
  };
  auto seen = [&] {
    Seen s{Values(), Prompts(), buffer(dict::Access::TABS), buffer(dict::Access::TABLINKS), {}};
    for (int i = 0; i < 30; ++i)
      s.slots.push_back(std::string(dict::GLO::TABSPECS[i].view()) + "|" +
                        std::string(dict::GLO::TABPROMPTS[i].view()));
    return s;
  };
  auto expect_same = [](const Seen& a, const Seen& b) {
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.prompts, b.prompts);
    EXPECT_EQ(a.tabs, b.tabs);
    EXPECT_EQ(a.links, b.links);
    EXPECT_EQ(a.slots, b.slots);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("job type '") + c.job_type + "' mode " + std::to_string(c.mode));
    AssignTabSpec(Request(c.job_type, c.mode));
    const Seen plain = seen();
    const TabWalksKept kept;
    for (int call = 0; call < 2; ++call) {  // the walk read, then put back
      AssignTabSpec(Request(c.job_type, c.mode));
      expect_same(seen(), plain);
    }
  }

  // Changed while the run holds its walks: a link's prompt is not read
  // again, the estimate's text is.
  auto& links = dict::Access::TABLINKS;
  auto& texts = dict::Access::TABTEXT;
  ASSERT_EQ(links.Open(), 0);
  ASSERT_EQ(texts.Open(), 0);
  {
    const TabWalksKept kept;
    AssignTabSpec(Request("1"));
    const std::string before = Prompts();
    ASSERT_NE(before.find("Print run:"), std::string::npos);
    dict::TABL.JobTypeID = 1;
    dict::TABL.Sequence = 1;
    ASSERT_EQ(links.Fetch(dict::TABL_JobTypeIDSeqKey), 0);
    dict::TABL.Prompt = "Copies:";
    ASSERT_EQ(links.Update(), 0);
    dict::TXT.QuoteID = 1;
    dict::TXT.TabID = dict::TABL.TabID;
    ASSERT_EQ(texts.Fetch(dict::TXT_QuoteIDTabIDKey), 0);
    const std::string old_text(Clip(dict::TXT.TextValue.view()));
    dict::TXT.TextValue = "12,000";
    ASSERT_EQ(texts.Update(), 0);
    AssignTabSpec(Request("1"));
    EXPECT_EQ(Prompts(), before);
    EXPECT_NE(Values().find("12,000"), std::string::npos) << Values();
    EXPECT_EQ(Values().find(old_text), std::string::npos) << Values();
  }
  // The next run reads the tabs again.
  AssignTabSpec(Request("1"));
  EXPECT_NE(Prompts().find("Copies:"), std::string::npos) << Prompts();
  links.Close();
  texts.Close();
}

// A letter prints the texts the record's tab walk just read: each kept as
// read, a tab without one kept as none, and only the last walk's.
TEST_F(TabSpecTest, AWalksTextsAreKeptForItsRecordAlone) {
  auto& texts = dict::Access::TABTEXT;
  ASSERT_EQ(texts.Open(), 0);
  const TabWalksKept kept;
  AssignTabSpec(Request());
  ASSERT_TRUE(kept.texts.quote);
  ASSERT_EQ(kept.texts.record, 1);
  ASSERT_FALSE(kept.texts.by_tab.empty());
  std::size_t found = 0;
  for (const auto& [tab, row] : kept.texts.by_tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    dict::TXT.QuoteID = 1;
    dict::TXT.TabID = tab;
    const bool there = texts.Fetch(dict::TXT_QuoteIDTabIDKey) == 0;
    EXPECT_EQ(row.row != 0, there);
    if (!there) continue;
    ++found;
    EXPECT_EQ(row.row, texts.File().CurrentRow());
    const auto b = texts.Buffer();
    EXPECT_TRUE(std::equal(b.begin(), b.end(), row.image.begin(), row.image.end()));
  }
  EXPECT_GT(found, 0u);
  // Another record's walk replaces them; no record keeps none.
  TabSpecRequest other = Request();
  other.record_id = "2";
  AssignTabSpec(other);
  EXPECT_EQ(kept.texts.record, 2);
  for (const auto& [tab, row] : kept.texts.by_tab) {
    dict::TXT.QuoteID = 2;
    dict::TXT.TabID = tab;
    EXPECT_EQ(row.row != 0, texts.Fetch(dict::TXT_QuoteIDTabIDKey) == 0) << "tab " << tab;
  }
  // No record, or a kind without tab texts whatever its record is called: none.
  for (const auto& [kind, record] : {std::pair{"QTE", "0"}, std::pair{"CLI", "A1"}}) {
    other.kind = kind;
    other.record_id = record;
    AssignTabSpec(Request());
    ASSERT_NO_THROW(AssignTabSpec(other)) << kind;
    EXPECT_EQ(kept.texts.record, 0) << kind;
    EXPECT_TRUE(kept.texts.by_tab.empty()) << kind;
  }
  texts.Close();
}

}  // namespace
}  // namespace tv::lib
