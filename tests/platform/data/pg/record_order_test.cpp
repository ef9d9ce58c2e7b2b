// The records' orders on the server (its order functions) against the
// database file's collations: every pair of Windows-1252 characters (blanks,
// case, digits, the code page's upper half), with trailing blanks, as texts
// and upper-cased; stored dates and times, blank, odd and invalid ones
// included. Each side ranks the same values; the ranks must be equal, so
// every two values compare alike on both.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/core/cp1252.h"
#include "platform/data/database.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/view.h"
#include "tests/platform/data/fixture.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

std::vector<std::string> Texts() {
  std::vector<std::string> out{"", " ", "  "};
  for (int a = 1; a < 256; ++a) {
    const char ca = static_cast<char>(a);
    out.push_back(std::string(1, ca));
    out.push_back(std::string(1, ca) + "  ");
    for (int b = 1; b < 256; ++b) out.push_back(std::string{ca, static_cast<char>(b)});
  }
  // Longer texts that share a beginning, and blanks inside.
  for (const char* t : {"AB C", "AB  C", "ab c ", "AB", "ABC", "A\x80", "a\x9a", "A\x8a", "\xff\xff", "9 9"})
    out.emplace_back(t);
  return out;
}

std::vector<std::string> Dates() {
  std::vector<std::string> out{"",
                               "2024-02-29",
                               "2023-02-29",
                               "2023-02-28",
                               "2026-13-01",
                               "2026-00-10",
                               "2026-04-31",
                               "2026-04-30",
                               "2026-01-32",
                               "2026-01-00",
                               "1800-12-28",
                               "1800-12-29",
                               "1801-01-01",
                               "1801-01-31",
                               "1800-12-31",
                               "1700-06-01",
                               "0099-01-01",
                               "0100-01-01",
                               "9999-12-31",
                               "2026-1-5xxx",
                               "2026-01-05 12:00",
                               "2026-01-0",
                               "26-01-05xxxx",
                               "12345-01-01",
                               "abcdefghij",
                               "2026/01/05",
                               " 2026-01-05",
                               "2000-02-29",
                               "1900-02-29",
                               "2026-0a-05",
                               "2026-01-\u00e9",
                               "2\u00e9026-01-0",
                               "1799-12-31",
                               "1899-12-31"};
  // A span of ordinary days, both sides of month and year ends.
  for (int y : {1999, 2000, 2025, 2026})
    for (int m = 1; m <= 12; ++m)
      for (int d : {1, 9, 10, 28, 29, 30, 31}) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        out.emplace_back(buf);
      }
  return out;
}

std::vector<std::string> Times() {
  std::vector<std::string> out{"",         "00:00",       "00:00:00.00", "00:00:00.01",  "24:00",
                               "24:00:00", "24:00:00.00", "24:00:01",    "24:01",        "23:59:59.99",
                               "23:59:59", "12:30",       "12:30:",      "12:30:.5",     "12:30:5",
                               "12:30:05", "12:30:05.5",  "12:30:05.50", "12:30:05.05",  "9:5",
                               "09:05",    "25:00",       "12:60",       "12:59:60",     "x",
                               "1230",     "12:3x",       "123:45",      "12:30:45.123", ":30",
                               " 12:30",   "00:00:01",    "00:01",       "01:00"};
  for (int h = 0; h < 24; h += 5)
    for (int m = 0; m < 60; m += 17) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", h, m, (h * m) % 60, (h + m) % 100);
      out.emplace_back(buf);
    }
  return out;
}

