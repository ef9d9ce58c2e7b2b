// The connection's second session, and a walk's rows copied out over it in
// the run's snapshot while the first session goes on.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"
#include "platform/data/switched_off.h"

namespace tv::data::pg {

Connection* Connection::Side() {
  if (is_side_ || !Alive() || SwitchedOff(Device::kCopy)) return nullptr;
  // One sending a walk's rows is another thread's to read (and, lost,
  // to answer so) until the walk ends.
  if (side_ && side_->Copying()) return side_.get();
  if (side_ && !side_->Alive()) side_.reset();
  if (!side_ && !side_refused_) {
    Status st;
    side_ = OpenNow(url_, st);
    // Refused once (no connection left for this login, say): not asked again.
    if (!side_) {
      side_refused_ = true;
      return nullptr;
    }
    side_->is_side_ = true;
  }
  return side_.get();
}

bool Connection::QuoteLiteral(std::string_view text, std::string& out) {
  char* literal = PQescapeLiteral(conn_, text.data(), text.size());
  if (!literal) return false;
  out += literal;
  PQfreemem(literal);
  return true;
}

Status Connection::StartCopyOut(const std::string& sql, int n, const std::string& copy,
                                std::vector<unsigned>& types, std::vector<std::string>& names,
                                const std::string& snapshot) {
  if (streaming_ || copying_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  if (!OnlyReads(sql)) return Status::Of(Err::Driver, "a copy of rows only reads");
  Settle();
  // In the other session's snapshot, so that the rows are those its other
  // reads see.
  if (!snapshot.empty()) {
    std::string begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT ";
    if (!QuoteLiteral(snapshot, begin)) return Status::Of(Err::Driver, "the snapshot's name cannot be sent");
    ++exchanges_;
    Result begun(PQexec(conn_, begin.c_str()));
    if (Status st = FromResult(begun.get()); !st.ok()) {
      if (Alive() && PQtransactionStatus(conn_) != PQTRANS_IDLE) Result(PQexec(conn_, "ROLLBACK"));
      return st;
    }
    copy_snapshot_ = true;
  }
  const auto refused = [&](Status st) {
    EndCopySnapshot();
    return st;
  };
  // The columns' types, as the statement would give them.
  ++exchanges_;
  Result prepared(PQprepare(conn_, "", sql.c_str(), n, nullptr));
  if (Status st = FromResult(prepared.get()); !st.ok()) return refused(st);
  ++exchanges_;
  Result described(PQdescribePrepared(conn_, ""));
  if (Status st = FromResult(described.get()); !st.ok()) return refused(st);
  types.clear();
  names.clear();
  for (int c = 0; c < PQnfields(described.get()); ++c) {
    types.push_back(PQftype(described.get(), c));
    names.emplace_back(PQfname(described.get(), c));
  }
  ++exchanges_;
  Result started(PQexec(conn_, copy.c_str()));
  if (started.get() && PQresultStatus(started.get()) == PGRES_COPY_OUT) {
    copying_ = true;
    return {};
  }
  Status st = FromResult(started.get());
  if (st.ok()) st = Status::Of(Err::Driver, "the server sent no rows for a copy");
  while (pg_result* rest = PQgetResult(conn_)) PQclear(rest);
  return refused(st);
}

int Connection::CopyRow(char*& row, Status& status) {
  status = {};
  row = nullptr;
  if (!copying_) return 0;
  const int len = PQgetCopyData(conn_, &row, 0);
  if (len > 0) {
    if (Received& c = Counted(); c.on) {
      // As a row of a result is counted: its framing, each value's and its
      // bytes (the separators stand for the values' framing).
      int cols = 1;
      for (int i = 0; i < len; ++i) cols += row[i] == '\t';
      c.rows += 1;
      c.bytes += 7 + 3 * cols + len;
    }
    return len;
  }
  if (len == -1) {
    while (pg_result* r = PQgetResult(conn_)) {
      const Result end(r);
      if (status.ok()) status = FromResult(end.get());
    }
    EndCopySnapshot();
  } else {
    status = ExchangeFailed();
  }
  copying_ = false;
  return status.ok() ? 0 : -1;
}

void Connection::EndCopySnapshot() {
  if (!copy_snapshot_) return;
  copy_snapshot_ = false;
  if (Alive()) Result(PQexec(conn_, PQtransactionStatus(conn_) == PQTRANS_INTRANS ? "COMMIT" : "ROLLBACK"));
}

void Connection::FreeCopyRow(char* row) {
  if (row) PQfreemem(row);
}

bool Connection::CopyEnded() {
  if (!copying_) return true;
  // What has come in so far: the end among it, or rows still to read.
  if (!PQconsumeInput(conn_)) return false;
  char* row = nullptr;
  const int len = PQgetCopyData(conn_, &row, 1);
  if (row) PQfreemem(row);
  if (len != -1) return false;
  bool ok = true;
  while (pg_result* r = PQgetResult(conn_)) {
    ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  EndCopySnapshot();
  copying_ = false;
  return ok;
}

}  // namespace tv::data::pg
