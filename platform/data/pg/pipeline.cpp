// The connection's one pipeline: statements and cursors' fetches sent without
// waiting, each answer taken when wanted (pending.h), and the reads asked
// ahead by their question.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"

namespace tv::data::pg {

void Connection::KeepAheadAnswer(std::size_t i, Result r) {
  const int ticket = runs_ahead_.tickets[i];
  Status& failed = runs_ahead_.failed;
  if (const auto p = runs_ahead_.prepares.find(ticket); p != runs_ahead_.prepares.end()) {
    // A preparation: its statement stands only if the server made it.
    const bool made = r.get() && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    if (!made) {
      ForgetPrepared(p->second);
      if (failed.ok())
        failed = r.get() ? FromResult(r.get())
                         : Status::Of(Err::Driver, "a statement prepared ahead was not answered");
    }
    runs_ahead_.prepares.erase(p);
    return;
  }
  const bool ok = r.get() && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
  if (!ok && failed.ok())
    failed =
        r.get() ? FromResult(r.get()) : Status::Of(Err::Driver, "a statement run ahead was not answered");
  if (r.get() && ticket != 0) runs_ahead_.answers[ticket] = std::move(r);
}

void Connection::TakeAheadThrough(std::size_t count) {
  if (!runs_ahead_.open || !runs_ahead_.counted || count >= runs_ahead_.tickets.size()) {
    TakeAhead();
    return;
  }
  if (!runs_ahead_.synced) {
    if (!PQpipelineSync(conn_)) {
      TakeAhead();
      return;
    }
    runs_ahead_.synced = true;
  }
  // Each statement's results end with a null: its first is its answer. The
  // last statement's are left for TakeAhead, which reads the end.
  while (runs_ahead_.read < count) {
    Result first;
    while (pg_result* r = PQgetResult(conn_)) {
      if (!first.get() && PQresultStatus(r) != PGRES_PIPELINE_SYNC)
        first = Result(r);
      else
        PQclear(r);
    }
    KeepAheadAnswer(runs_ahead_.read++, std::move(first));
  }
  // A failure among them is dealt with as at the pipeline's end (the
  // transaction it broke ended, its cursors told), before anything goes on.
  if (!runs_ahead_.failed.ok()) TakeAhead();
}

void Connection::TakeAhead() {
  if (runs_ahead_.open) {
    runs_ahead_.open = false;
    const bool synced = runs_ahead_.synced || PQpipelineSync(conn_);
    const std::size_t from = runs_ahead_.read;
    std::vector<Result> r =
        synced ? TakePipeline(static_cast<int>(runs_ahead_.tickets.size() - from)) : std::vector<Result>();
    if (!synced) PQexitPipelineMode(conn_);
    for (std::size_t i = 0; i < r.size(); ++i) KeepAheadAnswer(from + i, std::move(r[i]));
    Status failed = std::exchange(runs_ahead_.failed, Status{});
    // One sent but not answered at all (the pipeline broke off) is not made.
    for (const auto& [ticket, name] : runs_ahead_.prepares) ForgetPrepared(name);
    runs_ahead_.prepares.clear();
    if (!synced && failed.ok()) failed = ExchangeFailed();
    runs_ahead_.tickets.clear();
    runs_ahead_.synced = false;
    runs_ahead_.in_run_tx = false;
    runs_ahead_.unsettled = false;
    runs_ahead_.counted = true;
    runs_ahead_.read = 0;
    if (!failed.ok()) EndFailedOwn(failed);
  }
}

bool Connection::Pipelines() {
  // They came with the client library of version 14.
  static const bool pipelines = PQlibVersion() >= 140000;
  return pipelines;
}

std::vector<Result> Connection::TakePipeline(int count) {
  std::vector<Result> out(static_cast<std::size_t>(count));
  // Each statement's results end with a null; the synchronisation ends all.
  // Statements sent outside a transaction commit at the synchronisation, and
  // a commit the server refuses there (a deferred check) is an error after
  // the last statement: it is that statement's failure, never dropped, and
  // the synchronisation is still read, so the next exchange starts clean.
  for (int statement = 0; statement <= count + 1;) {
    pg_result* r = PQgetResult(conn_);
    if (!r) {
      ++statement;
      continue;
    }
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      break;
    }
    Result* slot = count > 0 ? &out[static_cast<std::size_t>(std::min(statement, count - 1))] : nullptr;
    const bool commit_refused = statement >= count && PQresultStatus(r) == PGRES_FATAL_ERROR;
    if (slot && ((statement < count && !slot->get()) ||
                 (commit_refused && (!slot->get() || PQresultStatus(slot->get()) != PGRES_FATAL_ERROR))))
      *slot = Result(r);
    else
      PQclear(r);
  }
  PQexitPipelineMode(conn_);
  return out;
}

