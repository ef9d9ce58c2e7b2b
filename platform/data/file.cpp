#include "platform/data/file.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/core/cp1252.h"
#include "platform/core/processor.h"
#include "platform/core/unread.h"
#include "platform/data/collation.h"
#include "platform/data/convert.h"
#include "platform/data/driver.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/statement.h"
#include "platform/data/row_cache.h"
#include "platform/expr/text.h"

namespace tv::data {
namespace {

// Names as both drivers take them: quoted, in lower case (the embedded
// database matches names without regard to case; the server's unquoted
// names fold to lower case, so statements written by hand find them).
std::string Ident(std::string_view name) { return pg::Ident(name); }

// A whole number added to the text of an array of them begun with "{", as
// the server reads one bound in a statement (closed with "}"); a number
// needs none of the quoting AppendArrayElement gives other values.
void AppendElement(std::string& array, std::int64_t v) {
  if (array.size() > 1) array += ',';
  array += std::to_string(v);
}
// A key's whole-number values as the bytes a fetch of many keys finds its
// answers by: a key of one component fits a short string's own room.
void KeyTuple(std::span<const std::int64_t> values, std::string& tuple) {
  tuple.assign(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}
// Whole numbers as the text of an array of them: {1,2,3}.
std::string BigintArray(std::span<const std::int64_t> values) {
  std::string array = "{";
  for (const std::int64_t v : values) AppendElement(array, v);
  return array + '}';
}

bool TextColumn(const FieldDef& f) {
  return f.storage == Storage::Text || f.storage == Storage::DateText || f.storage == Storage::TimeText;
}

// A key walk's batches on a server: a few rows first (a document's lines),
// then four times as many each time, up to a listing's page of rows.
constexpr int kWalkFirst = 16;
constexpr int kWalkGrowth = 4;
constexpr int kWalkLargest = 4096;

// A key component as rows are compared and ordered by it: a case-insensitive
// component folds A-Z alone on both drivers.
std::string KeyExpr(const Database& db, const Schema& s, const KeyComponent& c) {
  if (db.IsServer()) return pg::KeyTerm(s, c);
  std::string e = Ident(s.fields[c.field].columns[0]);
  if (c.nocase) e += " COLLATE NOCASE";
  return e;
}

// Parameter `n` as compared with that component.
std::string KeyParam(const Database& db, const Schema& s, const KeyComponent& c, std::size_t n) {
  if (db.IsServer() && c.nocase && TextColumn(s.fields[c.field])) return fmt::format("lower(?{}::text)", n);
  return fmt::format("?{}", n);
}

// A key's components and the row id after them, each with whether it
// descends.
std::vector<std::pair<std::string, bool>> OrderTerms(const Database& db, const Schema& s,
                                                     const std::vector<KeyComponent>& comps, bool backward) {
  std::vector<std::pair<std::string, bool>> terms;
  for (const auto& c : comps) terms.emplace_back(KeyExpr(db, s, c), c.descending != backward);
  terms.emplace_back("rowid", backward);
  return terms;
}

std::string OrderBy(const Database& db, const Schema& s, const std::vector<KeyComponent>& comps,
                    bool backward) {
  std::string o;
  for (const auto& [term, descending] : OrderTerms(db, s, comps, backward))
    o += fmt::format("{}{}{}", o.empty() ? "" : ", ", term, descending ? " DESC" : "");
  return o;
}

// The first row in key order whose first `n` components equal parameters
// 1..n: its `select` columns.
std::string KeyFetchSql(const Database& db, const Schema& s, std::string_view select, const KeyDef& k,
                        std::size_t n, std::string_view indexed_by = {}) {
  std::string sql = fmt::format("SELECT {} FROM {}", select, Ident(s.table));
  if (!indexed_by.empty()) sql += fmt::format(" INDEXED BY {}", Ident(indexed_by));
  for (std::size_t i = 0; i < n; ++i)
    sql += fmt::format("{} {} = {}", i ? " AND" : " WHERE", KeyExpr(db, s, k.components[i]),
                       KeyParam(db, s, k.components[i], i + 1));
  // Through a covering index, a whole unique key's one row needs no order
  // (the index's order past the key is not the key's, which a sort would mend).
  if (!indexed_by.empty()) return sql + " LIMIT 1";
  return sql + " ORDER BY " + OrderBy(db, s, k.components, false) + " LIMIT 1";
}

// A text sort term in the runtime's order of texts: the record's
// Windows-1252 bytes, trailing blanks ignored, upper-cased first when asked.
// On a server without the order functions (ddl.h), the bytes themselves.
std::string TextSortExpr(const Database& db, std::string col, bool upper) {
  if (!db.IsServer())
    return fmt::format("{} COLLATE {}", col, upper ? kRecordUpperCollation : kRecordTextCollation);
  if (db.server()->OrderFunctions()) return pg::TextOrder(col, upper);
  if (upper) {
    static const std::string from_to = [] {
      std::string from, to;
      for (int b = 1; b < 256; ++b) {
        char c = static_cast<char>(b), u = expr::UpperChar(c);
        if (u == c) continue;
        from += Utf8FromCp1252({&c, 1});
        to += Utf8FromCp1252({&u, 1});
      }
      return pg::Literal(from) + ", " + pg::Literal(to);
    }();
    col = fmt::format("translate({}, {})", col, from_to);
  }
  return fmt::format("convert_to(rtrim({}, ' '), 'WIN1252')", col);
}

Status In(const Schema& s, const Status& st) {
  if (st.ok()) return st;
  Status in = Status::Of(st.code, fmt::format("{}: {}", s.file, st.message));
  in.again = st.again;
  return in;
}

bool WholeNumberColumn(const Schema& s, std::uint16_t field) {
  return field < s.fields.size() && s.fields[field].storage == Storage::Integer &&
         s.fields[field].Elements() == 1 && s.fields[field].columns.size() == 1;
}

// In the database file, the covering index of the joined file's unique key
// on the link's fields, when it holds `col`: a sub-select through it reads
// that index alone, where the query planner would take the key's own index
// and then the wide row, for every row sorted.
std::string LinkCoverIndex(Database& db, const Schema& js, const std::vector<std::uint16_t>& key,
                           const std::string& col) {
  for (std::size_t k = 0; k < js.keys.size(); ++k) {
    const auto& comps = js.keys[k].components;
    if (comps.size() != key.size() || !std::equal(comps.begin(), comps.end(), key.begin(),
                                                  [](const auto& c, auto f) { return c.field == f; }))
      continue;
    std::set<std::string> columns;
    std::string name = CoverIndexName(js, static_cast<int>(k), nullptr, &columns);
    if (!name.empty() && columns.count(col) && db.HasIndex(name)) return name;
  }
  return {};
}

// The column `col` of join `j`'s record for the scanned table's row: a
// sub-select by the join's unique whole-number link, whose link values are
// the scanned row's columns or, under a parent join, that join's record's
// columns (a sub-select again). Empty when a link cannot be written.
// In the database file (`file_db`), through the joined key's covering index
// where it holds the column.
std::string JoinedRecordColumn(const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins, int j,
                               const std::string& col, int depth, Database* file_db = nullptr) {
  const ScanSpec::SortJoin& join = joins[static_cast<std::size_t>(j)];
  if (!join.schema || join.link.empty() || join.link.size() != join.key.size() || join.parent >= j) return {};
  const Schema& js = *join.schema;
  const Schema* from = join.parent < 0 ? &scanned : joins[static_cast<std::size_t>(join.parent)].schema.get();
  if (!from) return {};
  const std::string alias = fmt::format("j{}", depth);
  std::string where;
  for (std::size_t i = 0; i < join.link.size(); ++i) {
    if (!WholeNumberColumn(*from, join.link[i]) || !WholeNumberColumn(js, join.key[i])) return {};
    const std::string& link_col = from->fields[join.link[i]].columns[0];
    std::string value = join.parent < 0
                            ? fmt::format("{}.{}", Ident(scanned.table), Ident(link_col))
                            : JoinedRecordColumn(scanned, joins, join.parent, link_col, depth + 1, file_db);
    if (value.empty()) return {};
    where +=
        fmt::format("{}{}.{} = {}", i ? " AND " : "", alias, Ident(js.fields[join.key[i]].columns[0]), value);
  }
  const std::string cover = file_db ? LinkCoverIndex(*file_db, js, join.key, col) : std::string();
  return fmt::format("(SELECT {}.{} FROM {} AS {}{} WHERE {} LIMIT 1)", alias, Ident(col), Ident(js.table),
                     alias, cover.empty() ? "" : " INDEXED BY " + Ident(cover), where);
}

// The sort joins as outer joins of the scanned table on a server, each
// join's record a table of its own whose columns are named apart from the
// scanned table's ("tv_j<join>_<field>", under "tv_j<join>"), so that the
// statement's own columns, conditions and order keep their plain names. The
// server joins the records once for all rows (by a hash or the key's index,
// as it plans), where a sub-select per row runs once a row; a key being
// unique, a row still has one record at most. Empty when a join's link
// cannot be written (the sub-selects are taken then).
std::string SortJoinsFrom(const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                          const std::vector<ScanSpec::SortTerm>& sort) {
  std::string from;
  for (std::size_t j = 0; j < joins.size(); ++j) {
    const ScanSpec::SortJoin& join = joins[j];
    if (JoinedRecordColumn(scanned, joins, static_cast<int>(j), "x", 0).empty()) return {};
    const Schema& js = *join.schema;
    // Its key, the links of the joins under it and the fields sorted by.
    std::vector<std::uint16_t> fields = join.key;
    for (const auto& k : joins)
      if (k.parent == static_cast<int>(j)) fields.insert(fields.end(), k.link.begin(), k.link.end());
    for (const auto& t : sort)
      if (t.join == static_cast<int>(j)) fields.push_back(t.field);
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    std::string columns;
    for (const std::uint16_t f : fields) {
      if (f >= js.fields.size() || js.fields[f].columns.empty()) return {};
      columns +=
          fmt::format("{}{} AS tv_j{}_{}", columns.empty() ? "" : ", ", Ident(js.fields[f].columns[0]), j, f);
    }
    std::string on;
    for (std::size_t i = 0; i < join.link.size(); ++i) {
      const std::string value =
          join.parent < 0
              ? fmt::format("{}.{}", Ident(scanned.table), Ident(scanned.fields[join.link[i]].columns[0]))
              : fmt::format("tv_j{}.tv_j{}_{}", join.parent, join.parent, join.link[i]);
      on += fmt::format("{}tv_j{}.tv_j{}_{} = {}", i ? " AND " : "", j, j, join.key[i], value);
    }
    from += fmt::format(" LEFT JOIN (SELECT {} FROM {}) AS tv_j{} ON {}", columns, Ident(js.table), j, on);
  }
  return from;
}

// A joined file's field as a sort expression over the scanned table's row:
// the joined record's column, or the blank record's value when no record
// matches. With `joined`, the column of the join's table SortJoinsFrom
// added; else a sub-select. Empty when the join or the field cannot be
// sorted in SQL.
std::string SortJoinColumn(Database& db, const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                           int j, std::uint16_t field, const FieldDef*& def, bool joined) {
  const ScanSpec::SortJoin& join = joins[static_cast<std::size_t>(j)];
  if (!join.schema) return {};
  const Schema& js = *join.schema;
  if (field >= js.fields.size() || !ScanSpec::SortsInSql(js.fields[field])) return {};
  const FieldDef& f = js.fields[field];
  const char* blank = nullptr;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt:
      blank = "0";
      break;
    case Storage::Text:
    case Storage::DateText:
    case Storage::TimeText:
      blank = "''";
      break;
    default:
      return {};
  }
  std::string column = JoinedRecordColumn(scanned, joins, j, f.columns[0], 0, db.IsServer() ? nullptr : &db);
  if (column.empty()) return {};
  if (joined) column = fmt::format("tv_j{}.tv_j{}_{}", j, j, field);
  def = &f;
  return fmt::format("COALESCE({}, {})", column, blank);
}

// A file's own write on a server: the fetch memo forgets the table's rows
// alone, when nothing else changed rows meanwhile (fetch_memo.h).
class MemoWrite {
 public:
  MemoWrite(Database& db, const std::string& table, std::int64_t row = 0)
      : memo_(db.fetch_memo()), conn_(db.server()), table_(table), before_(conn_ ? conn_->RowChanges() : 0) {
    if (row) rows_.push_back(row);
  }
  // One write of these rows.
  MemoWrite(Database& db, const std::string& table, std::span<const std::int64_t> rows)
      : MemoWrite(db, table) {
    rows_.assign(rows.begin(), rows.end());
  }
  ~MemoWrite() {
    if (memo_ && conn_) memo_->Wrote(table_, before_, conn_->RowChanges(), rows_);
    if (conn_) conn_->WroteTable(table_, before_, conn_->RowChanges());
  }
  MemoWrite(const MemoWrite&) = delete;
  MemoWrite& operator=(const MemoWrite&) = delete;

