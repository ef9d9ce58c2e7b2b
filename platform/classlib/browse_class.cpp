/*
 * Keeps view records in memory as list rows, each with a byte copy of the members' buffers, so
 * that choosing a row restores its record without reading the file. A new order or a reset either
 * reads the first page at once or marks the rows stale, and Fresh performs the owed read when they
 * are needed. Header clicks and saved column formats act through the browse, while selection
 * events move its current row. Init has to come first, because it supplies the view and the
 * control.
 */
#include "platform/classlib/browse_class.h"

#include <algorithm>
#include <cctype>

#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::classlib {
namespace {

// The members' buffers as they stand.
std::vector<std::vector<std::byte>> Snapshot(const data::View& view) {
  std::vector<std::vector<std::byte>> out;
  for (int m = 0; m < view.Members(); ++m) {
    auto b = view.Member(m).buffer();
    out.emplace_back(b.begin(), b.end());
  }
  return out;
}

// Copies go back by member position, so the snapshot has to come from a view with the same members
// in the same order.
void Restore(const data::View& view, const std::vector<std::vector<std::byte>>& record) {
  for (int m = 0; m < view.Members() && m < static_cast<int>(record.size()); ++m) {
    auto b = view.Member(m).buffer();
    std::copy(record[m].begin(), record[m].end(), b.begin());
  }
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Empty pieces are kept: "a||b" gives three entries, the middle one blank, and an empty text gives
// one blank entry.
std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const auto at = text.find(sep, from);
    out.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

}  // namespace

// --- PopupClass ---

void PopupClass::AddMenu(std::string_view text, int after) {
  if (text.empty()) return;
  auto entries = Split(text, '|');
  // Entries count from 1: in a menu of three, 1 inserts behind the first entry, while 0, a
  // negative number or 4 appends at the end.
  const auto at = after <= 0 || after > GetItems() ? items_.end() : items_.begin() + after;
  items_.insert(at, entries.begin(), entries.end());
}

void PopupClass::DeleteMenu(int number) {
  if (number >= 1 && number <= GetItems()) items_.erase(items_.begin() + number - 1);
}

std::string PopupClass::Ask() {
  last_ = 0;
  std::string offered;
  // Separators are not offered but still count, so Edit, -, Delete reads "1 Edit; 3 Delete" and
  // the number answered indexes items_ directly.
  for (int i = 0; i < GetItems(); ++i)
    if (items_[i] != "-") offered += (offered.empty() ? "" : "; ") + std::to_string(i + 1) + " " + items_[i];
  auto choice = ui::Session::Current().Choose(picker_, offered);
  if (!choice) return {};
  const std::string_view c = Trim(*choice);
  int number = 0;
  // Only up to five digits are taken as a number, which keeps stoi within range; anything else is
  // compared with the entry texts.
  if (!c.empty() && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
      c.size() < 6) {
    number = std::stoi(std::string(c));
  } else {
    for (int i = 0; i < GetItems() && number == 0; ++i) {
      std::string plain;
      // The ampersand is left out of the comparison, so "&Edit" is chosen by the answer "edit".
      for (char ch : items_[i])
        if (ch != '&') plain += ch;
      if (SameNoCase(plain, c)) number = i + 1;
    }
  }
  if (number < 1 || number > GetItems() || items_[number - 1] == "-") return {};
  last_ = number;
  return items_[number - 1];
}

// --- BrowseClass ---

BrowseClass::~BrowseClass() = default;

void BrowseClass::Init(ui::Window* window, int list, data::View* view, RelationManager* relation) {
  ViewManager::Init(view, relation);
  window_ = window;
  list_ = list;
}

int BrowseClass::AddField(std::string_view label, std::string_view picture) {
  Column c{std::string(label), std::string(picture), {}};
  // A label the view does not know leaves the column unbound, and SetQueueRecord then skips it.
  // Add columns before rows are read: a row gets one value per column existing at that time, and
  // RowText indexes those values by column number.
  if (!label.empty() && View() != nullptr)
    if (auto b = View()->Fields().Find(label)) c.ref = b->Ref();
  columns_.push_back(std::move(c));
  shown_.push_back(Columns());
  return Columns();
}

void BrowseClass::SetIdField(std::string_view label) {
  for (int i = 1; i <= Columns(); ++i)
    if (SameNoCase(columns_[i - 1].label, label)) {
      id_column_ = i;
      return;
    }
  id_column_ = AddField(label);
  shown_.pop_back();  // an id column the list itself does not show
}

void BrowseClass::ShowColumns(std::vector<int> columns) {
  // RowText uses these numbers as indexes without checking them, so those outside the columns are
  // dropped here.
  std::erase_if(columns, [&](int c) { return c < 1 || c > Columns(); });
  shown_ = std::move(columns);
  // Rows owed are shown in these columns as they are read.
  if (!stale_) ShowRows();
}

std::uint8_t BrowseClass::AddOrder(std::string_view key, std::string_view order_text,
                                   std::string_view locator) {
  // The number handed back counts from 1, which leaves 0 to mean that no listed order is in force.
  orders_.push_back({std::string(key), std::string(order_text), std::string(locator)});
  return static_cast<std::uint8_t>(orders_.size());
}

void BrowseClass::ApplyOrder(const std::string& key, const std::string& text) {
  ClearOrder();
  AddSortOrder(key);
  AppendOrder(text);
}

std::uint8_t BrowseClass::SetSort(std::uint8_t order, std::uint8_t force) {
  if (order < 1 || order > orders_.size()) order = orders_.empty() ? 0 : 1;
  // Without listed orders the number is 0 before and after, even while an order text applies, so
  // the text has to be checked as well.
  const bool changed = order != order_ || !order_text_.empty();
  if (!changed && !force) return 0;
  order_ = order;
  restore_ = order;
  order_text_.clear();
  if (order != 0) {
    ApplyOrder(orders_[order - 1].key, orders_[order - 1].text);
    locator_ = orders_[order - 1].locator;
  }
  ResetQueue(1);
  return 1;
}

void BrowseClass::ResetSort(std::uint8_t force) { SetSort(chosen_, force); }

void BrowseClass::SetOrderText(std::string_view order_text) {
  // Only a listed order is remembered. After order 2, two order texts in a row still leave 2 to
  // return to, where the second would otherwise store 0.
  if (order_ != 0) restore_ = order_;
  order_ = 0;
  order_text_ = std::string(order_text);
  ApplyOrder({}, order_text_);
  ResetQueue(1);
}

void BrowseClass::RestoreSort() {
  order_text_.clear();
  // This only names the order to return to; the rows change when ResetSort is called afterwards.
  chosen_ = restore_;
}

void BrowseClass::SetLocatorFromSort() {
  std::string_view text = order_text_;
  if (order_ != 0 && order_ <= orders_.size()) text = orders_[order_ - 1].text;
  // The locator is the first sort term without its sign: "-Name,Code" gives "Name".
  text = Trim(text.substr(0, text.find(',')));
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  locator_ = std::string(Trim(text));
}

bool BrowseClass::ReadRow(BrowseRow& row) {
  while (Next() == 0) {
    // A record out of range ends the reading, while a filtered one is passed over and the next is
    // tried.
    const int verdict = ValidateRecord();
    if (verdict == record::OutOfRange) return false;
    if (verdict == record::Filtered) continue;
    // SetQueueRecord fills building_, so it is emptied and sized first; no value of the previous
    // row can carry over.
    building_ = {};
    building_.values.resize(columns_.size());
    SetQueueRecord();
    building_.record = Snapshot(*View());
    row = std::move(building_);
    return true;
  }
  return false;
}

void BrowseClass::ResetQueue(int) {
  if (defer_reads) {
    stale_ = true;
    if (*alive_ != this) alive_ = std::make_shared<BrowseClass*>(this);  // a copy's own
    if (window_ != nullptr && window_->Has(list_))
      window_->SetRowsPending(list_, [alive = std::weak_ptr<BrowseClass*>(alive_)] {
        if (const auto self = alive.lock()) (*self)->Fresh();
      });
    return;
  }
  ReadQueue();
}

void BrowseClass::Fresh() const {
  if (!stale_) return;
  // Through the window, which holds the fill: the rows come as it shows
  // them (translated, where its texts were meanwhile).
  if (window_ != nullptr && window_->Has(list_)) (void)window_->Rows(list_);
  // The rows are the list's state, read where a const look-up finds them owed.
  if (stale_) const_cast<BrowseClass*>(this)->ReadQueue();
}

void BrowseClass::ReadQueue() {
  // The flag drops before any reading because Fetch below calls Fresh, which would otherwise start
  // this read again.
  stale_ = false;
  rows_.clear();
  // Assuming the end first means that a missing view or a failed open leaves an empty list that
  // Fetch will not try to extend.
  at_end_ = true;
  if (View() != nullptr) {
    CloseToReopen();
    ApplyFilter();
    // The list reads the rows it shows, a page at a time.
    View()->FirstRows(static_cast<int>(page_rows));
    const int opened = Open();
    // The page size applies to this opening alone and is taken back before the view is used for
    // anything else.
    View()->FirstRows(0);
    if (opened == 0) {
      at_end_ = false;
      Fetch(1);
    }
  }
  // The selection is kept as a row number, not as a record: row 9 becomes 4 when four rows were
  // read, and 0 becomes 1 as soon as there are rows.
  selected_ = rows_.empty() ? 0 : std::clamp(selected_, 1, Rows());
  ShowRows();
}

void BrowseClass::Fetch(int direction) {
  Fresh();
  // Rows already read stay in memory, so going backwards needs no reading.
  if (direction < 0 || at_end_) return;
  // The new page is added to the rows held: with 20 rows and a page of 20, reading goes on to 40
  // or to the end of the view.
  const std::size_t until = rows_.size() + page_rows;
  while (rows_.size() < until) {
    BrowseRow row;
    if (!ReadRow(row)) {
      at_end_ = true;
      break;
    }
    rows_.push_back(std::move(row));
  }
  ShowRows();
}

void BrowseClass::SetQueueRecord() {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].ref.valid()) building_.values[i] = columns_[i].ref.Get();
}

