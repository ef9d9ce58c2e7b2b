/*
 * Keeps packed row images and found row ids for one SQLite connection, and forgets them when the
 * data they came from may have changed. The hooks set by Attach report this connection's own
 * writes, commits and rollbacks; Sync catches the rest by comparing the data version and the count
 * of unreported changes with the last ones seen. Lookups and keeps do nothing until a Sync has set
 * synced_, which Clear takes back. Images of all tables share one list in order of use, bounded by
 * budget_, with each table's map pointing into it; row ids are bounded by number instead.
 */
#include "platform/data/row_cache.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/data/packed_image.h"
#include "platform/data/schema.h"

namespace tv::data {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

unsigned DataVersion(sqlite3* db, bool& ok) {
  unsigned v = 0;
  ok = sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v) == SQLITE_OK;
  return v;
}

}  // namespace

void RowCache::Attach(sqlite3* db) {
  db_ = db;
  // A connection has one hook of each kind, so these replace any set before, and `this` must stay
  // valid as long as they can fire.
  sqlite3_update_hook(
      db,
      [](void* self, int, const char*, const char* table, sqlite3_int64) {
        auto* c = static_cast<RowCache*>(self);
        // Counted even when nothing is kept, since Sync sets this against SQLite's own total.
        ++c->reported_;
        c->TableChanged(table);
      },
      this);
  sqlite3_rollback_hook(
      db, [](void* self) { static_cast<RowCache*>(self)->Clear(); }, this);
  sqlite3_commit_hook(
      db,
      [](void* self) {
        static_cast<RowCache*>(self)->Committing();
        // Any other value would turn the commit into a rollback.
        return 0;
      },
      this);
}

void RowCache::SetBudget(std::size_t bytes) {
  budget_ = SwitchedOff(Device::kRowCache) ? 0 : bytes;
  while (bytes_ > budget_ && !lru_.empty()) Drop(std::prev(lru_.end()));
}

void RowCache::Sync() {
  if (!db_) return;
  bool ok = false;
  const unsigned version = DataVersion(db_, ok);
  // With 10 changes in total and 8 reported this is 2. A reported update makes them 11 and 9,
  // still 2; a whole-table delete of 5 rows the hook does not see makes it 7, and the cache is
  // cleared.
  const std::int64_t unreported = sqlite3_total_changes64(db_) - reported_;
  if (!ok) {
    Clear();
    return;
  }
  if (!synced_ || version != version_ || unreported != unreported_) {
    // Clear resets synced_, so it has to run before the new state is set.
    Clear();
    synced_ = true;
    version_ = version;
    unreported_ = unreported;
  }
}

bool RowCache::SyncHeld() {
  if (!db_ || sqlite3_txn_state(db_, "main") < SQLITE_TXN_READ) return false;
  Sync();
  return synced_;
}

// Called as this connection commits, with its write transaction still open:
// the data version is then that of the transaction's start. A version that
// moved since the last Sync means another connection wrote before this
// transaction began. The commit itself moves the version by one; what it
// wrote the hooks have already made the cache forget.
void RowCache::Committing() {
  if (!synced_) return;
  bool ok = false;
  const unsigned version = DataVersion(db_, ok);
  if (!ok || version != version_) {
    Clear();
    return;
  }
  // In step at 7, the next Sync expects 8; if another connection has committed as well it reads 9
  // and clears. A wrong guess costs only a refill.
  version_ = version + 1;
}

RowCache::Table* RowCache::TableOf(const Schema& schema, const void* read) const {
  for (auto& t : tables_)
    if (t->schema.get() == &schema && t->read.get() == read) return t.get();
  return nullptr;
}

RowCache::Table* RowCache::MakeTable(const std::shared_ptr<const Schema>& schema,
                                     std::shared_ptr<const void> read) {
  // Schemas that hold no rows are let go once there are many.
  if (tables_.size() >= kTables)
    std::erase_if(tables_, [&](const std::unique_ptr<Table>& x) {
      // Entries in lru_ point to their table, so one with rows must stay. kTables is thus where
      // tidying starts, not a hard limit.
      if (!x->rows.empty()) return false;
      row_ids_ -= x->row_of.size();
      return true;
    });
  // Each table is allocated apart, so pointers to it hold when the vector grows.
  tables_.push_back(std::make_unique<Table>());
  Table* t = tables_.back().get();
  t->schema = schema;
  t->read = std::move(read);
  t->name = Lower(schema->table);
  return t;
}