 private:
  FetchMemo* memo_;
  pg::Connection* conn_;
  const std::string& table_;
  std::vector<std::int64_t> rows_;  // the rows written; none: any
  std::uint64_t before_;
};

}  // namespace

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

namespace {

// What a narrowed read leaves in a field it does not load: the field's
// blank, or the unread mark where reads of unread fields are checked (a
// field of one byte, whose every value a record may hold, keeps its blank).
std::byte UnreadFill(const FieldDef& f) {
  static const bool marked = [] {
    SetUnreadMarked(StrictChecks());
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

}  // namespace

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

struct AutoNumber {
  std::int64_t next = 0;
  std::uint64_t transaction = 0;
  std::uint64_t changes = 0;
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
  // Prefetches' statements sent ahead (PrefetchAhead), each with the
  // connection's count of row changes when it went, oldest first.
  struct Sent {
    ManyAhead plan;
    std::uint64_t changes = 0;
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

namespace {

// Binds every stored element of the record buffer from parameter 1 on, in
// schema order; answers the next free parameter number.
int BindRecord(Stmt& st, const Schema& schema, const std::byte* buffer, bool numeric) {
  int idx = 1;
  for (const auto& f : schema.fields) {
    if (f.storage == Storage::None) continue;
    for (int e = 0; e < f.Elements(); ++e)
      st.Bind(idx++, EncodeElement(f, buffer + f.offset + f.ElementSize() * e, numeric));
  }
  return idx;
}

}  // namespace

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

ScanSpec ScanSpec::ByKey(const KeyDef& key) {
  ScanSpec s;
  s.order = key.components;
  return s;
}

// Integers and scaled decimals sort as numbers in SQLite, wide decimals are
// kept as text that sorts as the number, and texts sort with the record
// collations. A DATE's '' (no date) or a REAL's NaN would not sort as their
// values do, so those stay with the caller. This assumes the columns hold
// what the driver wrote: whole numbers within the field's width, texts within
// its length and, for a CSTRING, without a NUL.
bool ScanSpec::SortsInSql(const FieldDef& f) {
  if (f.Elements() != 1 || f.columns.size() != 1) return false;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return true;
    case Storage::Text:
      return f.type == FieldType::String || f.type == FieldType::CString;
    case Storage::DateText:
    case Storage::TimeText:
      return f.type == FieldType::Date || f.type == FieldType::Time;
    default:
      return false;
  }
}

bool SortsOnServer(const Database& db) { return db.IsServer() && db.server()->OrderFunctions(); }

bool ScanSpec::ComparesInSql(const FieldDef& f, bool /*server*/) {
  if (!SortsInSql(f)) return false;
  return f.storage != Storage::TimeText;
}

namespace {

// A scan's condition as SQL over the scanned table, its values as parameters
// from `param` on (collected in `values`, in order). Each leaf compares as
// the runtime compares the field's value: texts as their Windows-1252 bytes
// with trailing blanks ignored, dates as day numbers ('' the smallest),
// numbers as numbers. Empty when a leaf names a field that cannot compare.
bool ConditionSql(const Database& db, const Schema& s, const ScanSpec::Condition& c, int& param,
                  std::string& sql, std::vector<const Cell*>& values) {
  using Op = ScanSpec::Condition::Op;
  switch (c.op) {
    case Op::And:
    case Op::Or: {
      // An AND of nothing holds, an OR of nothing does not.
      if (c.kids.empty()) {
        sql += c.op == Op::And ? "1 = 1" : "1 = 0";
        return true;
      }
      sql += '(';
      for (std::size_t i = 0; i < c.kids.size(); ++i) {
        if (i) sql += c.op == Op::And ? " AND " : " OR ";
        if (!ConditionSql(db, s, c.kids[i], param, sql, values)) return false;
      }
      sql += ')';
      return true;
    }
    case Op::Not:
      if (c.kids.size() != 1) return false;
      sql += "NOT (";
      if (!ConditionSql(db, s, c.kids[0], param, sql, values)) return false;
      sql += ')';
      return true;
    default:
      break;
  }
  if (c.field >= s.fields.size() || !ScanSpec::ComparesInSql(s.fields[c.field], db.IsServer())) return false;
  const FieldDef& f = s.fields[c.field];
  const char* op = "=";
  switch (c.op) {
    case Op::Eq:
      op = "=";
      break;
    case Op::Ne:
      op = "<>";
      break;
    case Op::Lt:
      op = "<";
      break;
    case Op::Le:
      op = "<=";
      break;
    case Op::Gt:
      op = ">";
      break;
    case Op::Ge:
      op = ">=";
      break;
    default:
      return false;
  }
  const std::string col = Ident(f.columns[0]);
  const int n = ++param;
  values.push_back(&c.value);
  if (db.IsServer()) {
    if (f.storage == Storage::Text && c.op == Op::Ne)
      // Two texts differ in the record's order exactly when their bytes,
      // trailing blanks ignored, differ: the order maps each character to
      // one of its own. So the order function, which no index serves here,
      // is not called for every row (a filter of several kinds left out
      // called it once a kind and spelling).
      sql += fmt::format("rtrim({}, ' ') COLLATE \"C\" <> rtrim(?{}::text, ' ') COLLATE \"C\"", col, n);
    else if (f.storage == Storage::Text)
      sql += fmt::format("{} {} {}", TextSortExpr(db, col, false), op,
                         TextSortExpr(db, fmt::format("?{}::text", n), false));
    else if (f.storage == Storage::DateText)
      sql += fmt::format("{} {} ?{}::text", col, op, n);  // the column's "C" order: ISO dates, '' first
    else
      sql += fmt::format("{} {} ?{}", col, op, n);
  } else {
    if (f.storage == Storage::Text)
      sql += fmt::format("{} COLLATE {} {} ?{}", col, kRecordTextCollation, op, n);
    else if (f.storage == Storage::DateText)
      sql += fmt::format("{} COLLATE {} {} ?{}", col, kRecordDateCollation, op, n);
    else
      sql += fmt::format("{} {} ?{}", col, op, n);
  }
  return true;
}

// A stored value a record cannot hold (written by another tool) of a field
// the condition tests: such a row passes the condition, so that reading it
// reports the damage as a walk without the condition would, instead of a
// row left out without a word. Empty when no such test applies.
std::string DamageSql(const Database& db, const Schema& s, const ScanSpec::Condition& c) {
  std::vector<std::uint16_t> fields;
  std::vector<const ScanSpec::Condition*> todo{&c};
  while (!todo.empty()) {
    const auto* n = todo.back();
    todo.pop_back();
    if (n->kids.empty() && n->op != ScanSpec::Condition::Op::And && n->op != ScanSpec::Condition::Op::Or &&
        std::find(fields.begin(), fields.end(), n->field) == fields.end())
      fields.push_back(n->field);
    for (const auto& k : n->kids) todo.push_back(&k);
  }
  std::string out;
  for (auto fi : fields) {
    if (fi >= s.fields.size()) continue;
    const FieldDef& f = s.fields[fi];
    const std::string col = Ident(f.columns[0]);
    std::string test;
    if (f.storage == Storage::Integer) {
      std::int64_t lo = 0, hi = 0;
      switch (f.type) {
        case FieldType::Byte:
          hi = 0xFF;
          break;
        case FieldType::Short:
          lo = INT16_MIN;
          hi = INT16_MAX;
          break;
        case FieldType::UShort:
          hi = 0xFFFF;
          break;
        case FieldType::Long:
          lo = INT32_MIN;
          hi = INT32_MAX;
          break;
        case FieldType::ULong:
          hi = 0xFFFFFFFFLL;
          break;
        default:
          continue;
      }
      test = fmt::format("{0} < {1} OR {0} > {2}", col, lo, hi);
      if (!db.IsServer()) test = fmt::format("typeof({}) <> 'integer' OR ", col) + test;
    } else if (f.storage == Storage::Text) {
      test = fmt::format("length({}) > {}", col, f.ElementSize());
      if (!db.IsServer()) test = fmt::format("typeof({}) <> 'text' OR ", col) + test;
    } else {
      continue;
    }
    out += (out.empty() ? "" : " OR ") + test;
  }
  return out;
}

// Each of `where` ANDed after `first` (" WHERE ", or " AND " after a
// statement's own tests), its values as parameters from `param` on; a row
// whose tested fields hold what a record cannot passes, as DamageSql says.
// False when a condition cannot be written.
bool WhereSql(const Database& db, const Schema& s, std::span<const ScanSpec::Condition> where,
              const char* first, int& param, std::string& sql, std::vector<const Cell*>& values) {
  // A test on a server that a text field differs from a value.
  const auto text_differs = [&](const ScanSpec::Condition& c) {
    return db.IsServer() && c.op == ScanSpec::Condition::Op::Ne && c.kids.empty() &&
           c.field < s.fields.size() && s.fields[c.field].storage == Storage::Text &&
           ScanSpec::ComparesInSql(s.fields[c.field], true);
  };
  for (std::size_t i = 0; i < where.size();) {
    const auto& c = where[i];
    sql += i == 0 ? first : " AND ";
    const std::string damage = DamageSql(db, s, c);
    if (!damage.empty()) sql += '(';
    std::size_t run = 1;
    if (text_differs(c))
      while (i + run < where.size() && text_differs(where[i + run]) && where[i + run].field == c.field) ++run;
    if (run > 1) {
      // Texts one after another that a field differs from (a report's kinds
      // left out, each in every spelling): the field trimmed once a row and
      // looked for among the texts, trimmed once a statement, as each test
      // alone compares them (its own trims, a row at a time, took a scan of
      // ten years' stock movements a third again as long).
      sql += fmt::format("rtrim({}, ' ') COLLATE \"C\" <> ALL ((SELECT ARRAY[",
                         Ident(s.fields[c.field].columns[0]));
      for (std::size_t k = 0; k < run; ++k) {
        values.push_back(&where[i + k].value);
        sql += fmt::format("{}rtrim(?{}::text, ' ')", k ? ", " : "", ++param);
      }
      sql += "])::text[])";
    } else if (!ConditionSql(db, s, c, param, sql, values)) {
      return false;
    }
    if (!damage.empty()) sql += " OR " + damage + ')';
    i += run;
  }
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
  // A document run opens a file of its own for each number it fetches by
  // key: the list of a wide file's columns, made anew for each, took a
  // fourteenth of the run. A schema is known here by its address while it
  // lives (the entry's weak reference shares its owner): a schema made later
  // at the address of one gone is made its own.
  struct Made {
    std::weak_ptr<const Schema> schema;
    std::shared_ptr<const WholeRecord> whole;
  };
  static std::mutex mutex;
  static std::unordered_map<const Schema*, Made> made;
  const auto same_owner = [&](const std::weak_ptr<const Schema>& w) {
    return !w.expired() && !w.owner_before(schema) && !schema.owner_before(w);
  };
  {
    std::lock_guard lock(mutex);
    if (auto it = made.find(schema.get()); it != made.end() && same_owner(it->second.schema))
      return it->second.whole;
  }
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
  std::lock_guard lock(mutex);
  std::erase_if(made, [](const auto& entry) { return entry.second.schema.expired(); });
  made[schema.get()] = Made{schema, whole};
  return whole;
}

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

namespace {

std::size_t KeptLength(const ReadSet& read) {
  std::size_t n = 0;
  for (const auto& [from, length] : read.kept) n += length;
  return n;
}

}  // namespace

std::uint64_t File::ServerWrites() const { return db_ && db_->server() ? db_->server()->Writes() : 0; }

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

namespace {
// The values of a fetch's question to the memo, as a fetch and a prefetch
// write them: each cell's kind, number, real and text length as their bytes,
// then its text. Only compared, never read back, so they need no text form,
// which cost a document run on a server more than the look-ups themselves.
void QuestionValue(std::string& values, const Cell& c) {
  // The kind, then what that kind holds: a whole number's or a real's
  // bytes, or a text's length and bytes. A question of one whole number
  // then fits in a string's own room, with nothing allocated to ask it.
  char bytes[1 + sizeof(std::uint64_t)];
  bytes[0] = static_cast<char>(c.kind);
  switch (c.kind) {
    case ColumnKind::Null:
      values.append(bytes, 1);
      return;
    case ColumnKind::Int:
      std::memcpy(bytes + 1, &c.i, sizeof c.i);
      break;
    case ColumnKind::Real:
      std::memcpy(bytes + 1, &c.d, sizeof c.d);
      break;
    case ColumnKind::Text:
    case ColumnKind::Blob:
    case ColumnKind::Numeric: {
      const auto length = static_cast<std::uint64_t>(c.s.size());
      std::memcpy(bytes + 1, &length, sizeof length);
      values.append(bytes, sizeof bytes);
      values += c.s;
      return;
    }
  }
  values.append(bytes, sizeof bytes);
}

// The start of a question of the memo: what it asks (a fetch by a key, a
// walk, every record of a leading value) and its numbers, each in seven-bit
// groups; its values follow (QuestionValue). Short enough for a string's
// own room, and made without formatting.
std::string QuestionOf(char what, std::initializer_list<std::uint64_t> numbers) {
  std::string q(1, what);
  for (std::uint64_t v : numbers) {
    while (v >= 0x80) {
      q.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    q.push_back(static_cast<char>(v));
  }
  return q;
}
// A fetch by `key`'s first `n` components through the read of `serial`.
std::string FetchQuestion(int key, std::size_t n, std::uint64_t serial) {
  return QuestionOf('k', {static_cast<std::uint64_t>(key), n, serial});
}
// A walk's batch: its key, whether it starts from a position, its
// direction, whether the position's row is included, its read's serial,
// the batch's size and the row it starts after.
std::string WalkQuestion(int key, bool has_pos, bool backward, bool inclusive, std::uint64_t serial,
                         std::int64_t batch, std::int64_t pos_row) {
  return QuestionOf('w', {static_cast<std::uint64_t>(key), has_pos, backward, inclusive, serial,
                          static_cast<std::uint64_t>(batch), static_cast<std::uint64_t>(pos_row)});
}
// Every record of a leading value of the field `field`, through the read of `serial`.
std::string AllQuestion(int field, std::uint64_t serial) {
  return QuestionOf('a', {static_cast<std::uint64_t>(field), serial});
}
}  // namespace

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
  memo.Sync(db_->server()->RowChanges());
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
    if (const std::uint64_t changes = db_->server()->RowChanges(); changes == memo.Seen())
      memo.Keep(schema_->table, question, std::move(answer));
  return result;
}

File::HeldBuffer::HeldBuffer(const File& f)
    : buffer(f.buffer_.begin(), f.buffer_.begin() + f.schema_->size),
      row(f.current_row_),
      partial(f.partial_),
      image_read(f.image_read_),
      image(f.image_),
      cleared_read(f.cleared_read_) {}

void File::HeldBuffer::Restore(File& f) const {
  std::memcpy(f.buffer_.data(), buffer.data(), buffer.size());
  f.current_row_ = row;
  f.partial_ = partial;
  f.cleared_read_ = cleared_read;
  f.image_read_ = image_read;
  f.image_ = image;
}

bool File::Prefetch(int key, std::span<const std::vector<Value>> keys,
                    const std::shared_ptr<const ReadSet>& asked_read, Status& status) {
  status = {};
  const std::shared_ptr<const ReadSet>& read = asked_read ? asked_read : run_read_;
  FetchMemo* memo = db_ ? db_->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& k = schema_->keys[static_cast<std::size_t>(key)];
  // The buffer as the caller left it: FetchMany loads each row into it.
  const HeldBuffer held(*this);
  memo->Sync(db_->server()->RowChanges());
  // Only what the memo does not answer yet is asked (the same client for
  // window after window of documents).
  const std::size_t n = k.components.size();
  const std::string asking = FetchQuestion(key, n, read ? read->serial : 0);
  // A key of whole numbers: the records a window walked for its leading
  // value, every one (PrefetchWalks), answer it, found or not.
  bool whole_numbers = n > 0;
  for (const auto& c : k.components)
    whole_numbers = whole_numbers && schema_->fields[c.field].storage == Storage::Integer &&
                    schema_->fields[c.field].columns.size() == 1;
  std::vector<std::byte> scratch;
  const auto from_walked = [&](const std::vector<Cell>& cells, const std::string& question) {
    std::string all = AllQuestion(k.components[0].field, read ? read->serial : 0);
    QuestionValue(all, cells[0]);
    const FetchMemo::Answer* a = memo->Find(schema_->table, all);
    if (!a || !a->walk || (a->read != read && a->read)) return false;
    if (a->read)
      for (const auto& c : k.components)
        if (!std::binary_search(a->read->fields.begin(), a->read->fields.end(),
                                static_cast<std::uint16_t>(c.field)))
          return false;
    // The first in the key's order of those holding every value: the least row id.
    scratch.resize(schema_->size);
    const WalkRow* first = nullptr;
    for (const WalkRow& r : *a->walk) {
      if (first && r.row > first->row) continue;
      if (!UnpackImage(r.image, scratch)) return false;
      bool holds = true;
      for (std::size_t c = 0; c < n && holds; ++c) {
        const FieldDef& f = schema_->fields[k.components[c].field];
        holds = EncodeElement(f, scratch.data() + f.offset, true).i == cells[c].i;
      }
      if (holds) first = &r;
    }
    FetchMemo::Answer answer;
    answer.read = a->read;
    answer.unique = k.unique;
    answer.found = first != nullptr;
    if (first) {
      answer.row = first->row;
      answer.image = first->image;
    }
    // Through a narrowed read, the whole rows' answer (FetchMemoized takes it).
    std::string whole = FetchQuestion(key, n, 0);
    for (const Cell& c : cells) QuestionValue(whole, c);
    memo->Keep(schema_->table, a->read ? question : whole, std::move(answer));
    return true;
  };
  std::vector<std::vector<Value>> ask;
  std::vector<std::string> questions;
  for (const auto& values : keys) {
    if (values.size() != n) return false;
    std::string question = asking;
    std::vector<Cell> cells;
    for (std::size_t c = 0; c < n; ++c) {
      cells.push_back(EncodeValue(schema_->fields[k.components[c].field], values[c], true));
      QuestionValue(question, cells.back());
    }
    if (const FetchMemo::Answer* a = memo->Find(schema_->table, question); a && a->read == read) continue;
    if (whole_numbers && from_walked(cells, question)) continue;
    // A narrowed fetch is answered by the whole row as well (FetchMemoized).
    if (read && memo->HoldsWhole(schema_->table)) {
      std::string whole = FetchQuestion(key, n, 0);
      for (std::size_t c = 0; c < n; ++c)
        QuestionValue(whole, EncodeValue(schema_->fields[k.components[c].field], values[c], true));
      if (const FetchMemo::Answer* a = memo->Find(schema_->table, whole); a && !a->read) continue;
    }
    ask.push_back(values);
    questions.push_back(std::move(question));
  }
  if (ask.empty()) return true;
  // Asked ahead while the walks of the same leading values are on their
  // way: those walks answer it once taken (from_walked), so it is not sent.
  if (whole_numbers && PrefetchAhead::Active())
    for (const auto& sent : cache_->sent) {
      const ManyAhead& w = sent.plan;
      if (!w.following || (w.read != read && w.read) ||
          schema_->keys[static_cast<std::size_t>(w.key)].components[0].field != k.components[0].field)
        continue;
      bool walked = true;
      for (std::size_t i = 0; i < ask.size() && walked; ++i)
        walked = std::binary_search(w.leading.begin(), w.leading.end(),
                                    EncodeValue(schema_->fields[k.components[0].field], ask[i][0], true).i);
      if (walked) return false;
    }
  std::vector<Fetched> out;
  ManyAhead plan;
  const bool asked = PlanMany(key, ask, read, plan) && RunOrSend(plan, out, status);
  held.Restore(*this);
  if (!asked || !status.ok() || out.size() != ask.size()) return false;
  if (db_->server()->RowChanges() != memo->Seen()) return false;
  for (std::size_t i = 0; i < ask.size(); ++i) {
    FetchMemo::Answer answer;
    answer.read = read;
    answer.unique = k.unique;
    answer.found = !out[i].image.empty();
    answer.row = out[i].row;
    answer.image = std::move(out[i].image);
    memo->Keep(schema_->table, questions[i], std::move(answer));
  }
  return true;
}

bool File::PrefetchWalks(int key, std::span<const Value> leading,
                         const std::shared_ptr<const ReadSet>& asked_read, Status& status, int unique_key,
                         std::span<const Value> then) {
  status = {};
  const std::shared_ptr<const ReadSet>& read = asked_read ? asked_read : run_read_;
  FetchMemo* memo = db_ ? db_->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  // The read a walk takes: one that lacks a field of the key is not used.
  std::shared_ptr<const ReadSet> walk_read = read;
  if (read)
    for (const auto& c : comps)
      if (!std::binary_search(read->fields.begin(), read->fields.end(), static_cast<std::uint16_t>(c.field)))
        walk_read.reset();
  // The buffer as the caller left it: the statement loads each row into it.
  const HeldBuffer held(*this);
  // A walk from further values: the position past the first component, as
  // the walk's own from a blank buffer holding them (each value in its
  // column's form, the rest blank).
  std::vector<Cell> start;
  std::vector<std::int64_t> from;
  if (then.size() >= comps.size()) return false;
  for (std::size_t c = 1; c < comps.size(); ++c) {
    const FieldDef& f = schema_->fields[comps[c].field];
    if (c - 1 < then.size()) {
      start.push_back(EncodeValue(f, then[c - 1], true));
    } else {
      std::vector<std::byte> blank(f.size, f.type == FieldType::String ? std::byte{' '} : std::byte{0});
      start.push_back(EncodeElement(f, blank.data(), true));
    }
  }
  for (const Value& v : leading) {
    const Cell c = EncodeValue(schema_->fields[comps[0].field], v, true);
    if (c.kind != ColumnKind::Int) return false;
    from.push_back(c.i);
  }
  std::sort(from.begin(), from.end());
  from.erase(std::unique(from.begin(), from.end()), from.end());
  // The question a walk from the value asks of the memo: the walk's own
  // (its read's, or the whole records'), the value, where the walk starts.
  const auto walk_of = [&](std::uint64_t serial) {
    return WalkQuestion(key, true, false, true, serial, kWalkFirst, 0);
  };
  const std::string walk_as_read = walk_of(walk_read ? walk_read->serial : 0), walk_whole = walk_of(0);
  std::string starts;
  for (const Cell& c : start) QuestionValue(starts, c);
  const auto question_of = [&](std::int64_t v, const std::string& walk) {
    std::string question = walk;
    QuestionValue(question, Cell{ColumnKind::Int, v, 0, {}});
    return question += starts;
  };
  memo->Sync(db_->server()->RowChanges());
  // Only the walks the memo does not answer yet are asked (the same window
  // of documents read again for their sending and their stamps), the same
  // read's, or a narrowed walk's by the batch read whole.
  std::vector<std::int64_t> ask;
  std::vector<Value> ask_values;
  for (const std::int64_t v : from) {
    const FetchMemo::Answer* a = memo->Find(schema_->table, question_of(v, walk_as_read));
    if (a && a->walk && a->read == walk_read) continue;
    // A narrowed walk is answered by the batch read whole (BatchFromMemo).
    if (walk_read && memo->HoldsWhole(schema_->table))
      if (a = memo->Find(schema_->table, question_of(v, walk_whole)); a && a->walk && !a->read) continue;
    ask.push_back(v);
    ask_values.push_back(Value(v));
  }
  if (ask.empty()) return true;
  std::vector<Fetched> out;
  ManyAhead plan;
  const bool asked = then.empty()
                         ? PlanAll(key, ask_values, walk_read, true, {}, plan) && RunOrSend(plan, out, status)
                         : PlanWalksFrom(key, ask, start, walk_read, plan) && RunOrSend(plan, out, status);
  held.Restore(*this);
  if (!asked || !status.ok() || db_->server()->RowChanges() != memo->Seen()) return false;
  // Each record's key values, as a walk keeps its position.
  std::vector<std::byte> scratch(schema_->size);
  std::vector<std::vector<Cell>> keys(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!UnpackImage(out[i].image, scratch)) return false;
    for (const auto& c : comps)
      keys[i].push_back(
          EncodeElement(schema_->fields[c.field], scratch.data() + schema_->fields[c.field].offset, true));
  }
  // Each record by its unique key, as a fetch of it asks through the walk's
  // read (the file's run read, or whole rows).
  if (walk_read == run_read_ && unique_key >= 0 && unique_key < static_cast<int>(schema_->keys.size()) &&
      schema_->keys[static_cast<std::size_t>(unique_key)].unique) {
    const auto& ucomps = schema_->keys[static_cast<std::size_t>(unique_key)].components;
    bool whole_numbers = true;
    for (const auto& c : ucomps)
      whole_numbers = whole_numbers && schema_->fields[c.field].storage == Storage::Integer;
    for (std::size_t i = 0; whole_numbers && i < out.size(); ++i) {
      if (!UnpackImage(out[i].image, scratch)) return false;
      std::string values;
      for (const auto& c : ucomps)
        QuestionValue(values, EncodeElement(schema_->fields[c.field],
                                            scratch.data() + schema_->fields[c.field].offset, true));
      FetchMemo::Answer answer;
      answer.found = true;
      answer.unique = true;
      answer.row = out[i].row;
      answer.image = out[i].image;
      answer.read = walk_read;
      memo->Keep(schema_->table,
                 FetchQuestion(unique_key, ucomps.size(), walk_read ? walk_read->serial : 0) + values,
                 std::move(answer));
    }
  }
  const auto keep = [&](std::int64_t v, std::shared_ptr<std::vector<WalkRow>> rows, bool more) {
    FetchMemo::Answer answer;
    answer.read = walk_read;
    answer.walk = std::move(rows);
    answer.more = more;
    memo->Keep(schema_->table, question_of(v, walk_as_read), std::move(answer));
  };
  if (!then.empty()) {
    // The statement grouped the records by value: each value's own, then
    // the one after them, which ends what is known of its walk.
    std::size_t at = 0;
    for (const std::int64_t v : ask) {
      auto rows = std::make_shared<std::vector<WalkRow>>();
      for (; at < out.size() && keys[at][0].i == v; ++at)
        rows->push_back({out[at].image, out[at].row, keys[at]});
      bool more = false;
      if (at < out.size() && keys[at][0].i > v) {
        rows->push_back({out[at].image, out[at].row, keys[at]});
        more = true;
        ++at;
      }
      keep(v, std::move(rows), more);
    }
    return true;
  }
  const std::vector<std::int64_t>& values = ask;
  // Every record of each value, for the fetches of a key that leads with
  // the same field (Prefetch): the walk's rows but the one after them, when
  // its batch holds them all.
  const auto keep_all = [&](std::int64_t v, const std::shared_ptr<std::vector<WalkRow>>& rows, bool more,
                            std::size_t of_value) {
    if (rows->size() - (more ? 1 : 0) != of_value) return;
    auto all = std::make_shared<std::vector<WalkRow>>(rows->begin(), rows->end() - (more ? 1 : 0));
    FetchMemo::Answer answer;
    answer.read = walk_read;
    answer.walk = std::move(all);
    std::string question = AllQuestion(comps[0].field, walk_read ? walk_read->serial : 0);
    QuestionValue(question, Cell{ColumnKind::Int, v, 0, {}});
    memo->Keep(schema_->table, question, std::move(answer));
  };
  // A walk from a blank buffer holding the value: its position is the value
  // and zeros, the position's own row included; its first batch is the
  // first rows at or after it.
  std::size_t at = 0;
  for (const std::int64_t v : values) {
    std::vector<Cell> pos;
    for (std::size_t c = 0; c < comps.size(); ++c)
      pos.push_back(Cell{ColumnKind::Int, c == 0 ? v : 0, 0, {}});
    while (at < out.size() && keys[at][0].i < v) ++at;
    auto rows = std::make_shared<std::vector<WalkRow>>();
    bool more = false;
    for (std::size_t i = at; i < out.size(); ++i) {
      bool before = false;  // the row comes before the position
      for (std::size_t c = 0; c < comps.size(); ++c)
        if (keys[i][c].i != pos[c].i) {
          before = keys[i][c].i < pos[c].i;
          break;
        }
      if (before) continue;
      rows->push_back({out[i].image, out[i].row, keys[i]});
      // The first row past the value's ends what is known of the batch.
      if (keys[i][0].i != v) {
        more = true;
        break;
      }
    }
    std::size_t of_value = 0;
    for (std::size_t i = at; i < out.size() && keys[i][0].i == v; ++i) ++of_value;
    keep_all(v, rows, more, of_value);
    keep(v, std::move(rows), more);
  }
  return true;
}

bool File::PlanWalksFrom(int key, std::span<const std::int64_t> values, std::span<const Cell> start,
                         const std::shared_ptr<const ReadSet>& read, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  if (comps.size() != start.size() + 1 || comps[0].descending) return false;
  const FieldDef& lead = schema_->fields[comps[0].field];
  if (lead.storage != Storage::Integer) return false;
  for (const auto& c : comps)
    if (schema_->fields[c.field].columns.size() != 1) return false;
  plan = {};
  plan.key = key;
  plan.read = read;
  plan.all = true;
  if (values.empty()) return true;
  // At or after the start: the key's further components compared one by
  // one, as a walk from that position compares them (its own row included).
  std::string after, equal;
  for (std::size_t i = 1; i < comps.size(); ++i) {
    const std::string term = KeyExpr(*db_, *schema_, comps[i]);
    const std::string param = KeyParam(*db_, *schema_, comps[i], i + 1);
    after += fmt::format("({}{} {} {}) OR ", equal, term, comps[i].descending ? "<" : ">", param);
    equal += fmt::format("{} = {} AND ", term, param);
  }
  const std::string& select = read ? read->select : whole_->select;
  const std::string order = OrderBy(*db_, *schema_, comps, false);
  const std::string table = Ident(schema_->table), column = Ident(lead.columns[0]);
  plan.sql = fmt::format(
      "SELECT n.* FROM unnest(?1::bigint[]) AS l(v) CROSS JOIN LATERAL ((SELECT {0} FROM {1} WHERE {2} = l.v "
      "AND ({3}({4}TRUE))) UNION ALL (SELECT {0} FROM {1} WHERE {2} > l.v ORDER BY {5} LIMIT 1)) AS n "
      "ORDER BY l.v, {5}",
      select, table, column, after, equal, order);
  plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, BigintArray(values)});
  for (const Cell& c : start) plan.binds.push_back(c);
  return true;
}

Status File::Fetch(int key, std::span<const Value> values, const std::shared_ptr<const ReadSet>& read) {
  return FetchWith(
      key, values.size(), read ? read : run_read_,
      [&](const FieldDef& f, std::size_t i, bool numeric) { return EncodeValue(f, values[i], numeric); });
}

bool File::PlanMany(int key, std::span<const std::vector<Value>> keys,
                    const std::shared_ptr<const ReadSet>& read, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  for (const auto& c : comps) {
    const auto& f = schema_->fields[c.field];
    if (f.storage != Storage::Integer || f.columns.size() != 1) return false;
  }
  // Each component's values as an array of whole numbers, the keys paired
  // by position; a key's values as one text, to find its answer by.
  const std::size_t n = comps.size();
  plan = {};
  plan.key = key;
  plan.read = read;
  std::vector<std::string> arrays(n, "{");
  plan.slot_of.assign(keys.size(), 0);
  std::vector<std::int64_t> values(n);
  std::string tuple;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const Cell c = EncodeValue(schema_->fields[comps[i].field], keys[k][i], true);
      if (c.kind != ColumnKind::Int) return false;
      values[i] = c.i;
    }
    KeyTuple(values, tuple);
    const auto [at, added] = plan.wanted.emplace(tuple, plan.wanted.size());
    plan.slot_of[k] = at->second;
    if (!added) continue;
    for (std::size_t i = 0; i < n; ++i) AppendElement(arrays[i], values[i]);
  }
  for (auto& a : arrays) plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, a + '}'});
  plan.sql =
      fmt::format("SELECT {} FROM {} WHERE ", read ? read->select : whole_->select, Ident(schema_->table));
  if (n == 1) {
    plan.sql += fmt::format("{} = ANY(?1::bigint[])", Ident(schema_->fields[comps[0].field].columns[0]));
  } else {
    std::string cols, params;
    for (std::size_t i = 0; i < n; ++i) {
      cols += (i ? ", " : "") + Ident(schema_->fields[comps[i].field].columns[0]);
      params += fmt::format("{}?{}::bigint[]", i ? ", " : "", i + 1);
    }
    plan.sql += fmt::format("({}) IN (SELECT * FROM unnest({}))", cols, params);
  }
  // In the key's order, so that of records sharing a key the first answers.
  plan.sql += " ORDER BY " + OrderBy(*db_, *schema_, comps, false);
  return true;
}

