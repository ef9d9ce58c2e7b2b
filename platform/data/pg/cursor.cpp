// Cursors: a walk's rows read a batch at a time, declared, fetched, fetched
// ahead and closed.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"
#include "platform/data/switched_off.h"

namespace tv::data::pg {

void Connection::CloseCursor(std::string name) {
  if (name.empty()) return;
  // Rows asked for ahead of it are no one's (a cursor declared again under
  // its name never takes them); on their way, they are dropped as they come.
  if (ahead_.cursor == name) ahead_ = {};
  paged_cursors_.erase(name);
  // A cursor its failed transaction took with it is no longer on the server;
  // nor is a paged one closed as its transaction ended.
  if (failed_cursors_.erase(name) || dropped_pages_.erase(name)) return;
  closing_.push_back(std::move(name));
}

Status Connection::DeclareCursor(const std::string& sql, int n, const char* const* values, const int* lengths,
                                 const int* formats, std::string& name, int first_rows, Result* first,
                                 bool every_row) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  const bool own = !InTransaction();
  // The connection's own transaction begins in the exchange that declares,
  // unless there is something to settle first (closes of cursors, statements
  // to free).
  const bool settled = !own_tx_ && released_.empty() && closing_.empty() && !runs_ahead_.open;
  const bool pipeline = Pipelines();
  const bool begin = own && pipeline && settled;
  // A walk begun while another's cursor is held is declared beside it, in
  // the own transaction, when nothing is to be freed first.
  if (!begin) Settle(own, own && OnlyReads(sql));
  const Declaration d = NewDeclaration(sql, first_rows, name);
  const std::vector<CursorStep> steps = DeclareSteps(d, begin, every_row, first != nullptr);
  const CursorValues v{n, values, lengths, formats};
  ++exchanges_;
  if (pipeline && PQenterPipelineMode(conn_)) return DeclarePipelined(steps, v, name, first);
  if (begin) Settle(own);  // no pipeline after all: the plain way
  return DeclarePlain(steps, v, name, first_rows, first);
}

Connection::Declaration Connection::NewDeclaration(const std::string& sql, int first_rows,
                                                   std::string& name) {
  name = fmt::format("tvc{}", ++next_cursor_);
  Declaration d;
  d.declare = fmt::format("DECLARE \"{}\" NO SCROLL CURSOR WITH HOLD FOR {}", name, sql);
  d.fetch = fmt::format("FETCH {} FROM \"{}\"", first_rows, name);
  return d;
}