int Connection::SendTicket(const Ask& ask) {
  // Reads alone, outside the run's transaction, which a failure ahead
  // would end.
  if (!OnlyReads(ask.sql) || InTransaction() || streaming_) return 0;
  const int n = ask.n;
  std::size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += ask.values[i] ? static_cast<std::size_t>(ask.lengths[i]) : 0;
  if (!ask.name) {
    return SendAhead(ask.sql.size(), true, [&] {
      return PQsendQueryParams(conn_, ask.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
    });
  }
  std::string& name = *ask.name;
  if (name.empty()) {
    std::string key = fmt::format("{}\n{}", n, ask.sql);
    if (const auto p = prepared_.find(key); p != prepared_.end()) {
      // Prepared for another of its users: taken as Prepare takes it.
      ++p->second.users;
      name = p->second.name;
    } else {
      // Prepared in the pipeline, then run: the statement's first use
      // waits on the server no more than its later ones.
      // A name is never given twice, sent or not.
      const std::string made = fmt::format("tv{}", ++next_statement_);
      const int prepare = SendAhead(bytes + ask.sql.size(), true, [&] {
        return PQsendPrepare(conn_, made.c_str(), ask.sql.c_str(), n, nullptr) != 0;
      });
      if (prepare == 0) return 0;
      name = made;
      text_of_.emplace(made, key);
      prepared_.emplace(std::move(key), Prepared{made, 1});
      runs_ahead_.prepares.emplace(prepare, made);
    }
  }
  return SendAhead(bytes, true, [&] {
    return PQsendQueryPrepared(conn_, name.c_str(), n, ask.values, ask.lengths, ask.formats, 0) != 0;
  });
}

Pending Connection::Handle(int ticket, std::optional<ReadMark> read) {
  Pending p;
  if (ticket == 0) return p;
  p.conn_ = this;
  p.ticket_ = ticket;
  p.read_ = std::move(read);
  p.transaction_ = RunTransaction();
  return p;
}

Pending Connection::Send(const Ask& ask, std::optional<ReadMark> read) {
  return Handle(SendTicket(ask), std::move(read));
}

bool Connection::Stands(const Pending& p) const {
  if (p.ticket_ == 0 || p.conn_ != this) return false;
  // With no mark, whatever comes (pending.h).
  if (!p.read_) return true;
  return p.read_->Stands() && p.transaction_ == RunTransaction();
}

namespace {

// A read's question as AskRead keeps it: its text and each value, with its
// length and form, so that no two questions read as one.
std::string AskedQuestion(const std::string& sql, int n, const char* const* values, const int* lengths,
                          const int* formats) {
  std::string q = fmt::format("{}\n{}", n, sql);
  for (int i = 0; i < n; ++i) {
    if (!values[i]) {
      q += "\nN";
      continue;
    }
    const auto length = static_cast<std::size_t>(lengths[i]);
    q += fmt::format("\n{}{}:", formats && formats[i] ? 'B' : 'T', length);
    q.append(values[i], length);
  }
  return q;
}

}  // namespace

void Connection::DropStaleAsked() {
  std::erase_if(asked_, [&](const Asked& a) { return !Stands(a.answer); });
}

bool Connection::AskRead(const Ask& ask) {
  if (!ask.name) return false;
  DropStaleAsked();
  std::string question = AskedQuestion(ask.sql, ask.n, ask.values, ask.lengths, ask.formats);
  for (const Asked& a : asked_)
    if (a.question == question) return true;
  Pending answer = Send(ask);
  if (!answer) return false;
  if (asked_.size() >= kMostAsked) asked_.erase(asked_.begin());
  asked_.push_back({std::move(question), std::move(answer)});
  return true;
}

Pending Connection::TakeAsked(const Ask& ask) {
  DropStaleAsked();
  if (asked_.empty()) return {};
  const std::string question = AskedQuestion(ask.sql, ask.n, ask.values, ask.lengths, ask.formats);
  for (auto a = asked_.begin(); a != asked_.end(); ++a)
    if (a->question == question) {
      Pending answer = std::move(a->answer);
      asked_.erase(a);
      return answer;
    }
  return {};
}

int Connection::SendAhead(std::size_t bytes, bool settle, const std::function<bool()>& send) {
  if (streaming_ || !Pipelines() || !Alive()) return 0;
  // A pipeline ended, its answers coming, takes no more: it is taken in whole
  // before the next begins; so is one opened unsettled, before a statement
  // that wants what is to settle settled first.
  if (runs_ahead_.synced || (settle && runs_ahead_.unsettled)) TakeAhead();
  // What a pipeline sends stays within what the connection takes unread:
  // while it sends, it reads nothing, and a server held up by its own output
  // would never read the rest.
  if (runs_ahead_.open) {
    if (runs_ahead_sent_ + bytes > kPipelinedBytes) return 0;
  } else {
    if (bytes > kPipelinedBytes) return 0;
    // Without `settle`, what is to settle is left for the next command.
    if (settle) Settle(false, true);
    const bool in_run_tx = InTransaction();
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR || !PQenterPipelineMode(conn_)) return 0;
    runs_ahead_.open = true;
    runs_ahead_.in_run_tx = in_run_tx;
    runs_ahead_.unsettled = !settle && (!released_.empty() || !closing_.empty());
    runs_ahead_sent_ = 0;
    ++exchanges_;
  }
  // Each statement's answer is sent on as soon as it is made (the server
  // would hold them all to the pipeline's end): one early in the pipeline is
  // then taken while the server works on the rest (TakeAheadThrough).
  const bool sent = send();
  if (!sent || !PQsendFlushRequest(conn_) || PQflush(conn_) != 0) {
    // Taken in with the others; the statement is run when wanted. One the
    // client library did not send leaves the answers countable only at the
    // pipeline's end.
    if (!sent) runs_ahead_.counted = false;
    runs_ahead_.tickets.push_back(0);
    return 0;
  }
  runs_ahead_sent_ += bytes;
  const int ticket = ++next_ticket_;
  runs_ahead_.tickets.push_back(ticket);
  return ticket;
}