bool File::FetchMany(int key, std::span<const std::vector<Value>> keys,
                     const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out, Status& status) {
  status = {};
  out.clear();
  ManyAhead plan;
  if (!PlanMany(key, keys, read, plan)) return false;
  plan.kept = read != nullptr;
  RunPlan(plan, out, status);
  return true;
}

bool File::FetchManyAhead(int key, std::span<const std::vector<Value>> keys,
                          const std::shared_ptr<const ReadSet>& read, ManyAhead& ahead) {
  if (!PlanMany(key, keys, read, ahead)) return false;
  ahead.kept = read != nullptr;
  return !ahead.wanted.empty() && RunPlanAhead(ahead);
}

Stmt* File::BoundStatement(const ManyAhead& plan, Status& status) {
  Stmt* st = cache_->Get(*db_, plan.sql, status);
  if (!st) {
    status = In(*schema_, status);
    return nullptr;
  }
  for (std::size_t i = 0; i < plan.binds.size(); ++i) st->Bind(static_cast<int>(i + 1), plan.binds[i]);
  return st;
}

namespace {
thread_local int t_prefetch_ahead = 0;
}  // namespace

PrefetchAhead::PrefetchAhead() { ++t_prefetch_ahead; }
PrefetchAhead::~PrefetchAhead() { --t_prefetch_ahead; }
bool PrefetchAhead::Active() { return t_prefetch_ahead > 0; }

