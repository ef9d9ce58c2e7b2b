// Statements run on the connection: a command, a query, a statement
// prepared once and kept by its text for the next of its users, and a
// query's rows one at a time.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <utility>
#include <vector>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"

namespace tv::data::pg {

// Gives back one use of a statement. Two Prepare calls with the same key leave users at 2: the
// first release lowers it to 1 and returns, the second erases both map entries and queues the name
// in released_. A name text_of_ does not know is queued as well.
void Connection::Release(std::string name) {
  if (name.empty()) return;
  if (const auto t = text_of_.find(name); t != text_of_.end()) {
    const auto p = prepared_.find(t->second);
    if (p != prepared_.end() && --p->second.users > 0) return;
    if (p != prepared_.end()) prepared_.erase(p);
    text_of_.erase(t);
  }
  released_.push_back(std::move(name));
}

bool Connection::HoldsStatement(const std::string& name) {
  // One prepared in the pipeline is known once its answer is in.
  if (runs_ahead_.open)
    for (const auto& [ticket, made] : runs_ahead_.prepares)
      if (made == name) {
        // The break leaves the loop before the list is touched again, whatever TakeAhead did to
        // it.
        TakeAhead();
        break;
      }
  return text_of_.count(name) > 0;
}

// Drops the statement however many users it still has, and takes its name off released_ so that it
// no longer waits there.
void Connection::ForgetPrepared(const std::string& name) {
  if (const auto t = text_of_.find(name); t != text_of_.end()) {
    prepared_.erase(t->second);
    text_of_.erase(t);
  }
  std::erase(released_, name);
}

Status Connection::Exec(std::string_view sql) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  // What may have made, changed or dropped a table or index (or rolled such
  // a change back) is asked of the server again at the table's check.
  auto starts = [&](std::string_view word) {
    if (sql.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(sql[i])) != word[i]) return false;
    return true;
  };
  // Only the statement's letters are raised, so the words must be given in capitals. Nothing is
  // skipped before them: " BEGIN" with a leading blank counts as a possible change, as ROLLBACK
  // does.
  const bool keeps_rows = starts("BEGIN") || starts("COMMIT") || starts("SET ") || starts("LOCK ");
  if (!keeps_rows) {
    checked_ahead_.clear();
    DropCatalogueAhead();
  }
  Settle();
  std::string s(sql);
  ++exchanges_;
  if (!keeps_rows) changes_.Changed();
  Result r(PQexec(conn_, s.c_str()));
  return FromResult(r.get());
}

namespace {

// Holds pointers into the caller's params, not copies, so those must outlive the call that sends
// them. A null goes as a null pointer, which libpq sends as SQL NULL whatever its length.
struct ParamArrays {
  std::vector<const char*> values;
  std::vector<int> lengths;
  explicit ParamArrays(std::span<const Param> params) {
    for (const auto& p : params) {
      values.push_back(p.null ? nullptr : p.text.c_str());
      lengths.push_back(static_cast<int>(p.text.size()));
    }
  }
};

}  // namespace

Status Connection::Query(std::string_view sql, std::span<const Param> params, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  Settle(false, OnlyReads(sql));
  std::string s(sql);
  ParamArrays a(params);
  ++exchanges_;
  CountWrite(s);
  // No types are given, so the server infers them; no formats, so every value goes as text; the
  // last 0 asks for text back.
  out = Result(PQexecParams(conn_, s.c_str(), static_cast<int>(params.size()), nullptr, a.values.data(),
                            a.lengths.data(), nullptr, 0));
  return AfterOwnRead(FromResult(out.get()));
}

Status Connection::Prepare(std::string_view sql, int params, std::string& name) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  Settle(false, OnlyReads(sql));
  // The count is part of the key: one text prepared with 1 and with 2 parameters makes two
  // statements. A hit costs no exchange and adds a user, which a Release must match.
  std::string key = fmt::format("{}\n{}", params, sql);
  if (const auto p = prepared_.find(key); p != prepared_.end()) {
    ++p->second.users;
    name = p->second.name;
    return {};
  }
  // Set before the server answers, and left set when it refuses, though neither map then holds it;
  // RunKept clears it in that case.
  name = fmt::format("tv{}", ++next_statement_);
  std::string s(sql);
  ++exchanges_;
  Result r(PQprepare(conn_, name.c_str(), s.c_str(), params, nullptr));
  Status st = AfterOwnRead(FromResult(r.get()));
  if (st.ok()) {
    // This entry copies the key, so it must come before the next line moves it away.
    text_of_.emplace(name, key);
    prepared_.emplace(std::move(key), Prepared{name, 1});
  }
  return st;
}

Status Connection::RunPrepared(const std::string& name, std::span<const Param> params, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  const auto t = text_of_.find(name);
  // Cuts the count off the key: in "2\nSELECT 1" the newline is at 1, so the text starts at 2.
  const std::string_view text =
      t == text_of_.end() ? std::string_view() : std::string_view(t->second).substr(t->second.find('\n') + 1);
  Settle(false, t != text_of_.end() && OnlyReads(text));
  ParamArrays a(params);
  ++exchanges_;
  if (t != text_of_.end()) {
    CountWrite(text);
  } else {
    // With no text to judge by, the run counts as a change to any table.
    changes_.Changed();
  }
  out = Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), a.values.data(),
                              a.lengths.data(), nullptr, 0));
  return AfterOwnRead(FromResult(out.get()));
}

