#pragma once
// The list kinds the criteria windows share: ListBrowse (a list of records
// with a tag mark and list formats), ListDrop (a drop list filtered by the
// chosen category and parent) and ListSortHeader (sorting a ListBrowse by its
// column headings). The columns, files, tag sets and colours are each
// procedure's own: a procedure derives from these kinds and overrides what
// it needs.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/classlib/browse_class.h"

namespace tv::lib {

// How a row shows that its record is tagged.
enum class TagMark {
  None,
  CheckBox,  // a BYTE column and its icon column: both 1 when tagged, else 0
  Star,      // a STRING(10) column: "*" when tagged, else blank
};

class ListBrowse : public classlib::BrowseClass {
 public:
  // The procedure's tag set and the mark's column (with CheckBox, the icon
  // is the next column).
  void SetTagMark(std::int32_t tag_set, TagMark form, int column);
  std::int32_t TagSet() const { return tag_set_; }
  // Whether a row's mark shows it tagged (as filled; without a mark, as the set holds it).
  bool MarkShown(int row) const;
  // The window offers list formats (the context menu lists them).
  bool offers_formats = false;
  // The last sort order SetSort put in place.
  std::uint8_t last_order = 0;

  // The row's tag mark from the tag set, then the base's filling.
  void SetQueueRecord() override;
  // The base's SetSort; a new order switches the list to the saved format
  // "SortOrder1".
  std::uint8_t SetSort(std::uint8_t order, std::uint8_t force) override;
  // The context menu with the list formats added when the window offers them.
  void TakeNewSelection() override;

 private:
  std::int32_t tag_set_ = 0;
  TagMark form_ = TagMark::None;
  int mark_column_ = 0;
};

// A ListBrowse whose rows the user tags with gestures, each on the list's
// tag set. A gesture that ends with the list refreshed does so unless
// TagListHook answers true.
class TagList : public ListBrowse {
 public:
  // Empties the tag set; answers false.
  bool ClearTags();
  // Tags every record of the list's view, not only the rows shown; answers
  // TagListHook's answer (the caller refreshes the list).
  bool TagAll();
  // The clicked row becomes the selected row and the anchor: the set holds
  // only its id.
  void TagClickedRow(int row);
  // Tags the rows from the anchor to the clicked row, both included, and
  // untags every other record of the view; without an anchor, as
  // TagClickedRow.
  void TagByClick(int row);
  // Reverses the clicked row's tag and fills that row again.
  void ReverseTags(int row);
  // Tags (or untags) the row alone, the other tags kept, and fills it again.
  void TagRow(int row, bool tagged);
  // Rows whose mark no longer agrees with the tag set get it back; answers
  // the number of rows filled again.
  int RefreshTagMarks();
  // The procedure's say after a gesture: true stops the list's refresh.
  virtual bool TagListHook() { return false; }
  std::int32_t Anchor() const { return anchor_; }

 private:
  void Refresh();
  std::int32_t anchor_ = 0;  // the anchor row's record id; 0: none
};

// The name of the list format a new sort order switches to.
inline constexpr std::string_view kSortOrderFormat = "SortOrder1";
// The filter id of ListDrop's parent filter (filter_id::k2ParentFilter).
extern const std::string_view kParentFilterId;

class ListDrop : public classlib::FileDropClass {
 public:
  // The procedure's category choice and chosen parent value, and its own
  // refresh of the criteria that depend on the drop list (may be empty).
  ListDrop(FieldRef category, FieldRef parent, std::function<void()> refresh = {})
      : category_(category), parent_(parent), refresh_(std::move(refresh)) {}
  // Category "MATERIAL" (any case) and a parent other than "All": only the
  // rows of that parent; otherwise none filtered.
  void ApplyFilter() override;
  void Reset(std::uint8_t force = 0) override;

 private:
  FieldRef category_, parent_;
  std::function<void()> refresh_;
};

class ListSortHeader : public classlib::SortHeaderClass {
 public:
  // A column's order: the browse takes it (with the locator following);
  // none: the browse's own order back.
  void SetSortOrder(std::string_view order_text) override;
};

}  // namespace tv::lib
