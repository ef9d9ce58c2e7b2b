// The list kinds of the criteria windows over the demo's labour and list
// options: tag marks, sort orders and the formats they switch to, the
// context menu with the list formats, the sort header and the drop list's
// parent filter.
#include "library/listings/list_kinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/codes.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

constexpr int kList = 5;
constexpr std::int32_t kSet = 77;

class ListKinds : public dict::testing::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    dict::NEWTAG_PTRM(kSet);
    Play("");
    ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
    view_ = std::make_unique<data::View>(dict::Access::LABOUR.File());
    window_.Add(kList, code::ctl::List);
    window_.Open();
    browse_.Init(&window_, kList, view_.get());
    mark_ = browse_.AddField("");  // "*" when tagged
    code_ = browse_.AddField("LBR:Code");
    browse_.AddField("LBR:Description");
    browse_.SetIdField("LBR:LabourID");
    browse_.SetTagMark(kSet, TagMark::Star, mark_);
    browse_.AddOrder("SequenceKey");
    browse_.AddOrder("", "-LBR:Code", "LBR:Code");
    store_ = (dir_ / "listformats.ini").string();
    formats_.Init(store_, "PrintTest.List", &browse_);
    browse_.Formats = &formats_;
  }
  void TearDown() override {
    window_.Close();
    view_.reset();
    dict::Relate::LABOUR.Close();
    dict::NEWTAG_PTRM(kSet);
    scope_.reset();
    DemoDb::TearDown();
  }
  // The session stays (the window is open in it); its script is replaced.
  void Play(std::string_view text) {
    auto script = ui::Script::Parse(text);
    ASSERT_TRUE(script) << text;
    if (session_) return session_->SetScript(std::move(*script));
    session_ = std::make_unique<ui::Session>(std::move(*script));
    scope_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (int r = 1; r <= browse_.Rows(); ++r) out.push_back(browse_.Row(r).values[code_ - 1].ToString());
    return out;
  }
  int RowOf(std::string_view code) const {
    for (int r = 1; r <= browse_.Rows(); ++r)
      if (browse_.Row(r).values[code_ - 1].ToString() == code) return r;
    return 0;
  }
  std::string Mark(int row) const { return browse_.Row(row).values[mark_ - 1].ToString(); }

  std::unique_ptr<ui::Session> session_;
  std::unique_ptr<ui::Session::Scope> scope_;
  std::unique_ptr<data::View> view_;
  ui::Window window_{"TestWindow"};
  ListBrowse browse_;
  classlib::ListFormatManager formats_;
  std::string store_;
  int mark_ = 0, code_ = 0;
};

TEST_F(ListKinds, RowsShowTheirTagMarkWhenFilledAgain) {
  dict::SetTag_PtrM(kSet, 4);  // SM52
  browse_.SetSort(1, 1);
  ASSERT_EQ(browse_.Rows(), 12);
  const int sm52 = RowOf("SM52");
  ASSERT_GT(sm52, 0);
  EXPECT_EQ(Mark(sm52), "*");
  EXPECT_EQ(browse_.RowId(sm52), 4);
  EXPECT_EQ(Mark(RowOf("SM74")), "");
  // The control shows the mark too: what a script picks from.
  EXPECT_EQ(window_.Find(kList)->rows[sm52 - 1].substr(0, 1), "*");
  // Untagged in the set: the row shows it once it is filled again.
  dict::ClrTag_PtrM(kSet, 4);
  EXPECT_EQ(Mark(sm52), "*");
  browse_.RefreshRow(sm52);
  EXPECT_EQ(Mark(sm52), "");
  EXPECT_EQ(browse_.Row(sm52).values[code_ - 1].ToString(), "SM52");
}

// A script picks a row by its number; the browse takes the list's event and
// the row's record is in the buffers.
TEST_F(ListKinds, AScriptedPickLoadsTheRowsRecord) {
  Play("window TestWindow\npick 5 3\nclose\n");
  browse_.SetSort(1, 1);
  const std::string third = browse_.Row(3).values[code_ - 1].ToString();
  dict::Access::LABOUR.Clear();
  int taken = 0;
  while (window_.Accept()) taken += browse_.TakeEvent();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(browse_.Selected(), 3);
  EXPECT_EQ(std::string(Trim(dict::LBR.Code.view())), third);
}