bool File::NothingToAsk(const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  status = {};
  out.clear();
  if (!plan.all) out.assign(plan.slot_of.size(), {});
  return plan.sql.empty() || (!plan.all && plan.wanted.empty());
}

void File::ReadPlan(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (plan.all)
    ReadAll(st, plan, out, status);
  else
    ReadMany(st, plan, out, status);
}

void File::RunPlan(const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(plan, out, status)) return;
  if (Stmt* st = BoundStatement(plan, status)) ReadPlan(*st, plan, out, status);
}

bool File::RunOrSend(ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(plan, out, status)) return true;
  const std::uint64_t changes = db_->server() ? db_->server()->RowChanges() : 0;
  const auto same = [&](const StmtCache::Sent& s) {
    if (s.plan.sql != plan.sql || s.plan.binds.size() != plan.binds.size()) return false;
    for (std::size_t i = 0; i < plan.binds.size(); ++i)
      if (s.plan.binds[i].kind != plan.binds[i].kind || s.plan.binds[i].i != plan.binds[i].i ||
          s.plan.binds[i].s != plan.binds[i].s)
        return false;
    return true;
  };
  auto& sent = cache_->sent;
  // Sent before for the same records: taken, unless the connection changed
  // rows since (then its answer may be older than the change).
  if (const auto it = std::find_if(sent.begin(), sent.end(), same); it != sent.end()) {
    StmtCache::Sent taken = std::move(*it);
    sent.erase(it);
    if (taken.changes == changes) {
      TakeMany(taken.plan, out, status);
      return true;
    }
    DropMany(taken.plan);
  }
  if (PrefetchAhead::Active()) {
    // One statement holds one answer ahead: another sent with the same text
    // is no longer there.
    std::erase_if(sent, [&](const StmtCache::Sent& s) { return s.plan.sql == plan.sql; });
    if (sent.size() >= kMostSent) {
      DropMany(sent.front().plan);
      sent.erase(sent.begin());
    }
    if (RunPlanAhead(plan)) {
      sent.push_back({std::move(plan), changes});
      return false;
    }
  }
  if (Stmt* st = BoundStatement(plan, status)) ReadPlan(*st, plan, out, status);
  return true;
}

bool File::RunPlanAhead(ManyAhead& ahead) {
  Status status;
  Stmt* st = BoundStatement(ahead, status);
  if (!st || !st->RunAhead()) return false;
  ahead.run = st->RunsAhead();
  return true;
}

void File::TakeMany(ManyAhead& ahead, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(ahead, out, status)) return;
  // The statement as it was run ahead, unless another run of it came between.
  Stmt* st = cache_->Find(ahead.sql);
  if (!st || ahead.run == 0 || st->RunsAhead() != ahead.run) st = BoundStatement(ahead, status);
  if (st) ReadPlan(*st, ahead, out, status);
}

void File::DropMany(const ManyAhead& ahead) {
  if (Stmt* st = cache_ ? cache_->Find(ahead.sql) : nullptr;
      st && ahead.run != 0 && st->RunsAhead() == ahead.run)
    st->Reset();
}

void File::ReadMany(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  const auto& comps = schema_->keys[static_cast<std::size_t>(plan.key)].components;
  std::vector<Fetched> found(plan.wanted.size());
  std::vector<std::int64_t> values(comps.size());
  std::string tuple;
  Status stepped;
  while (st.Step(stepped)) {
    if (auto ls = LoadRow(st, plan.read); !ls.ok()) {
      st.Reset();
      status = Done(ls);
      return;
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const FieldDef& f = schema_->fields[comps[i].field];
      values[i] = EncodeElement(f, buffer_.data() + f.offset, true).i;
    }
    KeyTuple(values, tuple);
    auto it = plan.wanted.find(tuple);
    if (it == plan.wanted.end() || !found[it->second].image.empty()) continue;
    if (plan.kept) {
      KeepRead(*plan.read, found[it->second].image);
    } else {
      PackImage({buffer_.data(), schema_->size}, found[it->second].image);
      found[it->second].image.shrink_to_fit();
    }
    found[it->second].row = current_row_;
  }
  st.Reset();
  if (!stepped.ok()) {
    status = Done(In(*schema_, stepped));
    return;
  }
  // Each answer handed over where it was asked for; the last asking of a
  // key (nearly always its only one) takes its record rather than a copy.
  std::vector<std::size_t> last(found.size(), 0);
  for (std::size_t k = 0; k < plan.slot_of.size(); ++k) last[plan.slot_of[k]] = k;
  for (std::size_t k = 0; k < plan.slot_of.size(); ++k) {
    Fetched& answer = found[plan.slot_of[k]];
    out[k] = last[plan.slot_of[k]] == k ? std::move(answer) : answer;
  }
}

bool File::PlanAll(int key, std::span<const Value> leading, const std::shared_ptr<const ReadSet>& read,
                   bool following, std::span<const ScanSpec::Condition> where, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  if (following && !where.empty()) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  if (comps.empty()) return false;
  const FieldDef& lead = schema_->fields[comps[0].field];
  if (lead.storage != Storage::Integer || lead.columns.size() != 1) return false;
  // The records after a value's are those of a greater one: the order is
  // the components' own, each a whole number rising.
  if (following)
    for (const auto& c : comps)
      if (c.descending || schema_->fields[c.field].storage != Storage::Integer ||
          schema_->fields[c.field].columns.size() != 1)
        return false;
  std::string array = "{";
  for (const Value& v : leading) {
    Cell c = EncodeValue(lead, v, true);
    if (c.kind != ColumnKind::Int) return false;
    AppendElement(array, c.i);
  }
  plan = {};
  plan.key = key;
  plan.read = read;
  plan.all = true;
  plan.following = following;
  if (leading.empty()) return true;
  if (following) {
    for (const Value& v : leading) plan.leading.push_back(EncodeValue(lead, v, true).i);
    std::sort(plan.leading.begin(), plan.leading.end());
    plan.leading.erase(std::unique(plan.leading.begin(), plan.leading.end()), plan.leading.end());
  }
  const std::string& select = read ? read->select : whole_->select;
  const std::string order = OrderBy(*db_, *schema_, comps, false);
  std::string sql = fmt::format("SELECT {} FROM {} WHERE {} = ANY(?1::bigint[])", select,
                                Ident(schema_->table), Ident(lead.columns[0]));
  std::vector<const Cell*> where_values;
  int param = 1;
  if (!WhereSql(*db_, *schema_, where, " AND ", param, sql, where_values)) return false;
  plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, array + '}'});
  if (following) {
    // Each value's next record, found through the key's index, for the
    // values that are not one less than another of them: the next record of
    // one that is lies among the records of the value after it (no whole
    // number comes between) or is that one's next, so it is in the answer
    // already, and a window of consecutive documents asks one probe. The
    // rows come in no order: ReadAll puts them in the key's, its components
    // being whole numbers, which the server need not sort by comparing wide
    // rows; a record that is both one value's own and another's next comes
    // twice.
    std::string probes = "{";
    for (std::size_t i = 0; i < plan.leading.size(); ++i)
      if (i + 1 == plan.leading.size() || plan.leading[i + 1] != plan.leading[i] + 1)
        AppendElement(probes, plan.leading[i]);
    plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, probes + '}'});
    plan.sql = fmt::format(
        "{} UNION ALL SELECT n.* FROM unnest(?2::bigint[]) AS l(v) CROSS JOIN LATERAL "
        "(SELECT {} FROM {} WHERE {} > l.v ORDER BY {} LIMIT 1) AS n",
        sql, select, Ident(schema_->table), Ident(lead.columns[0]), order);
  } else {
    plan.sql = sql + " ORDER BY " + order;
  }
  for (const Cell* c : where_values) plan.binds.push_back(*c);
  return true;
}

bool File::FetchAllWithLeading(int key, std::span<const Value> leading,
                               const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out,
                               Status& status, bool following, std::span<const ScanSpec::Condition> where) {
  status = {};
  out.clear();
  ManyAhead plan;
  if (!PlanAll(key, leading, read, following, where, plan)) return false;
  RunPlan(plan, out, status);
  return true;
}

bool File::FetchAllWithLeadingAhead(int key, std::span<const Value> leading,
                                    const std::shared_ptr<const ReadSet>& read,
                                    std::span<const ScanSpec::Condition> where, ManyAhead& ahead) {
  if (!PlanAll(key, leading, read, false, where, ahead) || ahead.sql.empty()) return false;
  return RunPlanAhead(ahead);
}

void File::ReadAll(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  // With the records that follow, each row's place in the key's order: its
  // components (whole numbers, rising) and its row id.
  const auto& comps = schema_->keys[static_cast<std::size_t>(plan.key)].components;
  std::vector<std::int64_t> places;
  Status stepped;
  while (st.Step(stepped)) {
    if (auto ls = LoadRow(st, plan.read); !ls.ok()) {
      st.Reset();
      out.clear();
      status = Done(ls);
      return;
    }
    Fetched& kept = out.emplace_back();
    PackImage({buffer_.data(), schema_->size}, kept.image);
    kept.image.shrink_to_fit();
    kept.row = current_row_;
    if (plan.following) {
      for (const auto& c : comps)
        places.push_back(
            EncodeElement(schema_->fields[c.field], buffer_.data() + schema_->fields[c.field].offset, true)
                .i);
      places.push_back(current_row_);
    }
  }
  st.Reset();
  if (!stepped.ok()) {
    out.clear();
    status = Done(In(*schema_, stepped));
    return;
  }
  if (!plan.following) return;
  const std::size_t width = comps.size() + 1;
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto place = [&](std::size_t i) { return std::span(places).subspan(i * width, width); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::ranges::lexicographical_compare(place(a), place(b));
  });
  std::vector<Fetched> sorted;
  sorted.reserve(out.size());
  for (const std::size_t i : order)
    if (sorted.empty() || sorted.back().row != out[i].row) sorted.push_back(std::move(out[i]));
  out = std::move(sorted);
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

Status File::StartWalk(int key, bool from_buffer, bool backward, std::shared_ptr<const ReadSet> read) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such key", schema_->file)));
  if (from_buffer && !KeyRead(key))
    if (auto st = Complete(); !st.ok()) return Done(st);
  if (!read) read = run_read_;
  // The walk it replaces gives its statement back, reset (no open read).
  if (walk_ && walk_->stmt) walk_->stmt->Reset();
  walk_ = std::make_unique<Walk>();
  walk_->key = key;
  walk_->backward = backward;
  if (read) {
    const auto& fields = read->fields;
    bool has_key = true;
    for (const auto& c : schema_->keys[key].components)
      has_key =
          has_key && std::binary_search(fields.begin(), fields.end(), static_cast<std::uint16_t>(c.field));
    if (has_key) walk_->read = std::move(read);
  }
  if (from_buffer) {
    // The position is the key's values as they stand in the buffer, in the
    // columns' form.
    for (const auto& c : schema_->keys[key].components) {
      const auto& f = schema_->fields[c.field];
      walk_->pos.push_back(EncodeElement(f, buffer_.data() + f.offset, db_->IsServer()));
    }
    walk_->has_pos = true;
    walk_->inclusive = true;
  }
  return Done({});
}

namespace {

// Whether `sql` is one SELECT: its first word, and no second statement after
// a semicolon outside quotes and names. A statement set on a file only reads.
bool OneSelect(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
  if (word != "SELECT") return false;
  char quote = 0;
  for (; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      return false;  // a comment could hide the rest from a reader of the text
    } else if (c == ';') {
      for (++i; i < sql.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(sql[i]))) return false;
    }
  }
  return quote == 0;
}

Cell ParamCell(const Schema& s, const SqlParam& p, bool numeric) {
  if (p.field >= 0 && static_cast<std::size_t>(p.field) < s.fields.size() &&
      s.fields[static_cast<std::size_t>(p.field)].storage != Storage::None)
    return EncodeValue(s.fields[static_cast<std::size_t>(p.field)], p.value, numeric);
  switch (p.value.type()) {
    case Value::Type::Long:
      return Cell{ColumnKind::Int, p.value.ToLong(), 0, {}};
    case Value::Type::Real:
      return Cell{ColumnKind::Real, 0, p.value.ToReal(), {}};
    case Value::Type::Decimal:
      if (numeric) return Cell{ColumnKind::Numeric, 0, 0, p.value.ToString()};
      return Cell{ColumnKind::Real, 0, p.value.ToReal(), {}};
    case Value::Type::String:
      break;
  }
  return Cell{ColumnKind::Text, 0, 0, Utf8FromCp1252(p.value.ToString())};
}

// A bound value as an SQL literal in the runtime's characters, for reading.
std::string LiteralOf(const Cell& c) {
  switch (c.kind) {
    case ColumnKind::Null:
      return "NULL";
    case ColumnKind::Int:
      return fmt::format("{}", c.i);
    case ColumnKind::Real:
      return fmt::format("{}", c.d);
    case ColumnKind::Numeric:
      return c.s;
    case ColumnKind::Blob: {
      std::string out = "X'";
      for (unsigned char b : c.s) out += fmt::format("{:02X}", b);
      return out + "'";
    }
    case ColumnKind::Text:
      break;
  }
  std::string out = "'";
  for (char ch : Cp1252FromUtf8(c.s)) {
    if (ch == '\'') out.push_back('\'');
    out.push_back(ch);
  }
  return out + "'";
}

}  // namespace

Status File::SetSql(std::string_view sql, std::vector<SqlParam> params) {
  walk_.reset();
  current_row_ = 0;
  SetPartial(nullptr);
  sql_text_.assign(sql);
  sql_params_ = std::move(params);
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (!OneSelect(sql_text_))
    return Done(
        Status::Of(Err::Driver, fmt::format("{}: a statement set on a file is one SELECT", schema_->file)));
  Status st;
  Stmt* stmt = cache_->Get(*db_, sql_text_, st);
  if (!stmt) return Done(In(*schema_, st));
  const bool numeric = db_->IsServer();
  for (std::size_t i = 0; i < sql_params_.size(); ++i)
    stmt->Bind(static_cast<int>(i + 1), ParamCell(*schema_, sql_params_[i], numeric));
  auto w = std::make_unique<Walk>();
  w->sql = stmt;
  // Run now: an error belongs to the statement, not to a later Next.
  if (stmt->Step(st)) {
    w->sql_row = true;
    std::unordered_map<std::string, std::pair<int, int>> by_name;
    for (std::size_t i = 0; i < schema_->fields.size(); ++i)
      for (std::size_t e = 0; e < schema_->fields[i].columns.size(); ++e)
        by_name.emplace(expr::UpperText(schema_->fields[i].columns[e]),
                        std::pair<int, int>(static_cast<int>(i), static_cast<int>(e)));
    for (int c = 0; c < stmt->Columns(); ++c) {
      std::string name = expr::UpperText(stmt->Name(c));
      std::pair<int, int> to{-1, 0};
      if (name == "ROWID") {
        to = {-2, 0};
      } else if (auto it = by_name.find(name); it != by_name.end()) {
        to = it->second;
      } else if (!name.empty() && name.back() == '_') {
        name.pop_back();
        if (auto jt = by_name.find(name); jt != by_name.end()) to = jt->second;
      }
      w->sql_cols.push_back(to);
    }
  } else if (!st.ok()) {
    stmt->Reset();
    return Done(In(*schema_, st));
  } else {
    w->sql_done = true;
  }
  walk_ = std::move(w);
  return Done({});
}

bool File::HasSql() const { return walk_ && walk_->sql; }