// The values as a table (id, t) on `db`, ids from 1 in the list's order.
void Store(Database& db, const std::vector<std::string>& values) {
  Status st;
  auto make = db.Prepare(std::string("CREATE TABLE v (id BIGINT PRIMARY KEY, t TEXT ") +
                             (db.IsServer() ? "COLLATE \"C\" " : "") + "NOT NULL)",
                         st);
  ASSERT_TRUE(make) << st.message;
  make->Step(st);
  ASSERT_TRUE(st.ok()) << st.message;
  if (db.IsServer()) {
    // One statement: the values as an array of texts.
    std::string array = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
      array += i ? ",\"" : "\"";
      for (char c : Utf8FromCp1252(values[i])) {
        if (c == '"' || c == '\\') array += '\\';
        array += c;
      }
      array += '"';
    }
    array += '}';
    auto ins = db.Prepare(
        "INSERT INTO v (id, t) SELECT n, x FROM unnest(?1::text[]) WITH ORDINALITY AS u(x, n)", st);
    ASSERT_TRUE(ins) << st.message;
    ins->Bind(1, Cell{ColumnKind::Text, 0, 0, std::move(array)});
    ins->Step(st);
    ASSERT_TRUE(st.ok()) << st.message;
    return;
  }
  ASSERT_TRUE(db.Begin(std::chrono::milliseconds(1000)).ok());
  auto ins = db.Prepare("INSERT INTO v (id, t) VALUES (?1, ?2)", st);
  ASSERT_TRUE(ins) << st.message;
  for (std::size_t i = 0; i < values.size(); ++i) {
    ins->Reset();
    ins->BindInt(1, static_cast<std::int64_t>(i + 1));
    ins->Bind(2, Cell{ColumnKind::Text, 0, 0, Utf8FromCp1252(values[i])});
    ins->Step(st);
    ASSERT_TRUE(st.ok()) << st.message;
  }
  ASSERT_TRUE(db.Commit().ok());
}

// Each value's rank (ties share one) under `order`, by id.
std::vector<std::int64_t> Ranks(Database& db, const std::string& order) {
  Status st;
  auto q = db.Prepare("SELECT id, dense_rank() OVER (ORDER BY " + order + ") FROM v ORDER BY id", st);
  EXPECT_TRUE(q) << st.message;
  std::vector<std::int64_t> out;
  if (!q) return out;
  while (q->Step(st)) out.push_back(q->Int(1));
  EXPECT_TRUE(st.ok()) << order << ": " << st.message;
  return out;
}

// The first value whose rank differs, with both ranks; empty when none does.
std::string FirstDifference(const std::vector<std::string>& values, const std::vector<std::int64_t>& file,
                            const std::vector<std::int64_t>& server) {
  if (file.size() != server.size() || file.size() != values.size())
    return "ranks of " + std::to_string(file.size()) + " and " + std::to_string(server.size()) + " values";
  for (std::size_t i = 0; i < values.size(); ++i)
    if (file[i] != server[i]) {
      std::string shown;
      for (unsigned char c : values[i]) shown += fmt::format("\\x{:02x}", c);
      return fmt::format("'{}': rank {} on the file, {} on the server", shown, file[i], server[i]);
    }
  return {};
}

struct Case {
  const char* name;
  std::vector<std::string> (*values)();
  const char* file_order;
  std::string (*server_order)();
};

const Case kCases[] = {
    {"texts", Texts, "t COLLATE tv_record_text", [] { return TextOrder("t", false); }},
    {"upper-cased texts", Texts, "t COLLATE tv_record_upper", [] { return TextOrder("t", true); }},
    {"dates", Dates, "t COLLATE tv_record_date", [] { return DayOrder("t"); }},
    {"times", Times, "t COLLATE tv_record_time", [] { return TimeOrder("t"); }},
};

