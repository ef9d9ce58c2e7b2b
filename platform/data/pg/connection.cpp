// A connection to the server: its login (made now or ahead on a thread of
// its own), its settings, and the failures it answers as one line.
#include "platform/data/pg/connection.h"

#include <fmt/format.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <utility>

#include "platform/data/made_ahead.h"
#include "platform/data/pg/client_library.h"
#include "platform/data/pg/connection_internal.h"
#include "platform/data/switched_off.h"

namespace tv::data::pg {

namespace {

// The seconds a login may take: connect_timeout as the address, a service
// file or PGCONNECT_TIMEOUT gives it (libpq's own reading: 0 or below waits
// for good, 1 is 2), else 10.
int ConnectSeconds(PGconn* conn) {
  std::string given;
  if (PQconninfoOption* opts = PQconninfo(conn)) {
    for (auto* o = opts; o->keyword; ++o)
      if (std::string_view(o->keyword) == "connect_timeout" && o->val) given = o->val;
    PQconninfoFree(opts);
  }
  if (given.empty()) return 10;
  int seconds = 0;
  const auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), seconds);
  // A value libpq cannot read has failed the login already.
  if (ec != std::errc{} || end != given.data() + given.size()) return 10;
  return seconds <= 0 ? 0 : std::max(seconds, 2);
}

// Drives a login begun with PQconnectStartParams to its end, made or
// refused; false where it ran out of time first.
bool AwaitConnection(PGconn* conn) {
  const int seconds = ConnectSeconds(conn);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // As libpq asks: at first as if it had asked to write.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    pollfd fd{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    int wait = -1;
    if (seconds > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
    }
    if (fd.fd >= 0) {
      const int ready = ::poll(&fd, 1, wait);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) continue;  // the deadline is looked at again
    }
    state = PQconnectPoll(conn);
  }
  return true;
}

bool UrlHasPassword(std::string_view url) {
  std::string u(url);
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(u.c_str(), &err);
  if (err) PQfreemem(err);
  if (!opts) return false;
  bool has = false;
  for (auto* o = opts; o->keyword; ++o)
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) has = true;
  PQconninfoFree(opts);
  return has;
}

Err ErrOfState(std::string_view state) {
  if (state == "23505") return Err::DuplicateKey;
  if (state == "42P01") return Err::NoFile;
  if (state == "42703") return Err::BadSchema;
  if (state.starts_with("28") || state == "42501") return Err::Access;
  if (state == "40P01" || state == "55P03" || state == "40001") return Err::Locked;
  return Err::Driver;
}

// The connection made ahead (OpenAhead), by its URL.
MadeAhead<Connection, std::string>& ConnectionAhead() {
  // Made after the counts a connection says as it closes, so gone before them.
  (void)Counted();
  static MadeAhead<Connection, std::string> ahead;
  return ahead;
}

}  // namespace

void Connection::OpenAhead(std::string_view url, std::function<void(Connection&)> then,
                           std::function<void()> meanwhile) {
  // Switched off, the login is made when it is needed, and nothing of
  // `then` or `meanwhile` is done.
  if (SwitchedOff(Device::kMadeAhead)) return;
  // The client library is loaded here, on the caller's thread: the
  // program's own loading of a library (which the loader does one at a
  // time) then goes on while the server answers, rather than waiting for
  // this one. The thread that connects is started first and waits for it: a
  // thread just started may wait milliseconds for a processor, which it
  // then waits while the library loads rather than before it connects.
  std::promise<void> loaded;
  ConnectionAhead().Start(std::string(url),
                          [url = std::string(url), then = std::move(then), meanwhile = std::move(meanwhile),
                           loaded = loaded.get_future().share()](Status& st) {
                            if (meanwhile) {
                              try {
                                meanwhile();
                              } catch (const std::exception&) {
                              }
                            }
                            loaded.get();
                            // A library that would not load is said as a connection made now says it.
                            std::unique_ptr<Connection> c = OpenNow(url, st);
                            // What is asked ahead of the connection is asked again where it is
                            // needed: a failure of it leaves the connection as made.
                            if (c && then) {
                              try {
                                then(*c);
                              } catch (const std::exception&) {
                              }
                            }
                            return c;
                          });
  std::string why;
  (void)ClientLibrary().Load(why);
  loaded.set_value();
}