std::string File::SqlShown() const {
  std::string out;
  const bool numeric = db_ && db_->IsServer();
  int bare = 0;
  char quote = 0;
  const std::string& sql = sql_text_;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
      out.push_back(c);
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c != '?') {
      out.push_back(c);
      continue;
    }
    int n = 0;
    std::size_t j = i + 1;
    while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) n = n * 10 + (sql[j++] - '0');
    if (j == i + 1) n = ++bare;
    i = j - 1;
    if (n >= 1 && static_cast<std::size_t>(n) <= sql_params_.size())
      out += LiteralOf(ParamCell(*schema_, sql_params_[static_cast<std::size_t>(n - 1)], numeric));
    else
      out += fmt::format("?{}", n);
  }
  return out;
}

Status File::LoadSqlRow(Stmt& st) {
  Clear();
  std::int64_t row = 0;
  for (std::size_t c = 0; c < walk_->sql_cols.size(); ++c) {
    auto [field, element] = walk_->sql_cols[c];
    if (field == -2) row = st.Int(static_cast<int>(c));
    if (field < 0) continue;
    const auto& f = schema_->fields[static_cast<std::size_t>(field)];
    ColumnView v = st.Column(static_cast<int>(c));
    Unfit why = DecodeElement(
        f, v, buffer_.data() + f.offset + f.ElementSize() * static_cast<std::uint32_t>(element));
    if (why != Unfit::None) {
      Clear();
      current_row_ = 0;
      return UnfitStatus(*schema_, f, element, row, v, why);
    }
  }
  current_row_ = row;
  Remember(nullptr);
  return {};
}

Status File::StepSql() {
  Walk& w = *walk_;
  if (w.sql_done) return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
  Status st;
  if (!w.sql_row && !w.sql->Step(st)) {
    w.sql_done = true;
    w.sql->Reset();
    if (st.ok()) return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
    return Done(In(*schema_, st));
  }
  w.sql_row = false;
  if (auto ls = LoadSqlRow(*w.sql); !ls.ok()) {
    w.sql_done = true;
    w.sql->Reset();
    return Done(ls);
  }
  return Done({});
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

Status File::Set(int key, std::shared_ptr<const ReadSet> read) {
  return StartWalk(key, false, false, std::move(read));
}
Status File::SetFrom(int key, std::shared_ptr<const ReadSet> read) {
  return StartWalk(key, true, false, std::move(read));
}

// The walk's statement for its first rows from its position in its
// direction, prepared and bound, its batch counted; null where it cannot be
// prepared (`status` says why).
Stmt* File::WalkStatement(Walk& w, bool backward, Status& status) {
  const auto& comps = schema_->keys[w.key].components;
  auto& slot = cache_->walk[(w.read ? w.read->serial : 0) << 32 | static_cast<std::uint64_t>(w.key) << 3 |
                            (w.has_pos ? 4u : 0u) | (backward ? 2u : 0u) | (w.inclusive ? 1u : 0u)];
  if (!slot) {
    std::string sql =
        fmt::format("SELECT {} FROM {}", w.read ? w.read->select : whole_->select, Ident(schema_->table));
    if (w.has_pos) {
      // Rows after the position in walk order: the key compared component by
      // component, rowid breaking ties. A bound of its own lets the database
      // seek in the index instead of reading from its start: the whole key
      // as one row value where every component runs one way (the embedded
      // database seeks to the position itself, not only to the first
      // component's value: a walk from one parent's rows among thousands
      // of the same kind starts there), else the first component.
      auto after = [&](const KeyComponent& c) { return (c.descending != backward) ? "<" : ">"; };
      auto term = [&](std::size_t i) { return KeyExpr(*db_, *schema_, comps[i]); };
      auto param = [&](std::size_t i) { return KeyParam(*db_, *schema_, comps[i], i + 1); };
      bool one_way = !db_->IsServer() && comps.size() > 1;
      for (const auto& c : comps) one_way = one_way && c.descending == comps[0].descending;
      std::string where;
      if (one_way) {
        std::string terms, params;
        for (std::size_t i = 0; i < comps.size(); ++i) {
          terms += (i ? ", " : "") + term(i);
          params += (i ? ", " : "") + param(i);
        }
        where = fmt::format("({}) {}= ({}) AND (", terms, after(comps[0]), params);
      } else {
        where = fmt::format("{} {}= {} AND (", term(0), after(comps[0]), param(0));
      }
      std::string eq;
      for (std::size_t i = 0; i < comps.size(); ++i) {
        where += fmt::format("({}{} {} {}) OR ", eq, term(i), after(comps[i]), param(i));
        eq += fmt::format("{} = {} AND ", term(i), param(i));
      }
      where += fmt::format("({}rowid {}{} ?{}))", eq, backward ? "<" : ">", w.inclusive ? "=" : "",
                           comps.size() + 1);
      sql += " WHERE " + where;
    }
    sql += " ORDER BY " + OrderBy(*db_, *schema_, comps, backward);
    if (db_->IsServer()) sql += fmt::format(" LIMIT ?{}", w.has_pos ? comps.size() + 2 : 1);
    Status prepared;
    slot = db_->Prepare(sql, prepared, true);
    if (!slot) {
      status = In(*schema_, prepared);
      return nullptr;
    }
  }
  w.stmt = slot.get();
  w.stmt->Reset();
  if (w.has_pos) {
    for (std::size_t i = 0; i < w.pos.size(); ++i) w.stmt->Bind(static_cast<int>(i + 1), w.pos[i]);
    std::int64_t row = w.pos_row;
    if (w.inclusive)
      row = backward ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    w.stmt->BindInt(static_cast<int>(w.pos.size() + 1), row);
  }
  if (db_->IsServer()) {
    w.batch = w.batch ? std::min(w.batch * kWalkGrowth, kWalkLargest) : kWalkFirst;
    w.stmt->BindInt(w.has_pos ? static_cast<int>(w.pos.size() + 2) : 1, w.batch);
    w.taken = 0;
  }
  return w.stmt;
}

bool File::AskFirstBatchAhead(int key) {
  if (!db_ || !db_->IsServer() || walk_ || key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return false;
  if (const FetchMemo* memo = db_->fetch_memo(); memo && memo->Enabled()) return false;
  // The walk Set(key) starts, its statement bound as its first step binds
  // it; then no walk, as before.
  if (!StartWalk(key, false, false, nullptr).ok()) return false;
  Status prepared;
  Stmt* const st = WalkStatement(*walk_, false, prepared);
  const bool asked = st && st->AskAhead();
  if (st) st->Reset();
  walk_.reset();
  return asked;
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

// Prepares the walk's statement from its position in its direction.
Status File::Step(bool backward) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (!walk_)
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: no key walk was set", schema_->file)));
  if (walk_->sql) {
    if (backward)
      return Done(Status::Of(Err::NotAvailable,
                             fmt::format("{}: a statement's rows are read forward", schema_->file)));
    return StepSql();
  }
  Walk& w = *walk_;
  if (w.started && w.backward != backward) {
    // Turning round: go on from the row last read, excluding it.
    if (w.stmt) w.stmt->Reset();
    w.stmt = nullptr;
    w.rows.reset();
    w.started = false;
    w.inclusive = false;
  }
  w.backward = backward;
  const auto& comps = schema_->keys[w.key].components;
  if (!w.started) {
    w.rows.reset();
    Status prepared;
    if (!WalkStatement(w, backward, prepared)) return Done(prepared);
    w.started = true;
    if (FetchMemo* memo = db_->IsServer() ? db_->fetch_memo() : nullptr; memo && memo->Enabled())
      BatchFromMemo(*memo);
  }
  if (w.rows) return StepMemo(backward);
  Status stepped;
  if (!w.stmt->Step(stepped)) {
    if (stepped.ok() && w.batch && w.taken == w.batch) {
      // The batch is used up, not the rows: the next one after the last row read.
      w.stmt->Reset();
      w.stmt = nullptr;
      w.started = false;
      w.inclusive = false;
      return Step(backward);
    }
    if (stepped.ok()) {
      // Stay at the end: another Next is again past the end, a Previous turns round.
      return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
    }
    w.stmt->Reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(In(*schema_, stepped));
  }
  if (auto st = LoadRow(*w.stmt, w.read); !st.ok()) {
    w.stmt->Reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(st);
  }
  ++w.taken;
  // Remember where we are, as column values.
  w.pos.clear();
  for (const auto& c : comps) {
    int col = 1;
    if (w.read) {
      for (auto i : w.read->fields)
        if (i < c.field) col += static_cast<int>(schema_->fields[i].columns.size());
    } else {
      for (std::size_t i = 0; i < c.field; ++i) col += static_cast<int>(schema_->fields[i].columns.size());
    }
    w.pos.push_back(w.stmt->Keep(col));
  }
  w.pos_row = current_row_;
  w.has_pos = true;
  return Done({});
}

// The walk's position after `st`'s current row: the key's values as columns.
std::vector<Cell> File::WalkPos(const Stmt& st) const {
  const Walk& w = *walk_;
  std::vector<Cell> pos;
  for (const auto& c : schema_->keys[w.key].components) {
    int col = 1;
    if (w.read) {
      for (auto i : w.read->fields)
        if (i < c.field) col += static_cast<int>(schema_->fields[i].columns.size());
    } else {
      for (std::size_t i = 0; i < c.field; ++i) col += static_cast<int>(schema_->fields[i].columns.size());
    }
    pos.push_back(st.Keep(col));
  }
  return pos;
}

// A batch about to be read, on a server whose run holds the fetch memo: its
// rows come from the memo when the same batch (key, direction, position,
// size, read) was read before and nothing changed since; else they are all
// read now, as the server sent them, and kept.
void File::BatchFromMemo(FetchMemo& memo) {
  Walk& w = *walk_;
  std::string question = WalkQuestion(w.key, w.has_pos, w.backward, w.inclusive, w.read ? w.read->serial : 0,
                                      w.batch, w.pos_row);
  if (w.has_pos)
    for (const Cell& c : w.pos) QuestionValue(question, c);
  memo.Sync(db_->server()->RowChanges());
  const FetchMemo::Answer* a = memo.Find(schema_->table, question);
  if (a && (!a->walk || a->read != w.read)) a = nullptr;
  // A narrowed walk takes the same batch read whole as well: its fields are
  // the rows', the rest blank, as the server's answer would leave them.
  if (!a && w.read && memo.HoldsWhole(schema_->table)) {
    std::string whole = WalkQuestion(w.key, w.has_pos, w.backward, w.inclusive, 0, w.batch, w.pos_row);
    if (w.has_pos)
      for (const Cell& c : w.pos) QuestionValue(whole, c);
    a = memo.Find(schema_->table, whole);
    if (a && (!a->walk || a->read)) a = nullptr;
  }
  if (a) {
    w.rows = a->walk;
    w.more = a->more;
    w.at = 0;
    w.failure = {};
    return;
  }
  auto rows = std::make_shared<std::vector<WalkRow>>();
  Status stepped, failure;
  while (w.stmt->Step(stepped)) {
    if (auto st = LoadRow(*w.stmt, w.read); !st.ok()) {
      failure = st;
      break;
    }
    WalkRow r;
    PackImage({buffer_.data(), schema_->size}, r.image);
    r.image.shrink_to_fit();
    r.row = current_row_;
    r.pos = WalkPos(*w.stmt);
    rows->push_back(std::move(r));
  }
  if (failure.ok() && !stepped.ok()) failure = In(*schema_, stepped);
  w.stmt->Reset();
  w.rows = rows;
  w.more = false;
  w.at = 0;
  w.failure = failure;
  if (failure.ok() && db_->server()->RowChanges() == memo.Seen()) {
    FetchMemo::Answer answer;
    answer.read = w.read;
    answer.walk = std::move(rows);
    memo.Keep(schema_->table, question, std::move(answer));
  }
}

// The walk's next row from its batch's rows, as the statement would give it.
Status File::StepMemo(bool backward) {
  Walk& w = *walk_;
  if (w.at < w.rows->size()) {
    const WalkRow& r = (*w.rows)[w.at++];
    if (!PutPacked(r.image, w.read))
      return Done(Status::Of(Err::Driver, schema_->file + ": a kept row is damaged"));
    current_row_ = r.row;
    SetPartial(w.read);
    Remember(w.read);
    ++w.taken;
    w.pos = r.pos;
    w.pos_row = r.row;
    w.has_pos = true;
    return Done({});
  }
  if (!w.failure.ok()) {
    const Status failure = w.failure;
    w.rows.reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(failure);
  }
  if (w.more || (w.batch && w.taken == w.batch)) {
    // The batch is used up, not the rows: the next one after the last row read.
    w.rows.reset();
    w.more = false;
    w.stmt = nullptr;
    w.started = false;
    w.inclusive = false;
    return Step(backward);
  }
  return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
}

Status File::Next() { return Step(false); }
Status File::Previous() { return Step(true); }

Scan File::OpenScan(const ScanSpec& spec) {
  Scan scan;
  scan.file_ = this;
  if (!db_) {
    scan.status_ = Done(Status::Of(Err::NotOpen, schema_->file));
    return scan;
  }
  std::vector<KeyComponent> order = spec.order.empty() ? schema_->PrimaryKey().components : spec.order;
  for (const auto& c : order)
    if (c.field >= schema_->fields.size() || schema_->fields[c.field].columns.empty()) {
      scan.status_ =
          Done(Status::Of(Err::BadSchema, fmt::format("{}: a field that cannot order", schema_->file)));
      return scan;
    }
  // A plain range scan (no conditions, sorts or joins) is known by its shape,
  // which decides its text: a statement it gave back is found again without
  // the text being built (a wide record's column list is long).
  std::string shape;
  const bool total = spec.total;
  if (spec.where.empty() && spec.sort.empty() && spec.joins.empty() && spec.bounds.empty() && !total) {
    shape = fmt::format("#{}|{}|{}|{}|", spec.read ? spec.read->serial : 0, spec.low.size(), spec.high.size(),
                        spec.reverse ? 1 : 0);
    for (const auto& c : order)
      shape += fmt::format("{},{},{};", c.field, c.descending ? 1 : 0, c.nocase ? 1 : 0);
    auto& pool = *cache_->scans;
    if (auto it = pool.idle.find(shape); it != pool.idle.end() && !it->second.empty()) {
      std::unique_ptr<Stmt> st = std::move(it->second.back());
      it->second.pop_back();
      BindRange(*st, order, spec);
      st->Pages(spec.first_rows);
      st->Batches((spec.low.empty() && spec.high.empty()) || spec.many);
      st->EveryRow(spec.many && spec.first_rows == 0);
      st->ExpectRows(-1);
      scan.stmt_ = std::move(st);
      scan.read_ = spec.read;
      scan.sql_ = std::move(shape);
      scan.generation_ = pool.generation;
      scan.pool_ = cache_->scans;
      return scan;
    }
  }
  const std::string& select = spec.read ? spec.read->select : whole_->select;
  std::string sql = " FROM " + Ident(schema_->table);
  // A server sorting by the record orders' functions joins the sorted
  // files' records once (the database file keeps its sub-selects).
  const std::string joined = !spec.joins.empty() && SortsOnServer(*db_)
                                 ? SortJoinsFrom(*schema_, spec.joins, spec.sort)
                                 : std::string();
  sql += joined;
  std::vector<const Cell*> where_values;
  if (!ScanWhere(order, spec, sql, where_values)) {
    scan.status_ =
        Done(Status::Of(Err::BadSchema, fmt::format("{}: a condition SQL cannot test", schema_->file)));
    return scan;
  }
  // The order's terms, each with whether it descends.
  std::vector<std::pair<std::string, bool>> terms;
  for (const auto& t : spec.sort) {
    // Column names come from the schema, never from the caller's text.
    std::string column;
    const FieldDef* fd = nullptr;
    if (t.join < 0) {
      if (t.field < schema_->fields.size() && ScanSpec::SortsInSql(schema_->fields[t.field])) {
        fd = &schema_->fields[t.field];
        column = Ident(fd->columns[0]);
      }
    } else if (static_cast<std::size_t>(t.join) < spec.joins.size()) {
      column = SortJoinColumn(*db_, *schema_, spec.joins, t.join, t.field, fd, !joined.empty());
    }
    if (column.empty()) {
      scan.status_ =
          Done(Status::Of(Err::BadSchema, fmt::format("{}: a field SQL cannot sort", schema_->file)));
      return scan;
    }
    const FieldDef& f = *fd;
    std::string term;
    if (db_->IsServer()) {
      // The server sorts by the record orders' functions; without them, its
      // own table's texts and numbers alone (the view sorts the rest).
      const bool functions = SortsOnServer(*db_);
      if (!functions && (t.join >= 0 || f.storage == Storage::DateText || f.storage == Storage::TimeText)) {
        scan.status_ =
            Done(Status::Of(Err::BadSchema, fmt::format("{}: a field SQL cannot sort", schema_->file)));
        return scan;
      }
      if (f.storage == Storage::Text)
        term = TextSortExpr(*db_, column, t.upper);
      else if (f.storage == Storage::DateText)
        term = pg::DayOrder(column);
      else if (f.storage == Storage::TimeText)
        term = pg::TimeOrder(column);
      else
        term = column;
    } else {
      // The first term as an expression, which no index gives in order:
      // the table is read as stored and its rows sorted, rather than each
      // row fetched by a seek in an index's order (a page read per row once
      // the table outgrows the page cache). The order is the same.
      if (&t == &spec.sort.front()) term += '+';
      term += column;
      if (f.storage == Storage::Text)
        term += fmt::format(" COLLATE {}", t.upper ? kRecordUpperCollation : kRecordTextCollation);
      else if (f.storage == Storage::DateText)
        term += fmt::format(" COLLATE {}", kRecordDateCollation);
      else if (f.storage == Storage::TimeText)
        term += fmt::format(" COLLATE {}", kRecordTimeCollation);
    }
    terms.emplace_back(std::move(term), t.descending);
  }
  for (auto& term : OrderTerms(*db_, *schema_, order, spec.reverse)) terms.push_back(std::move(term));
  const auto order_by = [&](std::string_view prefix) {
    std::string o = " ORDER BY ";
    for (std::size_t i = 0; i < terms.size(); ++i)
      o += fmt::format("{}{}{}", i ? ", " : "",
                       prefix.empty() ? terms[i].first : fmt::format("{}{}", prefix, i),
                       terms[i].second ? " DESC" : "");
    return o;
  };
  // The total, where asked for, follows the record's columns: a row loads
  // as it would without it.
  std::string uncounted, count;
  if (db_->IsServer() && !spec.sort.empty() && spec.first_rows == 0 &&
      (spec.many || spec.sort.front().join >= 0)) {
    // A walk the server sorts whole (of every row, or first by a joined
    // record's field, which no index orders): the terms lead the rows it
    // sorts, so that comparing two finds them at the rows' start, not by
    // stepping over every column before them (a third of a sort's time
    // where the first term ties often). The order is the same, planned for
    // every row, which a whole sort reads before it hands out its first.
    std::string keyed = "SELECT ";
    for (std::size_t i = 0; i < terms.size(); ++i) keyed += fmt::format("{} AS tv_k{}, ", terms[i].first, i);
    const auto sorted = [&](std::string_view number) {
      return fmt::format("SELECT {}{} FROM ({}{}{}{}{}) AS tv_s{}", select, total ? ", tv_total" : "", keyed,
                         select, number, sql, order_by("tv_k"), order_by("tv_s.tv_k"));
    };
    // Numbered by a window over every row, the sort's rows are held twice
    // before the first goes: a walk run on a session of its own is counted
    // beside it instead.
    if (total) {
      uncounted = sorted(", NULL::bigint AS tv_total");
      count = "SELECT count(*)" + sql;
    }
    sql = sorted(total ? ", count(*) OVER () AS tv_total" : "");
  } else {
    sql = fmt::format("SELECT {}{}{}{}", select, total ? ", count(*) OVER ()" : "", sql, order_by(""));
  }
  std::unique_ptr<Stmt> st;
  auto& pool = *cache_->scans;
  if (auto it = pool.idle.find(shape.empty() ? sql : shape); it != pool.idle.end() && !it->second.empty()) {
    st = std::move(it->second.back());
    it->second.pop_back();
  } else {
    Status prepared;
    st = db_->Prepare(sql, prepared, true, false);
    if (!st) {
      scan.status_ = Done(In(*schema_, prepared));
      return scan;
    }
  }
  // A scan with no range on its order reads the whole table, however big,
  // and a report's walk rows that grow with the data: a server hands them
  // over in batches.
  st->Pages(spec.first_rows);
  st->Batches((spec.low.empty() && spec.high.empty()) || spec.many);
  st->EveryRow(spec.many && spec.first_rows == 0);
  st->ExpectRows(-1);
  if (!count.empty()) st->CountApart(std::move(uncounted), std::move(count));
  BindScan(*st, order, spec, where_values);
  scan.stmt_ = std::move(st);
  scan.read_ = spec.read;
  scan.sql_ = shape.empty() ? std::move(sql) : std::move(shape);
  scan.generation_ = pool.generation;
  scan.pool_ = cache_->scans;
  scan.total_ = total;
  return scan;
}

std::string File::RangeWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  std::string where;
  std::size_t param = 0;
  auto between = [&](const KeyComponent& c, bool lo, bool hi) {
    auto col = KeyExpr(*db_, *schema_, c);
    if (lo)
      where +=
          fmt::format("{}{} >= {}", where.empty() ? "" : " AND ", col, KeyParam(*db_, *schema_, c, ++param));
    if (hi)
      where +=
          fmt::format("{}{} <= {}", where.empty() ? "" : " AND ", col, KeyParam(*db_, *schema_, c, ++param));
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    between(order[i], lo, hi);
  }
  // A bound is written as its key's index holds the component, so that the
  // database can read the bound's rows alone.
  for (const auto& b : spec.bounds) {
    if (b.any_of.empty()) {
      between(b.component, true, true);
      continue;
    }
    where += fmt::format("{}{} IN (", where.empty() ? "" : " AND ", KeyExpr(*db_, *schema_, b.component));
    for (std::size_t i = 0; i < b.any_of.size(); ++i)
      where += (i ? ", " : "") + KeyParam(*db_, *schema_, b.component, ++param);
    where += ')';
  }
  return where.empty() ? where : " WHERE " + where;
}

int File::RangeParams(const std::vector<KeyComponent>& order, const ScanSpec& spec) {
  int n = 0;
  for (std::size_t i = 0; i < order.size() && (i < spec.low.size() || i < spec.high.size()); ++i)
    n += (i < spec.low.size()) + (i < spec.high.size());
  for (const auto& b : spec.bounds) n += b.any_of.empty() ? 2 : static_cast<int>(b.any_of.size());
  return n;
}

bool File::ScanWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec, std::string& sql,
                     std::vector<const Cell*>& where_values) const {
  const std::string range = RangeWhere(order, spec);
  sql += range;
  if (spec.where.empty()) return true;
  // The condition's parameters follow the range's.
  int param = RangeParams(order, spec);
  return WhereSql(*db_, *schema_, spec.where, range.empty() ? " WHERE " : " AND ", param, sql, where_values);
}