std::string BrowseClass::RowText(const BrowseRow& row) const {
  std::string text;
  for (int c : shown_) {
    const auto& col = columns_[c - 1];
    const Value& v = row.values[c - 1];
    // The separator waits for some text, so a blank first column followed by A and B shows as "A |
    // B".
    if (!text.empty()) text += " | ";
    text += std::string(Clip(col.picture.empty() ? v.ToString() : Format(v, col.picture)));
  }
  return text;
}

void BrowseClass::ShowRows() {
  if (window_ == nullptr || !window_->Has(list_)) return;
  std::vector<std::string> texts;
  texts.reserve(rows_.size());
  for (const auto& r : rows_) texts.push_back(RowText(r));
  window_->SetRows(list_, std::move(texts));
  // The selection is set after the rows, so that it refers to the new ones.
  window_->SetProp(list_, ui::prop::Selected, selected_);
}

std::int32_t BrowseClass::QueueId() const {
  if (id_column_ == 0) return 0;
  const auto& ref = columns_[id_column_ - 1].ref;
  // A bound id column is read from the live buffer, so this is the id of the record there now,
  // which need not be the selected row's; RowId answers from the stored row.
  return static_cast<std::int32_t>(ref.valid() ? ref.Get().ToLong()
                                               : building_.values[id_column_ - 1].ToLong());
}

