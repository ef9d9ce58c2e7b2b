// Read sets: the fields a narrowed read loads (File::ReadSetFor), the rows
// read through one kept in short and put back (KeepRead, RecallKept), and
// a narrowed row completed from the database (Complete).
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/unread.h"
#include "platform/data/convert.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/packed_image.h"

namespace tv::data {

namespace {

// What a narrowed read leaves in a field it does not load: the unread mark,
// so that a read of it stops the run rather than read a blank (a field of
// one byte, whose every value a record may hold, keeps its blank). Marking
// costs what blanking did: the same bytes are filled either way.
std::byte UnreadFill(const FieldDef& f) {
  static const bool marked = [] {
    SetUnreadMarked(true);
    return UnreadMarked();
  }();
  if (marked && f.size >= 2) return std::byte{kUnreadByte};
  return f.type == FieldType::String ? std::byte{' '} : std::byte{0};
}

// Whether the field still holds what a narrowed read left in it.
bool StillUnread(const FieldDef& f, const std::byte* p) {
  const std::byte fill = UnreadFill(f);
  for (std::uint32_t i = 0; i < f.size; ++i)
    if (p[i] != fill) return false;
  return true;
}

// The runs of marked bytes in a record's byte mask, as (offset, length).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Runs(const std::vector<char>& mask) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (std::size_t b = 0; b < mask.size();) {
    if (!mask[b]) {
      ++b;
      continue;
    }
    std::size_t e = b;
    while (e < mask.size() && mask[e]) ++e;
    runs.emplace_back(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e - b));
    b = e;
  }
  return runs;
}

}  // namespace

std::shared_ptr<const File::WholeRecord> File::WholeRecordOf(const std::shared_ptr<const Schema>& schema) {
  auto whole = std::make_shared<WholeRecord>();
  whole->select = "rowid";
  for (const auto& f : schema->fields)
    for (const auto& c : f.columns) whole->select += ", " + Ident(c);
  for (const auto& f : schema->fields)
    if (f.storage != Storage::None) whole->columns += f.Elements();
  // The bytes a whole row's load writes: those of the stored fields, merged.
  std::vector<char> stored(schema->size, 0);
  for (const auto& f : schema->fields)
    if (f.storage != Storage::None)
      std::fill(stored.begin() + std::min<std::size_t>(f.offset, schema->size),
                stored.begin() + std::min<std::size_t>(std::size_t{f.offset} + f.size, schema->size), 1);
  whole->ranges = Runs(stored);
  return whole;
}

void File::KeepRead(const ReadSet& read, std::vector<std::byte>& out) const {
  KeepReadOf(buffer_.data(), read, out);
}

void File::KeepReadOf(const std::byte* record, const ReadSet& read, std::vector<std::byte>& out) {
  // Appended range by range: a wide record's kept bytes are not zeroed first.
  out.clear();
  out.reserve(KeptLength(read));
  for (const auto& [from, length] : read.kept) out.insert(out.end(), record + from, record + from + length);
}

bool File::RecallKept(std::span<const std::byte> kept, std::int64_t row,
                      const std::shared_ptr<const ReadSet>& read) {
  if (!read || kept.size() != KeptLength(*read)) return false;
  // The unread fields blank, as a read through the set leaves them.
  if (partial_ != read) BlankUnread(*read);
  const std::byte* at = kept.data();
  for (const auto& [from, length] : read->kept) {
    std::memcpy(buffer_.data() + from, at, length);
    at += length;
  }
  current_row_ = row;
  SetPartial(read);
  Remember(partial_);
  Done({});
  return true;
}

