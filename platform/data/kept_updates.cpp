// Kept writes: updates kept in a server's transaction (UpdateLater) and sent
// together, one statement for each group of rows changing the same columns
// (WriteKeptUpdates, SendKeptUpdates).
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/data/convert.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/statement.h"
#include "platform/data/switched_off.h"

namespace tv::data {

Status File::UpdateLater(std::span<const int> fields) {
  const pg::Connection* server = db_ ? db_->server() : nullptr;
  if (fields.empty() || !server || !server->InTransaction() || SwitchedOff(Device::kKeptUpdates))
    return Update(fields);
  std::vector<int> changed;
  if (auto st = ChangedFields(fields, changed); !st.ok()) return Done(st);
  if (changed.empty()) return WriteFields(fields);
  KeptUpdate kept{server->Transactions(), {}, {}, {}, {current_row_}, {{}}};
  for (int i : changed) {
    const auto& f = schema_->fields[static_cast<std::size_t>(i)];
    for (const auto& c : f.columns) {
      kept.columns.push_back(c);
      kept.types.push_back(pg::ValueType(f));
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
  std::vector<std::int64_t> present;
  if (auto st = LockKeptRows(kept, present); !st.ok()) return st;
  for (const KeptUpdate& k : kept)
    if (auto st = SendKeptGroup(k, present, gone); !st.ok()) return st;
  return {};
}

Status File::LockKeptRows(const std::vector<KeptUpdate>& kept, std::vector<std::int64_t>& present) {
  // The rows are locked first, in the order of their ids, as every run's
  // kept updates lock theirs: two runs stamping the same documents never
  // each hold a row the other waits for. The rows the lock does not find
  // are gone (another user deleted them).
  std::vector<std::int64_t> all;
  for (const KeptUpdate& k : kept) all.insert(all.end(), k.rows.begin(), k.rows.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  Status st;
  Stmt* lock = cache_->Get(
      *db_,
      fmt::format("SELECT rowid FROM {} WHERE rowid = ANY(?1::bigint[]) ORDER BY rowid FOR UPDATE",
                  Ident(schema_->table)),
      st);
  if (!lock) return In(*schema_, st);
  lock->Bind(1, Cell{ColumnKind::Text, 0, 0, BigintArray(all)});
  while (lock->Step(st)) present.push_back(lock->Keep(0).i);
  lock->Reset();
  if (!st.ok()) return In(*schema_, st);
  std::sort(present.begin(), present.end());
  return {};
}

namespace {

// A kept group's statement: a row that holds every value already, as the
// database holds it now (locked), is left as it is, so the server writes no
// new version of it nor an entry in each of its table's indexes. The
// statement answers the rows that needed the values and did not take them
// (a rule of the shop's on the table refused the change). The rows given
// the same values (a flag alone) share them, bound once; else each row's
// values come with it in a JSON text, the columns' input taking each as a
// single-row update's bound value. The text's rows are read as the changed
// columns alone, each as its column's type (pg::ValueType, as InsertMany
// binds its arrays): a record of the whole table, hundreds of columns wide,
// would be built for each row.
std::string KeptGroupSql(const std::string& table, const std::vector<std::string>& columns,
                         const std::vector<std::string>& types, const std::string& set, std::size_t values,
                         bool alike) {
  std::string differs;
  if (alike) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      differs += fmt::format("{}{} IS DISTINCT FROM ?{}", c ? " OR " : "", Ident(columns[c]), c + 1);
    return fmt::format(
        "WITH tv_written AS (UPDATE {0} SET {1} WHERE rowid = ANY(?{2}::bigint[]) AND ({3}) RETURNING rowid) "
        "SELECT rowid FROM {0} WHERE rowid = ANY(?{2}::bigint[]) AND ({3}) "
        "EXCEPT SELECT rowid FROM tv_written",
        table, set, values + 1, differs);
  }
  std::string assign;
  std::string read = "rowid BIGINT";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string column = Ident(columns[c]);
    assign += fmt::format("{}{} = tv_kept.{}", assign.empty() ? "" : ", ", column, column);
    differs += fmt::format("{}{}.{} IS DISTINCT FROM tv_kept.{}", differs.empty() ? "" : " OR ", table,
                           column, column);
    read += fmt::format(", {} {}", column, types[c]);
  }
  return fmt::format(
      "WITH tv_kept AS (SELECT * FROM json_to_recordset(?1::json) AS tv_row({3})), "
      "tv_written AS (UPDATE {0} SET {1} FROM tv_kept WHERE {0}.rowid = tv_kept.rowid AND ({2}) "
      "RETURNING {0}.rowid) "
      "SELECT {0}.rowid FROM {0} JOIN tv_kept ON {0}.rowid = tv_kept.rowid WHERE ({2}) "
      "EXCEPT SELECT rowid FROM tv_written",
      table, assign, differs, read);
}

}  // namespace

Status File::SendKeptGroup(const KeptUpdate& k, const std::vector<std::int64_t>& present,
                           std::vector<std::int64_t>& gone) {
  const bool alike = std::all_of(k.values.begin(), k.values.end(),
                                 [&](const std::vector<Cell>& v) { return SameCells(v, k.values.front()); });
  const std::string sql =
      KeptGroupSql(Ident(schema_->table), k.columns, k.types, k.set, k.values.front().size(), alike);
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
  std::vector<std::int64_t> refused;
  while (stmt->Step(st)) refused.push_back(stmt->Keep(0).i);
  stmt->Reset();
  if (!st.ok()) return In(*schema_, st);
  std::sort(refused.begin(), refused.end());
  for (const std::int64_t row : k.rows)
    if (!std::binary_search(present.begin(), present.end(), row) ||
        std::binary_search(refused.begin(), refused.end(), row))
      gone.push_back(row);
  return {};
}

}  // namespace tv::data