// A list that defers its reads is read once, when it is looked at, with the
// order and criteria then in force; until then the buffers are the run's.
TEST_F(ListKinds, ADeferredListIsReadOnceWhenLookedAt) {
  browse_.SetSort(1, 1);
  const std::vector<std::string> by_sequence = Codes();
  browse_.SetSort(2, 1);
  const std::vector<std::string> by_code = Codes();
  ASSERT_EQ(by_sequence.size(), 12U);
  ASSERT_NE(by_sequence, by_code);

  browse_.defer_reads = true;
  dict::Access::LABOUR.Clear();
  dict::LBR.Code = "UNREAD";
  browse_.SetSort(1, 1);
  browse_.SetSort(2, 1);
  EXPECT_EQ(Trim(dict::LBR.Code.view()), "UNREAD");
  // The window asks for its rows: read now, in the order set last.
  const std::vector<std::string> shown = window_.Rows(kList);
  ASSERT_EQ(shown.size(), by_code.size());
  EXPECT_NE(shown.front().find(by_code.front()), std::string::npos);
  EXPECT_EQ(Trim(dict::LBR.Code.view()), by_code.back());
  EXPECT_EQ(Codes(), by_code);

  // A scripted pick of a list reset since: the rows it picks from are read
  // first, in the order then set, and the picked row's record is loaded.
  Play("window TestWindow\npick 5 3\nclose\n");
  browse_.SetSort(1, 1);
  dict::LBR.Code = "UNREAD";
  int taken = 0;
  while (window_.Accept()) taken += browse_.TakeEvent();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(browse_.Selected(), 3);
  EXPECT_EQ(Trim(dict::LBR.Code.view()), by_sequence[2]);
  EXPECT_NE(window_.ScreenText(kList).find(by_sequence[2]), std::string::npos);

  // Rows owed when the window's texts are translated come translated, as
  // rows shown then would be; a list reset after shows its rows as read.
  browse_.SetSort(2, 1);
  window_.TranslateTexts([](std::string_view text) { return "~" + std::string(text); });
  EXPECT_EQ(browse_.Rows(), 12);  // the procedure looks first
  EXPECT_EQ(window_.Rows(kList).front().substr(0, 1), "~");
  browse_.SetSort(1, 1);
  EXPECT_NE(window_.Rows(kList).front().substr(0, 1), "~");
}

// The tag gestures over the labour list in sequence order, three rows shown
// of the view's records.
TEST_F(ListKinds, TagGesturesTagRowsRangesAndTheWholeView) {
  TagList b;
  b.Init(nullptr, 0, view_.get());
  const int mark = b.AddField("");
  b.AddField("LBR:Code");
  b.SetIdField("LBR:LabourID");
  b.SetTagMark(kSet, TagMark::Star, mark);
  b.AddOrder("SequenceKey");
  b.page_rows = 3;
  b.SetSort(1, 1);
  ASSERT_EQ(b.Rows(), 3);
  const auto records = b.ForEachRecord([] { return true; });
  ASSERT_GT(records, 3);
  const auto count = [] { return dict::CNTTAG_PTRM(kSet); };
  const auto tagged = [&](int row) { return dict::GetTag_PtrM(kSet, b.RowId(row)) != 0; };

  // Every record of the view, not only the rows shown.
  EXPECT_FALSE(b.TagAll());
  EXPECT_EQ(count(), records);
  EXPECT_FALSE(b.ClearTags());
  EXPECT_EQ(count(), 0);

  // A click: that row alone, and it is the anchor.
  b.TagClickedRow(2);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(tagged(2));
  EXPECT_TRUE(b.MarkShown(2));
  EXPECT_EQ(b.Anchor(), b.RowId(2));
  // A range from the anchor, either way; outside it nothing stays tagged.
  b.TagByClick(3);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(tagged(2) && tagged(3));
  b.TagByClick(1);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(tagged(1) && tagged(2));
  EXPECT_FALSE(tagged(3));
  EXPECT_FALSE(b.MarkShown(3));
  b.TagByClick(2);
  EXPECT_EQ(count(), 1);
  // Reversing one row's tag, and back.
  b.ReverseTags(1);
  EXPECT_TRUE(tagged(1) && b.MarkShown(1));
  b.ReverseTags(1);
  EXPECT_FALSE(tagged(1) || b.MarkShown(1));
  // Tagged behind the list's back: only that row is filled again.
  dict::SetTag_PtrM(kSet, b.RowId(3));
  EXPECT_FALSE(b.MarkShown(3));
  EXPECT_EQ(b.RefreshTagMarks(), 1);
  EXPECT_TRUE(b.MarkShown(3));
  EXPECT_EQ(b.RefreshTagMarks(), 0);
  // Without an anchor a range click is a plain click.
  b.ClearTags();
  b.TagByClick(3);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(b.Anchor(), b.RowId(3));
}