TEST(RecordOrder, TheServersOrderIsTheDatabaseFiles) {
  TV_NEED_CLUSTER();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto values = c.values();
    ::tv::data::testing::TempDb tmp;
    auto file = tmp.Open();
    ASSERT_TRUE(file);
    Status st;
    auto server = Database::Connect(Cluster::FreshDatabase("t_record_order"), Database::Mode::Create, st);
    ASSERT_TRUE(server) << st.message;
    // A database made before the functions: the connection makes them.
    ASSERT_TRUE(server->server()->OrderFunctions());
    Store(*file, values);
    Store(*server, values);
    if (HasFatalFailure()) return;
    EXPECT_EQ(FirstDifference(values, Ranks(*file, c.file_order), Ranks(*server, c.server_order())), "");
    // And the server inlines the order where it is used: no call per row.
    auto plan = server->Prepare("EXPLAIN (VERBOSE, COSTS OFF) SELECT " + c.server_order() + " FROM v", st);
    ASSERT_TRUE(plan) << st.message;
    std::string shown;
    while (plan->Step(st)) shown += std::string(plan->Column(0).s) + "\n";
    for (const char* f : {"tv_record_text(", "tv_record_upper(", "tv_record_day(", "tv_record_time("})
      EXPECT_EQ(shown.find(f), std::string::npos) << shown;
  }
}

