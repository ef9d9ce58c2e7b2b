// The record interface itself: a file opened on a database, its buffer and
// fields, a fetch by key (through the row cache or the run's fetch memo
// where one serves), and a row's columns decoded into the buffer.
#include "platform/data/file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/data/convert.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/file_internal.h"
#include "platform/data/memo_question.h"
#include "platform/data/packed_image.h"
#include "platform/data/row_cache.h"
#include "platform/data/sql_text.h"

namespace tv::data {

File::File(std::shared_ptr<const Schema> schema, std::span<std::byte> buffer)
    : schema_(std::move(schema)),
      buffer_(buffer),
      whole_(WholeRecordOf(schema_)),
      cache_(std::make_unique<StmtCache>()) {}

File::~File() { Close(); }

void File::Recall(std::span<const std::byte> image, std::int64_t row, std::shared_ptr<const ReadSet> read) {
  if (read && read == partial_ && image.size() >= schema_->size) {
    // The buffer holds a row read through the same set: its unread fields
    // are blank already, so a wide record costs only the fields it reads.
    for (const auto& [from, length] : read->kept)
      std::memcpy(buffer_.data() + from, image.data() + from, length);
  } else {
    std::memcpy(buffer_.data(), image.data(), std::min<std::size_t>(image.size(), schema_->size));
  }
  current_row_ = row;
  SetPartial(std::move(read));
  Remember(partial_);
  Done({});
}

pg::ReadMark File::Mark() const { return db_ ? db_->Mark({schema_->table}) : pg::ReadMark(); }

void File::Remember(const std::shared_ptr<const ReadSet>& read) {
  const std::size_t size = schema_->size;
  if (read && read == image_read_ && image_.size() == size) {
    for (const auto& [from, length] : read->kept)
      std::memcpy(image_.data() + from, buffer_.data() + from, length);
    return;
  }
  if (image_.size() != size) image_.assign(size, std::byte{0});
  if (read) {
    std::memcpy(image_.data(), buffer_.data(), size);
    for (const auto& run : read->blanks)
      std::memset(image_.data() + run.offset, std::to_integer<int>(run.value), run.length);
  } else {
    for (const auto& [from, length] : whole_->ranges)
      std::memcpy(image_.data() + from, buffer_.data() + from, length);
  }
  image_read_ = read;
}

// The statement that fetches by the first `n` components of key `key`,
// prepared once a file, a key, a length and a read set; null with `st` set
// when the server refused it.
Stmt* File::KeyFetchStatement(int key, std::size_t n, const std::shared_ptr<const ReadSet>& read,
                              Status& st) {
  auto& slot = cache_->fetch[(read ? read->serial : 0) << 32 | static_cast<std::uint64_t>(key) << 16 |
                             static_cast<std::uint64_t>(n)];
  if (!slot) {
    Status prepared;
    slot = db_->Prepare(KeyFetchSql(*db_, *schema_, read ? read->select : whole_->select, schema_->keys[key],
                                    n, CoveringIndex(key, n, read.get())),
                        prepared, true);
    if (!slot) st = In(*schema_, prepared);
  }
  return slot.get();
}

std::string File::CoveringIndex(int key, std::size_t n, const ReadSet* read) const {
  // In the database file, a fetch of a whole unique key that reads only
  // what the key's covering index holds reads the index alone: the query
  // planner would take the key's own index and then the wide row.
  if (db_->IsServer() || !read || n != schema_->keys[static_cast<std::size_t>(key)].components.size())
    return {};
  std::set<std::string> columns;
  std::string name = CoverIndexName(*schema_, key, nullptr, &columns);
  if (name.empty()) return {};
  for (const auto i : read->fields)
    for (const auto& c : schema_->fields[i].columns)
      if (!columns.count(c)) return {};
  return db_->HasIndex(name) ? name : std::string{};
}

Status File::Done(Status s) {
  last_ = s;
  return s;
}
FieldRef File::Field(int index, int element) const {
  FieldRef r;
  if (index < 0 || index >= static_cast<int>(schema_->fields.size())) return r;
  const auto& f = schema_->fields[index];
  if (element < 0 || element >= f.Elements()) return r;
  std::uint32_t off = f.offset + f.ElementSize() * static_cast<std::uint32_t>(element);
  if (off + f.ElementSize() > buffer_.size()) return r;
  r.addr = buffer_.data() + off;
  r.kind = KindOf(f.type);
  r.places = f.places;
  r.digits = f.digits;
  r.size = f.ElementSize();
  return r;
}
FieldRef File::Field(std::string_view label, int element) const { return Field(FindField(label), element); }

Status File::Open(std::shared_ptr<Database> db) {
  if (!db) return Done(Status::Of(Err::NotOpen, fmt::format("{}: no database", schema_->file)));
  if (buffer_.size() < schema_->size)
    return Done(
        Status::Of(Err::BadSchema, fmt::format("{}: the record buffer has {} bytes, the file needs {}",
                                               schema_->file, buffer_.size(), schema_->size)));
  if (db_.get() == db.get()) return Done({});
  Close();
  auto st = db->EnsureTable(*schema_);
  if (!st.ok()) return Done(st);
  db_ = std::move(db);
  db_->AddParking(this, [this] { Park(); });
  return Done({});
}

Status File::OpenBeside(const File& open) {
  if (!open.db_ || open.schema_ != schema_ || buffer_.size() < schema_->size) return Open(open.db_);
  if (db_.get() == open.db_.get()) return Done({});
  Close();
  db_ = open.db_;
  db_->AddParking(this, [this] { Park(); });
  return Done({});
}

void File::Park() {
  // The walk goes on after the row it last read, as when it turns round.
  if (!walk_ || walk_->sql || !walk_->started || !walk_->stmt) return;
  walk_->stmt->Reset();
  walk_->stmt = nullptr;
  walk_->started = false;
  walk_->inclusive = false;
}

void File::Close() {
  if (db_) db_->RemoveParking(this);
  if (walk_ && walk_->stmt) walk_->stmt->Reset();
  walk_.reset();
  cache_->Clear();
  db_.reset();
  current_row_ = 0;
  SetPartial(nullptr);
}
const std::vector<std::byte>& File::Blank() const {
  auto& blank = cache_->blank;
  if (blank.size() != schema_->size) {
    blank.assign(schema_->size, std::byte{0});
    for (const auto& f : schema_->fields)
      if (f.type == FieldType::String) std::memset(blank.data() + f.offset, ' ', f.size);
  }
  return blank;
}

void File::Clear() {
  SetPartial(nullptr);
  primed_.clear();
  std::memcpy(buffer_.data(), Blank().data(), schema_->size);
}

void File::ClearRead() {
  if (!partial_) return Clear();
  // The fields the set leaves unread are blank already.
  primed_.clear();
  const auto& blank = Blank();
  for (const auto& [from, length] : partial_->kept)
    std::memcpy(buffer_.data() + from, blank.data() + from, length);
  cleared_read_ = true;
}

Status File::DecodeRow(const Schema& schema, const ReadSet* read, std::size_t columns, Stmt& st,
                       std::vector<ColumnView>& views, std::byte* record, std::int64_t& row) {
  // The row's columns in one call to the driver, then decoded field by field.
  views.resize(1 + columns);
  st.Row(0, views);
  row = views[0].i;
  std::size_t col = 1;
  // The first column that does not fit its field, if any: the status is made
  // only then, not for every field of every row.
  Status result;
  auto load = [&](const FieldDef& f) -> bool {
    std::byte* p = record + f.offset;
    const int elements = f.Elements();
    const std::uint32_t step = f.ElementSize();
    for (int e = 0; e < elements; ++e, ++col) {
      const ColumnView& v = views[col];
      const Unfit why = DecodeElement(f, v, p + step * static_cast<std::uint32_t>(e));
      if (why != Unfit::None) {
        result = UnfitStatus(schema, f, e, row, v, why);
        return false;
      }
    }
    return true;
  };
  if (read) {
    for (auto i : read->fields)
      if (!load(schema.fields[i])) break;
  } else {
    for (const auto& f : schema.fields) {
      if (f.storage == Storage::None) continue;
      if (!load(f)) break;
    }
  }
  return result;
}

Status File::LoadRow(Stmt& st, const std::shared_ptr<const ReadSet>& read) {
  // The unread fields are blanked once; narrowed reads never touch them after.
  if (read && partial_ != read) BlankUnread(*read);
  std::int64_t row = 0;
  Status result = DecodeRow(*schema_, read.get(), read ? read->columns : whole_->columns, st, views_,
                            buffer_.data(), row);
  current_row_ = row;
  SetPartial(read);
  // A row that could not be loaded whole is not the current row: nothing may
  // write it back, and the buffer is left blank rather than half-loaded.
  if (!result.ok()) {
    Clear();
    current_row_ = 0;
  } else {
    Remember(read);
  }
  return result;
}

// The first row in key order whose first `n` key components equal what
// `bind` puts into parameters 1..n.
template <typename Binder>
Status File::FetchWith(int key, std::size_t n, const std::shared_ptr<const ReadSet>& read, Binder bind) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such key", schema_->file)));
  const auto& k = schema_->keys[key];
  n = std::min(n, k.components.size());
  if (RowCache* rows = db_->row_cache(); rows && rows->Enabled() && (!read || KeptThroughCache(*rows, *read)))
    return Done(FetchCached(*rows, key, n, read, bind));
  if (FetchMemo* memo = db_->fetch_memo(); memo && memo->Enabled())
    return Done(FetchMemoized(*memo, key, n, read, bind));
  Status prepared;
  Stmt* const slot = KeyFetchStatement(key, n, read, prepared);
  if (!slot) return Done(prepared);
  Stmt& st = *slot;
  st.Reset();
  const bool numeric = db_->IsServer();
  for (std::size_t i = 0; i < n; ++i)
    st.Bind(static_cast<int>(i + 1), bind(schema_->fields[k.components[i].field], i, numeric));
  Status stepped;
  Status result;
  if (st.Step(stepped))
    result = LoadRow(st, read);
  else if (stepped.ok())
    result = Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
  else
    result = In(*schema_, stepped);
  st.Reset();
  return Done(result);
}