std::vector<Connection::CursorStep> Connection::DeclareSteps(const Declaration& d, bool begin, bool every_row,
                                                             bool first) const {
  std::vector<CursorStep> steps;
  if (begin)
    steps.push_back({CursorStep::kBegin,
                     snapshot_held_ > 0 ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN"});
  // A declaration's statement is planned as it is declared, with the
  // settings then: for all its rows, and the setting back for the next.
  if (SwitchedOff(Device::kWalkPlans)) every_row = false;
  if (every_row) steps.push_back({CursorStep::kSetting, "SET LOCAL cursor_tuple_fraction TO 1"});
  steps.push_back({CursorStep::kDeclare, d.declare});
  if (every_row) steps.push_back({CursorStep::kSetting, "SET LOCAL cursor_tuple_fraction TO DEFAULT"});
  if (first) steps.push_back({CursorStep::kFetchFirst, d.fetch});
  return steps;
}

void Connection::CursorDeclared(const std::string& name) {
  if (own_tx_) own_cursors_.push_back(name);
}

Status Connection::DeclarePipelined(const std::vector<CursorStep>& steps, const CursorValues& v,
                                    std::string& name, Result* first) {
  int count = 0;
  bool sent = true;
  int began = -1, declared = -1, fetched = -1;
  const auto send_text = [&](const std::string& command) {
    sent = sent && PQsendQueryParams(conn_, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  };
  for (const CursorStep& s : steps) {
    switch (s.kind) {
      case CursorStep::kBegin:
        began = count;
        send_text(s.text);
        break;
      case CursorStep::kSetting:
        send_text(s.text);
        break;
      case CursorStep::kDeclare:
        declared = count;
        sent =
            sent && PQsendQueryParams(conn_, s.text.c_str(), v.n, nullptr, v.values, v.lengths, v.formats, 0);
        break;
      case CursorStep::kFetchFirst:
        fetched = count;
        send_text(s.text);
        break;
    }
    ++count;
  }
  const bool synced = PQpipelineSync(conn_);
  std::vector<Result> r = TakePipeline(count);
  auto ok = [&](int i) { return i >= 0 && r[i].get() && PQresultStatus(r[i].get()) == PGRES_COMMAND_OK; };
  if (began >= 0) {
    own_tx_ = ok(began);
    own_snapshot_ = own_tx_ && snapshot_held_ > 0;
    snapshot_name_.clear();
  }
  Status st = FromResult(r[declared].get());
  if (st.ok() && first) {
    *first = std::move(r[fetched]);
    st = FromResult(first->get());
  }
  if (st.ok() && (!sent || !synced)) st = ExchangeFailed();
  if (st.ok()) {
    CursorDeclared(name);
    return {};
  }
  // The declared cursor goes with the failed transaction; one held outside
  // a transaction is closed.
  const bool declared_ok = ok(declared);
  if (own_tx_) {
    own_cursors_.push_back(name);
    EndFailedOwn(st);
    failed_cursors_.erase(name);
  } else if (declared_ok) {
    closing_.push_back(name);
  }
  name.clear();
  return st;
}

Status Connection::DeclarePlain(const std::vector<CursorStep>& steps, const CursorValues& v,
                                std::string& name, int first_rows, Result* first) {
  Status st;
  for (const CursorStep& s : steps) {
    if (s.kind == CursorStep::kBegin || s.kind == CursorStep::kSetting) {
      // The plain way begins the own transaction as it settles (Settle), and
      // plans the declaration as the settings stand.
      continue;
    }
    if (s.kind == CursorStep::kDeclare) {
      Result r(PQexecParams(conn_, s.text.c_str(), v.n, nullptr, v.values, v.lengths, v.formats, 0));
      st = FromResult(r.get());
      if (!st.ok()) break;
      CursorDeclared(name);
    } else {
      st = Fetch(name, first_rows, *first);
      if (!st.ok()) {
        CloseCursor(name);
        name.clear();
      }
      return st;
    }
  }
  if (!st.ok()) {
    EndFailedOwn(st);
    name.clear();
  }
  return st;
}

void Connection::PagedCursor(const std::string& cursor) {
  // Held from before (declared outside the own transaction), it stays held.
  if (std::find(own_cursors_.begin(), own_cursors_.end(), cursor) != own_cursors_.end())
    paged_cursors_.insert(cursor);
}

bool Connection::PageDropped(const std::string& cursor) { return dropped_pages_.erase(cursor) > 0; }

Status Connection::Fetch(const std::string& cursor, int rows, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  if (dropped_pages_.count(cursor)) return Status::Of(Err::Driver, "the list's cursor was closed");
  if (const auto f = failed_cursors_.find(cursor); f != failed_cursors_.end()) return f->second;
  // Rows asked for ahead are the cursor's next, however many this asks for.
  if (ahead_.cursor == cursor) {
    Pending sent = std::move(ahead_.sent);
    ahead_ = {};
    if (Take(sent, out)) {
      if (const auto f = failed_cursors_.find(cursor); f != failed_cursors_.end()) return f->second;
      return FromResult(out.get());
    }
  }
  // Another cursor's rows on their way are kept for it; a fetch runs in the
  // connection's own transaction, which it cannot fail.
  TakeAhead();
  ++exchanges_;
  out = Result(PQexecParams(conn_, fmt::format("FETCH {} FROM \"{}\"", rows, cursor).c_str(), 0, nullptr,
                            nullptr, nullptr, nullptr, 0));
  Status st = FromResult(out.get());
  if (!st.ok()) EndFailedOwn(st);
  return st;
}

void Connection::FetchAhead(const std::string& cursor, int rows) {
  if (streaming_ || ahead_.sent || !Alive()) return;
  const std::string fetch = fmt::format("FETCH {} FROM \"{}\"", rows, cursor);
  // In the pipeline, so that statements sent ahead (Send) may follow it
  // before its rows are taken. They are the cursor's next rows whatever the
  // run writes meanwhile: they stand with no mark.
  const auto send = [&] {
    return PQsendQueryParams(conn_, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
  };
  Pending sent = Handle(SendAhead(0, false, send), std::nullopt);
  if (!sent) return;  // the Fetch asks again, and says why it could not
  ahead_.cursor = cursor;
  ahead_.sent = std::move(sent);
}

}  // namespace tv::data::pg
