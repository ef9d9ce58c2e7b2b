/*
 * Keeps a list's tag marks, sorting, formats and filters in step with the user's choices. The tag
 * set is the truth and a row's mark only a copy made when the row is filled, so the gestures
 * change the set first and then fill one row or the whole list again, unless TagListHook takes
 * that over. A range gesture depends on the anchor left by an earlier plain click. The drop list
 * and the sort header pass their choice on to the base class or the browse.
 */
#include "library/listings/list_kinds.h"

#include <algorithm>
#include <cctype>

#include "library/framework/filter_ids.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"
#include "platform/expr/quote.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib {

namespace dict = tv::dictionary;

const std::string_view kParentFilterId = filter_id::k2ParentFilter;

void ListBrowse::SetTagMark(std::int32_t tag_set, TagMark form, int column) {
  tag_set_ = tag_set;
  form_ = form;
  mark_column_ = column;
}

void ListBrowse::SetQueueRecord() {
  // A check box needs its icon column too: a mark in column 3 needs 4 columns, a star there only
  // 3. With too few columns no mark is written.
  const int needed = form_ == TagMark::CheckBox ? mark_column_ + 1 : mark_column_;
  if (form_ != TagMark::None && mark_column_ >= 1 && needed <= Columns()) {
    const bool tagged = dict::GetTag_PtrM(tag_set_, QueueId()) != 0;
    if (form_ == TagMark::CheckBox) {
      QueueValue(mark_column_) = Value(static_cast<std::int32_t>(tagged));
      QueueValue(mark_column_ + 1) = Value(static_cast<std::int32_t>(tagged));
    } else {
      QueueValue(mark_column_) = Value(tagged ? "*" : "");
    }
  }
  BrowseClass::SetQueueRecord();
}

bool ListBrowse::MarkShown(int row) const {
  // Without a usable mark column the tag set itself answers, so RefreshTagMarks finds no
  // difference and fills no row again.
  if (form_ == TagMark::None || mark_column_ < 1 || mark_column_ > Columns())
    return dict::GetTag_PtrM(tag_set_, RowId(row)) != 0;
  const Value& v = Row(row).values[static_cast<std::size_t>(mark_column_ - 1)];
  return form_ == TagMark::CheckBox ? v.ToLong() != 0 : Trim(v.ToString()) == "*";
}

std::uint8_t ListBrowse::SetSort(std::uint8_t order, std::uint8_t force) {
  const std::uint8_t result = BrowseClass::SetSort(order, force);
  // last_order starts at 0, so a first call with order 0 leaves the format alone.
  if (order != last_order) {
    if (Formats != nullptr) Formats->SelectFormat(kSortOrderFormat, 2);
    last_order = order;
  }
  return result;
}

void ListBrowse::TakeNewSelection() {
  bool added = false;
  int first = 0, count = 0;
  if (offers_formats && Formats != nullptr && ui::Keycode() == ui::key::Popup) {
    std::string text = Formats->TakeFormatMenu(1024);
    if (!text.empty()) {
      if (Popup().GetItems() > 0) text = "-|" + text;
      const int before = Popup().GetItems();
      Popup().AddMenu(text);
      count = Popup().GetItems() - before;
      // With 5 entries already there and 3 formats, the separator makes 4 new items: first is 6,
      // the formats are 7 to 9 and count is 4.
      first = before + 1;
      // The separator takes a number of its own: the manager's entries follow it.
      const int own_first = before > 0 ? first + 1 : first;
      Formats->SetMenuRange(own_first, first + count - 1);
      added = true;
    }
  }
  BrowseClass::TakeNewSelection();
  if (added) {
    // The choice is read before the added entries go. Each deletion moves the rest up, so deleting
    // at the same number removes them all, and the next menu does not list them twice.
    const int choice = Popup().GetLastNumberSelection();
    for (int i = 0; i < count; ++i) Popup().DeleteMenu(first);
    Formats->TakeMenuChoice(choice);
  }
}

void ListDrop::ApplyFilter() {
  std::string filter;
  const std::string category(Trim(category_.valid() ? category_.Get().ToString() : std::string()));
  std::string upper = category;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "MATERIAL") {
    const std::string parent(Clip(parent_.valid() ? parent_.Get().ToString() : std::string()));
    // The chosen value goes in as a quoted literal: a quote in it stays text.
    if (parent != "All") filter = "LST:ParentValue = " + expr::Literal(Value(parent));
  }
  // Set even when empty, so that the filter of an earlier parent does not stay under this id.
  SetFilter(filter, kParentFilterId);
  FileDropClass::ApplyFilter();
}