bool Connection::Take(Pending& p, Result& out) {
  if (!p) return false;
  const bool stands = Stands(p);
  const int ticket = std::exchange(p.ticket_, 0);
  p.conn_ = nullptr;
  if (!stands) {
    DropTicket(ticket);
    return false;
  }
  if (runs_ahead_.open) {
    const auto unread = runs_ahead_.tickets.begin() + static_cast<std::ptrdiff_t>(runs_ahead_.read);
    if (const auto at = std::find(unread, runs_ahead_.tickets.end(), ticket); at != runs_ahead_.tickets.end())
      TakeAheadThrough(static_cast<std::size_t>(at - runs_ahead_.tickets.begin()) + 1);
  }
  const auto a = runs_ahead_.answers.find(ticket);
  if (a == runs_ahead_.answers.end()) return false;
  out = std::move(a->second);
  runs_ahead_.answers.erase(a);
  return true;
}

void Connection::DropTicket(int ticket) noexcept {
  if (ticket == 0) return;
  runs_ahead_.answers.erase(ticket);
  std::replace(runs_ahead_.tickets.begin(), runs_ahead_.tickets.end(), ticket, 0);
}

Pending& Pending::operator=(Pending&& o) noexcept {
  if (this != &o) {
    Drop();
    conn_ = std::exchange(o.conn_, nullptr);
    ticket_ = std::exchange(o.ticket_, 0);
    read_ = std::move(o.read_);
    o.read_.reset();
    transaction_ = std::exchange(o.transaction_, 0);
  }
  return *this;
}

void Pending::Drop() noexcept {
  if (conn_ && ticket_ != 0) conn_->DropTicket(ticket_);
  conn_ = nullptr;
  ticket_ = 0;
}

}  // namespace tv::data::pg