void File::BindScan(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec,
                    const std::vector<const Cell*>& where_values) const {
  BindRange(st, order, spec);
  int param = RangeParams(order, spec);
  for (const Cell* v : where_values) st.Bind(++param, *v);
}

void File::BindRange(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  int param = 0;
  const bool numeric = db_->IsServer();
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    const auto& f = schema_->fields[order[i].field];
    if (lo) st.Bind(++param, EncodeValue(f, spec.low[i], numeric));
    if (hi) st.Bind(++param, EncodeValue(f, spec.high[i], numeric));
  }
  for (const auto& b : spec.bounds) {
    const auto& f = schema_->fields[b.component.field];
    for (const auto& v : b.any_of) st.Bind(++param, EncodeValue(f, v, numeric));
    if (!b.any_of.empty()) continue;
    st.Bind(++param, EncodeValue(f, b.low, numeric));
    st.Bind(++param, EncodeValue(f, b.high, numeric));
  }
}

std::int64_t File::Count(const ScanSpec& range, Status* status) {
  Status st;
  std::int64_t n = 0;
  if (!db_) {
    st = Status::Of(Err::NotOpen, schema_->file);
  } else {
    std::string sql = fmt::format("SELECT count(*) FROM {}", Ident(schema_->table));
    std::vector<const Cell*> where_values;
    std::unique_ptr<Stmt> stmt;
    if (!ScanWhere(range.order, range, sql, where_values))
      st = Status::Of(Err::BadSchema, "a condition SQL cannot test");
    else
      stmt = db_->Prepare(sql, st);
    if (stmt) {
      BindScan(*stmt, range.order, range, where_values);
      if (stmt->Step(st))
        n = stmt->Int(0);
      else if (st.ok())
        st = Status::Of(Err::Driver, fmt::format("{}: no count", schema_->file));
    }
    st = In(*schema_, st);
  }
  if (status) *status = st;
  Done(st);
  return n;
}

bool File::Sample(std::string& from, std::string& share, int pages, int seed) const {
  const std::string t = Ident(schema_->table);
  if (db_->IsServer()) {
    // About `pages` pages (all of a smaller table), the share taken from the
    // table's size as the statement runs: no row is read beyond the sample.
    share = fmt::format(
        "LEAST(100, {}.0 / GREATEST(1, pg_relation_size('{}'::regclass) / "
        "current_setting('block_size')::bigint))::float8",
        pages * 100, t);
    from = fmt::format("{} TABLESAMPLE SYSTEM ({}) REPEATABLE ({})", t, share, seed);
    return true;
  }
  Status st;
  // Each by itself, which the table's own order answers at once (asked
  // together, they would be looked for in every row).
  auto span =
      db_->Prepare(fmt::format("SELECT (SELECT min(rowid) FROM {0}), (SELECT max(rowid) FROM {0})", t), st);
  if (!span || !span->Step(st)) return false;
  from = t;
  share = "100.0";
  if (span->Column(0).kind != ColumnKind::Int || span->Column(1).kind != ColumnKind::Int) return true;
  const std::int64_t first = span->Int(0), last = span->Int(1);
  // Runs of kRun neighbouring rows, spread evenly over the row numbers,
  // about kRuns of them: each run found by the table's own order.
  constexpr std::int64_t kRuns = 64, kRun = 16;
  if (last - first + 1 <= kRuns * kRun) return true;
  const std::int64_t step = (last - first + 1) / kRuns;
  const std::int64_t runs = (last - first) / step + 1;
  from = fmt::format(
      "(WITH RECURSIVE tv_runs(tv_first) AS (SELECT {0} UNION ALL SELECT tv_first + {1} FROM tv_runs WHERE "
      "tv_first + {1} <= {2}) SELECT tv_first FROM tv_runs) AS tv_runs CROSS JOIN {3} ON {3}.rowid >= "
      "tv_runs.tv_first AND {3}.rowid < tv_runs.tv_first + {4}",
      first, step, last, t, kRun);
  share = fmt::format("{:.9f}", std::min(100.0, 100.0 * static_cast<double>(runs * kRun) /
                                                    static_cast<double>(last - first + 1)));
  return true;
}

std::int64_t File::EstimatedCount(const ScanSpec& range) {
  std::string from, share;
  if (!db_ || !Sample(from, share, kSamplePages, 0)) return -1;
  // The sample's rows tested by the count's own conditions, scaled to the
  // whole.
  std::string sql = fmt::format("SELECT count(*), {} FROM {}", share, from);
  std::vector<const Cell*> where_values;
  if (!ScanWhere(range.order, range, sql, where_values)) return -1;
  Status st;
  std::unique_ptr<Stmt> stmt = db_->Prepare(sql, st);
  if (!stmt) return -1;
  BindScan(*stmt, range.order, range, where_values);
  if (!stmt->Step(st)) return -1;
  const double percent = stmt->Column(1).d;
  if (percent <= 0.0) return -1;
  return static_cast<std::int64_t>(static_cast<double>(stmt->Int(0)) * 100.0 / percent + 0.5);
}

std::int64_t File::WideRangeEstimate(const ScanSpec& range, std::int64_t* narrow) {
  if (!db_) return -1;
  std::string where;
  std::vector<const Cell*> where_values;
  if (!ScanWhere(range.order, range, where, where_values)) return -1;
  static constexpr std::string_view kWhere = " WHERE ";
  if (where.compare(0, kWhere.size(), kWhere) != 0) return -1;
  // The rows the range and bounds alone take (the part an index serves),
  // their parameters numbered as in the whole condition.
  const std::string ranged = RangeWhere(range.order, range);
  if (ranged.compare(0, kWhere.size(), kWhere) != 0) return -1;
  // On a server a quarter of the sample tells a narrow range (a month of
  // years) first; a range found wide has the rest of the sample read, the
  // two parts (of seeds of their own) taken together for its estimate.
  struct Part {
    int pages, seed;
  };
  static constexpr Part kServer[] = {{kSamplePages / 4, 0}, {kSamplePages - kSamplePages / 4, 1}};
  static constexpr Part kFile[] = {{kSamplePages, 0}};
  const std::span<const Part> parts =
      db_->IsServer() ? std::span<const Part>(kServer) : std::span<const Part>(kFile);
  std::int64_t taken = 0, in_range = 0, sampled = 0;
  double share_of = 0.0;
  for (const Part& part : parts) {
    std::string from, share;
    if (!Sample(from, share, part.pages, part.seed)) return -1;
    const std::string sql =
        fmt::format("SELECT count(*) FILTER (WHERE {}), count(*) FILTER (WHERE {}), count(*), {} FROM {}",
                    where.substr(kWhere.size()), ranged.substr(kWhere.size()), share, from);
    Status st;
    std::unique_ptr<Stmt> stmt = db_->Prepare(sql, st);
    if (!stmt) return -1;
    BindScan(*stmt, range.order, range, where_values);
    if (!stmt->Step(st)) return -1;
    // A part that reads the whole table counts it.
    if (stmt->Column(3).d >= 100.0) return stmt->Int(0);
    taken += stmt->Int(0);
    in_range += stmt->Int(1);
    sampled += stmt->Int(2);
    share_of += stmt->Column(3).d;
    // A range of less than an eighth of the rows: the walk's rows are few.
    if (share_of <= 0.0) return -1;
    if (in_range * 8 < sampled) {
      if (narrow) *narrow = static_cast<std::int64_t>(static_cast<double>(taken) * 100.0 / share_of + 0.5);
      return -1;
    }
  }
  return static_cast<std::int64_t>(static_cast<double>(taken) * 100.0 / share_of + 0.5);
}

Status File::DeleteRange(const ScanSpec& range) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  const MemoWrite memo(*db_, schema_->table);
  std::string sql = fmt::format("DELETE FROM {}", Ident(schema_->table)) + RangeWhere(range.order, range);
  Status st;
  auto stmt = db_->Prepare(sql, st);
  if (!stmt) return Done(In(*schema_, st));
  BindRange(*stmt, range.order, range);
  stmt->Step(st);
  if (!st.ok()) return Done(In(*schema_, st));
  current_row_ = 0;
  return Done({});
}

// The reader of a scan whose rows come over a session of their own: the
// rows after the first read and decoded on a thread of its own into the
// images the scan's read keeps, handed over a chunk at a time, a bounded
// number of bytes ahead of the scan.
struct Scan::Ahead {
  struct Kept {
    std::int64_t row = 0;
    std::vector<std::byte> image;
  };
  struct Chunk {
    std::vector<Kept> rows;
    std::size_t bytes = 0;
  };
  // A view takes its rows a batch (1,024) at a time: the reader keeps about
  // a batch ahead, packed (PackImage), of 4 MB at most.
  static constexpr std::size_t kChunkRows = 64;
  static constexpr std::size_t kChunksAhead = 16;
  static constexpr std::size_t kBytesAhead = std::size_t{4} << 20;