bool File::KeptAt(const ReadSet& read, const FieldRef& field, std::size_t& at, std::size_t& size) const {
  const auto* base = buffer_.data();
  const auto* addr = static_cast<const std::byte*>(field.addr);
  if (!field.valid() || addr < base || addr + field.size > base + schema_->size) return false;
  const auto offset = static_cast<std::size_t>(addr - base);
  size = KeptLength(read);
  std::size_t before = 0;  // the kept bytes of the ranges before this one
  for (const auto& [from, length] : read.kept) {
    if (offset >= from && offset + field.size <= std::size_t{from} + length) {
      at = before + (offset - from);
      return true;
    }
    before += length;
  }
  return false;
}

void File::LeaveUnread(const ReadSet& read, std::span<std::byte> image) const {
  if (image.size() < schema_->size) return;
  for (const auto& run : read.blanks)
    std::memset(image.data() + run.offset, std::to_integer<int>(run.value), run.length);
}

bool File::ImageOfKept(std::span<const std::byte> kept, const ReadSet& read,
                       std::span<std::byte> image) const {
  if (kept.size() != KeptLength(read) || image.size() < schema_->size) return false;
  for (const auto& run : read.blanks)
    std::memset(image.data() + run.offset, std::to_integer<int>(run.value), run.length);
  const std::byte* at = kept.data();
  for (const auto& [from, length] : read.kept) {
    std::memcpy(image.data() + from, at, length);
    at += length;
  }
  return true;
}

namespace {

std::atomic<bool>& WholeReads() {
  static std::atomic<bool> forced{std::getenv("TOLVAN_WHOLE_RECORDS") != nullptr};
  return forced;
}

}  // namespace

bool WholeReadsForced() { return WholeReads().load(std::memory_order_relaxed); }

void ForceWholeReads(bool whole) { WholeReads().store(whole); }

namespace {

// The read sets made, by their schema and fields, while anything holds
// them: a read of the same fields asked again (a document run's check of
// its tagged documents, then its first window's read) is the same set, so
// that the fetch memo's answers and the prepared statements of one serve
// the other.
struct ReadSets {
  struct Made {
    std::weak_ptr<const Schema> schema;
    std::weak_ptr<const ReadSet> set;
  };
  std::mutex mutex;
  std::map<std::pair<const Schema*, std::vector<std::uint16_t>>, Made> made;
  std::size_t swept_at = 64;
};
ReadSets& MadeReadSets() {
  static ReadSets sets;
  return sets;
}

}  // namespace

void File::MarkCovered(std::span<const FieldRef> used, std::vector<bool>& wanted) const {
  const std::byte* base = buffer_.data();
  for (const auto& r : used) {
    auto p = static_cast<const std::byte*>(r.addr);
    if (!r.valid() || p < base || p >= base + schema_->size) continue;
    const std::size_t from = static_cast<std::size_t>(p - base),
                      to = from + std::max<std::uint32_t>(r.size, 1);
    for (std::size_t i = 0; i < schema_->fields.size(); ++i) {
      const auto& f = schema_->fields[i];
      if (f.offset < to && from < f.offset + f.size) wanted[i] = true;
    }
  }
}

std::shared_ptr<const ReadSet> File::ReadSetFor(std::span<const FieldRef> used) const {
  std::vector<bool> wanted(schema_->fields.size(), WholeReadsForced());
  for (const auto& c : schema_->PrimaryKey().components) wanted[c.field] = true;
  MarkCovered(used, wanted);
  return ReadSetOf(wanted);
}