// Whether a fetch through `read` goes through the row cache (a document
// run's wide reads: RowCache::KeepReadsOver; no read has kNoReads columns).
bool File::KeptThroughCache(const RowCache& rows, const ReadSet& read) {
  return read.columns > rows.ReadsKeptOver();
}

// The row cache's fetch: the key's statement finds the row id alone (the
// index answers it without reading the row), unless the cache kept the row id
// these values found and the read transaction it was found in, or one the
// cache has since seen nothing change in, is still open; a row kept at the
// current version, as the same read (or a whole read) loaded it, is copied,
// any other is read by its id, decoded and kept. Both run in one read
// transaction, so the row read is the row found.
template <typename Binder>
Status File::FetchCached(RowCache& rows, int key, std::size_t n, const std::shared_ptr<const ReadSet>& read,
                         Binder bind) {
  const auto& k = schema_->keys[key];
  auto& slot = cache_->fetch_id[static_cast<std::uint64_t>(key) << 16 | static_cast<std::uint64_t>(n)];
  if (!slot) {
    Status prepared;
    slot = db_->Prepare(KeyFetchSql(*db_, *schema_, "rowid", k, n), prepared, true);
    if (!slot) return In(*schema_, prepared);
  }
  Stmt& st = *slot;
  st.Reset();
  // The question the row id is kept by, as the fetch memo asks it: the key,
  // how much of it, the read, its values.
  std::string question = FetchQuestion(key, n, read ? read->serial : 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Cell value = bind(schema_->fields[k.components[i].field], i, false);
    QuestionValue(question, value);
    st.Bind(static_cast<int>(i + 1), value);
  }
  Status stepped;
  std::int64_t row = 0;
  if (!rows.SyncHeld() || !rows.FindRowOf(*schema_, read.get(), question, row)) {
    if (!st.Step(stepped)) {
      st.Reset();
      if (!stepped.ok()) return In(*schema_, stepped);
      return Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
    }
    row = st.Int(0);
    rows.Sync();
    rows.KeepRowOf(schema_, read, std::move(question), row);
  }
  Status result;
  if (const std::byte* image = rows.Find(*schema_, row, read.get())) {
    // As LoadRow leaves the buffer: the unread fields blank, the rest the row's.
    if (read && partial_ != read) BlankUnread(*read);
    for (const auto& [from, length] : read ? read->kept : whole_->ranges)
      std::memcpy(buffer_.data() + from, image + from, length);
    current_row_ = row;
    SetPartial(read);
    Remember(read);
  } else {
    std::unique_ptr<Stmt>& by_id = read ? cache_->by_id_read[read->serial] : cache_->by_id;
    if (!by_id) {
      Status prepared;
      by_id = db_->Prepare(fmt::format("SELECT {} FROM {} WHERE rowid = ?1",
                                       read ? read->select : whole_->select, Ident(schema_->table)),
                           prepared, true);
      if (!by_id) {
        st.Reset();
        return In(*schema_, prepared);
      }
    }
    Stmt& whole = *by_id;
    whole.Reset();
    whole.BindInt(1, row);
    if (whole.Step(stepped)) {
      result = LoadRow(whole, read);
      if (result.ok()) rows.Keep(schema_, row, {buffer_.data(), schema_->size}, read);
    } else if (stepped.ok()) {
      result = Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
    } else {
      result = In(*schema_, stepped);
    }
    whole.Reset();
  }
  st.Reset();
  return result;
}