// A hook that answers true keeps the rows as they were filled.
TEST_F(ListKinds, ATagListHookThatAnswersTrueKeepsTheRows) {
  struct Hooked : TagList {
    bool TagListHook() override { return true; }
  } b;
  b.Init(nullptr, 0, view_.get());
  const int mark = b.AddField("");
  b.AddField("LBR:Code");
  b.SetIdField("LBR:LabourID");
  b.SetTagMark(kSet, TagMark::Star, mark);
  b.AddOrder("SequenceKey");
  b.SetSort(1, 1);
  ASSERT_GT(b.Rows(), 1);
  b.TagClickedRow(1);
  EXPECT_NE(dict::GetTag_PtrM(kSet, b.RowId(1)), 0);
  EXPECT_FALSE(b.MarkShown(1));
  b.ReverseTags(2);
  EXPECT_FALSE(b.MarkShown(2));
  EXPECT_TRUE(b.TagAll());
}

TEST_F(ListKinds, CheckBoxMarkSetsValueAndIcon) {
  ListBrowse b;
  b.Init(nullptr, 0, view_.get());
  const int check = b.AddField("");
  b.AddField("");  // its icon
  const int code = b.AddField("LBR:Code");
  b.SetIdField("LBR:LabourID");
  b.SetTagMark(kSet, TagMark::CheckBox, check);
  b.AddOrder("SequenceKey");
  dict::SetTag_PtrM(kSet, 1);
  b.SetSort(1, 1);
  for (int r = 1; r <= b.Rows(); ++r) {
    const auto want = b.RowId(r) == 1 ? 1 : 0;
    SCOPED_TRACE(b.Row(r).values[code - 1].ToString());
    EXPECT_EQ(b.Row(r).values[check - 1].ToLong(), want);
    EXPECT_EQ(b.Row(r).values[check].ToLong(), want);
  }
}

TEST_F(ListKinds, ANewSortOrderSwitchesToItsFormatOnce) {
  // A saved "SortOrder1" shows only the codes.
  browse_.ShowColumns({code_});
  ASSERT_TRUE(formats_.SaveFormat(kSortOrderFormat));
  browse_.ShowColumns({mark_, code_, code_ + 1});

  EXPECT_EQ(browse_.SetSort(1, 0), 1);
  EXPECT_EQ(browse_.Shown(), std::vector<int>{code_});
  EXPECT_EQ(browse_.last_order, 1);
  EXPECT_EQ(Codes().front(), "ART");  // sequence order

  // The same order again: not read again, the format not switched again.
  browse_.ShowColumns({mark_, code_, code_ + 1});
  EXPECT_EQ(browse_.SetSort(1, 0), 0);
  EXPECT_EQ(browse_.Shown().size(), 3u);

  // Another order: read in its order, the format switched.
  EXPECT_EQ(browse_.SetSort(2, 0), 1);
  EXPECT_EQ(browse_.Shown(), std::vector<int>{code_});
  const auto codes = Codes();
  EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend())) << codes.front();
  EXPECT_EQ(browse_.last_order, 2);
}

TEST_F(ListKinds, ThePageAndEveryRecordBeyondIt) {
  browse_.page_rows = 5;
  browse_.SetSort(1, 1);
  EXPECT_EQ(browse_.Rows(), 5);
  browse_.Fetch(1);
  EXPECT_EQ(browse_.Rows(), 10);
  std::vector<std::int32_t> ids;
  EXPECT_EQ(browse_.ForEachRecord([&] {
    const std::int32_t id = dict::LBR.LabourID;  // a copy: the buffer's field is not aligned
    ids.push_back(id);
    return true;
  }),
            12);
  EXPECT_EQ(ids.size(), 12u);
  EXPECT_EQ(browse_.Rows(), 5);  // the list read again from its first row
}

