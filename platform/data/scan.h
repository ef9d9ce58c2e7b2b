#pragma once
// A scan over a file's rows: what it reads (ScanSpec: an order, a range,
// conditions, sorts, a read set) and the scan in progress (Scan), which a
// file opens (File::OpenScan) and loads its rows into.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "platform/data/read_set.h"
#include "platform/data/schema.h"

namespace tv::data {

class File;
// The prepared scan statements a file keeps between scans (file_internal.h).
struct ScanStatements;

// An order of rows and an optional range. `order` empty means the primary key.
// `low` and `high` bound the leading components of the order, inclusive and
// component by component (low[i] <= value of order[i] <= high[i], compared as
// the component says: case-insensitive for a nocase component). Give the same
// value at both ends to fix a component; a missing end leaves that side open.
// Bounds are values of the field's kind: a day number for a DATE, a Decimal or
// number for a DECIMAL, a text for STRING.
struct ScanSpec {
  // A field the rows sort by before `order`, compared as the runtime compares
  // the field's values (numbers as numbers, texts as the record's bytes with
  // trailing blanks ignored), upper-cased first when `upper`. Only fields
  // SortsInSql accepts can be terms.
  struct SortTerm {
    std::uint16_t field = 0;  // index into Schema::fields (of the join's file when `join` is set)
    bool descending = false;
    bool upper = false;
    int join = -1;  // index into `joins`; -1: a field of the scanned file
  };
  // A file joined to the scanned one only to sort by its fields: its record
  // whose `key` fields equal the scanned row's `link` fields (whole numbers,
  // pairwise), read as a blank record when there is none. The key must be
  // unique, so a row has one such record at most. With a `parent`, the link
  // fields are that earlier join's record's (none when it has no record).
  struct SortJoin {
    std::shared_ptr<const Schema> schema;
    std::vector<std::uint16_t> link;  // fields of the scanned file (or of the parent join's)
    std::vector<std::uint16_t> key;   // fields of the joined file, one per link field
    int parent = -1;                  // index into `joins` of an earlier join; -1: the scanned file
  };

  // A test of the scanned file's own fields that SQL decides exactly as the
  // runtime compares the field's value with `value` (a literal or a value
  // bound when the scan opens, always passed as a parameter). Leaves compare
  // one field; And, Or and Not combine their kids.
  struct Condition {
    enum class Op : std::uint8_t { And, Or, Not, Eq, Ne, Lt, Le, Gt, Ge };
    Op op = Op::And;
    std::uint16_t field = 0;
    Cell value;  // in the column's form (EncodeValue), as the driver binds it
    std::vector<Condition> kids;
  };

  std::vector<KeyComponent> order;
  std::vector<Value> low;
  std::vector<Value> high;
  bool reverse = false;  // walk the order from its end
  // Sorted first; `order` (and `reverse`) then only break their ties. The
  // range still bounds `order`'s components.
  std::vector<SortTerm> sort;
  std::vector<SortJoin> joins;
  // Null: rows load whole. Otherwise only the set's fields load.
  std::shared_ptr<const ReadSet> read;
  // Rows must meet every condition as well as the range.
  std::vector<Condition> where;
  // Bounds on the leading component of another key than the order's,
  // inclusive, compared as that key compares it: rows lie within them as
  // well, and the database may read them through that key's index (a month
  // of a year's rows) while they come in the order's order all the same.
  // A bound with `any_of` given fixes the component instead: it equals one
  // of those values (low and high unused), so that a bound on the next
  // component of the same key narrows the index's read as well.
  struct Bound {
    KeyComponent component;
    Value low, high;
    std::vector<Value> any_of;
  };
  std::vector<Bound> bounds;
  // Rows for a list shown a page at a time (Stmt::Pages): a server sends
  // this many first and more only as the scan reaches them. 0: a walk,
  // whose rows come in growing batches, each asked for ahead.
  int first_rows = 0;
  // The rows may be many even within a range (a report's walk): a server
  // hands them over a batch at a time, never all at once. A scan without a
  // range always does.
  bool many = false;
  // Every row carries the number of rows the scan gives in all
  // (Scan::Total), counted by the statement that reads them rather than by a
  // count of its own.
  bool total = false;

  static ScanSpec ByKey(const KeyDef& key);
  // Whether SQL sorts the field's column as its values compare in a record:
  // whole numbers, decimals, texts, dates and times. Reals, raw bytes and
  // dimensioned fields are left to the caller.
  static bool SortsInSql(const FieldDef& f);
  // Whether a Condition may compare the field: one column of whole numbers,
  // decimals (wide ones on the server only), texts or dates.
  static bool ComparesInSql(const FieldDef& f, bool server);
};

// Whether the database is a server that sorts by the records' orders (its
// order functions, pg/ddl.h): dates, times and joined fields included.
bool SortsOnServer(const Database& db);

// A scan in progress. Each Next() loads one row into the file's buffer and
// makes it the file's current row (so Update and Delete act on it).
class Scan {
 public:
  Scan();
  Scan(Scan&&) noexcept;
  Scan& operator=(Scan&&) noexcept;
  ~Scan();

  bool Next();  // false at the end or on an error
  // The next row as the scan's read keeps it (File::KeepRead), and its row
  // id; false as Next. Of a narrowed read only. The file's buffer is not
  // left the row's: the caller puts each row back (File::RecallKept). Where
  // the rows come over a session of their own (Stmt::StreamsApart), a thread
  // of the scan's reads and decodes the rows after the first while the
  // caller works on those it has.
  bool NextKept(std::vector<std::byte>& image, std::int64_t& row);
  // Tests: how many scans of the process a reader of their own has read.
  static std::uint64_t ReadersStarted();
  const Status& status() const { return status_; }  // the error that ended it, if any
  // Before the first Next, the rows the scan gives in all, where its rows
  // carry the number (ScanSpec::total): its statement runs now, the rows
  // are handed out as before. -1 where they do not, or on an error (the
  // scan is then ended, its status saying why).
  std::int64_t Total();
  // Before the first Next, about how many rows the caller is to read, every
  // one (a progress count's estimate): a server sends very many over a
  // session of their own (Stmt::ExpectRows).
  void ExpectRows(std::int64_t rows) {
    if (stmt_) stmt_->ExpectRows(rows);
  }

 private:
  friend class File;
  // Gives the statement back to the file for its next scan of the same text
  // (or finalizes it when the file has closed since).
  void Release();
  // The reader of the rows after the first (NextKept).
  struct Ahead;
  void StartAhead();
  void StopAhead();
  std::unique_ptr<Ahead> ahead_;
  File* file_ = nullptr;
  std::unique_ptr<Stmt> stmt_;
  std::shared_ptr<const ReadSet> read_;
  Status status_;
  std::string sql_;
  std::uint64_t generation_ = 0;
  std::weak_ptr<ScanStatements> pool_;
  bool total_ = false;  // its rows carry the total (ScanSpec::total)
};

}  // namespace tv::data
