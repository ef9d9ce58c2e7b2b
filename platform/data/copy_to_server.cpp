/*
 * Walks each table's records through a buffer that the reading file fills and the server table's
 * insert reads, all inside one server transaction. A failure between Begin and Commit rolls back
 * if the connection is still alive, and the original error is returned.
 */
#include "platform/data/copy_to_server.h"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "platform/data/file.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/table.h"

namespace tv::data {
namespace {

Status CopyTable(const std::shared_ptr<Database>& from, pg::Connection& to,
                 const std::shared_ptr<const Schema>& s, std::int64_t& rows) {
  pg::Table table(to, s);
  if (auto st = table.Create(); !st.ok()) return st;
  std::vector<std::byte> buffer(s->size);
  File file(s, buffer);
  if (auto st = file.Open(from); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", s->file, st.message));
  if (auto st = file.Set(s->PrimaryKeyIndex()); !st.ok()) return st;
  Status st;
  while ((st = file.Next()).ok()) {
    if (auto ins = table.Insert(buffer, file.CurrentRow()); !ins.ok()) return ins;
    ++rows;
  }
  // The walk ends normally with NotAvailable, after the last record; any other code is a read
  // failure and fails the copy.
  if (st.code != Err::NotAvailable) return Status::Of(st.code, fmt::format("{}: {}", s->file, st.message));
  return table.ContinueRowIds();
}

}  // namespace

Status CopyToServer(const std::shared_ptr<Database>& from, pg::Connection& to,
                    std::span<const std::shared_ptr<const Schema>> schemas, bool replace, std::int64_t* rows,
                    const std::function<Status()>& also) {
  std::int64_t copied = 0;
  if (auto st = to.Begin(); !st.ok()) return st;
  std::set<std::string> done;
  for (const auto& s : schemas) {
    // Keyed by table, not file: of two schemas over one table, only the first is used. Null
    // entries are skipped.
    if (!s || !done.insert(s->table).second) continue;
    if (replace) {
      if (auto st = to.Exec("DROP TABLE IF EXISTS " + pg::Ident(s->table)); !st.ok()) {
        if (to.Alive()) to.Rollback();
        return st;
      }
    }
    if (auto st = CopyTable(from, to, s, copied); !st.ok()) {
      if (to.Alive()) to.Rollback();
      return st;
    }
  }
  if (also) {
    if (auto st = also(); !st.ok()) {
      if (to.Alive()) to.Rollback();
      return st;
    }
  }
  if (auto st = to.Commit(); !st.ok()) return st;
  // Set only after the commit, so a failed copy leaves the caller's count untouched.
  if (rows) *rows = copied;
  return {};
}

}  // namespace tv::data