// The context key: the formats join the browse's own menu after a
// separator, the choice is taken, and the menu is the browse's own again.
TEST_F(ListKinds, TheContextMenuOffersTheListFormats) {
  browse_.offers_formats = true;
  browse_.Popup().AddMenu("Tag All|Clear Tags");
  browse_.ShowColumns({code_});
  ASSERT_TRUE(formats_.SaveFormat("Codes only"));
  browse_.ShowColumns({mark_, code_, code_ + 1});
  browse_.SetSort(1, 1);

  struct Case {
    std::string script;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"choose POPUP \"Codes only\"\n", {code_}},
      {"choose POPUP \"Default Format\"\n", {mark_, code_, code_ + 1}},
      {"choose POPUP \"Tag All\"\n", {mark_, code_, code_ + 1}},
      {"choose POPUP cancel\n", {mark_, code_, code_ + 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Play(c.script);
    browse_.ShowColumns({mark_, code_, code_ + 1});
    window_.SetProp(kList, code::prop::Selected, 2);
    ui::SetKeycode(ui::key::Popup);
    browse_.TakeNewSelection();
    EXPECT_EQ(browse_.Shown(), c.shown);
    EXPECT_EQ(browse_.Popup().Items(), (std::vector<std::string>{"Tag All", "Clear Tags"}));
    EXPECT_EQ(browse_.Selected(), 2);
  }
  // "Save Format" asks for the name and keeps the columns shown.
  Play("choose POPUP \"Save Format\"\nchoose LISTFORMATNAME Wide\n");
  browse_.ShowColumns({code_, code_ + 1});
  ui::SetKeycode(ui::key::Popup);
  browse_.TakeNewSelection();
  EXPECT_EQ(GetIni("PrintTest.List", "Wide", "", store_), "LBR:Code,LBR:Description");
  // Another key: no formats in the menu and nothing taken.
  Play("choose POPUP 3\n");
  ui::SetKeycode(ui::key::Enter);
  browse_.TakeNewSelection();
  EXPECT_EQ(browse_.Popup().GetItems(), 2);
}

TEST_F(ListKinds, TheSortHeaderSortsByColumnAndGivesTheOrderBack) {
  ListSortHeader header;
  header.Init(&browse_);
  browse_.ChooseOrder(1);
  browse_.SetSort(1, 1);
  header.ClickHeader(code_);
  auto codes = Codes();
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(browse_.Order(), 0);
  EXPECT_EQ(browse_.Locator(), "LBR:Code");
  header.ClickHeader(code_);
  codes = Codes();
  EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend()));
  header.ClickHeader(code_);  // the third click: the browse's own order
  EXPECT_EQ(browse_.Order(), 1);
  EXPECT_EQ(Codes().front(), "ART");
}

// The drop list: material categories filter by the chosen parent, given as
// a quoted literal; "All" and other categories filter nothing.
TEST_F(ListKinds, TheDropListFiltersMaterialsByTheirParent) {
  ASSERT_EQ(dict::Relate::LISTOPTIONS.Open(), 0);
  // The demo's own options have no parent: they show only unfiltered.
  int demo = 0;
  dict::Access::LISTOPTIONS.Clear();
  if (dict::Access::LISTOPTIONS.SetKey(dict::LST_FieldNameKey) == 0)
    while (dict::Access::LISTOPTIONS.Next() == 0) ++demo;
  int id = 0;
  for (const char* parent : {"Paper", "Paper", "Board", "O'Brien"}) {
    dict::Access::LISTOPTIONS.Clear();
    dict::LST.ListOptionID = ++id;
    dict::LST.ParentValue = parent;
    dict::LST.Selection = std::string(parent) + " " + std::to_string(id);
    ASSERT_EQ(dict::Access::LISTOPTIONS.TryInsert(), 0);
  }
  data::View options(dict::Access::LISTOPTIONS.File());
  CString<31> category, parent;
  int refreshed = 0;
  ListDrop drop(FieldRef{&category, Kind::CString, 0, 0, sizeof category},
                FieldRef{&parent, Kind::CString, 0, 0, sizeof parent}, [&] { ++refreshed; });
  window_.Add(9, code::ctl::DropList);
  drop.Init(&window_, 9, &options, "LST:Selection");
  struct Case {
    const char* category;
    const char* parent;
    std::string filter;
    int rows;
  };
  const Case cases[] = {
      {"material", "Paper", "LST:ParentValue = 'Paper'", 2},
      {"MATERIAL", "O'Brien", "LST:ParentValue = 'O''Brien'", 1},
      {"Material", "All", "", 4 + demo},
      {"Labour", "Paper", "", 4 + demo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.category) + "/" + c.parent);
    category = c.category;
    parent = c.parent;
    drop.Reset(1);
    EXPECT_EQ(drop.GetFilter(kParentFilterId), c.filter);
    EXPECT_EQ(drop.Rows(), c.rows);
    EXPECT_EQ(window_.Find(9)->rows.size(), static_cast<std::size_t>(c.rows));
  }
  EXPECT_EQ(refreshed, 4);
  dict::Relate::LISTOPTIONS.Close();
}

}  // namespace
}  // namespace tv::lib
