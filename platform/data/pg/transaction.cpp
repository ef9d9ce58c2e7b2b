// The connection's transactions: the run's own (Begin, Commit, Rollback),
// and the connection's own read transaction that holds a run's snapshot,
// with what is settled before each exchange (Settle); what it wrote, and a
// command run in a savepoint where it may be refused.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"

namespace tv::data::pg {

void Connection::EndFailedOwn(const Status& why) {
  if (!own_tx_) return;
  own_tx_ = false;
  if (Alive() && PQtransactionStatus(conn_) != PQTRANS_IDLE) Result(PQexec(conn_, "ROLLBACK"));
  for (auto& c : own_cursors_) failed_cursors_[c] = why;
  own_cursors_.clear();
}

void Connection::Settle(bool begin_own, bool reads) {
  if (!conn_) return;
  TakeAhead();
  // While a run holds its snapshot, its reads go in one read-only
  // transaction of the connection's own, begun by the first of them and
  // kept through the reads that follow (cursors closed inside it): every
  // read sees the database as it stood then, whatever other users commit.
  const bool snapshot =
      reads && snapshot_held_ > 0 && (own_tx_ || PQtransactionStatus(conn_) == PQTRANS_IDLE);
  const bool keep_own = snapshot && own_tx_ && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  if (snapshot && !own_tx_) begin_own = true;
  if (released_.empty() && closing_.empty() && !own_tx_ && !begin_own) return;
  if (reads && own_tx_ && (keep_own || released_.empty()) && closing_.empty() &&
      PQtransactionStatus(conn_) == PQTRANS_INTRANS)
    return;
  // Not inside a failed transaction, which takes no command until it ends.
  if (PQtransactionStatus(conn_) == PQTRANS_INERROR || !Alive()) {
    EndFailedOwn(Lost());
    return;
  }
  // One exchange: the cursors of the connection's own transaction closed in
  // it (the server keeps no rows for them), its commit, then the cursors
  // held from before and the released statements, which the server may no
  // longer know (a command that fails skips the rest), and a new own
  // transaction last. A snapshot kept goes on: only cursors are closed in
  // it, the statements freed once it ends (a statement the server does not
  // know would end it).
  enum Kind { kOther, kCommit, kBegin };
  std::vector<Kind> kinds;
  std::string sql, after;
  int after_count = 0;
  for (auto& n : closing_) {
    if (failed_cursors_.erase(n)) continue;
    if (std::find(own_cursors_.begin(), own_cursors_.end(), n) != own_cursors_.end()) {
      sql += fmt::format("CLOSE \"{}\";", n);
      kinds.push_back(kOther);
      if (keep_own) own_cursors_.erase(std::find(own_cursors_.begin(), own_cursors_.end(), n));
    } else {
      after += fmt::format("CLOSE \"{}\";", n);
      ++after_count;
    }
  }
  if (own_tx_ && !keep_own) {
    // A list's paged cursor is closed rather than held: held, the server
    // would read all its rows left at the commit, which the list may never
    // show. Its reader declares it again if it reads on.
    for (auto c = own_cursors_.begin(); c != own_cursors_.end();) {
      if (!paged_cursors_.erase(*c)) {
        ++c;
        continue;
      }
      sql += fmt::format("CLOSE \"{}\";", *c);
      kinds.push_back(kOther);
      dropped_pages_.insert(*c);
      c = own_cursors_.erase(c);
    }
    sql += "COMMIT;";
    kinds.push_back(kCommit);
  }
  sql += after;
  kinds.insert(kinds.end(), after_count, kOther);
  if (!keep_own) {
    for (const auto& n : released_) {
      sql += fmt::format("DEALLOCATE \"{}\";", n);
      kinds.push_back(kOther);
    }
    released_.clear();
    snapshot_name_.clear();
  }
  if (begin_own && !keep_own) {
    sql += snapshot ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY;" : "BEGIN;";
    kinds.push_back(kBegin);
  }
  closing_.clear();
  if (sql.empty()) return;
  bool committed = false, begun = false;
  Status failed;
  ++exchanges_;
  if (PQsendQuery(conn_, sql.c_str())) {
    for (std::size_t i = 0; pg_result* raw = PQgetResult(conn_); ++i) {
      Result r(raw);
      const bool ok = PQresultStatus(raw) == PGRES_COMMAND_OK;
      if (ok && i < kinds.size() && kinds[i] == kCommit) committed = true;
      if (ok && i < kinds.size() && kinds[i] == kBegin) begun = true;
      if (!ok && failed.ok()) failed = FromResult(raw);
    }
  } else {
    failed = ExchangeFailed();
  }
  if (keep_own) {
    // The snapshot goes on unless a close failed in it.
    if (!failed.ok() || PQtransactionStatus(conn_) != PQTRANS_INTRANS)
      EndFailedOwn(failed.ok() ? Lost() : failed);
    return;
  }
  if (own_tx_ && committed) {
    // The cursors hold their remaining rows from here on.
    own_tx_ = false;
    own_cursors_.clear();
  }
  // A commit that failed (a row the query could not make) ended the
  // transaction and its cursors with it.
  EndFailedOwn(failed.ok() ? Lost() : failed);
  own_tx_ = begun && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  own_snapshot_ = own_tx_ && snapshot;
  // A statement the server no longer knows is freed all the same.
}

void Connection::HoldSnapshot(bool on) {
  if (on) {
    ++snapshot_held_;
    return;
  }
  if (snapshot_held_ == 0 || --snapshot_held_ > 0) return;
  // The run's reads end with it: the next run sees what was committed since.
  if (own_tx_ && conn_ && !streaming_) Settle();
}

std::string Connection::ExportSnapshot() {
  if (snapshot_held_ == 0 || streaming_ || InTransaction()) return {};
  Settle(false, true);
  if (!own_tx_ || !own_snapshot_) return {};
  if (!snapshot_name_.empty()) return snapshot_name_;
  ++exchanges_;
  Result r(PQexec(conn_, "SELECT pg_export_snapshot()"));
  if (!r.get() || PQresultStatus(r.get()) != PGRES_TUPLES_OK || r.Rows() != 1) {
    EndFailedOwn(FromResult(r.get()));
    return {};
  }
  snapshot_name_ = std::string(r.Text(0, 0));
  return snapshot_name_;
}

bool Connection::OnlyReads(std::string_view sql) {
  std::string up;
  up.reserve(sql.size());
  for (char c : sql) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  const std::size_t i = up.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || up.compare(i, 7, "SELECT ") != 0) return false;
  for (const char* lock : {" FOR UPDATE", " FOR NO KEY UPDATE", " FOR SHARE", " FOR KEY SHARE"})
    if (up.find(lock) != std::string::npos) return false;
  return true;
}