// The day order's two forms (a match, or look-ups in lists where the server
// hashes them) give every text the same key, so that an index made with
// either stays true under the other: every day of a spread of years with
// months and days out of range, each with one character in turn made
// another.
TEST(RecordOrder, TheDayOrdersTwoFormsGiveEveryTextTheSameKey) {
  TV_NEED_CLUSTER();
  Status st;
  auto server = Database::Connect(Cluster::FreshDatabase("t_record_day_forms"), Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  ASSERT_TRUE(server->server()->OrderFunctions());
  for (const bool listed : {false, true})
    for (std::string sql : OrderFunctionsDdl(true, listed)) {
      const std::string made = "FUNCTION tv_record_day(";
      if (sql.find(made) == std::string::npos) continue;
      sql.replace(sql.find(made), made.size(),
                  listed ? "FUNCTION tv_day_listed(" : "FUNCTION tv_day_matched(");
      // Both take any other text to the same reading of it: only which texts
      // are plain days is compared.
      const std::string other = "tv_record_day_of(t)";
      sql.replace(sql.find(other), other.size(), "NULL");
      ASSERT_TRUE(server->server()->Exec(sql).ok()) << sql;
    }
  Result differ;
  const Status asked = server->server()->Query(
      "WITH d(t) AS (SELECT lpad(y::text, 4, '0') || '-' || lpad(m::text, 2, '0') || '-' || "
      "lpad(x::text, 2, '0') FROM (SELECT generate_series(0, 9999, 37) UNION SELECT "
      "unnest('{99,100,1700,1799,1800,1801,1899,1900,1999,2000,2024,2100,9999}'::int[])) AS "
      "y(y), generate_series(0, 13) AS m, generate_series(0, 32) AS x), v(t) AS (SELECT t FROM "
      "d UNION ALL SELECT overlay(t PLACING c FROM p FOR 1) FROM (SELECT t FROM d WHERE "
      "right(t, 2) IN ('01', '29', '31')) AS e, generate_series(1, 10) AS p, unnest('{a,/,\" "
      "\",-,0,\u00e9}'::text[]) AS c UNION ALL SELECT t || ' ' FROM d UNION ALL SELECT "
      "left(t, 9) FROM d) SELECT count(*), count(*) FILTER (WHERE a IS DISTINCT FROM b), min(t) "
      "FILTER (WHERE a IS DISTINCT FROM b) FROM (SELECT t, tv_day_matched(t), tv_day_listed(t) "
      "FROM v OFFSET 0) AS k(t, a, b)",
      {}, differ);
  ASSERT_TRUE(asked.ok()) << asked.message;
  EXPECT_GT(std::stol(std::string(differ.Text(0, 0))), 500000);
  EXPECT_EQ(differ.Text(0, 1), "0") << "first: " << differ.Text(0, 2);
}

// A database whose orders are of an earlier form: the day order that took
// every day past the 28th through a function call, the text orders that
// walked the code page's tables for every text (ASCII alone too), and
// called the function for each row, which the server does not inline. The
// next connection that sorts replaces them, and the values still sort as
// the database file's.
struct EarlierForm {
  const char* name;
  // The earlier form's statements.
  std::vector<std::string> (*made)();
  // True of the current form.
  std::string current;
  std::vector<std::string> (*values)();
  const char* file_order;
  std::string (*server_order)();
};

// The day order of the form the server is given: its look-ups in lists
// from version 14 on, its match before.
const std::string kCurrentDays =
    "SELECT count(*) FROM pg_catalog.pg_proc WHERE proname = 'tv_record_day' AND CASE WHEN "
    "current_setting('server_version_num')::int >= 140000 THEN strpos(prosrc, $tv$" +
    std::string(kListedDays) + "$tv$) > 0 ELSE strpos(prosrc, $tv$" + kMatchedDays +
    "$tv$) > 0 END AND strpos(prosrc, $tv$" + kNamedDayReader + "$tv$) > 0";

const EarlierForm kEarlierForms[] = {
    {"day order",
     [] {
       return std::vector<std::string>{
           "CREATE OR REPLACE FUNCTION tv_record_day(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
           "SAFE "
           "AS $tv$ SELECT CASE WHEN t = '' THEN '' WHEN t ~ '^(1[89]|[2-9][0-9])[0-9][0-9]-(0[1-9]|1[0-2])-"
           "(0[1-9]|1[0-9]|2[0-8])$' AND t >= '1801' THEN t ELSE tv_record_day_of(t) END $tv$"};
     },
     kCurrentDays, Dates, "t COLLATE tv_record_date", [] { return DayOrder("t"); }},
    // The form that found a plain day by a match, which a server that keeps
    // lists of constants as hash tables replaces with its look-ups.
    {"matched day order",
     [] {
       std::vector<std::string> out;
       for (const std::string& sql : OrderFunctionsDdl(true, false))
         if (sql.find(" tv_record_day(") != std::string::npos) out.push_back(sql);
       return out;
     },
     kCurrentDays + " AND current_setting('server_version_num')::int >= 140000", Dates,
     "t COLLATE tv_record_date", [] { return DayOrder("t"); }},
    // The time order that called its reader by its name alone, which the
    // server's own analysis of an index over it cannot find.
    {"time order",
     [] {
       std::vector<std::string> out;
       for (const std::string& sql : OrderFunctionsDdl(true, true))
         if (sql.find(" tv_record_time(") != std::string::npos) out.push_back(sql);
       return out;
     },
     "SELECT count(*) FROM pg_catalog.pg_proc WHERE proname = 'tv_record_time' AND strpos(prosrc, $tv$" +
         std::string(kNamedTimeReader) + "$tv$) > 0",
     Times, "t COLLATE tv_record_time", [] { return TimeOrder("t"); }},
    // The readers as made before, with no setting of their own: the server
    // read each one's body wherever an order calling it was planned.
    {"readers",
     [] {
       std::vector<std::string> out;
       for (std::string sql : OrderFunctionsDdl(true, true))
         if (sql.find("FUNCTION tv_record_day_of(") != std::string::npos ||
             sql.find("FUNCTION tv_record_time_of(") != std::string::npos) {
           const std::string setting = " SET search_path = pg_catalog";
           sql.erase(sql.find(setting), setting.size());
           out.push_back(sql);
         }
       return out;
     },
     "SELECT count(*) / 2 FROM pg_catalog.pg_proc WHERE proname IN ('tv_record_day_of', "
     "'tv_record_time_of') AND proconfig IS NOT NULL",
     Dates, "t COLLATE tv_record_date", [] { return DayOrder("t"); }},
    {"upper-cased text order",
     [] {
       // The form a server of single-byte characters still takes.
       std::vector<std::string> out;
       for (const std::string& sql : OrderFunctionsDdl(false))
         if (sql.find(" tv_record_text(") != std::string::npos ||
             sql.find(" tv_record_upper(") != std::string::npos)
           out.push_back(sql);
       return out;
     },
     "SELECT count(*) / 2 FROM pg_catalog.pg_proc WHERE proname IN ('tv_record_text', 'tv_record_upper') AND "
     "strpos(prosrc, $tv$" +
         std::string(kAsciiAlone) + "$tv$) > 0 AND NOT proisstrict",
     Texts, "t COLLATE tv_record_upper", [] { return TextOrder("t", true); }},
};

TEST(RecordOrder, AnEarlierFormIsReplacedAndSortsAsTheFile) {
  TV_NEED_CLUSTER();
  for (const EarlierForm& form : kEarlierForms) {
    SCOPED_TRACE(form.name);
    const std::string url = Cluster::FreshDatabase("t_record_order_form");
    const auto values = form.values();
    ::tv::data::testing::TempDb tmp;
    auto file = tmp.Open();
    ASSERT_TRUE(file);
    Status st;
    auto exec = [&](Database& db, const std::string& sql) {
      auto q = db.Prepare(sql, st);
      ASSERT_TRUE(q) << st.message;
      q->Step(st);
      ASSERT_TRUE(st.ok()) << st.message;
    };
    auto current = [&](Database& db) {
      auto q = db.Prepare(form.current, st);
      EXPECT_TRUE(q) << st.message;
      return q && q->Step(st) && q->Int(0) == 1;
    };
    {
      auto made = Database::Connect(url, Database::Mode::Create, st);
      ASSERT_TRUE(made) << st.message;
      ASSERT_TRUE(made->server()->OrderFunctions());
      EXPECT_TRUE(current(*made));
      for (const std::string& sql : form.made()) exec(*made, sql);
      if (HasFatalFailure()) return;
      EXPECT_FALSE(current(*made));
    }
    auto server = Database::Connect(url, Database::Mode::OpenExisting, st);
    ASSERT_TRUE(server) << st.message;
    EXPECT_TRUE(server->server()->OrderFunctions());
    EXPECT_TRUE(current(*server));
    Store(*file, values);
    Store(*server, values);
    if (HasFatalFailure()) return;
    EXPECT_EQ(FirstDifference(values, Ranks(*file, form.file_order), Ranks(*server, form.server_order())),
              "");
  }
}

// The server's own analysis of a table (its maintenance, a restored dump)
// runs with no schema searched: an index over the day and time orders is
// analysed, their readers found by the schema they are named with.
TEST(RecordOrder, TheServersOwnAnalysisOfAnOrderIndexFindsItsReaders) {
  TV_NEED_CLUSTER();
  Status st;
  auto server =
      Database::Connect(Cluster::FreshDatabase("t_record_order_analysed"), Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  Connection& c = *server->server();
  ASSERT_TRUE(c.OrderFunctions());
  Result r;
  ASSERT_TRUE(c.Query("SELECT quote_ident(current_schema())", {}, r).ok());
  const std::string in(r.Text(0, 0));
  for (const std::string& sql :
       {fmt::format("CREATE TABLE {0}.t_kept (d text, t text)", in),
        fmt::format("CREATE INDEX ON {0}.t_kept ({0}.tv_record_day(d))", in),
        fmt::format("CREATE INDEX ON {0}.t_kept ({0}.tv_record_time(t))", in),
        fmt::format("INSERT INTO {0}.t_kept VALUES ('2026-4-1  ', '7:05'), ('2026-04-01', '07:05:00.00')",
                    in),
        std::string("SET search_path TO ''"), fmt::format("ANALYZE {0}.t_kept", in)})
    ASSERT_TRUE(c.Exec(sql).ok()) << sql;
  ASSERT_TRUE(
      c.Query(fmt::format("SELECT {0}.tv_record_day('2026-4-1  '), {0}.tv_record_time('7:05')", in), {}, r)
          .ok());
  EXPECT_EQ(r.Text(0, 0), "2026-04-01");
  EXPECT_EQ(r.Text(0, 1), "07:05:00.00");
  ASSERT_TRUE(c.Exec("RESET search_path").ok());
}

// A database made before the order functions: the first connection that
// opens a file makes them and the file's order indexes, and a view sorted by
// a joined field's text and a date then streams in the database file's order.
TEST(RecordOrder, ADatabaseMadeBeforeTheFunctionsGetsThemAndSortsAsTheFile) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("t_record_order_old");
  ::tv::data::testing::TempDb tmp;
  std::shared_ptr<Database> file = tmp.Open();
  Status st;
  std::shared_ptr<Database> made(Database::Connect(url, Database::Mode::Create, st).release());
  ASSERT_TRUE(made) << st.message;
  auto schema = [](const char* name) {
    return dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile(name)));
  };
  // The same orders and clients on both; codes that the code page's upper
  // half and case set apart, dates blank and not.
  const char* codes[] = {"b\x9a", "B\x8a", "a", "\x80x", "\xa0x", "Z", "", "b\x9a "};
  for (auto* db : {&file, &made}) {
    std::vector<std::byte> obuf(schema("ORDERS")->size), cbuf(schema("CLIENT")->size);
    File orders(schema("ORDERS"), obuf), clients(schema("CLIENT"), cbuf);
    ASSERT_TRUE(orders.Open(*db).ok());
    ASSERT_TRUE(clients.Open(*db).ok());
    for (int i = 0; i < 8; ++i) {
      clients.Clear();
      clients.Field("CLI:ClientID").Set(Value(i + 1));
      clients.Field("CLI:Name").Set(Value(std::string(codes[(i * 3) % 8])));
      ASSERT_TRUE(clients.Insert().ok());
    }
    for (int i = 0; i < 40; ++i) {
      orders.Clear();
      orders.Field("ORD:OrderID").Set(Value(i + 1));
      orders.Field("ORD:ClientID").Set(Value(i % 9));  // 0: no client
      orders.Field("ORD:Code").Set(Value(std::string(codes[i % 8])));
      orders.Field("ORD:Required").Set(Value(i % 5 ? std::int64_t{80000 + (i * 7) % 30} : std::int64_t{0}));
      ASSERT_TRUE(orders.Insert().ok());
    }
  }
  // What a database made before them lacks.
  {
    auto drop = made->Prepare(
        "DROP FUNCTION tv_record_text, tv_record_upper, tv_record_day, tv_record_time, tv_record_day_of, "
        "tv_record_time_of CASCADE",
        st);
    ASSERT_TRUE(drop) << st.message;
    drop->Step(st);
    ASSERT_TRUE(st.ok()) << st.message;
  }
  made.reset();
  std::shared_ptr<Database> old(Database::Connect(url, Database::Mode::OpenExisting, st).release());
  ASSERT_TRUE(old) << st.message;
  // Every row, and a period of them, each with its progress total first.
  auto walk = [&](std::shared_ptr<Database> db, const char* filter) {
    std::vector<std::byte> obuf(schema("ORDERS")->size), cbuf(schema("CLIENT")->size);
    File orders(schema("ORDERS"), obuf), clients(schema("CLIENT"), cbuf);
    EXPECT_TRUE(orders.Open(db).ok());
    EXPECT_TRUE(clients.Open(db).ok());
    View v(orders);
    EXPECT_GT(v.Join(clients, "ClientIDKey", {"ORD:ClientID"}), 0);
    v.AppendOrder("+UPPER(CLI:Name),-ORD:Required,+ORD:Code");
    v.SetFilter(filter);
    std::vector<std::int64_t> ids;
    EXPECT_TRUE(v.Open()) << v.LastError();
    ids.push_back(v.ProgressTotal());
    while (v.Next()) ids.push_back(orders.Field("ORD:OrderID").Get().ToLong());
    EXPECT_FALSE(v.Failed()) << v.LastError();
    return ids;
  };
  const auto expected = walk(file, "");
  ASSERT_EQ(expected.size(), 41u);
  EXPECT_EQ(expected[0], 40);
  EXPECT_EQ(walk(old, ""), expected);
  const char* period = "ORD:Required >= 80005 AND ORD:Required <= 80020";
  const auto some = walk(file, period);
  ASSERT_GT(some.size(), 2u);
  EXPECT_LT(some.size(), expected.size());
  EXPECT_EQ(some[0], static_cast<std::int64_t>(some.size()) - 1);
  EXPECT_EQ(walk(old, period), some);
  EXPECT_TRUE(old->server()->OrderFunctions());
  for (const auto& [name, sql] : LibraryIndexesDdl(*schema("ORDERS")))
    EXPECT_TRUE(old->server()->HasIndex(name, st)) << name;
}

