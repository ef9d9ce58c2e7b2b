#include "platform/data/pg/connection.h"

#include <fmt/format.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/data/made_ahead.h"
#include "platform/data/pg/client_library.h"
#include "platform/data/pg/ddl.h"

namespace tv::data::pg {
namespace {

// One line from libpq's text: lines joined, the "FATAL:" and "ERROR:"
// markers and surrounding blanks dropped.
std::string OneLine(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    i = j + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) continue;
    if (!out.empty()) out += "; ";
    out += line;
  }
  for (std::string_view marker : {"FATAL:  ", "ERROR:  "}) {
    for (std::size_t p; (p = out.find(marker)) != std::string::npos;) out.erase(p, marker.size());
  }
  return out;
}

// Removes every copy of `secret` from `text`.
void Scrub(std::string& text, std::string_view secret) {
  if (secret.size() < 1) return;
  for (std::size_t p; (p = text.find(secret)) != std::string::npos;) text.replace(p, secret.size(), "***");
}

void ScrubSecrets(std::string& text) {
  if (const char* pw = std::getenv("PGPASSWORD")) Scrub(text, pw);
}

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

// The catalogue itself rather than its views, which take the server many
// times as long.
constexpr const char* kCatalogue =
    "SELECT 'c', a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
    "AND c.relname = $1 AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
    "UNION ALL SELECT 'i', c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I') "
    "AND c.relname = ANY ($2::text[])";
constexpr const char* kCatalogueName = "tv_catalogue";
constexpr const char* kCataloguesName = "tv_catalogues";
// How many of the six order functions (ddl.h) the current schema holds,
// whether its day order is of the form the server is given (ddl.cpp: the
// lists where the server hashes them, else the match; one made before
// either called a function for the 29th to the 31st), the same keys at
// other costs; how many of its text orders take a text of ASCII alone
// the short way (kAsciiAlone), inlined, the same keys at a fraction of the
// cost of the older form; whether its time order names its reader with the
// schema (as the current day order does; one made before called it by its
// name alone, which the server's own analysis of an index over the order,
// run with no schema searched, cannot find); the schema; how many of
// the two readers the server knows, from their setting, not to inline (one
// made before had its body read at every use of an order only to find so);
// and whether the login owns every table of the schema (or has its owner's
// rights), as making an index over one asks: true where there is none yet.
const std::string& OrderFunctionsAsk(bool listed_days) {
  const auto ask = [](std::string_view day_form) {
    return fmt::format(
        "SELECT count(DISTINCT p.proname), count(*) FILTER (WHERE p.proname = 'tv_record_day' AND "
        "strpos(p.prosrc, {}) > 0 AND strpos(p.prosrc, {}) > 0), count(*) FILTER (WHERE p.proname IN "
        "('tv_record_text', 'tv_record_upper') AND strpos(p.prosrc, {}) > 0 AND NOT p.proisstrict), "
        "count(*) FILTER (WHERE p.proname = 'tv_record_time' AND strpos(p.prosrc, {}) > 0), "
        "current_schema(), count(*) FILTER (WHERE p.proname IN ('tv_record_day_of', 'tv_record_time_of') "
        "AND p.proconfig IS NOT NULL), (SELECT COALESCE(bool_and(pg_catalog.pg_has_role(c.relowner, "
        "'USAGE')), true) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace t ON t.oid = "
        "c.relnamespace WHERE t.nspname = current_schema() AND c.relkind IN ('r', 'p')) FROM "
        "pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = "
        "current_schema() AND p.proname IN ('tv_record_text', 'tv_record_upper', 'tv_record_day', "
        "'tv_record_time', 'tv_record_day_of', 'tv_record_time_of')",
        Literal(day_form), Literal(kNamedDayReader), Literal(kAsciiAlone), Literal(kNamedTimeReader));
  };
  static const std::string listed = ask(kListedDays), matched = ask(kMatchedDays);
  return listed_days ? listed : matched;
}

constexpr const char* kCatalogues =
    "SELECT 'c', c.relname, a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c "
    "ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
    "current_schema() "
    "AND c.relname = ANY ($1::text[]) AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT "
    "a.attisdropped "
    "UNION ALL SELECT 'i', c.relname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
    "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('i', 'I') "
    "AND c.relname = ANY ($2::text[])";
// The most bytes of values a statement prepared and run in one exchange sends.
constexpr std::size_t kPipelinedBytes = 64 * 1024;