// With a name, sql is not sent: it only tells whether the run reads or writes, so it must be the
// text prepared under that name.
Status Connection::Run(const std::string& sql, const std::string* name, int n, const char* const* values,
                       const int* lengths, const int* formats, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  Settle(false, OnlyReads(sql));
  ++exchanges_;
  CountWrite(sql);
  if (name)
    out = Result(PQexecPrepared(conn_, name->c_str(), n, values, lengths, formats, 0));
  else
    out = Result(PQexecParams(conn_, sql.c_str(), n, nullptr, values, lengths, formats, 0));
  return AfterOwnRead(FromResult(out.get()));
}

Status Connection::RunKept(const std::string& sql, std::string& name, int n, const char* const* values,
                           const int* lengths, const int* formats, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  if (!name.empty()) return Run(sql, &name, n, values, lengths, formats, out);
  Settle(false, OnlyReads(sql));
  // Values of some size go the plain way: while a pipeline sends, it reads
  // nothing, and a server held up by its own output would never read them.
  std::size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += values[i] ? static_cast<std::size_t>(lengths[i]) : 0;
  std::string key = fmt::format("{}\n{}", n, sql);
  // Entering pipeline mode is tested last because it changes the connection: when an earlier test
  // sends the run the plain way, the mode was never entered. A key already prepared costs Prepare
  // no exchange.
  if (!Pipelines() || bytes > kPipelinedBytes || prepared_.count(key) || !PQenterPipelineMode(conn_)) {
    if (auto st = Prepare(sql, n, name); !st.ok()) {
      name.clear();
      return st;
    }
    return Run(sql, &name, n, values, lengths, formats, out);
  }
  const std::string made = fmt::format("tv{}", ++next_statement_);
  ++exchanges_;
  CountWrite(sql);
  const bool sent = PQsendPrepare(conn_, made.c_str(), sql.c_str(), n, nullptr) &&
                    PQsendQueryPrepared(conn_, made.c_str(), n, values, lengths, formats, 0);
  // The sync is sent even if a send failed, as it marks where the pipeline's answers end. They
  // come in order: the prepare's first, then the run's.
  const bool synced = PQpipelineSync(conn_);
  std::vector<Result> r = TakePipeline(2);
  Result& prepared = r[0];
  Result& ran = r[1];
  if (!sent || !synced || !prepared.get() || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
    Status st = prepared.get() ? FromResult(prepared.get()) : Status{};
    // The prepare may show no error though a send or the sync failed; the failure must still be
    // reported. The name stays empty, so the next run prepares again.
    if (st.ok()) st = ExchangeFailed();
    return AfterOwnRead(st);
  }
  // Recorded before the run's own outcome is read: a run refused for its values still leaves a
  // prepared statement to use again.
  name = made;
  text_of_.emplace(made, key);
  prepared_.emplace(std::move(key), Prepared{made, 1});
  out = std::move(ran);
  return AfterOwnRead(FromResult(out.get()));
}

// Success means only that the query was sent; an error from the server comes out of NextRow. Until
// that reaches the end, or DropRows is called, the other statements here are refused.
Status Connection::StartRows(std::string_view sql, std::span<const Param> params) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  Settle();
  std::string s(sql);
  ParamArrays a(params);
  ++exchanges_;
  CountWrite(s);
  if (!PQsendQueryParams(conn_, s.c_str(), static_cast<int>(params.size()), nullptr, a.values.data(),
                         a.lengths.data(), nullptr, 0)) {
    if (!Alive()) return Lost();
    std::string msg = OneLine(PQerrorMessage(conn_));
    ScrubSecrets(msg);
    return Status::Of(Err::Driver, msg);
  }
  // libpq accepts this only right after the send, before any result is read.
  PQsetSingleRowMode(conn_);
  streaming_ = true;
  return {};
}

// False with an ok status is the end, false with any other a failure. Two rows give true twice,
// then false on the empty closing result; row is left as it was.
bool Connection::NextRow(Result& row, Status& status) {
  status = {};
  if (!streaming_) return false;
  Result r(PQgetResult(conn_));
  if (r.get() && PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE) {
    row = std::move(r);
    return true;
  }
  // The end (an empty TUPLES_OK), or an error; then the terminating null.
  if (!r.get()) {
    streaming_ = false;
    status = Alive() ? Status{} : Lost();
    return false;
  }
  status = FromResult(r.get());
  while (pg_result* rest = PQgetResult(conn_)) PQclear(rest);
  streaming_ = false;
  // Asked after the remaining results are read, and only if the server reported no error of its
  // own, which would say more.
  if (status.ok() && !Alive()) status = Lost();
  return false;
}

void Connection::DropRows() {
  if (!streaming_) return;
  // Asks the server to stop, so that the rest of a long walk need not be sent. Rows already on
  // their way, and the cancel's own error, must still be read off before the connection takes
  // another command.
  if (PGcancel* c = PQgetCancel(conn_)) {
    char buf[256];
    PQcancel(c, buf, sizeof buf);
    PQfreeCancel(c);
  }
  while (pg_result* r = PQgetResult(conn_)) PQclear(r);
  streaming_ = false;
}

}  // namespace tv::data::pg