  std::mutex mutex;
  std::condition_variable ready, room;
  std::deque<Chunk> chunks;
  std::size_t bytes = 0;  // the images of the chunks not yet taken
  bool done = false;      // the reader is past its last row
  bool stop = false;      // the scan wants no more rows
  Status status;          // why the rows ended before their end
  bool unfit = false;     // a row did not fit its fields (else the step failed)
  Chunk taking;           // the chunk the scan hands out
  std::size_t next = 0;
  std::thread thread;

  void Read(Stmt& st, const std::shared_ptr<const Schema>& schema,
            const std::shared_ptr<const ReadSet>& read);
};

void Scan::Ahead::Read(Stmt& st, const std::shared_ptr<const Schema>& schema,
                       const std::shared_ptr<const ReadSet>& read) {
  std::vector<ColumnView> views;
  std::vector<std::byte> record(schema->size), image;
  for (bool end = false; !end;) {
    Chunk chunk;
    Status failed;
    bool bad_row = false;
    try {
      while (chunk.rows.size() < kChunkRows) {
        Status stepped;
        if (!st.Step(stepped)) {
          end = true;
          if (!stepped.ok()) failed = In(*schema, stepped);
          break;
        }
        Kept& k = chunk.rows.emplace_back();
        if (Status d = File::DecodeRow(*schema, read.get(), read->columns, st, views, record.data(), k.row);
            !d.ok()) {
          chunk.rows.pop_back();
          failed = std::move(d);
          bad_row = end = true;
          break;
        }
        File::KeepReadOf(record.data(), *read, image);
        PackImage(image, k.image);
        k.image.shrink_to_fit();
        chunk.bytes += k.image.size();
      }
    } catch (const std::exception& e) {
      failed = Status::Of(Err::Driver, schema->file + ": " + e.what());
      end = true;
    }
    std::unique_lock lock(mutex);
    room.wait(lock, [&] { return stop || (bytes < kBytesAhead && chunks.size() < kChunksAhead); });
    if (stop) return;
    bytes += chunk.bytes;
    chunks.push_back(std::move(chunk));
    if (end) {
      done = true;
      status = std::move(failed);
      unfit = bad_row;
    }
    ready.notify_one();
  }
}

namespace {
std::atomic<std::uint64_t> readers_started{0};
}  // namespace

std::uint64_t Scan::ReadersStarted() { return readers_started.load(); }

void Scan::StartAhead() {
  auto ahead = std::make_unique<Ahead>();
  Ahead* a = ahead.get();
  Stmt* st = stmt_.get();
  std::shared_ptr<const Schema> schema = file_->schema_ptr();
  try {
    a->thread = ThreadApart([a, st, schema, read = read_] { a->Read(*st, schema, read); });
  } catch (const std::system_error&) {
    return;  // no thread: the scan reads its rows itself
  }
  ahead_ = std::move(ahead);
  ++readers_started;
}

void Scan::StopAhead() {
  if (!ahead_) return;
  {
    std::lock_guard lock(ahead_->mutex);
    ahead_->stop = true;
  }
  ahead_->room.notify_one();
  ahead_->thread.join();
  ahead_.reset();
}

Scan::Scan() = default;

Scan::Scan(Scan&& o) noexcept
    : ahead_(std::move(o.ahead_)),
      file_(o.file_),
      stmt_(std::move(o.stmt_)),
      read_(std::move(o.read_)),
      status_(std::move(o.status_)),
      sql_(std::move(o.sql_)),
      generation_(o.generation_),
      pool_(std::move(o.pool_)),
      total_(o.total_) {
  o.file_ = nullptr;
}
Scan& Scan::operator=(Scan&& o) noexcept {
  if (this != &o) {
    Release();
    ahead_ = std::move(o.ahead_);
    file_ = o.file_;
    stmt_ = std::move(o.stmt_);
    read_ = std::move(o.read_);
    status_ = std::move(o.status_);
    sql_ = std::move(o.sql_);
    generation_ = o.generation_;
    pool_ = std::move(o.pool_);
    total_ = o.total_;
    o.file_ = nullptr;
  }
  return *this;
}
Scan::~Scan() { Release(); }

void Scan::Release() {
  // The reader first: the statement is its until it stops.
  StopAhead();
  if (!stmt_) return;
  // Reset at once either way: a statement left mid-walk would hold its read snapshot.
  stmt_->Reset();
  auto pool = pool_.lock();
  if (pool && pool->generation == generation_) {
    auto& idle = pool->idle[sql_];
    if (idle.size() < ScanStatements::kIdlePerText) {
      idle.push_back(std::move(stmt_));
      return;
    }
  }
  stmt_.reset();
}

std::int64_t Scan::Total() {
  if (!stmt_ || !file_ || !total_) return -1;
  Status st;
  const std::int64_t n = stmt_->CarriedTotal(st);
  if (!st.ok()) {
    status_ = In(file_->schema(), st);
    file_->Done(status_);
    Release();
  }
  return n;
}

bool Scan::Next() {
  if (!stmt_ || !file_) return false;
  Status stepped;
  if (stmt_->Step(stepped)) {
    status_ = file_->LoadRow(*stmt_, read_);
    if (status_.ok()) return true;
    file_->Done(status_);
  } else if (!stepped.ok()) {
    status_ = In(file_->schema(), stepped);
  }
  Release();
  return false;
}

bool Scan::NextKept(std::vector<std::byte>& image, std::int64_t& row) {
  if (!ahead_) {
    if (!read_ || !Next()) return false;
    file_->KeepRead(*read_, image);
    row = file_->CurrentRow();
    // The rows after the first from a reader of their own, where a thread
    // may take them and the image it keeps is the row's alone: a byte the
    // read keeps but does not load would be the buffer's as the row is read.
    if (stmt_->StreamsApart() && read_->kept == read_->loads) StartAhead();
    return true;
  }
  Ahead& a = *ahead_;
  while (a.next == a.taking.rows.size()) {
    std::unique_lock lock(a.mutex);
    a.ready.wait(lock, [&] { return !a.chunks.empty() || a.done; });
    if (a.chunks.empty()) {
      // The end, or a failure, once every row before it is out: as Next
      // leaves the file, a row that did not fit leaving it blank.
      status_ = std::move(a.status);
      const bool unfit = a.unfit;
      lock.unlock();
      StopAhead();
      if (unfit) {
        file_->Clear();
        file_->current_row_ = 0;
        file_->Done(status_);
      }
      Release();
      return false;
    }
    a.bytes -= a.chunks.front().bytes;
    a.taking = std::move(a.chunks.front());
    a.chunks.pop_front();
    a.next = 0;
    a.room.notify_one();
  }
  const Ahead::Kept& k = a.taking.rows[a.next++];
  image.resize(KeptLength(*read_));
  if (!UnpackImage(k.image, image)) {
    status_ = Status::Of(Err::Driver, file_->schema().file + ": a row read ahead is not whole");
    file_->Done(status_);
    Release();
    return false;
  }
  row = k.row;
  return true;
}

Status File::PrimeAutoNumber() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (auto st = Complete(); !st.ok()) return Done(st);
  primed_.clear();
  for (const auto& k : schema_->keys) {
    if (!k.autonumber) continue;
    // Numbered within the leading components' values, when the key has any.
    const auto& last = schema_->fields[k.components.back().field];
    std::string sql =
        fmt::format("SELECT COALESCE(MAX({}), 0) + 1 FROM {}", Ident(last.columns[0]), Ident(schema_->table));
    for (std::size_t i = 0; i + 1 < k.components.size(); ++i)
      sql += fmt::format("{} {} = {}", i ? " AND" : " WHERE", KeyExpr(*db_, *schema_, k.components[i]),
                         KeyParam(*db_, *schema_, k.components[i], i + 1));
    // Kept with the file's statements: a run that inserts row after row
    // numbers each of them.
    Status st;
    Stmt* stmt = cache_->Get(*db_, sql, st);
    if (!stmt) return Done(In(*schema_, st));
    for (std::size_t i = 0; i + 1 < k.components.size(); ++i) {
      const auto& f = schema_->fields[k.components[i].field];
      stmt->Bind(static_cast<int>(i + 1), EncodeElement(f, buffer_.data() + f.offset, db_->IsServer()));
    }
    const bool stepped = stmt->Step(st);
    const std::int64_t next = stepped ? stmt->Int(0) : 0;
    stmt->Reset();  // its read ends here, not at the next number
    if (!stepped)
      return Done(st.ok() ? Status::Of(Err::Driver, schema_->file + ": no number") : In(*schema_, st));
    StoreInteger(last.type, buffer_.data() + last.offset, next);
    primed_.emplace_back(k.components.back().field, next);
  }
  return Done({});
}

Status File::Insert() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  const MemoWrite memo(*db_, schema_->table);
  // The autonumber and the row go in under one write lock, so two writers
  // never take the same number.
  bool own_tx = !db_->InTransaction();
  if (own_tx) {
    auto st = db_->Begin(db_->BusyTimeout());
    if (!st.ok()) return Done(st);
  }
  auto fail = [&](Status st) {
    if (own_tx) db_->Rollback();
    return Done(st);
  };
  // A narrowed row used as the new record's model is whole first.
  if (auto st = Complete(); !st.ok()) return fail(st);
  // A number primed before this lock may have been taken by another writer
  // since: it is taken again, as a zero one is.
  const auto primed_numbers = std::move(primed_);
  primed_.clear();
  // On a server, inside the run's transaction, the table's lock taken for a
  // number is held until the transaction ends: no other writer inserts
  // meanwhile, so the number after the one this file took last is the next,
  // as long as nothing else of this connection changed rows since.
  pg::Connection* server = db_->server();
  AutoNumber& carried = cache_->auto_number;
  const bool carries =
      server && !own_tx && carried.next != 0 && carried.transaction == server->Transactions() &&
      server->OnlyOtherTablesSince(schema_->table, carried.changes) && server->InTransaction();
  // Only a file with one numbered key, numbered on its own, carries it.
  const FieldDef* numbered = nullptr;
  int numbered_keys = 0;
  for (const auto& k : schema_->keys)
    if (k.autonumber && ++numbered_keys == 1 && k.components.size() == 1)
      numbered = &schema_->fields[k.components.back().field];
  if (numbered_keys != 1) numbered = nullptr;
  bool primed = false;
  for (const auto& k : schema_->keys) {
    if (!k.autonumber) continue;
    const std::size_t field = k.components.back().field;
    const auto& last = schema_->fields[field];
    const std::int64_t number = LoadInteger(last.type, buffer_.data() + last.offset);
    if (number != 0 && std::find(primed_numbers.begin(), primed_numbers.end(), std::pair{field, number}) ==
                           primed_numbers.end())
      continue;
    primed = true;
    if (carries && numbered) {
      StoreInteger(last.type, buffer_.data() + last.offset, carried.next);
      break;
    }
    // The server's writers take the next number one at a time, as the
    // embedded database's single writer does.
    if (server)
      if (auto st = db_->LockTables({&schema_->table, 1}); !st.ok()) return fail(In(*schema_, st));
    auto st = PrimeAutoNumber();
    if (!st.ok()) return fail(st);
    break;
  }
  primed_.clear();  // what this insert primed is its own number now
  carried.next = 0;
  std::string& sql = cache_->insert_sql;
  if (sql.empty()) {
    std::string cols, params;
    int n = 0;
    for (const auto& f : schema_->fields)
      for (const auto& c : f.columns) {
        cols += (n ? ", " : "") + Ident(c);
        params += fmt::format("{}?{}", n ? ", " : "", n + 1);
        ++n;
      }
    sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", Ident(schema_->table), cols, params);
    // The server names the new row's id in its answer.
    if (db_->IsServer()) sql += " RETURNING rowid";
  }
  Status st;
  Stmt* stmt = cache_->Get(*db_, sql, st, true);
  if (!stmt) return fail(In(*schema_, st));
  BindRecord(*stmt, *schema_, buffer_.data(), db_->IsServer());
  bool row = stmt->Step(st);
  std::int64_t id = row ? stmt->Int(0) : db_->LastInsertRow();
  stmt->Reset();
  if (!st.ok()) return fail(In(*schema_, st));
  current_row_ = id;
  Remember(nullptr);
  if (server && !own_tx && primed && numbered) {
    carried.next = LoadInteger(numbered->type, buffer_.data() + numbered->offset) + 1;
    carried.transaction = server->Transactions();
    carried.changes = server->RowChanges();
  }
  if (own_tx) {
    auto c = db_->Commit();
    if (!c.ok()) return Done(c);
  }
  return Done({});
}

namespace {
// One value as an element of an array literal the server reads: its text
// (the form a statement binds it in) quoted, its quotes and backslashes
// escaped.
void AppendArrayElement(std::string& array, const Cell& value, bool first) {
  if (!first) array += ',';
  if (value.kind == ColumnKind::Null) {
    array += "NULL";
    return;
  }
  array += '"';
  for (const char c : pg::ValueText(value)) {
    if (c == '"' || c == '\\') array += '\\';
    array += c;
  }
  array += '"';
}
}  // namespace

Status File::InsertMany(std::size_t count, const std::function<void(std::size_t)>& fill) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (count == 0) return Done({});
  const bool own_tx = !db_->InTransaction();
  if (own_tx)
    if (auto st = db_->Begin(db_->BusyTimeout()); !st.ok()) return Done(st);
  auto fail = [&](Status st) {
    if (own_tx) db_->Rollback();
    return Done(st);
  };
  auto commit = [&]() {
    current_row_ = 0;
    if (own_tx)
      if (auto c = db_->Commit(); !c.ok()) return Done(c);
    return Done({});
  };
  const FieldDef* numbered = nullptr;
  int numbered_keys = 0;
  for (const auto& k : schema_->keys)
    if (k.autonumber && ++numbered_keys == 1 && k.components.size() == 1)
      numbered = &schema_->fields[k.components.back().field];
  pg::Connection* server = db_->server();
  // The file's inserts cost no round trip; a numbering this path does not
  // take in one go goes row by row too.
  if (!server || (numbered_keys > 0 && (numbered_keys != 1 || !numbered))) {
    for (std::size_t i = 0; i < count; ++i) {
      Clear();
      fill(i);
      if (auto st = Insert(); !st.ok()) return fail(st);
    }
    return commit();
  }
  const MemoWrite memo(*db_, schema_->table);
  primed_.clear();
  // The next number: carried from this file's last insert while the run's
  // transaction holds the table's lock, else taken under the lock now.
  AutoNumber& carried = cache_->auto_number;
  std::int64_t next = 0;
  if (numbered) {
    const bool carries = !own_tx && carried.next != 0 && carried.transaction == server->Transactions() &&
                         server->OnlyOtherTablesSince(schema_->table, carried.changes) &&
                         server->InTransaction();
    if (carries) {
      next = carried.next;
    } else {
      if (auto st = db_->LockTables({&schema_->table, 1}); !st.ok()) return fail(In(*schema_, st));
      Clear();
      if (auto st = PrimeAutoNumber(); !st.ok()) return fail(st);
      next = LoadInteger(numbered->type, buffer_.data() + numbered->offset);
      primed_.clear();
    }
  }
  carried.next = 0;
  std::string cols;
  int per_row = 0;
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns) {
      cols += (per_row ? ", " : "") + Ident(c);
      ++per_row;
    }
  if (per_row == 0) return fail(Status::Of(Err::Driver, schema_->file + ": no columns to insert"));
  // Each column's values of many rows in one array, the rows made by the
  // server (unnest): the statement's text is the same for any number of
  // rows, parsed and planned once, and the server reads an array a column
  // where a list of rows would bind a parameter a value (and no more than
  // 65,535 of them a statement).
  std::string unnest;
  int arrays_bound = 0;
  for (const auto& f : schema_->fields)
    for (std::size_t e = 0; e < f.columns.size(); ++e) {
      if (arrays_bound++) unnest += ", ";
      unnest += fmt::format("?{}::{}", arrays_bound, pg::ArrayType(f));
    }
  const std::string sql =
      fmt::format("INSERT INTO {} ({}) SELECT * FROM unnest({})", Ident(schema_->table), cols, unnest);
  constexpr std::size_t kRowsEach = 10000;
  std::int64_t biggest = next - 1;
  std::vector<std::string> arrays;
  for (std::size_t first = 0; first < count; first += kRowsEach) {
    const std::size_t rows = std::min(kRowsEach, count - first);
    Status st;
    auto stmt = db_->Prepare(sql, st);
    if (!stmt) return fail(In(*schema_, st));
    arrays.assign(static_cast<std::size_t>(per_row), "{");
    for (std::size_t r = 0; r < rows; ++r) {
      Clear();
      fill(first + r);
      if (numbered) {
        std::int64_t number = LoadInteger(numbered->type, buffer_.data() + numbered->offset);
        if (number == 0) {
          number = ++biggest;
          StoreInteger(numbered->type, buffer_.data() + numbered->offset, number);
        }
        biggest = std::max(biggest, number);
      }
      std::size_t column = 0;
      for (const auto& f : schema_->fields) {
        if (f.storage == Storage::None) continue;
        for (int e = 0; e < f.Elements(); ++e)
          AppendArrayElement(arrays[column++],
                             EncodeElement(f, buffer_.data() + f.offset + f.ElementSize() * e, true), r == 0);
      }
    }
    for (std::size_t c = 0; c < arrays.size(); ++c)
      stmt->Bind(static_cast<int>(c) + 1, Cell{ColumnKind::Text, 0, 0, std::move(arrays[c]) + "}"});
    stmt->Step(st);
    stmt->Reset();
    if (!st.ok()) return fail(In(*schema_, st));
  }
  Remember(nullptr);
  if (numbered && !own_tx) {
    carried.next = biggest + 1;
    carried.transaction = server->Transactions();
    carried.changes = server->RowChanges();
  }
  return commit();
}