std::shared_ptr<const ReadSet> File::ReadSetOf(const std::vector<bool>& wanted) const {
  static std::atomic<std::uint64_t> serials{0};
  std::vector<std::uint16_t> fields;
  for (std::size_t i = 0; i < schema_->fields.size(); ++i)
    if (wanted[i] && schema_->fields[i].storage != Storage::None)
      fields.push_back(static_cast<std::uint16_t>(i));
  ReadSets& sets = MadeReadSets();
  std::lock_guard lock(sets.mutex);
  auto [made, fresh] = sets.made.try_emplace({schema_.get(), std::move(fields)});
  if (!fresh)
    if (auto held = made->second.set.lock(); held && made->second.schema.lock() == schema_) return held;
  // Sets no one holds any longer go once the map has doubled since they were last swept.
  if (sets.made.size() >= sets.swept_at * 2) {
    std::erase_if(sets.made, [&](const auto& m) { return &m != &*made && m.second.set.expired(); });
    sets.swept_at = std::max<std::size_t>(64, sets.made.size());
  }
  auto set = std::make_shared<ReadSet>();
  set->serial = ++serials;
  made->second = {schema_, set};
  set->select = "rowid";
  for (std::size_t i = 0; i < schema_->fields.size(); ++i) {
    const auto& f = schema_->fields[i];
    if (f.storage == Storage::None) continue;
    (wanted[i] ? set->fields : set->unread).push_back(static_cast<std::uint16_t>(i));
    if (wanted[i]) set->columns += f.Elements();
    if (wanted[i])
      for (const auto& c : f.columns) set->select += ", " + Ident(c);
  }
  std::vector<char> copied(schema_->size, 1);
  auto mark = [&](std::uint16_t i, char on) {
    const auto& f = schema_->fields[i];
    const std::size_t from = std::min<std::size_t>(f.offset, schema_->size);
    std::fill(copied.begin() + from, copied.begin() + std::min<std::size_t>(from + f.size, schema_->size),
              on);
  };
  for (auto i : set->unread) mark(i, 0);
  for (auto i : set->fields) mark(i, 1);
  set->kept = Runs(copied);
  std::fill(copied.begin(), copied.end(), 0);
  for (auto i : set->fields) mark(i, 1);
  set->loads = Runs(copied);
  std::vector<ReadSet::Fill> fills;
  for (auto i : set->unread) {
    const auto& f = schema_->fields[i];
    fills.push_back({f.offset, f.size, UnreadFill(f)});
  }
  std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  for (const auto& f : fills) {
    auto& runs = set->blanks;
    if (!runs.empty() && runs.back().value == f.value && runs.back().offset + runs.back().length == f.offset)
      runs.back().length += f.length;
    else
      runs.push_back(f);
  }
  return set;
}

// A kept row's image into the buffer: the read set's fields (the rest blank,
// as a narrowed read leaves them), or every stored field.
void File::TakeImage(const std::vector<std::byte>& image, const std::shared_ptr<const ReadSet>& read) {
  if (read) {
    if (partial_ != read) BlankUnread(*read);
    for (const auto i : read->fields) {
      const FieldDef& f = schema_->fields[i];
      const std::size_t length = static_cast<std::size_t>(f.ElementSize()) * f.Elements();
      std::memcpy(buffer_.data() + f.offset, image.data() + f.offset, length);
    }
  } else {
    for (const auto& [from, length] : whole_->ranges)
      std::memcpy(buffer_.data() + from, image.data() + from, length);
  }
}

bool File::PutPacked(std::span<const std::byte> packed, const std::shared_ptr<const ReadSet>& read) {
  if (read && partial_ != read) BlankUnread(*read);
  return UnpackRanges(packed, {buffer_.data(), schema_->size}, read ? read->loads : whole_->ranges);
}

void File::BlankUnread(const ReadSet& read) {
  for (const auto& run : read.blanks)
    std::memset(buffer_.data() + run.offset, std::to_integer<int>(run.value), run.length);
}

Status File::Complete() {
  if (!partial_) return {};
  if (!db_) return Status::Of(Err::NotOpen, schema_->file);
  const std::shared_ptr<const ReadSet> read = partial_;
  if (read->unread.empty() || current_row_ == 0 || cleared_read_) {
    // No row to load them from: the unread fields are the blank record's
    // (one set since the read keeps its value).
    const auto& blank = Blank();
    for (const auto i : read->unread) {
      const FieldDef& f = schema_->fields[i];
      if (StillUnread(f, buffer_.data() + f.offset))
        std::memcpy(buffer_.data() + f.offset, blank.data() + f.offset, f.size);
    }
    SetPartial(nullptr);
    return {};
  }
  Status result = LoadUnread(read->unread);
  if (result.ok()) {
    image_read_.reset();
    SetPartial(nullptr);
  }
  return result;
}