std::int32_t BrowseClass::RowId(int row) const {
  return id_column_ ? static_cast<std::int32_t>(Row(row).values[id_column_ - 1].ToLong()) : 0;
}

void BrowseClass::Select(int row) {
  Fresh();
  selected_ = rows_.empty() ? 0 : std::clamp(row, 1, Rows());
  if (window_ != nullptr && window_->Has(list_)) window_->SetProp(list_, ui::prop::Selected, selected_);
}

void BrowseClass::Load(const BrowseRow& row) {
  if (View() != nullptr) Restore(*View(), row.record);
}

void BrowseClass::UpdateViewRecord() {
  Fresh();
  // The record returns as it stood when the row was read; later changes to the file are not in it.
  if (selected_ >= 1 && selected_ <= Rows()) Load(rows_[selected_ - 1]);
}

void BrowseClass::RefreshRow(int row) {
  if (row < 1 || row > Rows()) return;
  // The values are worked out again from the row's stored record, not from the file. That record
  // also stays in the buffers, even when another row is selected.
  Load(rows_[row - 1]);
  building_ = {};
  building_.values.resize(columns_.size());
  SetQueueRecord();
  building_.record = std::move(rows_[row - 1].record);
  rows_[row - 1] = std::move(building_);
  ShowRows();
}