// The reports' orders are read from the library: the first term of an order
// a listing writes (an alias's field as its base's), upper-cased, in its own
// case, a date. A new database has no index over the record orders: the
// server sorts a walk's rows, and such an index would cost every write of
// its table.
TEST(RecordOrder, AReportsFirstSortTermIsReadAndSortedWithNoIndexOfItsOwn) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("t_record_order_indexes");
  Status st;
  std::shared_ptr<Database> db(Database::Connect(url, Database::Mode::Create, st).release());
  ASSERT_TRUE(db) << st.message;
  auto schema = [](const char* name) {
    return dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile(name)));
  };
  struct Case {
    const char* file;   // as the report opens it
    const char* field;  // the first term of one of its orders
    bool upper;
  };
  const Case cases[] = {
      {"HEADER", "Code", true},       // the sales report's "+UPPER(HDR:Code),..."
      {"ITEMS", "Reference", true},   // "+UPPER(ITM:Reference),+ITM:Date,..."
      {"CLIENT", "Name", false},      // "+CLI:Name,+HDR:ReferenceNo"
      {"ORDERS", "Required", false},  // "+ORD:Required,..." (a date)
      {"SUPPLIER", "Name", true},     // "+UPPER(SUP:Name)"
  };
  for (const auto& c : cases) {
    bool read = false;
    for (const auto& t : ReportOrderTerms())
      read = read || (std::string_view(t.file) == c.file && std::string_view(t.field) == c.field &&
                      t.upper == c.upper);
    EXPECT_TRUE(read) << c.file << " " << c.field << ": not read from the library's orders";
    auto s = schema(c.file);
    std::vector<std::byte> buffer(s->size);
    File file(s, buffer);
    ASSERT_TRUE(file.Open(db).ok()) << c.file;
  }
  Result orders;
  ASSERT_TRUE(
      db->server()
          ->Query("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexdef LIKE "
                  "'%tv\\_record%'",
                  {}, orders)
          .ok());
  EXPECT_EQ(std::string(orders.Text(0, 0)), "0");
  // An alias's table has its base's indexes, under the same names.
  const int alias = dictionary::FindFile("HEADERALIAS");
  if (alias >= 0) {
    const auto a = dictionary::SchemaOf(static_cast<std::size_t>(alias));
    EXPECT_EQ(LibraryIndexesDdl(*a), LibraryIndexesDdl(*schema("HEADER")));
  }
}

