#include "platform/data/pg/table.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/cp1252.h"
#include "platform/core/decimal.h"
#include "platform/data/collation.h"
#include "platform/data/convert.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/switched_off.h"

namespace tv::data::pg {
namespace {

// A column's kind on the server, as the table was made from the schema (ddl.h).
ColumnKind KindOf(const FieldDef& f) {
  switch (f.storage) {
    case Storage::Integer:
      return ColumnKind::Int;
    case Storage::RealNum:
      return ColumnKind::Real;
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return ColumnKind::Numeric;
    case Storage::Blob:
      return ColumnKind::Blob;
    default:
      return ColumnKind::Text;
  }
}

}  // namespace

// The conversions are the data layer's own (convert.h); these give them the
// text form of the server's parameters and results.
Param EncodeElement(const FieldDef& f, const std::byte* p) {
  Cell c = data::EncodeElement(f, p, true);
  switch (c.kind) {
    case ColumnKind::Null:
      return {{}, true};
    case ColumnKind::Int:
      return {fmt::format("{}", c.i)};
    case ColumnKind::Real:
      if (std::isnan(c.d)) return {"NaN"};
      if (std::isinf(c.d)) return {c.d > 0 ? "Infinity" : "-Infinity"};
      return {fmt::format("{}", c.d)};
    case ColumnKind::Blob: {
      std::string hex = "\\x";
      static constexpr char kHex[] = "0123456789abcdef";
      for (unsigned char b : c.s) {
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
      }
      return {std::move(hex)};
    }
    default:
      // A text column holds no NUL; a record's NUL reads back as a blank.
      for (auto& ch : c.s)
        if (ch == '\0') ch = ' ';
      return {std::move(c.s)};
  }
}

std::string DecodeElement(const FieldDef& f, std::string_view t, bool null, std::byte* p) {
  std::string scratch;
  ColumnView v = ServerColumn(KindOf(f), t, null, scratch);
  if (f.storage == Storage::Blob && !null && v.kind != ColumnKind::Blob) return "is not a byte string for";
  switch (data::DecodeElement(f, v, p)) {
    case Unfit::None:
      return {};
    case Unfit::TooWide:
      return "is too wide for";
    case Unfit::NotWhole:
      return "is not a whole number for";
    case Unfit::NotNumber:
      return "is not a number for";
    case Unfit::NotDate:
      return "is not a date for";
    case Unfit::NotTime:
      return "is not a time for";
    case Unfit::NotBytes:
      return "is not a byte string for";
  }
  return {};
}

Table::Table(Connection& conn, std::shared_ptr<const Schema> schema)
    : conn_(conn), schema_(std::move(schema)), name_(TableName(*schema_)) {
  select_list_ = "rowid";
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns) {
      select_list_ += ", " + Ident(c);
      ++columns_;
    }
}

Table::~Table() {
  conn_.Release(std::move(insert_));
  conn_.Release(std::move(insert_with_id_));
}