Err ErrOfState(std::string_view state) {
  if (state == "23505") return Err::DuplicateKey;
  if (state == "42P01") return Err::NoFile;
  if (state == "42703") return Err::BadSchema;
  if (state.starts_with("28") || state == "42501") return Err::Access;
  if (state == "40P01" || state == "55P03" || state == "40001") return Err::Locked;
  return Err::Driver;
}

}  // namespace

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool KeywordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// libpq's keyword form with its password's value written as "***": each
// "keyword = value", the value quoted ('...', with \' and \\ inside) or up
// to the next blank, the rest kept as it was written.
std::string RedactKeywords(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && Blank(s[i])) out += s[i++];
    const std::size_t word = i;
    while (i < s.size() && !Blank(s[i]) && s[i] != '=') ++i;
    const std::string_view keyword = s.substr(word, i - word);
    out += keyword;
    while (i < s.size() && Blank(s[i])) out += s[i++];
    if (i >= s.size() || s[i] != '=') continue;
    out += s[i++];
    while (i < s.size() && Blank(s[i])) out += s[i++];
    const std::size_t value = i;
    if (i < s.size() && s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      if (i < s.size()) ++i;
    } else {
      for (; i < s.size() && !Blank(s[i]); ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
    }
    out += keyword == "password" ? std::string_view("***") : s.substr(value, i - value);
  }
  return out;
}

}  // namespace

bool IsServerUrl(std::string_view s) {
  if (s.starts_with("postgresql://") || s.starts_with("postgres://")) return true;
  // libpq's keyword form: a word of letters and underscores, then "="
  // (blanks allowed around it). A file whose name begins so is named with
  // its folder ("./a=b.db").
  std::size_t i = 0;
  while (i < s.size() && Blank(s[i])) ++i;
  const std::size_t word = i;
  while (i < s.size() && KeywordChar(s[i])) ++i;
  if (i == word) return false;
  while (i < s.size() && Blank(s[i])) ++i;
  return i < s.size() && s[i] == '=';
}

std::string RedactUrl(std::string_view url) {
  if (!url.starts_with("postgresql://") && !url.starts_with("postgres://"))
    return IsServerUrl(url) ? RedactKeywords(url) : std::string(url);
  // scheme://[user[:password]@]host...: the password, if any, goes.
  std::size_t scheme = url.find("://");
  std::size_t start = scheme + 3;
  std::size_t end = url.find_first_of("/?", start);
  std::string_view authority =
      url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  std::string out(url.substr(0, start));
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view user = authority.substr(0, at);
    std::size_t colon = user.find(':');
    out += user.substr(0, colon);
    if (colon != std::string_view::npos) out += ":***";
    out += authority.substr(at);
  } else {
    out += authority;
  }
  if (end != std::string_view::npos) {
    // A password given as a parameter goes too.
    std::string rest(url.substr(end));
    for (std::size_t p = 0; (p = rest.find("password=", p)) != std::string::npos;) {
      if (p > 0 && rest[p - 1] != '?' && rest[p - 1] != '&') {
        ++p;
        continue;
      }
      std::size_t v = p + 9, e = rest.find('&', v);
      rest.replace(v, e == std::string::npos ? std::string::npos : e - v, "***");
      p = v;
    }
    out += rest;
  }
  return out;
}

namespace {

// What the process received from servers, counted when TOLVAN_SERVER_STATS
// is set (a benchmark's measure) and said on stderr as each connection
// closes: rows and bytes of the results (each value's bytes, each row's and
// value's framing), as the protocol carries them.
struct Received {
  const bool on = std::getenv("TOLVAN_SERVER_STATS") != nullptr;
  std::atomic<std::int64_t> rows{0}, bytes{0};
};
Received& Counted() {
  static Received r;
  return r;
}

}  // namespace

