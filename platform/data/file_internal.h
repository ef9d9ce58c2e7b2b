#pragma once
// What the sources of File (file.cpp, read_set.cpp, key_walk.cpp, scan.cpp
// and the rest) share and no caller sees: names as SQL, arrays of whole
// numbers, the read set's own form, the file's statements, a key walk's
// state, and a write's word to the fetch memo.
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/row_cache.h"

namespace tv::data {

// Names as both drivers take them: quoted, in lower case (the embedded
// database matches names without regard to case; the server's unquoted
// names fold to lower case, so statements written by hand find them).
inline std::string Ident(std::string_view name) { return pg::Ident(name); }

// A whole number added to the text of an array of them begun with "{", as
// the server reads one bound in a statement (closed with "}"); a number
// needs none of the quoting AppendArrayElement gives other values.
inline void AppendElement(std::string& array, std::int64_t v) {
  if (array.size() > 1) array += ',';
  array += std::to_string(v);
}
// A key's whole-number values as the bytes a fetch of many keys finds its
// answers by: a key of one component fits a short string's own room.
inline void KeyTuple(std::span<const std::int64_t> values, std::string& tuple) {
  tuple.assign(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}
// Whole numbers as the text of an array of them: {1,2,3}.
inline std::string BigintArray(std::span<const std::int64_t> values) {
  std::string array = "{";
  for (const std::int64_t v : values) AppendElement(array, v);
  return array + '}';
}

// A key walk's batches on a server: a few rows first (a document's lines),
// then four times as many each time, up to a listing's page of rows.
constexpr int kWalkFirst = 16;
constexpr int kWalkGrowth = 4;
constexpr int kWalkLargest = 4096;

inline Status In(const Schema& s, const Status& st) {
  if (st.ok()) return st;
  Status in = Status::Of(st.code, fmt::format("{}: {}", s.file, st.message));
  in.again = st.again;
  return in;
}

// A file's own write on a server: the connection's change log is told its
// table (read_mark.h), and the fetch memo forgets that table's rows alone
// (fetch_memo.h).
class MemoWrite {
 public:
  MemoWrite(Database& db, const std::string& table, std::int64_t row = 0)
      : memo_(db.fetch_memo()), conn_(db.server()), table_(table), before_(db.Mark()) {
    if (row) rows_.push_back(row);
    if (memo_) memo_->Sync();
  }
  // One write of these rows.
  MemoWrite(Database& db, const std::string& table, std::span<const std::int64_t> rows)
      : MemoWrite(db, table) {
    rows_.assign(rows.begin(), rows.end());
  }
  ~MemoWrite() {
    if (conn_) conn_->WroteTable(table_, before_);
    if (memo_) memo_->Wrote(table_, rows_);
  }
  MemoWrite(const MemoWrite&) = delete;
  MemoWrite& operator=(const MemoWrite&) = delete;

 private:
  FetchMemo* memo_;
  pg::Connection* conn_;
  const std::string& table_;
  std::vector<std::int64_t> rows_;  // the rows written; none: any
  pg::ReadMark before_;
};

class ReadSet {
 public:
  std::vector<std::uint16_t> fields;  // stored fields that load, in schema order
  std::vector<std::uint16_t> unread;  // stored fields left blank
  std::string select;                 // "rowid, col, ..." of `fields`
  std::size_t columns = 0;            // the stored elements of `fields`: the columns after rowid
  std::uint64_t serial = 0;           // tells read sets apart in statement caches
  // The buffer's byte ranges (offset, length) other than the unread fields':
  // all a recalled row must copy over a row read through the same set.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
  // The loaded fields' bytes, merged: what a kept image of a row read
  // through the set puts back (File::PutPacked).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> loads;
  // The unread fields' bytes as runs of one fill (blanks for STRING, zeros
  // for the rest): what blanking them writes, a run at a time.
  struct Fill {
    std::uint32_t offset, length;
    std::byte value;
  };
  std::vector<Fill> blanks;
};

// Scan statements by their text, prepared once per connection: a child view
// opens its scans again for every parent row, and preparing costs more than
// the few rows each such scan reads. A statement is lent to one scan at a
// time; a file closed in between (a new generation) takes none back.
struct ScanStatements {
  static constexpr std::size_t kIdlePerText = 4;
  std::unordered_map<std::string, std::vector<std::unique_ptr<Stmt>>> idle;
  std::uint64_t generation = 0;
  void Clear() { idle.clear(); }
};

// The next number carried, the transaction whose locks it was taken under
// (pg::Connection::Transactions) and a mark of the file's table then: it is
// carried while the mark stands by the rule of pg/read_mark.h.
struct AutoNumber {
  std::int64_t next = 0;
  std::uint64_t transaction = 0;
  pg::ReadMark mark;
};

struct File::StmtCache {
  std::unordered_map<std::string, std::unique_ptr<Stmt>> map;
  std::shared_ptr<ScanStatements> scans = std::make_shared<ScanStatements>();
  // Fetches by read set, key and number of bound components: a join fetches
  // once per row, so its statement is found without building its text again.
  std::unordered_map<std::uint64_t, std::unique_ptr<Stmt>> fetch;
  // Fetches through the row cache: by key and number of bound components,
  // the row id alone; and the whole row by its id.
  std::unordered_map<std::uint64_t, std::unique_ptr<Stmt>> fetch_id;
  std::unique_ptr<Stmt> by_id;
  // The same through a narrowed read, by the read's serial.
  std::unordered_map<std::uint64_t, std::unique_ptr<Stmt>> by_id_read;
  // Key walks by key, direction and kind of start: a document run starts
  // many short walks (a quote's sections, its workings ...) on the same key.
  // A file has one walk at a time, so the walk borrows its statement.
  std::unordered_map<std::uint64_t, std::unique_ptr<Stmt>> walk;
  std::string insert_sql;  // built on first use
  // The next number of a key numbered on its own, carried from this file's
  // last insert in the run's transaction (Insert); 0: none.
  AutoNumber auto_number;
  // The blank record, made on the first Clear: an outer join clears its
  // buffer for every row that has no match.
  std::vector<std::byte> blank;
  // Prefetches' statements sent ahead (PrefetchAhead), oldest first: each
  // answer stands by pg/pending.h's rule, with a mark of the file's table.
  struct Sent {
    ManyAhead plan;
  };
  std::vector<Sent> sent;

  void Clear() {
    sent.clear();
    map.clear();
    fetch.clear();
    fetch_id.clear();
    by_id.reset();
    by_id_read.clear();
    walk.clear();
    scans->Clear();
    ++scans->generation;
  }

  // The statement for `sql`, prepared once and kept, reset for a new run;
  // nullptr with the error in `status` when it does not prepare.
  Stmt* Get(Database& db, const std::string& sql, Status& status, bool row_writes = false) {
    status = {};
    auto& slot = map[sql];
    if (!slot) {
      slot = db.Prepare(sql, status, true, row_writes);
      if (!slot) {
        map.erase(sql);
        return nullptr;
      }
    }
    slot->Reset();
    return slot.get();
  }
  // The statement for `sql` as it stands (not reset), if prepared.
  Stmt* Find(const std::string& sql) {
    const auto it = map.find(sql);
    return it == map.end() ? nullptr : it->second.get();
  }
};

// A key walk: its statement and the position of the row last read, kept as
// the row's own column values so that a change to the buffer between two
// calls does not move the walk.
struct File::Walk {
  Walk() = default;
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  // A statement set on the file stops where it is (it stays in the cache).
  ~Walk() {
    if (sql) sql->Reset();
  }
  int key = 0;
  bool backward = false;
  bool started = false;   // the statement has been stepped from the position
  Stmt* stmt = nullptr;   // borrowed from the file's statement cache
  std::vector<Cell> pos;  // key column values of the position
  std::int64_t pos_row = 0;
  bool inclusive = false;  // the position itself belongs to the walk (SetFrom)
  bool has_pos = false;    // false: from the start of the order
  // On a server, the rows the statement was asked for (its limit) and those
  // read of them: a walk asks for its rows a batch at a time, growing, and
  // goes on after the last row read when a batch is used up, so reading a
  // few rows never has the server send the rest of the table.
  int batch = 0;
  int taken = 0;
  // On a server whose fetch memo a run holds, the batch's rows as the memo
  // keeps them, handed out from `at`; then `failure`, when a row of the
  // batch could not be read.
  std::shared_ptr<const std::vector<WalkRow>> rows;
  bool more = false;  // the rows are the batch's first, not all (FetchMemo::Answer::more)
  std::size_t at = 0;
  Status failure;
  std::shared_ptr<const ReadSet> read;  // null: rows load whole
  // A statement set on the file (SetSql): kept in the file's statement cache.
  Stmt* sql = nullptr;
  bool sql_row = false;   // its first row is read and waits for Next
  bool sql_done = false;  // its rows are all read
  // Per result column: the field and element it loads, {-2, 0} for the row
  // id, {-1, 0} for a column no field takes.
  std::vector<std::pair<int, int>> sql_cols;
};

inline std::size_t KeptLength(const ReadSet& read) {
  std::size_t n = 0;
  for (const auto& [from, length] : read.kept) n += length;
  return n;
}

}  // namespace tv::data
