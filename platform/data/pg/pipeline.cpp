// The pipeline of statements run ahead: sent without waiting, each answer
// taken when wanted (a ticket), and the reads asked ahead by their question.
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
    runs_ahead_.counted = true;
    runs_ahead_.read = 0;
    if (!failed.ok()) EndFailedOwn(failed);
  }
  if (ahead_.on_the_way) {
    ahead_.on_the_way = false;
    ahead_.result = Result(PQgetResult(conn_));
    while (pg_result* rest = PQgetResult(conn_)) PQclear(rest);
    if (!ahead_.result.get() || PQresultStatus(ahead_.result.get()) != PGRES_TUPLES_OK)
      EndFailedOwn(FromResult(ahead_.result.get()));
  }
  // Rows of a cursor closed meanwhile are of no use.
  if (ahead_.cursor.empty()) ahead_.result = Result();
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

int Connection::RunAhead(const std::string& sql, std::string& name, int n, const char* const* values,
                         const int* lengths, const int* formats) {
  // Reads alone, outside the run's transaction, which a failure ahead
  // would end.
  if (!OnlyReads(sql) || InTransaction() || streaming_) return 0;
  std::size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += values[i] ? static_cast<std::size_t>(lengths[i]) : 0;
  if (name.empty()) {
    std::string key = fmt::format("{}\n{}", n, sql);
    if (const auto p = prepared_.find(key); p != prepared_.end()) {
      // Prepared for another of its users: taken as Prepare takes it.
      if (p->second.users++ == 0) idle_.remove(p->second.name);
      name = p->second.name;
    } else {
      // Prepared in the pipeline, then run: the statement's first use
      // waits on the server no more than its later ones.
      // A name is never given twice, sent or not.
      const std::string made = fmt::format("tv{}", ++next_statement_);
      const int prepare = SendAhead(bytes + sql.size(), true, [&] {
        return PQsendPrepare(conn_, made.c_str(), sql.c_str(), n, nullptr) != 0;
      });
      if (prepare == 0) return 0;
      name = made;
      text_of_.emplace(made, key);
      prepared_.emplace(std::move(key), Prepared{made, 1});
      runs_ahead_.prepares.emplace(prepare, made);
    }
  }
  return SendAhead(bytes, true, [&] {
    return PQsendQueryPrepared(conn_, name.c_str(), n, values, lengths, formats, 0) != 0;
  });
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
  // Answers read before a change of this connection's, or outside the
  // transaction now open, answer nothing any more.
  std::erase_if(asked_, [&](const Asked& a) {
    if (a.read.Stands() && a.transactions == transactions_ && !InTransaction()) return false;
    DropRunAhead(a.ticket);
    return true;
  });
}

bool Connection::AskRead(const std::string& sql, std::string& name, int n, const char* const* values,
                         const int* lengths, const int* formats) {
  DropStaleAsked();
  std::string question = AskedQuestion(sql, n, values, lengths, formats);
  for (const Asked& a : asked_)
    if (a.question == question) return true;
  const int ticket = RunAhead(sql, name, n, values, lengths, formats);
  if (ticket == 0) return false;
  if (asked_.size() >= kMostAsked) {
    DropRunAhead(asked_.front().ticket);
    asked_.erase(asked_.begin());
  }
  asked_.push_back({std::move(question), ticket, changes_.Mark(), transactions_});
  return true;
}

int Connection::TakeAsked(const std::string& sql, int n, const char* const* values, const int* lengths,
                          const int* formats) {
  DropStaleAsked();
  if (asked_.empty()) return 0;
  const std::string question = AskedQuestion(sql, n, values, lengths, formats);
  for (auto a = asked_.begin(); a != asked_.end(); ++a)
    if (a->question == question) {
      const int ticket = a->ticket;
      asked_.erase(a);
      return ticket;
    }
  return 0;
}

int Connection::SendAhead(std::size_t bytes, bool settle, const std::function<bool()>& send) {
  if (streaming_ || !Pipelines() || !Alive()) return 0;
  // A pipeline ended, its answers coming, takes no more: it is taken in whole
  // before the next begins.
  if (runs_ahead_.synced) TakeAhead();
  // What a pipeline sends stays within what the connection takes unread:
  // while it sends, it reads nothing, and a server held up by its own output
  // would never read the rest.
  if (runs_ahead_.open) {
    if (runs_ahead_sent_ + bytes > kPipelinedBytes) return 0;
  } else {
    if (bytes > kPipelinedBytes) return 0;
    // Without `settle`, only where there is nothing to settle first.
    if (settle)
      Settle(false, true);
    else if (ahead_.on_the_way || !released_.empty() || !closing_.empty())
      return 0;
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR || !PQenterPipelineMode(conn_)) return 0;
    runs_ahead_.open = true;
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

bool Connection::TakeRunAhead(int ticket, Result& out) {
  if (ticket == 0) return false;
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

void Connection::DropRunAhead(int ticket) {
  if (ticket == 0) return;
  runs_ahead_.answers.erase(ticket);
  std::replace(runs_ahead_.tickets.begin(), runs_ahead_.tickets.end(), ticket, 0);
}

void Connection::SendUnanswered(const std::string& sql) { DropRunAhead(RunOnceAhead(sql)); }

int Connection::RunOnceAhead(const std::string& sql) {
  if (!OnlyReads(sql) || InTransaction() || streaming_) return 0;
  return SendAhead(sql.size(), true, [&] {
    return PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
  });
}

}  // namespace tv::data::pg