void ListDrop::Reset(std::uint8_t force) {
  FileDropClass::Reset(force);
  // Runs after the base's reset, so the dependent criteria see the list as it now stands.
  if (refresh_) refresh_();
}

void ListSortHeader::SetSortOrder(std::string_view order_text) {
  auto* browse = Browse();
  if (browse == nullptr) return;
  if (!order_text.empty()) {
    browse->SetOrderText(order_text);
    browse->SetLocatorFromSort();
  } else {
    browse->RestoreSort();
    browse->ResetSort(1);
  }
}

// ---------------------------------------------------------------------------
// TagList

void TagList::Refresh() {
  // The row number is kept, not the record: after a change of order another record may be
  // selected.
  const int keep = Selected();
  ResetQueue(1);
  Select(keep);
}

bool TagList::ClearTags() {
  dict::NEWTAG_PTRM(TagSet());
  // Without an anchor the next range click acts as a plain click. The marks on screen are not
  // redrawn here; the caller does that.
  anchor_ = 0;
  return false;
}

bool TagList::TagAll() {
  ForEachRecord([this] {
    dict::SetTag_PtrM(TagSet(), QueueId());
    return true;
  });
  // The walk leaves the buffers on another record, so the selected row's record is fetched again.
  UpdateViewRecord();
  return TagListHook();
}

void TagList::TagClickedRow(int row) {
  Select(row);
  if (Selected() == 0) return;
  UpdateViewRecord();
  anchor_ = RowId(Selected());
  dict::NEWTAG_PTRM(TagSet());
  dict::SetTag_PtrM(TagSet(), anchor_);
  if (!TagListHook()) Refresh();
}

void TagList::TagByClick(int row) {
  if (anchor_ == 0) return TagClickedRow(row);
  Select(row);
  if (Selected() == 0) return;
  UpdateViewRecord();
  const std::int32_t current = RowId(Selected());
  // The two ends in the view's order, then everything between them tagged
  // and everything outside untagged.
  std::vector<std::int32_t> ids;
  ForEachRecord([&] {
    ids.push_back(QueueId());
    return true;
  });
  const auto anchor_at = std::find(ids.begin(), ids.end(), anchor_);
  const auto current_at = std::find(ids.begin(), ids.end(), current);
  // A filter may have dropped the anchor's record from the view; the click then starts afresh with
  // a new anchor.
  if (anchor_at == ids.end() || current_at == ids.end()) return TagClickedRow(row);
  // The click may lie on either side of the anchor: with ids 11 to 15, anchor 14 and a click on
  // 12, records 12 to 14 are tagged and 11 and 15 untagged. The anchor stays 14 for the next
  // range, and tags of records outside the view are untouched.
  const auto first = std::min(anchor_at, current_at), last = std::max(anchor_at, current_at);
  for (auto it = ids.begin(); it != ids.end(); ++it) {
    if (it >= first && it <= last)
      dict::SetTag_PtrM(TagSet(), *it);
    else
      dict::ClrTag_PtrM(TagSet(), *it);
  }
  if (!TagListHook()) Refresh();
}

void TagList::ReverseTags(int row) {
  Select(row);
  if (Selected() == 0) return;
  UpdateViewRecord();
  dict::RvsTag_PtrM(TagSet(), RowId(Selected()));
  // Only this row's mark changed, so the list is not read again; the anchor does not move either.
  if (!TagListHook()) RefreshRow(Selected());
}

void TagList::TagRow(int row, bool tagged) {
  Select(row);
  if (Selected() == 0) return;
  UpdateViewRecord();
  if (tagged)
    dict::SetTag_PtrM(TagSet(), RowId(Selected()));
  else
    dict::ClrTag_PtrM(TagSet(), RowId(Selected()));
  if (!TagListHook()) RefreshRow(Selected());
}

int TagList::RefreshTagMarks() {
  int refilled = 0;
  for (int r = 1; r <= Rows(); ++r) {
    const bool tagged = dict::GetTag_PtrM(TagSet(), RowId(r)) != 0;
    if (MarkShown(r) != tagged) {
      RefreshRow(r);
      ++refilled;
    }
  }
  return refilled;
}

}  // namespace tv::lib