// The memo's fetch on a server: the question is the key, the number of its
// values, the read set and the values as bound; an answer kept is put back
// as the row's load would leave the buffer, any other is asked of the server
// and kept (a row found, or none).
template <typename Binder>
Status File::FetchMemoized(FetchMemo& memo, int key, std::size_t n,
                           const std::shared_ptr<const ReadSet>& read, Binder bind) {
  const auto& k = schema_->keys[key];
  std::vector<Cell> cells;
  cells.reserve(n);
  std::string values;
  for (std::size_t i = 0; i < n; ++i) {
    cells.push_back(bind(schema_->fields[k.components[i].field], i, true));
    QuestionValue(values, cells.back());
  }
  const std::string question = FetchQuestion(key, n, read ? read->serial : 0) + values;
  memo.Sync();
  const FetchMemo::Answer* a = memo.Find(schema_->table, question);
  if (a && a->read != read) a = nullptr;
  // A narrowed read is answered by the whole row as well: its fields are
  // the row's, the rest blank, as the server's answer would leave them.
  if (!a && read && memo.HoldsWhole(schema_->table)) {
    a = memo.Find(schema_->table, FetchQuestion(key, n, 0) + values);
    if (a && a->read) a = nullptr;
  }
  if (a) {
    if (!a->found)
      return Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
    if (PutPacked(a->image, read)) {
      current_row_ = a->row;
      SetPartial(read);
      Remember(read);
      return {};
    }
  }
  Status prepared;
  Stmt* const slot = KeyFetchStatement(key, n, read, prepared);
  if (!slot) return prepared;
  Stmt& st = *slot;
  st.Reset();
  for (std::size_t i = 0; i < n; ++i) st.Bind(static_cast<int>(i + 1), cells[i]);
  Status stepped;
  Status result;
  FetchMemo::Answer answer;
  answer.read = read;
  answer.unique = k.unique && n == k.components.size();
  if (st.Step(stepped)) {
    result = LoadRow(st, read);
    if (result.ok()) {
      answer.found = true;
      answer.row = current_row_;
      PackImage({buffer_.data(), schema_->size}, answer.image);
    }
  } else if (stepped.ok()) {
    result = Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
  } else {
    result = In(*schema_, stepped);
  }
  st.Reset();
  // Kept only while nothing changed rows since the memo looked: a fetch
  // that ran inside a write's statement is asked again.
  if ((result.ok() || result.code == Err::NotFound) && memo.Enabled())
    if (memo.Stands()) memo.Keep(schema_->table, question, std::move(answer));
  return result;
}

