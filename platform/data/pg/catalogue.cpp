// What the connection asks the server's catalogue: a table's columns and
// indexes (now or ahead for many tables), and whether the order functions
// are there, made where the login owns the tables.
#include <fmt/format.h>
#include <libpq-fe.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"
#include "platform/data/pg/ddl.h"

namespace tv::data::pg {

namespace {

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

}  // namespace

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
  if (catalogue_ahead_.answer || asked.empty()) return false;
  std::string name = catalogues_kept_ ? kCataloguesName : "";
  const char* values[] = {tables.c_str(), indexes.c_str()};
  const int lengths[] = {static_cast<int>(tables.size()), static_cast<int>(indexes.size())};
  const int formats[] = {0, 0};
  Pending answer = Send({kCatalogues, &name, 2, values, lengths, formats}, std::nullopt);
  if (!answer) return false;
  catalogue_ahead_.answer = std::move(answer);
  catalogue_ahead_.asked = std::move(asked);
  return true;
}

void Connection::TakeCatalogueAhead() {
  if (!catalogue_ahead_.answer) return;
  Pending answer = std::move(catalogue_ahead_.answer);
  const CatalogueAsk asked = std::move(catalogue_ahead_.asked);
  catalogue_ahead_.asked.clear();
  // A question that failed costs only time: each check asks again.
  if (Result r; Take(answer, r) && r.get() && PQresultStatus(r.get()) == PGRES_TUPLES_OK)
    KeepCatalogue(r, asked);
}

void Connection::DropCatalogueAhead() {
  catalogue_ahead_.answer = {};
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
  if (order_functions_ >= 0 || order_ask_) return;
  order_ask_ = Send({OrderFunctionsAsk(ListedDays()), &order_ask_statement_}, std::nullopt);
}

bool Connection::OrderFunctions() {
  if (order_functions_ < 0) {
    Result r;
    // The answer asked ahead, else the question now (one asked ahead that
    // failed is asked again, and its failure answered then).
    const bool asked =
        Take(order_ask_, r) && r.get() && PQresultStatus(r.get()) == PGRES_TUPLES_OK && r.Rows() == 1;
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