Status File::Update() { return WriteFields({}); }

Status File::Update(std::span<const int> fields) {
  if (fields.empty()) return Done({});
  return WriteFields(fields);
}

Status File::ChangedFields(std::span<const int> only, std::vector<int>& changed) {
  changed.clear();
  if (!db_) return Status::Of(Err::NotOpen, schema_->file);
  if (current_row_ == 0)
    return Status::Of(Err::NotAvailable, fmt::format("{}: no record was fetched to update", schema_->file));
  // What a narrowed read left out is loaded first, so that a field set since
  // the read is told from one that was never read. A write of named fields
  // the read loaded, every one, needs nothing more.
  const auto loaded = [&](int i) {
    return i >= 0 && std::find(partial_->unread.begin(), partial_->unread.end(),
                               static_cast<std::uint16_t>(i)) == partial_->unread.end();
  };
  if (!partial_ || only.empty() || !std::all_of(only.begin(), only.end(), loaded))
    if (auto st = Complete(); !st.ok()) return st;
  // A field named is written whatever the image says: the row may hold
  // another value by now (another user's), and the run means this one.
  const bool known = image_.size() == schema_->size && only.empty();
  auto consider = [&](int i) {
    if (i < 0 || i >= static_cast<int>(schema_->fields.size())) return;
    const auto& f = schema_->fields[static_cast<std::size_t>(i)];
    if (f.storage == Storage::None || f.offset + f.size > schema_->size) return;
    if (std::find(changed.begin(), changed.end(), i) != changed.end()) return;
    if (!known || std::memcmp(buffer_.data() + f.offset, image_.data() + f.offset, f.size) != 0)
      changed.push_back(i);
  };
  if (only.empty())
    for (std::size_t i = 0; i < schema_->fields.size(); ++i) consider(static_cast<int>(i));
  else
    for (int i : only) consider(i);
  std::sort(changed.begin(), changed.end());
  return {};
}

// `only` empty: every field; else the fields named. Of those, the ones whose
// bytes differ from the image are written.
Status File::WriteFields(std::span<const int> only) {
  // What was kept of the row goes in first: its writes keep their order.
  if (KeptRow(current_row_))
    if (auto st = SendKeptEarly(); !st.ok()) return Done(st);
  std::vector<int> changed;
  if (auto st = ChangedFields(only, changed); !st.ok()) return Done(st);
  const bool known = image_.size() == schema_->size;
  std::string sql;
  int n = 0;
  for (int i : changed)
    for (const auto& c : schema_->fields[static_cast<std::size_t>(i)].columns) {
      sql += fmt::format("{}{} = ?{}", n ? ", " : "", Ident(c), n + 1);
      ++n;
    }
  // Nothing changed: nothing is written, but a row another user deleted is
  // still said to be gone.
  sql = n ? fmt::format("UPDATE {} SET {} WHERE rowid = ?{}", Ident(schema_->table), sql, n + 1)
          : fmt::format("SELECT 1 FROM {} WHERE rowid = ?1", Ident(schema_->table));
  const MemoWrite memo(*db_, schema_->table, current_row_);
  Status st;
  Stmt* stmt = cache_->Get(*db_, sql, st, n != 0);
  if (!stmt) return Done(In(*schema_, st));
  int idx = 1;
  const bool numeric = db_->IsServer();
  for (int i : changed) {
    const auto& f = schema_->fields[static_cast<std::size_t>(i)];
    for (int e = 0; e < f.Elements(); ++e)
      stmt->Bind(idx++, EncodeElement(f, buffer_.data() + f.offset + f.ElementSize() * e, numeric));
  }
  stmt->BindInt(idx, current_row_);
  const bool row = stmt->Step(st);
  const std::int64_t found = n ? stmt->Changes() : (row ? 1 : 0);
  stmt->Reset();
  if (!st.ok()) return Done(In(*schema_, st));
  if (found == 0)
    return Done(Status::Of(Err::NotAvailable,
                           fmt::format("{}: the record was deleted by another user", schema_->file)));
  if (known)
    for (int i : changed) {
      const auto& f = schema_->fields[static_cast<std::size_t>(i)];
      std::memcpy(image_.data() + f.offset, buffer_.data() + f.offset, f.size);
    }
  return Done({});
}

Status File::UpdateLater(std::span<const int> fields) {
  const pg::Connection* server = db_ ? db_->server() : nullptr;
  if (fields.empty() || !server || !server->InTransaction()) return Update(fields);
  std::vector<int> changed;
  if (auto st = ChangedFields(fields, changed); !st.ok()) return Done(st);
  if (changed.empty()) return WriteFields(fields);
  KeptUpdate kept{server->Transactions(), {}, {}, {current_row_}, {{}}};
  for (int i : changed) {
    const auto& f = schema_->fields[static_cast<std::size_t>(i)];
    for (const auto& c : f.columns) {
      kept.columns.push_back(c);
      kept.set += fmt::format("{}{} = ?{}", kept.set.empty() ? "" : ", ", Ident(c), kept.columns.size());
    }
    for (int e = 0; e < f.Elements(); ++e)
      kept.values.front().push_back(EncodeElement(f, buffer_.data() + f.offset + f.ElementSize() * e, true));
  }
  const auto same = [&](const KeptUpdate& k) {
    return k.transaction == kept.transaction && k.set == kept.set;
  };
  // The groups go in in the order they were begun. A row kept again joins
  // its group's rows where that keeps its writes in their order (a group
  // begun after each one holding the row: a stored payment link after the
  // run's stamps); else what was kept goes in first, so that a group never
  // names a row twice nor goes in before an earlier write of one of its rows.
  auto it = std::find_if(kept_updates_.begin(), kept_updates_.end(), same);
  if (KeptRow(current_row_, it)) {
    if (auto st = SendKeptEarly(); !st.ok()) return Done(st);
    it = kept_updates_.end();
  }
  if (it != kept_updates_.end()) {
    it->rows.push_back(current_row_);
    it->values.push_back(std::move(kept.values.front()));
  } else {
    kept_updates_.push_back(std::move(kept));
  }
  if (image_.size() == schema_->size)
    for (int i : changed) {
      const auto& f = schema_->fields[static_cast<std::size_t>(i)];
      std::memcpy(image_.data() + f.offset, buffer_.data() + f.offset, f.size);
    }
  return Done({});
}

bool File::KeptRow(std::int64_t row, std::vector<KeptUpdate>::const_iterator from) const {
  // Only the open transaction's: what an ended one kept is no write to come.
  const pg::Connection* server = db_ ? db_->server() : nullptr;
  if (row == 0 || kept_updates_.empty() || !server || !server->InTransaction()) return false;
  for (auto k = from; k != kept_updates_.end(); ++k)
    if (k->transaction == server->Transactions() &&
        std::find(k->rows.begin(), k->rows.end(), row) != k->rows.end())
      return true;
  return false;
}

Status File::SendKeptEarly() {
  std::vector<KeptUpdate> kept;
  kept.swap(kept_updates_);
  const Status st = SendKeptUpdates(kept, kept_gone_);
  if (!st.ok() && kept_failed_.ok()) kept_failed_ = st;
  return st;
}

Status File::WriteKeptUpdates(std::vector<std::int64_t>& gone) {
  std::vector<KeptUpdate> kept;
  kept.swap(kept_updates_);
  gone.insert(gone.end(), kept_gone_.begin(), kept_gone_.end());
  kept_gone_.clear();
  // Sent early and failed: the transaction is lost, and with it the rest.
  if (Status failed = std::exchange(kept_failed_, Status{}); !failed.ok()) {
    for (const KeptUpdate& k : kept) gone.insert(gone.end(), k.rows.begin(), k.rows.end());
    return Done(failed);
  }
  return Done(SendKeptUpdates(kept, gone));
}

namespace {
bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t v = 0; v < a.size(); ++v)
    if (a[v].kind != b[v].kind || a[v].i != b[v].i || a[v].d != b[v].d || a[v].s != b[v].s) return false;
  return true;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u == 0) {
      out += ' ';  // a text column holds no NUL: a record's NUL goes as a blank, as a bound value's
    } else if (u < 0x20) {
      out += fmt::format("\\u{:04x}", u);
    } else {
      out += ch;
    }
  }
  out += '"';
}

// A value in a JSON text as its column's input takes it: a whole number as
// itself, any other as its text, the form the driver binds it in (a blob's
// bytes in hex).
void AppendJsonValue(std::string& out, const Cell& c) {
  switch (c.kind) {
    case ColumnKind::Null:
      out += "null";
      return;
    case ColumnKind::Int:
      out += fmt::format("{}", c.i);
      return;
    case ColumnKind::Real:
    case ColumnKind::Blob:
      AppendJsonString(out, pg::ValueText(c));
      return;
    case ColumnKind::Text:
    case ColumnKind::Numeric:
      AppendJsonString(out, c.s);
      return;
  }
}
}  // namespace

Status File::SendKeptUpdates(std::vector<KeptUpdate>& kept, std::vector<std::int64_t>& gone) {
  if (kept.empty()) return {};
  pg::Connection* server = db_ ? db_->server() : nullptr;
  if (!server || !server->InTransaction() || server->Transactions() != kept.front().transaction) {
    for (const KeptUpdate& k : kept) gone.insert(gone.end(), k.rows.begin(), k.rows.end());
    return Status::Of(Err::Driver, fmt::format("{}: the transaction of the updates ended before they were "
                                               "written",
                                               schema_->file));
  }
  const std::string table = Ident(schema_->table);
  // The rows are locked first, in the order of their ids, as every run's
  // kept updates lock theirs: two runs stamping the same documents never
  // each hold a row the other waits for.
  {
    std::vector<std::int64_t> all;
    for (const KeptUpdate& k : kept) all.insert(all.end(), k.rows.begin(), k.rows.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    Status st;
    Stmt* lock = cache_->Get(
        *db_,
        fmt::format("SELECT rowid FROM {} WHERE rowid = ANY(?1::bigint[]) ORDER BY rowid FOR UPDATE", table),
        st);
    if (!lock) return In(*schema_, st);
    lock->Bind(1, Cell{ColumnKind::Text, 0, 0, BigintArray(all)});
    while (lock->Step(st)) {
    }
    lock->Reset();
    if (!st.ok()) return In(*schema_, st);
  }
  for (const KeptUpdate& k : kept) {
    // The rows given the same values (a flag alone) share them; else each
    // row's values come with it, the columns' input taking each as a
    // single-row update's bound value.
    const bool alike = std::all_of(k.values.begin(), k.values.end(), [&](const std::vector<Cell>& v) {
      return SameCells(v, k.values.front());
    });
    std::string sql;
    if (alike) {
      sql = fmt::format("UPDATE {} SET {} WHERE rowid = ANY(?{}::bigint[]) RETURNING rowid", table, k.set,
                        k.values.front().size() + 1);
    } else {
      std::string assign;
      for (const std::string& c : k.columns)
        assign += fmt::format("{}{} = tv_kept.{}", assign.empty() ? "" : ", ", Ident(c), Ident(c));
      sql = fmt::format(
          "UPDATE {0} SET {1} FROM json_populate_recordset(NULL::{0}, ?1::json) AS tv_kept "
          "WHERE {0}.rowid = tv_kept.rowid RETURNING {0}.rowid",
          table, assign);
    }
    const MemoWrite memo(*db_, schema_->table, k.rows);
    Status st;
    Stmt* stmt = cache_->Get(*db_, sql, st, true);
    if (!stmt) return In(*schema_, st);
    if (alike) {
      int idx = 1;
      for (const Cell& v : k.values.front()) stmt->Bind(idx++, v);
      stmt->Bind(idx, Cell{ColumnKind::Text, 0, 0, BigintArray(k.rows)});
    } else {
      std::string json = "[";
      for (std::size_t r = 0; r < k.rows.size(); ++r) {
        json += fmt::format("{}{{\"rowid\":{}", r ? "," : "", k.rows[r]);
        for (std::size_t c = 0; c < k.columns.size() && c < k.values[r].size(); ++c) {
          json += ',';
          AppendJsonString(json, pg::Name(k.columns[c]));
          json += ':';
          AppendJsonValue(json, k.values[r][c]);
        }
        json += '}';
      }
      json += ']';
      stmt->Bind(1, Cell{ColumnKind::Text, 0, 0, std::move(json)});
    }
    std::vector<std::int64_t> written;
    while (stmt->Step(st)) written.push_back(stmt->Keep(0).i);
    stmt->Reset();
    if (!st.ok()) return In(*schema_, st);
    std::sort(written.begin(), written.end());
    for (const std::int64_t row : k.rows)
      if (!std::binary_search(written.begin(), written.end(), row)) gone.push_back(row);
  }
  return {};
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

Status File::Delete() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (current_row_ == 0)
    return Done(
        Status::Of(Err::NotAvailable, fmt::format("{}: no record was fetched to delete", schema_->file)));
  if (KeptRow(current_row_))
    if (auto st = SendKeptEarly(); !st.ok()) return Done(st);
  std::string sql = fmt::format("DELETE FROM {} WHERE rowid = ?1", Ident(schema_->table));
  const MemoWrite memo(*db_, schema_->table);
  Status st;
  auto stmt = db_->Prepare(sql, st, false, true);
  if (!stmt) return Done(In(*schema_, st));
  stmt->BindInt(1, current_row_);
  stmt->Step(st);
  if (!st.ok()) return Done(In(*schema_, st));
  current_row_ = 0;
  return Done({});
}

std::int64_t File::Records(Status* status) {
  // The whole file is the range with no bounds.
  return Count(ScanSpec{}, status);
}

}  // namespace tv::data
