// A file's writes: insert (one row or many, numbered), update of the fields
// changed, delete of a row or a range.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/data/convert.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/statement.h"
#include "platform/data/sql_text.h"
#include "platform/data/switched_off.h"

namespace tv::data {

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
  // while its mark of the table stands (read_mark.h).
  pg::Connection* server = db_->server();
  AutoNumber& carried = cache_->auto_number;
  const bool carries = server && !own_tx && carried.next != 0 &&
                       carried.transaction == server->Transactions() && carried.mark.Stands() &&
                       server->InTransaction();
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
    carried.mark = Mark();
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
  if (!server || (numbered_keys > 0 && (numbered_keys != 1 || !numbered)) ||
      SwitchedOff(Device::kManyInserts)) {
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
                         carried.mark.Stands() && server->InTransaction();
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
    carried.mark = Mark();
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

}  // namespace tv::data