Status Connection::AfterOwnRead(Status st) {
  if (!st.ok() && own_tx_) EndFailedOwn(st);
  return st;
}

void Connection::CountWrite(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  static constexpr std::string_view kSelect = "SELECT";
  bool select = sql.size() - i > kSelect.size();
  for (std::size_t k = 0; select && k < kSelect.size(); ++k)
    select = std::toupper(static_cast<unsigned char>(sql[i + k])) == kSelect[k];
  // A SELECT of a function may change a sequence, not rows.
  if (!select || !std::isspace(static_cast<unsigned char>(sql[i + kSelect.size()]))) {
    changes_.Changed();
  }
}

bool Connection::InTransaction() const {
  // The connection's own transaction is none of the run's; nor does a fetch
  // on its way change whether the run's is open.
  if (own_tx_) return false;
  if (runs_ahead_.open) return runs_ahead_.in_run_tx;
  auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

Status Connection::Begin() {
  if (InTransaction()) return Status::Of(Err::TxActive, "a transaction is already open");
  ++transactions_;
  tx_failure_ = {};
  return Exec("BEGIN");
}
Status Connection::Commit() {
  if (!InTransaction()) return Status::Of(Err::NoTx, "no transaction is open");
  // A transaction a statement failed in is rolled back by its COMMIT, which
  // the server answers as if it went well: none of its writes is kept, and
  // the commit answers why the first statement that failed did.
  if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
    changes_.Changed();  // its changes are undone
    Status failed = std::exchange(tx_failure_, Status{});
    Rollback();
    if (failed.ok())
      failed = Status::Of(Err::Driver, "a statement of the transaction failed: none of its changes was kept");
    return failed;
  }
  order_made_in_run_ = false;
  auto st = Exec("COMMIT");
  // A commit refused undid the transaction's changes.
  if (!st.ok()) changes_.Changed();
  if (!st.ok() && Alive() && InTransaction()) Exec("ROLLBACK");
  return st;
}
Status Connection::Rollback() {
  if (!InTransaction()) return Status::Of(Err::NoTx, "no transaction is open");
  tx_failure_ = {};
  // The order functions made inside the run's transaction go with it.
  if (order_functions_ == 1 && order_made_in_run_) order_functions_ = -1;
  order_made_in_run_ = false;
  return Exec("ROLLBACK");
}

Status Connection::SetLockTimeout(std::int64_t ms) {
  // A setting made inside a transaction goes with it if it rolls back: it
  // is sent there every time, and known again only once made outside one.
  if (ms == lock_timeout_ && !InTransaction()) return {};
  const bool in_run = InTransaction();
  Status st = Exec(fmt::format("SET lock_timeout = {}", ms));
  lock_timeout_ = st.ok() && !in_run ? ms : -1;
  return st;
}

Status Connection::ExecOptional(std::string_view sql) {
  const bool in_run = InTransaction();
  Status st;
  if (in_run) {
    st = Exec("SAVEPOINT tv_optional");
    if (!st.ok()) return st;
  }
  const Status failed_before = tx_failure_;
  st = Exec(sql);
  if (in_run) {
    const auto end = Exec(st.ok() ? "RELEASE SAVEPOINT tv_optional" : "ROLLBACK TO SAVEPOINT tv_optional");
    // Rolled back to the savepoint, the transaction goes on as it was.
    if (end.ok()) tx_failure_ = failed_before;
    if (st.ok()) st = end;
  } else if (!st.ok() && Alive() && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    Exec("ROLLBACK");
  }
  if (!st.ok()) optional_refused_ = true;
  return st;
}

}  // namespace tv::data::pg