std::unique_ptr<Connection> Connection::Open(std::string_view url, Status& status) {
  if (auto taken = ConnectionAhead().Take(std::string(url), status)) return std::move(*taken);
  return OpenNow(url, status);
}

std::unique_ptr<Connection> Connection::OpenNow(std::string_view url, Status& status) {
  std::unique_ptr<Connection> c(new Connection());
  c->where_ = RedactUrl(url);
  c->url_ = std::string(url);
  if (!IsServerUrl(url)) {
    status = Status::Of(
        Err::Access,
        fmt::format("{} is not a database server address (postgresql://... or service=...)", c->where_));
    return nullptr;
  }
  if (std::string why; !ClientLibrary().Load(why)) {
    status = Status::Of(
        Err::Driver,
        fmt::format("cannot reach the database server {}: no PostgreSQL client ({})", c->where_, why));
    return nullptr;
  }
  if (UrlHasPassword(url)) {
    status = Status::Of(Err::Access,
                        fmt::format("the database address {} holds a password: keep it in the password "
                                    "file (~/.pgpass or PGPASSFILE), a service file or PGPASSWORD instead",
                                    c->where_));
    return nullptr;
  }
  std::string u(url);
  // The address as libpq reads it (a URL or its keyword form), then a
  // service file and the environment for what it leaves out; the encoding
  // and the program's name are ours.
  const char* keys[] = {"dbname", "client_encoding", "application_name", nullptr};
  const char* values[] = {u.c_str(), "UTF8", "tolvan", nullptr};
  c->conn_ = PQconnectStartParams(keys, values, 1);
  if (!c->conn_) {
    status = Status::Of(Err::Driver, "out of memory connecting to the database server");
    return nullptr;
  }
  if (PQstatus(c->conn_) != CONNECTION_BAD && !AwaitConnection(c->conn_)) {
    status = Status::Of(Err::Driver, fmt::format("cannot connect to {}: timeout expired", c->where_));
    return nullptr;
  }
  if (PQstatus(c->conn_) != CONNECTION_OK) {
    std::string msg = OneLine(PQerrorMessage(c->conn_));
    ScrubSecrets(msg);
    Err code = Err::Driver;
    if (msg.find("password authentication failed") != std::string::npos ||
        msg.find("no password supplied") != std::string::npos ||
        msg.find("authentication failed") != std::string::npos)
      code = Err::Access;
    else if (msg.find("does not exist") != std::string::npos)
      code = Err::NoFile;
    status = Status::Of(code, fmt::format("cannot connect to {}: {}", c->where_, msg));
    return nullptr;
  }
  // No notices on the terminal.
  PQsetNoticeProcessor(
      c->conn_, [](void*, const char*) {}, nullptr);
  // In the connection's first exchange: the catalogue question prepared
  // and the connection's settings. Whether the order functions are there is
  // asked later (AskOrderFunctionsAhead): a new session's first look at the
  // functions' catalogue took the server 2 ms, and nothing a login reads
  // needs it.
  // The statements prepared on the connection are planned once, for any
  // values, and the plan kept: a walk run again for each row or document
  // costs the server its execution alone. Left to itself the server plans a
  // key walk afresh at every run (its row limit, a parameter, makes the
  // plan for any values look dearer than one for the values at hand). A
  // cursor's query is still planned for its values as it is declared. A row
  // another session holds is waited for as long as SetLockTimeout says.
  // Messages come back in one language where the login may choose it (a
  // superuser); any other keeps the server's own. That is asked, not tried:
  // a statement refused would undo the settings made before it in the
  // exchange. Nothing is compiled to machine code: a cursor is planned for
  // its values at every run, so a compilation would be paid at every run,
  // and by what the plan's whole cost decides, though a list reads a page of
  // it and a walk may stop early; a list page of two hundred rows waited
  // 35 ms for its compilation, a report of ten years' sales about 100 ms, and no
  // report ran quicker for one. A server without the setting is asked
  // nothing (asked by its name: the settings' view, which makes every
  // setting's row, took a new connection's server 2 ms).
  const std::string settings = fmt::format(
      "SET plan_cache_mode TO force_generic_plan;SET lock_timeout TO {};SELECT set_config('lc_messages', "
      "'C', "
      "false) WHERE current_setting('is_superuser') = 'on';SELECT set_config('jit', 'off', false) WHERE "
      "current_setting('jit', true) IS NOT NULL",
      kLockTimeout);
  const std::string setup = fmt::format("PREPARE {} AS {};PREPARE {} AS {};{}", kCatalogueName, kCatalogue,
                                        kCataloguesName, kCatalogues, settings);
  if (PQsendQuery(c->conn_, setup.c_str())) {
    for (int i = 0; pg_result* raw = PQgetResult(c->conn_); ++i) {
      if (i == 0) c->catalogue_kept_ = PQresultStatus(raw) == PGRES_COMMAND_OK;
      if (i == 1) c->catalogues_kept_ = PQresultStatus(raw) == PGRES_COMMAND_OK;
      if (i == 3 && PQresultStatus(raw) == PGRES_COMMAND_OK) c->lock_timeout_ = kLockTimeout;
      PQclear(raw);
    }
  }
  // The catalogue questions only read.
  if (c->catalogue_kept_) c->text_of_.emplace(kCatalogueName, fmt::format("2\n{}", kCatalogue));
  if (c->catalogues_kept_) c->text_of_.emplace(kCataloguesName, fmt::format("2\n{}", kCatalogues));
  if (c->lock_timeout_ < 0 && c->Exec(settings).ok()) c->lock_timeout_ = kLockTimeout;
  status = {};
  return c;
}