// A period tested on a stored date the reports order by (a condition
// compares the column as stored, ISO days and '' first) has an index of the
// column wherever no key's index begins with it: the stock activity of a
// month is read through it, not by scanning every movement. A date a key's
// index begins with has none: that index serves.
TEST(RecordOrder, ADateTheReportsOrderByIsRangedByAnIndexOfItsStoredDays) {
  bool stock_date = false;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) {
    const auto& s = *dictionary::SchemaOf(i);
    const auto ddl = LibraryIndexesDdl(s);
    for (const auto& f : s.fields) {
      if (f.storage != Storage::DateText || f.columns.size() != 1) continue;
      const int fi = s.FindField(f.name);
      const bool led = s.KeyLeadsWith(fi);
      const std::string file = s.alias_of.empty() ? s.file : s.alias_of;
      const auto terms = ReportOrderTerms();
      const bool ordered = std::any_of(terms.begin(), terms.end(), [&](const OrderTerm& t) {
        return file == t.file && s.FindField(t.field) == fi;
      });
      const std::string range = Name(fmt::format("{}_range_{}", s.table, f.name));
      const auto has = [&](const std::string& name) {
        return std::any_of(ddl.begin(), ddl.end(), [&](const auto& d) { return d.first == name; });
      };
      if (!ordered) {
        EXPECT_FALSE(has(range)) << range << ": no report orders by it";
        continue;
      }
      EXPECT_EQ(has(range), !led) << range;
      if (has(range)) {
        const auto it = std::find_if(ddl.begin(), ddl.end(), [&](const auto& d) { return d.first == range; });
        EXPECT_EQ(it->second, fmt::format("CREATE INDEX IF NOT EXISTS {} ON {} ({})", Ident(range),
                                          Ident(s.table), Ident(f.columns[0])));
      }
      stock_date = stock_date || range == "stockactivity_range_date";
    }
  }
  EXPECT_TRUE(stock_date) << "the stock activity's period has no index";
}