Status File::Complete(std::span<const FieldRef> used) {
  if (!partial_ || current_row_ == 0 || cleared_read_) return {};
  if (!db_) return Status::Of(Err::NotOpen, schema_->file);
  const std::shared_ptr<const ReadSet> read = partial_;
  std::vector<bool> wanted(schema_->fields.size(), false);
  MarkCovered(used, wanted);
  std::vector<std::uint16_t> missing;
  for (const auto i : read->unread)
    if (wanted[i]) missing.push_back(i);
  if (missing.empty()) return {};
  for (const auto i : read->fields) wanted[i] = true;
  std::shared_ptr<const ReadSet> held = ReadSetOf(wanted);
  const bool image_of_read = image_read_ == read;
  Status result = LoadUnread(missing);
  if (!result.ok()) return result;
  if (held->unread.empty()) {
    image_read_.reset();
    SetPartial(nullptr);
  } else {
    // The image, taken through the old read, holds the new one's fields.
    if (image_of_read) image_read_ = held;
    SetPartial(std::move(held));
  }
  return result;
}

Status File::LoadUnread(std::span<const std::uint16_t> fields) {
  std::string sql = "SELECT rowid";
  for (auto i : fields)
    for (const auto& c : schema_->fields[i].columns) sql += ", " + Ident(c);
  sql += fmt::format(" FROM {} WHERE rowid = ?1", Ident(schema_->table));
  Status prepared;
  Stmt* st = cache_->Get(*db_, sql, prepared);
  if (!st) return In(*schema_, prepared);
  st->BindInt(1, current_row_);
  Status stepped;
  Status result;
  if (st->Step(stepped)) {
    // Loaded beside the buffer, so that a field set since the read keeps its value.
    std::vector<std::byte> row(buffer_.begin(), buffer_.begin() + schema_->size);
    int col = 1;
    for (auto i : fields) {
      const auto& f = schema_->fields[i];
      for (int e = 0; e < f.Elements() && result.ok(); ++e, ++col) {
        ColumnView v = st->Column(col);
        Unfit why = DecodeElement(f, v, row.data() + f.offset + f.ElementSize() * e);
        if (why != Unfit::None) result = UnfitStatus(*schema_, f, e, current_row_, v, why);
      }
      if (!result.ok()) break;
    }
    if (result.ok()) {
      if (image_.size() != schema_->size) Remember(partial_);
      for (auto i : fields) {
        const auto& f = schema_->fields[i];
        if (StillUnread(f, buffer_.data() + f.offset))
          std::memcpy(buffer_.data() + f.offset, row.data() + f.offset, f.size);
        // The image holds the row as stored: a field set since the read is a change.
        std::memcpy(image_.data() + f.offset, row.data() + f.offset, f.size);
      }
    }
  } else if (stepped.ok()) {
    result = Status::Of(Err::NotAvailable,
                        fmt::format("{}: the record was deleted by another user", schema_->file));
  } else {
    result = In(*schema_, stepped);
  }
  st->Reset();
  return result;
}

bool File::SetRunRead(std::shared_ptr<const ReadSet> read) {
  if (read == run_read_ || (read && run_read_ && read->fields == run_read_->fields)) return false;
  run_read_ = std::move(read);
  return true;
}

bool File::KeyRead(int key) const {
  if (!partial_ || key < 0 || key >= static_cast<int>(schema_->keys.size())) return partial_ == nullptr;
  const auto& fields = partial_->fields;
  for (const auto& c : schema_->keys[static_cast<std::size_t>(key)].components)
    if (!std::binary_search(fields.begin(), fields.end(), static_cast<std::uint16_t>(c.field))) return false;
  return true;
}

}  // namespace tv::data