Status Table::Create() {
  if (auto st = conn_.Exec(TableDdl(*schema_)); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  for (std::size_t k = 0; k < schema_->keys.size(); ++k)
    if (auto st = conn_.Exec(IndexDdl(*schema_, static_cast<int>(k))); !st.ok())
      return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  // The record orders' functions go with the schema's first table, and the
  // library's own indexes with each table (made by the owner alone, as the
  // functions are).
  if (conn_.OrderFunctions())
    for (const auto& [name, sql] : LibraryIndexesDdl(*schema_))
      if (auto st = conn_.Exec(sql); !st.ok())
        return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

void Table::MakeLibraryIndexes(const std::set<std::string>& has_index) {
  const auto wanted = LibraryIndexesDdl(*schema_);
  bool lacking = false;
  for (const auto& w : wanted) lacking = lacking || !has_index.count(w.first);
  // A database made before them gets them once, by the first run as the
  // tables' owner that opens the table; any other login sorts without them,
  // says so once and asks nothing of the server, and one that refuses is not
  // asked again on the connection.
  // They go together, in one statement: all of them or (refused) none.
  if (!lacking || conn_.OptionalRefused() || !conn_.OrderFunctions()) return;
  if (!conn_.OwnsTables()) {
    conn_.SortsWithoutOrders();
    return;
  }
  std::string all;
  for (const auto& [name, sql] : wanted)
    if (!has_index.count(name)) all += sql + ";";
  conn_.ExecOptional(all);
}

namespace {
// A text array literal of `names`.
std::string ArrayOf(const std::vector<std::string>& names) {
  std::string out = "{";
  for (std::size_t k = 0; k < names.size(); ++k) {
    out += k ? ",\"" : "\"";
    for (char c : names[k]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + '}';
}

std::vector<std::string> IndexesOf(const Schema& s) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < s.keys.size(); ++k) out.push_back(IndexName(s, static_cast<int>(k)));
  return out;
}

// The keys' indexes and the library's own: what the catalogue is asked for.
std::vector<std::string> AskedIndexes(const Schema& s) {
  std::vector<std::string> out = IndexesOf(s);
  for (auto& [name, sql] : LibraryIndexesDdl(s)) out.push_back(std::move(name));
  return out;
}
}  // namespace

namespace {
// The question of `schemas` not yet answered or asked on the connection:
// the tables' names and indexes as arrays, and what each table asks.
bool AskOf(Connection& conn, std::span<const Schema* const> schemas, std::string& tables,
           std::string& indexes, Connection::CatalogueAsk& asked) {
  std::vector<std::string> names, all;
  for (const Schema* s : schemas) {
    std::string name = TableName(*s);
    if (conn.HoldsCheckedAhead(name) || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    auto own = AskedIndexes(*s);
    all.insert(all.end(), own.begin(), own.end());
    asked.emplace_back(std::move(name), std::move(own));
  }
  if (names.empty()) return false;
  tables = ArrayOf(names);
  indexes = ArrayOf(all);
  return true;
}
}  // namespace

Status Table::CheckAhead(Connection& conn, std::span<const Schema* const> schemas) {
  std::string tables, indexes;
  Connection::CatalogueAsk asked;
  if (!AskOf(conn, schemas, tables, indexes, asked)) return {};
  Result r;
  if (auto st = conn.TablesCatalogue(tables, indexes, r); !st.ok()) return st;
  conn.KeepCatalogue(r, asked);
  return {};
}

void Table::AskAhead(Connection& conn, std::span<const Schema* const> schemas) {
  if (SwitchedOff(Device::kAskAhead)) return;
  std::string tables, indexes;
  Connection::CatalogueAsk asked;
  if (AskOf(conn, schemas, tables, indexes, asked))
    (void)conn.AskCatalogueAhead(tables, indexes, std::move(asked));
}

void Table::PlanAhead(Connection& conn, std::span<const Schema* const> schemas) {
  std::vector<std::string_view> tables;
  for (const Schema* s : schemas) tables.push_back(s->table);
  PlanAhead(conn, tables);
}

void Table::PlanAhead(Connection& conn, std::span<const std::string_view> tables) {
  if (SwitchedOff(Device::kAskAhead)) return;
  std::string sql;
  // By table: two files of one table (an alias) are one plan.
  std::vector<std::string> taken;
  for (const std::string_view t : tables) {
    if (t.empty()) continue;
    std::string name = Ident(t);
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
    // One row looked up by its id, which no row has: the plan is the point.
    sql += fmt::format("{}SELECT 1 FROM {} WHERE rowid = 0", sql.empty() ? "" : " UNION ALL ", name);
    taken.push_back(std::move(name));
  }
  // Its answer is no one's.
  if (!sql.empty()) (void)conn.Send({sql});
}

Status Table::Check() {
  // An answer asked for ahead (or, while checks are held, given to an
  // earlier check) serves when it finds the table whole; one that does not
  // is asked again, as the table may have been mended since.
  if (const auto* ahead = conn_.CheckedAheadFor(name_)) {
    if (Lacking(ahead->columns, ahead->indexes).ok()) {
      // Copied: making an index drops the answers held.
      const std::set<std::string> has_index = ahead->indexes;
      if (!conn_.ChecksHeld()) conn_.DropCheckedAhead(name_);
      MakeLibraryIndexes(has_index);
      return {};
    }
    conn_.DropCheckedAhead(name_);
  }
  // The table's columns and which of its keys' indexes the schema holds, in
  // one question to the server rather than one for the table and one for
  // each key: every file a run opens is checked, and each answer waits on
  // the server.
  Result r;
  Status st = conn_.TableCatalogue(name_, ArrayOf(AskedIndexes(*schema_)), r);
  if (!st.ok()) return st;
  std::set<std::string> cols, has_index;
  for (int i = 0; i < r.Rows(); ++i) (r.Text(i, 0) == "c" ? cols : has_index).emplace(r.Text(i, 1));
  st = Lacking(cols, has_index);
  if (!st.ok()) return st;
  // While checks are held, kept for the table's next check (another file
  // of it, or the same opened again); an index of the library's made next drops it.
  if (conn_.ChecksHeld()) {
    std::unordered_map<std::string, Connection::CheckedAhead> kept;
    kept.emplace(name_, Connection::CheckedAhead{std::move(cols), has_index});
    conn_.KeepCheckedAhead(std::move(kept));
  }
  MakeLibraryIndexes(has_index);
  return {};
}

Status Table::Lacking(const std::set<std::string>& cols, const std::set<std::string>& has_index) const {
  if (cols.empty())
    return Status::Of(Err::NoFile, fmt::format("{}: the database has no table {}", schema_->file, name_));
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns)
      if (!cols.count(Name(c)))
        return Status::Of(Err::BadSchema,
                          fmt::format("{}: the table {} has no column {}", schema_->file, name_, Name(c)));
  for (std::size_t k = 0; k < schema_->keys.size(); ++k)
    if (auto index = IndexName(*schema_, static_cast<int>(k)); !has_index.count(index))
      return Status::Of(Err::BadSchema, fmt::format("{}: the table {} has no index {} for the key {}",
                                                    schema_->file, name_, index, schema_->keys[k].name));
  return {};
}

Status Table::Insert(std::span<const std::byte> record, std::int64_t rowid) {
  std::string& stmt = rowid > 0 ? insert_with_id_ : insert_;
  if (stmt.empty()) {
    std::string cols, marks;
    int i = 0;
    if (rowid > 0) {
      cols = "rowid";
      marks = "$1";
      i = 1;
    }
    for (const auto& f : schema_->fields)
      for (const auto& c : f.columns) {
        if (i) {
          cols += ", ";
          marks += ", ";
        }
        cols += Ident(c);
        marks += fmt::format("${}", ++i);
      }
    std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", Ident(schema_->table), cols, marks);
    if (auto st = conn_.Prepare(sql, i, stmt); !st.ok()) {
      stmt.clear();
      return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
    }
  }
  std::vector<Param> params;
  params.reserve(columns_ + 1);
  if (rowid > 0) params.push_back({fmt::format("{}", rowid)});
  for (const auto& f : schema_->fields)
    for (std::size_t e = 0; e < f.columns.size(); ++e)
      params.push_back(EncodeElement(f, record.data() + f.offset + e * f.ElementSize()));
  Result r;
  if (auto st = conn_.RunPrepared(stmt, params, r); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

Status Table::ContinueRowIds() {
  Result r;
  Param p{Ident(schema_->table)};
  return conn_.Query(
      fmt::format("SELECT setval(pg_get_serial_sequence($1, 'rowid'), COALESCE(MAX(rowid), 0) + 1, "
                  "false) FROM {}",
                  Ident(schema_->table)),
      {&p, 1}, r);
}

Status Table::LoadRow(const Result& r, int row, std::span<std::byte> buffer, std::int64_t* rowid) const {
  std::int64_t id = 0;
  auto idt = r.Text(row, 0);
  std::from_chars(idt.data(), idt.data() + idt.size(), id);
  if (rowid) *rowid = id;
  int col = 1;
  for (const auto& f : schema_->fields)
    for (std::size_t e = 0; e < f.columns.size(); ++e, ++col) {
      std::string why = DecodeElement(f, r.Text(row, col), r.IsNull(row, col),
                                      buffer.data() + f.offset + e * f.ElementSize());
      if (!why.empty()) {
        std::string label =
            f.label.empty() ? fmt::format("bytes {}..{}", f.offset, f.offset + f.size - 1) : f.label;
        if (f.Elements() > 1) label += fmt::format("[{}]", e + 1);
        std::string stored(r.Text(row, col).substr(0, 40));
        for (auto& c : stored)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        return Status::Of(Err::BadSchema,
                          fmt::format("{}: record {}: the stored value '{}' of {} {} {}", schema_->file, id,
                                      stored, label, why, FieldTypeName(f.type)));
      }
    }
  return {};
}

Status Table::Walk(int key, bool backward, std::span<std::byte> buffer, const RowFn& fn) {
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Status::Of(Err::Driver, fmt::format("{}: no key {}", schema_->file, key));
  std::string sql = fmt::format("SELECT {} FROM {} ORDER BY {}", select_list_, Ident(schema_->table),
                                OrderBy(*schema_, schema_->keys[key].components, backward));
  if (auto st = conn_.StartRows(sql, {}); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  Result row;
  Status st;
  while (conn_.NextRow(row, st)) {
    std::int64_t id = 0;
    if (auto ls = LoadRow(row, 0, buffer, &id); !ls.ok()) {
      conn_.DropRows();
      return ls;
    }
    if (!fn(id)) {
      conn_.DropRows();
      return {};
    }
  }
  if (!st.ok()) return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

}  // namespace tv::data::pg