std::int64_t BrowseClass::ForEachRecord(const std::function<bool()>& step) {
  if (View() == nullptr) return 0;
  const std::int64_t visited = ReadKept(step);
  const int keep = selected_;  // Select keeps it within the rows read again
  // The walk used the list's own view and lost its place, so the list starts over from its first
  // page.
  ResetQueue(1);
  // Select calls Fresh, so the rows are read here even when reads are deferred.
  Select(keep);
  return visited;
}

void BrowseClass::TakeNewSelection() {
  if (window_ != nullptr && window_->Has(list_)) {
    const int row = static_cast<int>(window_->Prop(list_, ui::prop::Selected).ToLong());
    // A row number outside the list leaves the earlier selection standing, and its record is the
    // one loaded below.
    if (row >= 1 && row <= Rows()) selected_ = row;
  }
  if (ui::Keycode() == ui::key::Popup && popup_.GetItems() > 0) popup_.Ask();
  UpdateViewRecord();
}

int BrowseClass::TakeEvent() {
  if (ui::CurrentField() != list_ || list_ == 0) return 0;
  if (ui::CurrentEvent() != ui::event::NewSelection) return 0;
  TakeNewSelection();
  return 1;
}

// --- FileDropClass ---

FileDropClass::~FileDropClass() = default;

void FileDropClass::Init(ui::Window* window, int drop, data::View* view, std::string_view shown,
                         RelationManager* relation) {
  ViewManager::Init(view, relation);
  window_ = window;
  drop_ = drop;
  shown_ = std::string(shown);
}

void FileDropClass::Reset(std::uint8_t) {
  rows_.clear();
  texts_.clear();
  if (View() == nullptr) return;
  FieldRef ref;
  if (auto b = View()->Fields().Find(shown_)) ref = b->Ref();
  // Unlike the browse, the drop list reads all its kept records at once. Rows and texts grow
  // together, so the control's row number fits both.
  ReadKept([&] {
    rows_.push_back(Snapshot(*View()));
    texts_.emplace_back(Clip(ref.valid() ? ref.Get().ToString() : std::string()));
    return true;
  });
  // The selection is only ever lowered here: 0, nothing chosen, stays 0 instead of moving to the
  // first row.
  selected_ = std::min(selected_, Rows());
  if (window_ != nullptr && window_->Has(drop_)) window_->SetRows(drop_, texts_);
}

int FileDropClass::TakeEvent() {
  if (drop_ == 0 || ui::CurrentField() != drop_ || ui::CurrentEvent() != ui::event::NewSelection) return 0;
  const int row = window_ ? static_cast<int>(window_->Prop(drop_, ui::prop::Selected).ToLong()) : 0;
  if (row < 1 || row > Rows()) return 0;
  selected_ = row;
  Restore(*View(), rows_[row - 1]);
  return 1;
}

// --- ListFormatManager ---

void ListFormatManager::Init(std::string store, std::string list_id, BrowseClass* browse) {
  store_ = std::move(store);
  list_id_ = std::move(list_id);
  browse_ = browse;
  // The default format is whatever the browse shows at this moment, so its columns have to be set
  // up before this call.
  default_ = browse ? browse->Shown() : std::vector<int>{};
  current_.clear();
}

