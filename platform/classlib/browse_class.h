#pragma once
// The class library's lists in a window, headless: BrowseClass (a list of a
// view's rows), FileDropClass (a drop list of a view's rows), PopupClass (a
// context menu), ListFormatManager (the saved column layouts of a list) and
// SortHeaderClass (sorting a list by clicking a column heading).
//
// A list shows its rows in its control (Control::rows, one text a row, the
// shown columns separated by " | "), so a script picks a row by its number
// ("pick 7 2") and the transcript records what was offered. A popup menu is a
// picker ("choose POPUP 3" or "choose POPUP \"Save Format\""); a click on a
// column heading is SortHeaderClass::ClickHeader.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/view_manager.h"
#include "platform/core/fieldref.h"
#include "platform/core/value.h"

namespace tv::ui {
class Window;
}

namespace tv::classlib {

class ListFormatManager;

// A context menu. Entries are texts separated by '|'; "-" is a separator
// line, which takes a number but cannot be chosen.
class PopupClass {
 public:
  explicit PopupClass(std::string picker = "POPUP") : picker_(std::move(picker)) {}
  // Adds the entries of `text` after entry `after` (0: at the end).
  void AddMenu(std::string_view text, int after = 0);
  // Removes entry `number` (1-based); nothing when there is none.
  void DeleteMenu(int number);
  void Clear() { items_.clear(); }
  int GetItems() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }
  // Shows the menu and answers the chosen entry's text ("" when none was
  // chosen); its number is then GetLastNumberSelection().
  std::string Ask();
  int GetLastNumberSelection() const { return last_; }

 private:
  std::string picker_;
  std::vector<std::string> items_;
  int last_ = 0;
};

// One row of a list's queue.
struct BrowseRow {
  std::vector<Value> values;                   // one per column
  std::vector<std::vector<std::byte>> record;  // each view member's buffer as read
};

class BrowseClass : public ViewManager {
 public:
  BrowseClass() = default;
  ~BrowseClass() override;

  // The list control and the view its rows come from (opened by the browse).
  void Init(ui::Window* window, int list, data::View* view, RelationManager* relation = nullptr);
  int List() const { return list_; }
  ui::Window* Window() const { return window_; }

  // A column filled from a field of the view (by label, with a picture for
  // the shown text), or with no label one the procedure fills in
  // SetQueueRecord. Answers its number, 1-based.
  int AddField(std::string_view label, std::string_view picture = {});
  int Columns() const { return static_cast<int>(columns_.size()); }
  const std::string& ColumnLabel(int column) const { return columns_.at(column - 1).label; }
  // The field whose value identifies a row's record (its unique number).
  void SetIdField(std::string_view label);

  // Sort orders, numbered from 1 as added: a key of the primary file and/or
  // an order text, and the field the locator follows ("" for none).
  std::uint8_t AddOrder(std::string_view key, std::string_view order_text = {},
                        std::string_view locator = {});
  // The order the list is read in: a number, or 0 while an order text of the
  // sort header stands.
  std::uint8_t Order() const { return order_; }
  // The order the user chose (a tab of the window); ResetSort takes it.
  void ChooseOrder(std::uint8_t order) { chosen_ = order; }
  // Puts an order in place; with `force`, or when it differs from the one
  // in place, the list is read again from its first row. Answers 1 when the
  // list was read again.
  virtual std::uint8_t SetSort(std::uint8_t order, std::uint8_t force);
  virtual void ResetSort(std::uint8_t force);
  // The order-setting operation of the sort header: an order written out
  // (labels, a '-' before one sorts it descending), read from the first row.
  void SetOrderText(std::string_view order_text);
  // Back to the numbered order that stood before SetOrderText.
  void RestoreSort();
  // The locator follows the first field of the order in place.
  void SetLocatorFromSort();
  const std::string& Locator() const { return locator_; }

  // Reads the list again from its first row: one page, `page_rows` rows
  // (with `defer_reads`, when the rows are next looked at).
  virtual void ResetQueue(int mode = 1);
  // The next page after the last row.
  virtual void Fetch(int direction = 1);
  // Fills the row being built (QueueValue) from the records in the buffers.
  virtual void SetQueueRecord();
  // The list's selection changed: on the context-menu key the popup is shown.
  virtual void TakeNewSelection();
  // The window's current event, when it belongs to the list: answers 1 when
  // the browse took it.
  virtual int TakeEvent();

  // The row being built, while SetQueueRecord runs.
  Value& QueueValue(int column) { return building_.values.at(column - 1); }
  // The unique number of the record the row is built from (0 without an id field).
  std::int32_t QueueId() const;

  int Rows() const {
    Fresh();
    return static_cast<int>(rows_.size());
  }
  const BrowseRow& Row(int row) const {
    Fresh();
    return rows_.at(row - 1);
  }
  std::int32_t RowId(int row) const;
  // The selected row (1-based, 0 when the list is empty).
  int Selected() const {
    Fresh();
    return selected_;
  }
  void Select(int row);
  // The selected row's records back into the buffers.
  void UpdateViewRecord();
  // Fills a row again from its records, the buffers loaded from them, and
  // puts it back in its place.
  void RefreshRow(int row);
  // Every record of the view in the list's order from the first, page or
  // not, with the buffers loaded: `step` answers false to stop. Answers the
  // records visited; the view is read again for the list afterwards.
  std::int64_t ForEachRecord(const std::function<bool()>& step);