Connection::~Connection() {
  // The answers it holds on their way go before what they are kept in.
  asked_.clear();
  catalogue_ahead_.answer = {};
  order_ask_ = {};
  ahead_ = {};
  if (const Received& c = Counted(); c.on)
    std::fprintf(stderr, "tolvan: server statistics: %lld exchanges, %lld rows, %lld bytes received\n",
                 static_cast<long long>(exchanges_), static_cast<long long>(c.rows.load()),
                 static_cast<long long>(c.bytes.load()));
  if (conn_) PQfinish(conn_);
}

bool Connection::Alive() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

Status Connection::ExchangeFailed() {
  // A server gone in the middle of an exchange may not have been noticed
  // yet: what has come in tells (its end of the socket closed), and the
  // client library's messages of the pipeline it then could not end are not
  // the cause. Otherwise the first message, whatever followed it.
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) (void)PQconsumeInput(conn_);
  const std::string_view said = conn_ ? std::string_view(PQerrorMessage(conn_)) : std::string_view();
  if (!Alive() || said.find("server closed the connection") != std::string_view::npos ||
      said.find("no connection to the server") != std::string_view::npos)
    return Lost();
  std::string msg = OneLine(said.substr(0, said.find('\n')));
  ScrubSecrets(msg);
  return Status::Of(Err::Driver, msg.empty() ? "the server did not answer" : msg);
}

Status Connection::Lost() const {
  return Status::Of(Err::Driver, fmt::format("the connection to the database server {} was lost", where_));
}

Status Connection::FromResult(pg_result* r, std::string_view what) {
  ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE) return {};
  if (!Alive()) return Lost();
  std::string msg;
  std::string state;
  if (r) {
    if (const char* p = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) msg = p;
    if (const char* p = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = p;
  }
  if (msg.empty()) msg = OneLine(PQerrorMessage(conn_));
  msg = OneLine(msg);
  ScrubSecrets(msg);
  if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03") return Lost();
  // A command the transaction no longer takes, after a failure: that
  // failure is why.
  if (state == "25P02" && !tx_failure_.ok()) return tx_failure_;
  if (!what.empty()) msg = fmt::format("{}: {}", what, msg);
  Status failed = Status::Of(ErrOfState(state), std::move(msg));
  // A deadlock or a serialization failure ends the transaction, and the
  // server asks its clients to run it again.
  failed.again = state == "40P01" || state == "40001";
  KeepFirstFailure(failed);
  return failed;
}

void Connection::KeepFirstFailure(const Status& failed) {
  // The run's transaction takes no command after its first failure: what
  // is said of it is that failure's reason, not what the later commands
  // answer.
  if (!tx_failure_.ok() || own_tx_ || !conn_ || PQtransactionStatus(conn_) != PQTRANS_INERROR) return;
  tx_failure_ = failed;
}

}  // namespace tv::data::pg