bool ListFormatManager::SelectFormat(std::string_view name, int mode) {
  if (browse_ == nullptr) return false;
  const std::string text = GetIni(list_id_, name, "", store_);
  if (text.empty()) {
    if (mode != 2) ui::Message("There is no list format named " + std::string(name) + ".", "List Formats");
    return false;
  }
  // The saved text lists column labels in display order: "Name,Code" shows Name first. Labels the
  // browse no longer has are skipped, and if none is left the list keeps its present columns.
  std::vector<int> columns;
  for (const auto& label : Split(text, ','))
    for (int c = 1; c <= browse_->Columns(); ++c)
      if (SameNoCase(browse_->ColumnLabel(c), Trim(label))) columns.push_back(c);
  if (columns.empty()) return false;
  browse_->ShowColumns(std::move(columns));
  current_ = std::string(name);
  return true;
}

bool ListFormatManager::SaveFormat(std::string_view name) {
  // The name becomes a key in the ini store, where brackets, an equals sign or a line break would
  // be read as structure.
  if (browse_ == nullptr || Trim(name).empty() || name.find_first_of("[]=\r\n") != std::string_view::npos)
    return false;
  std::string text;
  for (int c : browse_->Shown()) text += (text.empty() ? "" : ",") + browse_->ColumnLabel(c);
  if (!PutIni(list_id_, Trim(name), Value(text), store_)) return false;
  current_ = std::string(Trim(name));
  return true;
}

bool ListFormatManager::DeleteFormat(std::string_view name) {
  return EditIni(store_, [&](IniFile& f) { return f.Remove(list_id_, name); });
}

std::vector<std::string> ListFormatManager::Names() const { return IniFile::Load(store_).Keys(list_id_); }

namespace {
constexpr std::string_view kSaveEntry = "Save Format";
constexpr std::string_view kDefaultEntry = "Default Format";
}  // namespace

std::string ListFormatManager::TakeFormatMenu(std::size_t max) const {
  std::string text = std::string(kSaveEntry) + "|" + std::string(kDefaultEntry);
  const auto names = Names();
  if (!names.empty() && text.size() + 2 <= max) text += "|-";
  for (const auto& n : names)
    if (text.size() + 1 + n.size() <= max) text += "|" + n;
  // The two fixed entries take 26 characters, so a smaller limit gives a blank menu rather than a
  // cut one.
  return text.size() <= max ? text : std::string();
}

void ListFormatManager::SetMenuRange(int first, int last) {
  first_ = first;
  last_ = last;
}

bool ListFormatManager::TakeMenuChoice(int choice) {
  if (browse_ == nullptr || choice < first_ || choice > last_) return false;
  const int entry = choice - first_;  // 0 save, 1 default, 2 separator, then the names
  if (entry == 0) {
    auto name = ui::Session::Current().Choose("LISTFORMATNAME", list_id_);
    return name && SaveFormat(*name);
  }
  if (entry == 1) {
    browse_->ShowColumns(default_);
    current_.clear();
    return true;
  }
  const auto names = Names();
  // With the range starting at 5, choice 8 is entry 3 and so the first name. The names are read
  // from the store again, so they must not change between building the menu and this call.
  const int index = entry - 3;
  if (index < 0 || index >= static_cast<int>(names.size())) return false;
  return SelectFormat(names[index], 1);
}

// --- SortHeaderClass ---

void SortHeaderClass::ClickHeader(int column) {
  if (browse_ == nullptr || column < 1 || column > browse_->Columns()) return;
  // Clicks on one column go from ascending to descending to the restored order; a click on another
  // column starts again at ascending.
  clicks_ = column == column_ ? clicks_ % 3 + 1 : 1;
  column_ = column;
  const std::string& label = browse_->ColumnLabel(column);
  // A column without a label has no field to sort by, so clicking it restores the order just as a
  // third click does.
  if (clicks_ == 3 || label.empty()) {
    clicks_ = 0;
    column_ = 0;
    SetSortOrder({});
    return;
  }
  SetSortOrder((clicks_ == 2 ? "-" : "+") + label);
}

void SortHeaderClass::SetSortOrder(std::string_view order_text) {
  if (browse_ == nullptr) return;
  if (order_text.empty()) {
    browse_->RestoreSort();
    // The reset is forced because RestoreSort has already cleared the order text; with no listed
    // orders, SetSort would see no change and leave the rows unread.
    browse_->ResetSort(1);
  } else {
    browse_->SetOrderText(order_text);
  }
}

}  // namespace tv::classlib
