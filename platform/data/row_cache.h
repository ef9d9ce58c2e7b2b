#pragma once
// Whole rows an embedded-database connection decoded moments ago, kept by
// table and row id, so that a fetch by key of a row that has not changed
// since copies its record image instead of reading and decoding every column
// again. A document run fetches the same estimate, client, contact and
// currency rows over and over; listings walk their rows and never come here.
// While a document run asks for it (KeepReadsOver), rows read through a narrowed
// read are kept too, each image with the read that loaded it and given back
// to the same read only: the run reads each document with its print reads to
// print it and again once its PDF is written.
//
// The cache never answers a row that changed. It is emptied, in part or whole:
// - per table, for every row this connection inserts, updates or deletes
//   (SQLite's update hook);
// - whole, for any other write this connection runs (a statement that is not
//   one of a file's own row writes: raw SQL, schema changes, bulk deletes,
//   which the update hook may not report), for every rollback, and when rows
//   changed without the hook seeing them (a whole-table delete, a table
//   without row ids);
// - whole, when the database's data version moved for any reason other than
//   this connection's own commits (another connection or process wrote).
// Memory is bounded: the least recently used rows go first. Rows are kept
// packed (packed_image.h), and the budget bounds the bytes held.
// Beside the rows it keeps the row id each key's values found, forgotten with
// the rows of its table: a fetch made while the connection's read
// transaction is open already (SyncHeld) finds its row without asking the
// database which row that is.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/switched_off.h"

struct sqlite3;

namespace tv::data {

class Schema;

class RowCache {
 public:
  // A listing over years of rows fills it as one over a month does; a run of
  // documents raises it for its own rows (RowCacheHold).
  static constexpr std::size_t kDefaultBudget = std::size_t{1} << 20;

  RowCache() = default;
  RowCache(const RowCache&) = delete;
  RowCache& operator=(const RowCache&) = delete;

  // Watches the connection's writes, commits and rollbacks (its update,
  // commit and rollback hooks).
  void Attach(sqlite3* db);

  // The bytes of images kept at most; 0 keeps none (and fetches read every row).
  void SetBudget(std::size_t bytes);
  std::size_t Budget() const { return budget_; }
  bool Enabled() const { return budget_ > 0; }

  // Brings the cache up to date with what the connection sees: to be called
  // while a statement of the connection holds its read transaction open, so
  // that the data version read is that of the rows the statement reads.
  void Sync();
  // Sync, when the connection holds a read transaction open already (a
  // statement mid-walk, a transaction begun); false when it holds none, and
  // the kept row ids cannot be taken until a statement has opened one.
  bool SyncHeld();
  // The image kept for `row` of the schema's table, as `read` loaded it (null:
  // whole), unpacked into the cache's own room (good until the next Find);
  // null when none is kept.
  const std::byte* Find(const Schema& schema, std::int64_t row, const void* read = nullptr);
  // Keeps the image of a row just decoded whole, or through `read` (after a
  // Sync in the same read transaction). The read is held, so that its address
  // names it alone.
  void Keep(const std::shared_ptr<const Schema>& schema, std::int64_t row, std::span<const std::byte> image,
            std::shared_ptr<const void> read = nullptr);

  // The row id `question` (a key's number and values, as the fetch puts
  // them) found last through the schema's table and read, after a Sync in
  // the same read transaction; KeepRowOf keeps one just found.
  bool FindRowOf(const Schema& schema, const void* read, const std::string& question,
                 std::int64_t& row) const;
  void KeepRowOf(const std::shared_ptr<const Schema>& schema, const std::shared_ptr<const void>& read,
                 std::string question, std::int64_t row);

  // Fetches through a narrowed read of more than `columns` columns are kept
  // as well (a document run's, whose documents are read with their print
  // reads); kNoReads keeps none. A read of a few columns costs what looking
  // up its row id does, which the cache adds to every fetch it has not kept.
  static constexpr std::size_t kNoReads = SIZE_MAX;
  static constexpr std::size_t kFewColumns = 16;
  void KeepReadsOver(std::size_t columns) { reads_over_ = columns; }
  std::size_t ReadsKeptOver() const { return reads_over_; }

  // Every row of a table (any letter case) is forgotten.
  void TableChanged(const char* table);
  // Everything is forgotten.
  void Clear();

  std::size_t Rows() const { return lru_.size(); }
  // The bytes held by the rows kept (packed).
  std::size_t Bytes() const { return bytes_; }
  // Fetches answered from a kept row, since the connection opened.
  std::uint64_t Hits() const { return hits_; }

 private:
  static constexpr std::size_t kTables = 64;
  // Row ids kept by key values, per table and read, at most; past it they
  // are forgotten and kept afresh.
  static constexpr std::size_t kRowIdsPerTable = 4096;
  struct Table;
  struct Entry {
    Table* table;
    std::int64_t row;
    std::vector<std::byte> image;  // packed
  };
  // The rows kept of one schema and read (files of one table may read it
  // through different schemas and reads; each keeps its own images).
  struct Table {
    std::shared_ptr<const Schema> schema;  // held, so that its address names it alone
    std::shared_ptr<const void> read;      // the same; null: whole rows
    std::string name;                      // the table's name, lower-cased
    std::unordered_map<std::int64_t, std::list<Entry>::iterator> rows;
    std::unordered_map<std::string, std::int64_t> row_of;  // key values -> row id
  };
  Table* TableOf(const Schema& schema, const void* read) const;
  Table* MakeTable(const std::shared_ptr<const Schema>& schema, std::shared_ptr<const void> read);
  void Drop(std::list<Entry>::iterator it);
  void Committing();

  sqlite3* db_ = nullptr;
  std::size_t budget_ = SwitchedOff(Device::kRowCache) ? 0 : kDefaultBudget;
  std::size_t bytes_ = 0;
  std::size_t row_ids_ = 0;          // row ids kept by key values, in every table
  std::list<Entry> lru_;             // most recently used first
  std::vector<std::byte> unpacked_;  // the last row Find answered
  std::vector<std::byte> packing_;   // a row being packed
  std::vector<std::unique_ptr<Table>> tables_;
  // What the kept rows are up to date with: the data version and the
  // connection's changed rows the update hook did not report.
  bool synced_ = false;
  unsigned version_ = 0;
  std::int64_t unreported_ = 0;
  std::int64_t reported_ = 0;  // rows the update hook reported
  std::uint64_t hits_ = 0;
  std::size_t reads_over_ = kNoReads;
};

}  // namespace tv::data
