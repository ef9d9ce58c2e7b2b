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

// The name of the list format a new sort order switches to.
inline constexpr std::string_view kSortOrderFormat = "SortOrder1";
// The filter id of ListDrop's parent filter.
inline constexpr std::string_view kParentFilterId = "2 ParentFilter";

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