bool RowCache::FindRowOf(const Schema& schema, const void* read, const std::string& question,
                         std::int64_t& row) const {
  if (!synced_ || row_ids_ == 0) return false;
  const Table* t = TableOf(schema, read);
  if (!t) return false;
  const auto it = t->row_of.find(question);
  if (it == t->row_of.end()) return false;
  row = it->second;
  return true;
}

void RowCache::KeepRowOf(const std::shared_ptr<const Schema>& schema, const std::shared_ptr<const void>& read,
                         std::string question, std::int64_t row) {
  if (!synced_ || !schema) return;
  Table* t = TableOf(*schema, read.get());
  if (!t) t = MakeTable(schema, read);
  // No order of use is kept for row ids, so a full map is emptied whole.
  if (t->row_of.size() >= kRowIdsPerTable) {
    row_ids_ -= t->row_of.size();
    t->row_of.clear();
  }
  // `second` is false when an id is replaced, which leaves the count as it was.
  if (t->row_of.insert_or_assign(std::move(question), row).second) ++row_ids_;
}

const std::byte* RowCache::Find(const Schema& schema, std::int64_t row, const void* read) {
  if (!synced_ || lru_.empty()) return nullptr;
  Table* t = TableOf(schema, read);
  if (!t) return nullptr;
  auto it = t->rows.find(row);
  if (it == t->rows.end()) return nullptr;
  unpacked_.resize(schema.size);
  // An image that does not unpack is dropped and counts as not found.
  if (!UnpackImage(it->second->image, unpacked_)) {
    Drop(it->second);
    return nullptr;
  }
  // Splicing moves the entry without invalidating the iterator the table's map holds.
  lru_.splice(lru_.begin(), lru_, it->second);
  ++hits_;
  return unpacked_.data();
}

void RowCache::Keep(const std::shared_ptr<const Schema>& schema, std::int64_t row,
                    std::span<const std::byte> image, std::shared_ptr<const void> read) {
  if (!synced_ || !schema) return;
  // Packed first because the budget counts packed bytes: at the default of 1 MiB, an image over
  // 262,144 bytes is not kept.
  PackImage(image, packing_);
  // A row worth more than a quarter of the budget would push out most of the rest.
  if (packing_.size() > budget_ / 4) return;
  Table* t = TableOf(*schema, read.get());
  if (!t) t = MakeTable(schema, std::move(read));
  // The old image must go first: emplace would not replace its map entry, and its bytes would
  // still count when room is made.
  if (auto it = t->rows.find(row); it != t->rows.end()) Drop(it->second);
  // The least recently used rows make room.
  while (!lru_.empty() && bytes_ + packing_.size() > budget_) Drop(std::prev(lru_.end()));
  lru_.push_front(Entry{t, row, {packing_.begin(), packing_.end()}});
  t->rows.emplace(row, lru_.begin());
  bytes_ += packing_.size();
}

// The iterator is taken by value, since callers pass the one stored in the map node erased here.
// The list entry goes last, as the lines before read it.
void RowCache::Drop(std::list<Entry>::iterator it) {
  bytes_ -= it->image.size();
  it->table->rows.erase(it->row);
  lru_.erase(it);
}

void RowCache::TableChanged(const char* table) {
  if ((lru_.empty() && row_ids_ == 0) || !table) return;
  // Several tables can share a name, one for each schema and read, so the loop does not stop at
  // the first match.
  for (auto& t : tables_) {
    if ((t->rows.empty() && t->row_of.empty()) || sqlite3_stricmp(t->name.c_str(), table) != 0) continue;
    for (auto& [row, it] : t->rows) {
      bytes_ -= it->image.size();
      // Drop would erase from the map being walked, so the list entries go here and the map is
      // cleared after.
      lru_.erase(it);
    }
    t->rows.clear();
    row_ids_ -= t->row_of.size();
    t->row_of.clear();
  }
}

void RowCache::Clear() {
  // Reset even when nothing is held, so that nothing is kept before the next Sync.
  synced_ = false;
  if (lru_.empty() && row_ids_ == 0) return;
  lru_.clear();
  for (auto& t : tables_) {
    t->rows.clear();
    t->row_of.clear();
  }
  bytes_ = 0;
  row_ids_ = 0;
}

}  // namespace tv::data