namespace {
// The rows the process's results hold now, and the most they held at once.
std::atomic<std::int64_t> rows_held{0}, peak_rows_held{0};
void Held(pg_result* r, int sign) {
  if (!r) return;
  const std::int64_t now = rows_held += sign * static_cast<std::int64_t>(PQntuples(r));
  std::int64_t peak = peak_rows_held.load();
  while (now > peak && !peak_rows_held.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

std::int64_t Result::RowsHeld() { return rows_held.load(); }
std::int64_t Result::PeakRowsHeld() { return peak_rows_held.load(); }
void Result::ResetPeakRowsHeld() { peak_rows_held = rows_held.load(); }

Result::Result(pg_result* r) : r_(r) {
  Held(r, 1);
  Received& c = Counted();
  if (!c.on || !r) return;
  const int rows = PQntuples(r), cols = PQnfields(r);
  std::int64_t bytes = 0;
  for (int i = 0; i < rows; ++i) {
    bytes += 7 + 4 * static_cast<std::int64_t>(cols);
    for (int k = 0; k < cols; ++k) bytes += PQgetlength(r, i, k);
  }
  c.rows += rows;
  c.bytes += bytes;
}

Result& Result::operator=(Result&& o) noexcept {
  if (this != &o) {
    if (r_) {
      Held(r_, -1);
      PQclear(r_);
    }
    r_ = o.r_;
    o.r_ = nullptr;
  }
  return *this;
}
Result::~Result() {
  if (!r_) return;
  Held(r_, -1);
  PQclear(r_);
}
int Result::Rows() const { return r_ ? PQntuples(r_) : 0; }
int Result::Columns() const { return r_ ? PQnfields(r_) : 0; }
bool Result::IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
std::string_view Result::Text(int row, int col) const {
  return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
}

namespace {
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

void Connection::Release(std::string name) {
  if (name.empty()) return;
  if (const auto t = text_of_.find(name); t != text_of_.end()) {
    const auto p = prepared_.find(t->second);
    if (p != prepared_.end() && --p->second.users > 0) return;
    if (p != prepared_.end()) {
      // Kept for the next user of its text: a file opened again, a walk
      // repeated per row or document, runs it without preparing it anew.
      idle_.push_front(name);
      while (idle_.size() > kIdleStatements) {
        FreeStatement(idle_.back());
        idle_.pop_back();
      }
      return;
    }
    text_of_.erase(t);
  }
  released_.push_back(std::move(name));
}

void Connection::FreeStatement(const std::string& name) {
  if (const auto t = text_of_.find(name); t != text_of_.end()) {
    prepared_.erase(t->second);
    text_of_.erase(t);
  }
  released_.push_back(name);
}

void Connection::FreeIdleStatements() {
  for (const auto& name : idle_) FreeStatement(name);
  idle_.clear();
  // The kept declarations the same way; one whose cursor is open goes as
  // it closes.
  for (auto k = kept_cursors_.begin(); k != kept_cursors_.end();) {
    if (k->open) {
      k->stale = true;
      ++k;
    } else {
      released_.push_back(std::move(k->statement));
      k = kept_cursors_.erase(k);
    }
  }
}

void Connection::KeptCursorClosed(const std::string& cursor) {
  for (auto k = kept_cursors_.begin(); k != kept_cursors_.end(); ++k) {
    if (k->cursor != cursor) continue;
    k->open = false;
    if (k->stale) {
      released_.push_back(std::move(k->statement));
      kept_cursors_.erase(k);
    }
    return;
  }
}

void Connection::TrimKeptCursors() {
  std::size_t closed = 0;
  for (const auto& k : kept_cursors_) closed += k.open ? 0 : 1;
  for (auto k = kept_cursors_.end(); closed > kKeptCursors && k != kept_cursors_.begin();) {
    --k;
    if (k->open) continue;
    released_.push_back(std::move(k->statement));
    k = kept_cursors_.erase(k);
    --closed;
  }
}

void Connection::CloseCursor(std::string name) {
  if (name.empty()) return;
  // Its CLOSE goes before the next command, so its declaration may serve the
  // next walk of its text (whose DECLARE comes after).
  KeptCursorClosed(name);
  // Rows asked for ahead of it are no one's (a cursor declared again under
  // its name never takes them); on their way, they are dropped as they come.
  if (ahead_.cursor == name && ahead_.ticket != 0) {
    DropRunAhead(ahead_.ticket);
    ahead_ = {};
  } else if (ahead_.cursor == name) {
    if (ahead_.on_the_way)
      ahead_.cursor.clear();
    else
      ahead_ = {};
  }
  paged_cursors_.erase(name);
  // A cursor its failed transaction took with it is no longer on the server;
  // nor is a paged one closed as its transaction ended.
  if (failed_cursors_.erase(name) || dropped_pages_.erase(name)) return;
  closing_.push_back(std::move(name));
}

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
      KeptCursorClosed(*c);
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

Status Connection::DeclareCursor(const std::string& sql, int n, const char* const* values, const int* lengths,
                                 const int* formats, std::string& name, int first_rows, Result* first,
                                 bool keep, bool every_row) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  const bool own = !InTransaction();
  // The connection's own transaction begins in the exchange that declares,
  // unless there is something to settle first (closes of cursors, among
  // them one whose declaration this takes, before it is declared again).
  const bool settled =
      !own_tx_ && released_.empty() && closing_.empty() && !ahead_.on_the_way && !runs_ahead_.open;
  const bool pipeline = Pipelines() && (settled || keep || first);
  const bool begin = own && pipeline && settled;
  // A walk begun while another's cursor is held is declared beside it, in
  // the own transaction, when nothing is to be freed first.
  if (!begin) Settle(own, own && OnlyReads(sql));
  // The declaration kept for the text whose cursor is closed, or a new one.
  std::list<KeptCursor>::iterator kept = kept_cursors_.end();
  bool fresh = false;
  if (keep) {
    const std::string key = fmt::format("{}\n{}", n, sql);
    for (auto k = kept_cursors_.begin(); k != kept_cursors_.end(); ++k)
      if (!k->open && !k->stale && k->key == key) {
        kept = k;
        break;
      }
    if (kept == kept_cursors_.end()) {
      kept_cursors_.push_front(KeptCursor{key, fmt::format("tv{}", ++next_statement_),
                                          fmt::format("tvc{}", ++next_cursor_), false, false});
      kept = kept_cursors_.begin();
      fresh = true;
    } else {
      kept_cursors_.splice(kept_cursors_.begin(), kept_cursors_, kept);
    }
    name = kept->cursor;
  } else {
    name = fmt::format("tvc{}", ++next_cursor_);
  }
  const std::string declare = fmt::format("DECLARE \"{}\" NO SCROLL CURSOR WITH HOLD FOR {}", name, sql);
  const std::string fetch = fmt::format("FETCH {} FROM \"{}\"", first_rows, name);
  Status st;
  ++exchanges_;
  // A declaration prepared now that the server refused is no declaration;
  // one that failed to run stays prepared for the next walk.
  auto forget = [&](bool prepared) {
    if (!keep) return;
    if (fresh && !prepared)
      kept_cursors_.erase(kept);
    else
      kept->open = false;
    TrimKeptCursors();
  };
  if (pipeline && PQenterPipelineMode(conn_)) {
    int count = 0;
    bool sent = true;
    int began = -1, prepared = -1, declared = -1, fetched = -1;
    auto plain = [&](const char* command) {
      sent = sent && PQsendQueryParams(conn_, command, 0, nullptr, nullptr, nullptr, nullptr, 0);
      return count++;
    };
    if (begin)
      began = plain(snapshot_held_ > 0 ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN");
    if (fresh) {
      sent = sent && PQsendPrepare(conn_, kept->statement.c_str(), declare.c_str(), n, nullptr);
      prepared = count++;
    }
    // A declaration's statement is planned as it is declared, with the
    // settings then: for all its rows, and the setting back for the next.
    if (every_row) plain("SET LOCAL cursor_tuple_fraction TO 1");
    sent =
        sent && (keep ? PQsendQueryPrepared(conn_, kept->statement.c_str(), n, values, lengths, formats, 0)
                      : PQsendQueryParams(conn_, declare.c_str(), n, nullptr, values, lengths, formats, 0));
    declared = count++;
    if (every_row) plain("SET LOCAL cursor_tuple_fraction TO DEFAULT");
    if (first) {
      sent = sent && PQsendQueryParams(conn_, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
      fetched = count++;
    }
    const bool synced = PQpipelineSync(conn_);
    std::vector<Result> r = TakePipeline(count);
    auto ok = [&](int i) { return i >= 0 && r[i].get() && PQresultStatus(r[i].get()) == PGRES_COMMAND_OK; };
    if (begin) {
      own_tx_ = ok(began);
      own_snapshot_ = own_tx_ && snapshot_held_ > 0;
      snapshot_name_.clear();
    }
    const bool was_prepared = prepared >= 0 && ok(prepared);
    st = prepared >= 0 && !was_prepared ? FromResult(r[prepared].get()) : Status{};
    if (st.ok()) st = FromResult(r[declared].get());
    if (st.ok() && first) {
      *first = std::move(r[fetched]);
      st = FromResult(first->get());
    }
    if (st.ok() && (!sent || !synced)) st = ExchangeFailed();
    if (st.ok()) {
      if (own_tx_) own_cursors_.push_back(name);
      if (keep) kept->open = true;
      TrimKeptCursors();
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
    forget(was_prepared || !fresh);
    name.clear();
    return st;
  }
  if (begin) Settle(own);  // no pipeline after all: the plain way
  if (fresh) {
    Result p(PQprepare(conn_, kept->statement.c_str(), declare.c_str(), n, nullptr));
    st = FromResult(p.get());
    if (st.ok()) ++exchanges_;
  }
  if (st.ok()) {
    Result r(keep ? PQexecPrepared(conn_, kept->statement.c_str(), n, values, lengths, formats, 0)
                  : PQexecParams(conn_, declare.c_str(), n, nullptr, values, lengths, formats, 0));
    st = FromResult(r.get());
    if (!st.ok()) forget(true);
  } else {
    forget(false);
  }
  if (!st.ok()) {
    EndFailedOwn(st);
    name.clear();
    return st;
  }
  if (own_tx_) own_cursors_.push_back(name);
  if (keep) kept->open = true;
  TrimKeptCursors();
  if (first) {
    st = Fetch(name, first_rows, *first);
    if (!st.ok()) {
      CloseCursor(name);
      name.clear();
    }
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
  if (ahead_.cursor == cursor && ahead_.ticket != 0) {
    const int ticket = ahead_.ticket;
    ahead_ = {};
    if (TakeRunAhead(ticket, out)) {
      if (const auto f = failed_cursors_.find(cursor); f != failed_cursors_.end()) return f->second;
      return FromResult(out.get());
    }
  } else if (ahead_.cursor == cursor) {
    TakeAhead();
    out = std::move(ahead_.result);
    ahead_ = {};
    if (const auto f = failed_cursors_.find(cursor); f != failed_cursors_.end()) return f->second;
    return FromResult(out.get());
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
    if (a.row_changes == row_changes_ && a.transactions == transactions_ && !InTransaction()) return false;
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
  asked_.push_back({std::move(question), ticket, row_changes_, transactions_});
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

bool Connection::HoldsStatement(const std::string& name) {
  // One prepared in the pipeline is known once its answer is in.
  if (runs_ahead_.open)
    for (const auto& [ticket, made] : runs_ahead_.prepares)
      if (made == name) {
        TakeAhead();
        break;
      }
  return text_of_.count(name) > 0;
}

void Connection::ForgetPrepared(const std::string& name) {
  if (const auto t = text_of_.find(name); t != text_of_.end()) {
    prepared_.erase(t->second);
    text_of_.erase(t);
  }
  idle_.remove(name);
  std::erase(released_, name);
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

void Connection::FetchAhead(const std::string& cursor, int rows) {
  if (streaming_ || ahead_.on_the_way || ahead_.result.get() || ahead_.ticket != 0 || !Alive()) return;
  const bool in_run_tx = InTransaction();
  const std::string fetch = fmt::format("FETCH {} FROM \"{}\"", rows, cursor);
  // Outside the run's transaction, in a pipeline, so that statements run
  // ahead (RunAhead) may follow it before its rows are taken.
  if (!in_run_tx) {
    if (const int ticket = SendAhead(0, false, [&] {
          return PQsendQueryParams(conn_, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        })) {
      ahead_.cursor = cursor;
      ahead_.ticket = ticket;
      return;
    }
  }
  if (runs_ahead_.open) return;
  if (!PQsendQueryParams(conn_, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
    return;  // the Fetch asks again, and says why it could not
  ++exchanges_;
  ahead_.cursor = cursor;
  ahead_.on_the_way = true;
  ahead_.in_run_tx = in_run_tx;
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
  const bool keeps_rows = starts("BEGIN") || starts("COMMIT") || starts("SET ") || starts("LOCK ");
  if (!keeps_rows) {
    checked_ahead_.clear();
    DropCatalogueAhead();
  }
  // A statement kept idle may read a table this changes: prepared afresh.
  if (!keeps_rows && !starts("ROLLBACK")) FreeIdleStatements();
  Settle();
  std::string s(sql);
  ++exchanges_;
  ++writes_;
  if (!keeps_rows) ++row_changes_;
  Result r(PQexec(conn_, s.c_str()));
  return FromResult(r.get());
}

namespace {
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
  out = Result(PQexecParams(conn_, s.c_str(), static_cast<int>(params.size()), nullptr, a.values.data(),
                            a.lengths.data(), nullptr, 0));
  return AfterOwnRead(FromResult(out.get()));
}

Status Connection::Prepare(std::string_view sql, int params, std::string& name) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  Settle(false, OnlyReads(sql));
  std::string key = fmt::format("{}\n{}", params, sql);
  if (const auto p = prepared_.find(key); p != prepared_.end()) {
    if (p->second.users++ == 0) idle_.remove(p->second.name);
    name = p->second.name;
    return {};
  }
  name = fmt::format("tv{}", ++next_statement_);
  std::string s(sql);
  ++exchanges_;
  Result r(PQprepare(conn_, name.c_str(), s.c_str(), params, nullptr));
  Status st = AfterOwnRead(FromResult(r.get()));
  if (st.ok()) {
    text_of_.emplace(name, key);
    prepared_.emplace(std::move(key), Prepared{name, 1});
  }
  return st;
}

Status Connection::RunPrepared(const std::string& name, std::span<const Param> params, Result& out) {
  if (streaming_) return Status::Of(Err::Driver, "the connection is busy with a walk");
  const auto t = text_of_.find(name);
  const std::string_view text =
      t == text_of_.end() ? std::string_view() : std::string_view(t->second).substr(t->second.find('\n') + 1);
  Settle(false, t != text_of_.end() && OnlyReads(text));
  ParamArrays a(params);
  ++exchanges_;
  if (t != text_of_.end()) {
    CountWrite(text);
  } else {
    ++writes_;
    ++row_changes_;
  }
  out = Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), a.values.data(),
                              a.lengths.data(), nullptr, 0));
  return AfterOwnRead(FromResult(out.get()));
}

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
  const bool synced = PQpipelineSync(conn_);
  std::vector<Result> r = TakePipeline(2);
  Result& prepared = r[0];
  Result& ran = r[1];
  if (!sent || !synced || !prepared.get() || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
    Status st = prepared.get() ? FromResult(prepared.get()) : Status{};
    if (st.ok()) st = ExchangeFailed();
    return AfterOwnRead(st);
  }
  name = made;
  text_of_.emplace(made, key);
  prepared_.emplace(std::move(key), Prepared{made, 1});
  out = std::move(ran);
  return AfterOwnRead(FromResult(out.get()));
}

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
  PQsetSingleRowMode(conn_);
  streaming_ = true;
  return {};
}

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
  if (status.ok() && !Alive()) status = Lost();
  return false;
}

void Connection::DropRows() {
  if (!streaming_) return;
  if (PGcancel* c = PQgetCancel(conn_)) {
    char buf[256];
    PQcancel(c, buf, sizeof buf);
    PQfreeCancel(c);
  }
  while (pg_result* r = PQgetResult(conn_)) PQclear(r);
  streaming_ = false;
}

Connection* Connection::Side() {
  if (is_side_ || !Alive()) return nullptr;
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

void Connection::CountWrite(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  static constexpr std::string_view kSelect = "SELECT";
  bool select = sql.size() - i > kSelect.size();
  for (std::size_t k = 0; select && k < kSelect.size(); ++k)
    select = std::toupper(static_cast<unsigned char>(sql[i + k])) == kSelect[k];
  // A SELECT of a function may change a sequence, not rows.
  if (!select || !std::isspace(static_cast<unsigned char>(sql[i + kSelect.size()]))) {
    ++writes_;
    ++row_changes_;
  }
}

void Connection::WroteTable(const std::string& table, std::uint64_t before, std::uint64_t after) {
  if (after == before) return;
  if (before != told_) chain_from_ = before;
  told_ = after;
  table_changed_[table] = after;
}

bool Connection::OnlyOtherTablesSince(const std::string& table, std::uint64_t since) const {
  if (since == row_changes_) return true;
  if (told_ != row_changes_ || chain_from_ > since || since > row_changes_) return false;
  const auto t = table_changed_.find(table);
  return t == table_changed_.end() || t->second <= since;
}

bool Connection::InTransaction() const {
  // The connection's own transaction is none of the run's; nor does a fetch
  // on its way change whether the run's is open.
  if (own_tx_) return false;
  if (ahead_.on_the_way) return ahead_.in_run_tx;
  if (runs_ahead_.open) return false;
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
    ++row_changes_;  // its changes are undone
    Status failed = std::exchange(tx_failure_, Status{});
    Rollback();
    if (failed.ok())
      failed = Status::Of(Err::Driver, "a statement of the transaction failed: none of its changes was kept");
    return failed;
  }
  order_made_in_run_ = false;
  auto st = Exec("COMMIT");
  // A commit refused undid the transaction's changes.
  if (!st.ok()) ++row_changes_;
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

Status Connection::TableCatalogue(const std::string& table, const std::string& indexes, Result& out) {
  const Param params[] = {{table}, {indexes}};
  if (!catalogue_kept_) return Query(kCatalogue, params, out);
  return RunPrepared(kCatalogueName, params, out);
}

Status Connection::TablesCatalogue(const std::string& tables, const std::string& indexes, Result& out) {
  const Param params[] = {{tables}, {indexes}};
  if (!catalogues_kept_) return Query(kCatalogues, params, out);
  return RunPrepared(kCataloguesName, params, out);
}

void Connection::KeepCatalogue(const Result& r, const CatalogueAsk& asked) {
  std::set<std::string> found;
  std::unordered_map<std::string, std::set<std::string>> columns;
  for (int i = 0; i < r.Rows(); ++i) {
    if (r.Text(i, 0) == "c")
      columns[std::string(r.Text(i, 1))].emplace(r.Text(i, 2));
    else
      found.emplace(r.Text(i, 1));
  }
  for (const auto& [table, indexes] : asked) {
    auto cols = columns.find(table);
    if (cols == columns.end()) continue;
    CheckedAhead a;
    a.columns = std::move(cols->second);
    for (const auto& i : indexes)
      if (found.count(i)) a.indexes.insert(i);
    checked_ahead_.insert_or_assign(table, std::move(a));
  }
}

bool Connection::AskCatalogueAhead(const std::string& tables, const std::string& indexes,
                                   CatalogueAsk asked) {
  if (catalogue_ahead_.ticket != 0 || asked.empty()) return false;
  std::string name = catalogues_kept_ ? kCataloguesName : "";
  const char* values[] = {tables.c_str(), indexes.c_str()};
  const int lengths[] = {static_cast<int>(tables.size()), static_cast<int>(indexes.size())};
  const int formats[] = {0, 0};
  const int ticket = RunAhead(kCatalogues, name, 2, values, lengths, formats);
  if (ticket == 0) return false;
  catalogue_ahead_.ticket = ticket;
  catalogue_ahead_.asked = std::move(asked);
  return true;
}

void Connection::SendUnanswered(const std::string& sql) { DropRunAhead(RunOnceAhead(sql)); }

int Connection::RunOnceAhead(const std::string& sql) {
  if (!OnlyReads(sql) || InTransaction() || streaming_) return 0;
  return SendAhead(sql.size(), true, [&] {
    return PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
  });
}

void Connection::TakeCatalogueAhead() {
  if (catalogue_ahead_.ticket == 0) return;
  const int ticket = std::exchange(catalogue_ahead_.ticket, 0);
  const CatalogueAsk asked = std::move(catalogue_ahead_.asked);
  catalogue_ahead_.asked.clear();
  // A question that failed costs only time: each check asks again.
  if (Result r; TakeRunAhead(ticket, r) && r.get() && PQresultStatus(r.get()) == PGRES_TUPLES_OK)
    KeepCatalogue(r, asked);
}

void Connection::DropCatalogueAhead() {
  DropRunAhead(std::exchange(catalogue_ahead_.ticket, 0));
  catalogue_ahead_.asked.clear();
}

void Connection::HoldChecks(bool on) {
  if (on) {
    ++checks_held_;
    return;
  }
  if (checks_held_ > 0 && --checks_held_ == 0) {
    checked_ahead_.clear();
    DropCatalogueAhead();
  }
}

bool Connection::HoldsCheckedAhead(const std::string& table) const {
  if (checked_ahead_.count(table)) return true;
  for (const auto& [name, indexes] : catalogue_ahead_.asked)
    if (name == table) return true;
  return false;
}

const Connection::CheckedAhead* Connection::CheckedAheadFor(const std::string& table) {
  for (const auto& [name, indexes] : catalogue_ahead_.asked)
    if (name == table) {
      TakeCatalogueAhead();
      break;
    }
  const auto it = checked_ahead_.find(table);
  return it == checked_ahead_.end() ? nullptr : &it->second;
}

bool Connection::ListedDays() const { return conn_ && PQserverVersion(conn_) >= 140000; }

bool Connection::Utf8() const {
  const char* encoding = conn_ ? PQparameterStatus(conn_, "server_encoding") : nullptr;
  return encoding && std::string_view(encoding) == "UTF8";
}

bool Connection::HasTable(std::string_view table, Status& status) {
  Result r;
  Param p{std::string(table)};
  status = Query("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = $1",
                 {&p, 1}, r);
  return status.ok() && r.Rows() > 0;
}

void Connection::AskOrderFunctionsAhead() {
  if (order_functions_ >= 0 || order_ask_ != 0) return;
  order_ask_ = RunAhead(OrderFunctionsAsk(ListedDays()), order_ask_statement_, 0, nullptr, nullptr, nullptr);
}

bool Connection::OrderFunctions() {
  if (order_functions_ < 0) {
    Result r;
    // The answer asked ahead, else the question now (one asked ahead that
    // failed is asked again, and its failure answered then).
    const bool asked = TakeRunAhead(std::exchange(order_ask_, 0), r) && r.get() &&
                       PQresultStatus(r.get()) == PGRES_TUPLES_OK && r.Rows() == 1;
    Release(std::exchange(order_ask_statement_, {}));
    if (!asked && (!Query(OrderFunctionsAsk(ListedDays()), {}, r).ok() || r.Rows() != 1)) return false;
    order_functions_ = r.Text(0, 0) == "6" ? 1 : 0;
    TakeOrderForms(r.Text(0, 1), r.Text(0, 2), r.Text(0, 3), r.Text(0, 5), r.Text(0, 4));
    owns_tables_ = r.Text(0, 6) == "t";
  }
  if (order_functions_ == 1) {
    // An earlier form of the day, time or text orders or of their readers
    // gives the same keys (their indexes stay true): the functions are made
    // again by the tables' owner, asked once a connection, and kept where not.
    if (!order_forms_current_ && owns_tables_ && !optional_refused_ && !streaming_) {
      order_forms_current_ = true;
      std::string forms;
      for (const auto& sql : OrderFunctionsDdl(Utf8(), ListedDays(), schema_)) forms += sql + ";";
      ExecOptional(InTransaction() ? forms : "BEGIN;" + forms + "COMMIT");
    }
    return true;
  }
  // Only the tables' owner makes them, as it makes their indexes: any other
  // login sorts without them, and never asks the server to make them.
  if (!owns_tables_) {
    SortsWithoutOrders();
    return false;
  }
  if (optional_refused_ || streaming_) return false;
  // A database made before them: made once, all of them or none.
  std::string all;
  for (const auto& sql : OrderFunctionsDdl(Utf8(), ListedDays(), schema_)) all += sql + ";";
  const bool in_run = InTransaction();
  if (!in_run) all = "BEGIN;" + all + "COMMIT";
  if (ExecOptional(all).ok()) {
    order_functions_ = 1;
    order_made_in_run_ = in_run;
  }
  return order_functions_ == 1;
}

namespace {
// What the program says of a login that sorts without the order functions
// or indexes (WhenSortingWithoutOrders); set before any connection is made.
std::function<void(const std::string&)>& SortingWithoutOrders() {
  static std::function<void(const std::string&)> say;
  return say;
}
}  // namespace

void Connection::WhenSortingWithoutOrders(std::function<void(const std::string& where)> say) {
  SortingWithoutOrders() = std::move(say);
}

void Connection::SortsWithoutOrders() const {
  // Once a run, whichever of its connections finds them missing.
  static std::once_flag said;
  std::call_once(said, [&] {
    if (const auto& say = SortingWithoutOrders()) say(where_);
  });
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

bool Connection::HasIndex(std::string_view index, Status& status) {
  Result r;
  Param p{std::string(index)};
  // The catalogue itself rather than its views: a run checks every key of
  // every file it opens, and the views cost a server's planning each time.
  status = Query(
      "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = current_schema() AND c.relname = $1 AND c.relkind IN ('i', 'I')",
      {&p, 1}, r);
  return status.ok() && r.Rows() > 0;
}

std::vector<std::string> Connection::TableColumns(std::string_view table, Status& status) {
  Result r;
  Param p{std::string(table)};
  // The columns the information schema would show (of a table, view, foreign
  // or partitioned table), read from the catalogue: the view took ten times
  // as long, once for every file a run opens.
  status = Query(
      "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
      "AND c.relname = $1 AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped",
      {&p, 1}, r);
  std::vector<std::string> out;
  if (!status.ok()) return out;
  for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Text(i, 0));
  return out;
}

}  // namespace tv::data::pg