  PopupClass& Popup() { return popup_; }
  std::size_t page_rows = 200;
  // A list read again as its window's criteria change, whose window may
  // close before anyone looks at it (a report's criteria window, which the
  // run's own walk follows): each reset only marks it, and the rows are
  // read once, as they are next looked at (by the procedure, or in the
  // window: a pick, its variable's row shown). Until then the list's view
  // and the record buffers are as the reset found them.
  bool defer_reads = false;
  ListFormatManager* Formats = nullptr;  // the list's saved formats, or null

  // The shown columns, in order (a list format changes them).
  const std::vector<int>& Shown() const { return shown_; }
  void ShowColumns(std::vector<int> columns);

 protected:
  // The text a row shows in the control.
  std::string RowText(const BrowseRow& row) const;
  void ShowRows();

 private:
  struct Column {
    std::string label, picture;
    FieldRef ref;
  };
  struct SortOrder {
    std::string key, text, locator;
  };
  bool ReadRow(BrowseRow& row);
  // The reset's reading, and the reading a deferred reset still owes.
  void ReadQueue();
  void Fresh() const;
  void Load(const BrowseRow& row);
  void ApplyOrder(const std::string& key, const std::string& text);

  ui::Window* window_ = nullptr;
  int list_ = 0;
  std::vector<Column> columns_;
  std::vector<int> shown_;
  int id_column_ = 0;
  std::vector<SortOrder> orders_;
  std::uint8_t order_ = 0, chosen_ = 1, restore_ = 1;
  std::string order_text_, locator_;
  std::vector<BrowseRow> rows_;
  BrowseRow building_;
  int selected_ = 0;
  bool at_end_ = true;
  bool stale_ = false;  // reset, not yet read again (defer_reads)
  // What the window's pending fill holds: gone with the browse.
  std::shared_ptr<BrowseClass*> alive_ = std::make_shared<BrowseClass*>(this);
  PopupClass popup_;
};

// A drop list of a view's rows: each row shows a field and, when chosen,
// loads its records into the buffers.
class FileDropClass : public ViewManager {
 public:
  ~FileDropClass() override;
  void Init(ui::Window* window, int drop, data::View* view, std::string_view shown,
            RelationManager* relation = nullptr);
  // Reads the rows again (filters applied); `force` even when open.
  virtual void Reset(std::uint8_t force = 0);
  // The window's current event, when it belongs to the drop list: the chosen
  // row's records into the buffers. Answers 1 when taken.
  virtual int TakeEvent();
  int Rows() const { return static_cast<int>(rows_.size()); }
  const std::string& RowText(int row) const { return texts_.at(row - 1); }
  int Selected() const { return selected_; }

 private:
  ui::Window* window_ = nullptr;
  int drop_ = 0;
  std::string shown_;
  std::vector<std::vector<std::vector<std::byte>>> rows_;
  std::vector<std::string> texts_;
  int selected_ = 0;
};

// Saved list formats: for one list (the procedure and the list's name),
// named layouts giving the columns shown, in order. The store is an INI
// file: section the list's id, key the format's name, value the column
// labels separated by ','.
class ListFormatManager {
 public:
  void Init(std::string store, std::string list_id, BrowseClass* browse);
  // Puts a saved format in place. Mode 2 is silent: a missing format
  // changes nothing. Answers true when a format was put in place.
  bool SelectFormat(std::string_view name, int mode);
  bool SaveFormat(std::string_view name);
  bool DeleteFormat(std::string_view name);
  std::vector<std::string> Names() const;
  const std::string& Current() const { return current_; }
  // The menu of the formats ("Save Format|Default Format|-|name|..."), at
  // most `max` characters: formats that do not fit are left out.
  std::string TakeFormatMenu(std::size_t max = 1024) const;
  // The popup numbers the menu's entries took.
  void SetMenuRange(int first, int last);
  // Acts on a popup choice within the range: answers true when it did.
  bool TakeMenuChoice(int choice);

 private:
  std::string store_, list_id_, current_;
  BrowseClass* browse_ = nullptr;
  std::vector<int> default_;
  int first_ = 0, last_ = -1;
};

// The sort header of a list: a click on a column heading sorts by that
// column, a second click on it sorts descending, a third gives the list's
// own order back. Each click hands the order text (empty for the third) to
// SetSortOrder.
class SortHeaderClass {
 public:
  virtual ~SortHeaderClass() = default;
  void Init(BrowseClass* browse) { browse_ = browse; }
  void ClickHeader(int column);
  // The sort callback.
  virtual void SetSortOrder(std::string_view order_text);
  BrowseClass* Browse() const { return browse_; }

 private:
  BrowseClass* browse_ = nullptr;
  int column_ = 0, clicks_ = 0;
};

}  // namespace tv::classlib