Status File::Fetch(int key, std::span<const Value> values, const std::shared_ptr<const ReadSet>& read) {
  return FetchWith(
      key, values.size(), read ? read : run_read_,
      [&](const FieldDef& f, std::size_t i, bool numeric) { return EncodeValue(f, values[i], numeric); });
}

Status File::Fetch(int key) {
  // The key's values come from the buffer: a narrowed row that left one
  // of them out is completed first.
  if (!KeyRead(key))
    if (auto st = Complete(); !st.ok()) return Done(st);
  // Bound straight from the record's bytes: no conversion through a value.
  return FetchWith(key, std::numeric_limits<std::size_t>::max(), run_read_,
                   [&](const FieldDef& f, std::size_t, bool numeric) {
                     return EncodeElement(f, buffer_.data() + f.offset, numeric);
                   });
}

bool File::AskFetchAhead(int key) {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  if (const FetchMemo* memo = db_->fetch_memo(); memo && memo->Enabled()) return false;
  if (!KeyRead(key)) return false;
  // Fetch(key)'s statement, bound as it binds it.
  const auto& k = schema_->keys[key];
  Status prepared;
  Stmt* const st = KeyFetchStatement(key, k.components.size(), run_read_, prepared);
  if (!st) return false;
  st->Reset();
  for (std::size_t i = 0; i < k.components.size(); ++i) {
    const FieldDef& f = schema_->fields[k.components[i].field];
    st->Bind(static_cast<int>(i + 1), EncodeElement(f, buffer_.data() + f.offset, true));
  }
  const bool asked = st->AskAhead();
  st->Reset();
  return asked;
}

Status File::PutText(int field, std::string_view cp1252) {
  if (field < 0 || field >= static_cast<int>(schema_->fields.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such field", schema_->file)));
  const auto& f = schema_->fields[static_cast<std::size_t>(field)];
  if (f.type != FieldType::String && f.type != FieldType::CString)
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: {} is not a text field", schema_->file, f.name)));
  const std::size_t room = f.type == FieldType::CString ? (f.size ? f.size - 1 : 0) : f.size;
  if (f.type == FieldType::String) cp1252 = cp1252.substr(0, cp1252.find_last_not_of(' ') + 1);
  if (cp1252.size() > room || (f.type == FieldType::CString && cp1252.find('\0') != std::string_view::npos))
    return Done(Status::Of(Err::BadValue,
                           fmt::format("{} cannot hold a text of {} characters (at most {}): not written",
                                       f.label, cp1252.size(), room)));
  auto p = reinterpret_cast<char*>(buffer_.data() + f.offset);
  std::memcpy(p, cp1252.data(), cp1252.size());
  std::memset(p + cp1252.size(), f.type == FieldType::CString ? 0 : ' ', f.size - cp1252.size());
  return Done({});
}

}  // namespace tv::data