// In the database file, a unique key whose records many rows fetch for a
// few fields (its "server_covers") has an index holding those fields on a
// new database. A fetch of them gives what a fetch of the whole record
// gives, with the index and in a database made before it; so does a fetch
// of a field the index does not hold.
TEST(RecordOrder, AFileFetchOfACoveredKeysFieldsIsTheRecordsWithOrWithoutItsIndex) {
  ::tv::data::testing::TempDb tmp;
  std::shared_ptr<Database> db = tmp.Open();
  const auto s = dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile("HEADER")));
  const int key = s->FindKey("HeaderIDKey");
  ASSERT_GE(key, 0);
  const std::string cover = CoverIndexName(*s, key);
  ASSERT_FALSE(cover.empty());
  {
    std::vector<std::byte> buf(s->size);
    File header(s, buf);
    ASSERT_TRUE(header.Open(db).ok());
    EXPECT_TRUE(db->HasIndex(cover)) << cover;
    for (int i = 1; i <= 5; ++i) {
      header.Clear();
      header.Field("HDR:HeaderID").Set(Value(i));
      header.Field("HDR:ReferenceNo").Set(Value(100 + i));
      header.Field("HDR:Code").Set(Value("C" + std::to_string(i)));
      header.Field("HDR:ClientID").Set(Value(i * 7));
      header.Field("HDR:Name").Set(Value("Name " + std::to_string(i)));
      header.Field("HDR:Rep").Set(Value("R" + std::to_string(i)));
      ASSERT_TRUE(header.Insert().ok());
    }
  }
  const std::vector<std::string> covered = {"HDR:ReferenceNo", "HDR:Code", "HDR:ClientID", "HDR:Name"};
  std::vector<std::string> wider = covered;
  wider.push_back("HDR:Rep");
  // The fields' values of record 3 fetched through a read of `read` (none:
  // whole), in the database opened anew for use.
  const auto fetch = [&](const std::vector<std::string>* read, const std::vector<std::string>& shown) {
    Status st;
    std::shared_ptr<Database> used = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
    EXPECT_TRUE(used) << st.message;
    std::vector<std::byte> buf(s->size);
    File header(s, buf);
    EXPECT_TRUE(header.Open(used).ok());
    std::vector<FieldRef> refs;
    if (read)
      for (const auto& f : *read) refs.push_back(header.Field(f));
    const Value id(std::int64_t{3});
    EXPECT_TRUE(header.Fetch(key, {&id, 1}, read ? header.ReadSetFor(refs) : nullptr).ok());
    std::vector<std::string> out;
    for (const auto& f : shown) out.push_back(header.Field(f).Get().ToString());
    return out;
  };
  const auto whole = fetch(nullptr, wider);
  ASSERT_EQ(whole[1], "C3");
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "with the index" : "without it");
    if (!indexed) {
      ASSERT_TRUE(db->Exec("DROP INDEX \"" + cover + "\"").ok());
    }
    EXPECT_EQ(fetch(&covered, covered), std::vector<std::string>(whole.begin(), whole.end() - 1));
    EXPECT_EQ(fetch(&wider, wider), whole);
  }
}

}  // namespace
}  // namespace tv::data::pg
