// Views hand the filters SQL decides exactly to the scan: a table of filters
// over a file with every kind of field, each walked with and without that,
// on the embedded database and on the server. The rows and their order must
// be the same all four ways, and the filters that can go to SQL must go.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "platform/data/view.h"
#include "platform/expr/bind.h"
#include "tests/platform/data/fixture.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data {
namespace {

using pg::testing::Cluster;
using testing::PartSchema;
using testing::TempDb;

// The same rows written through a File on either driver.
void Fill(File& f) {
  const std::vector<std::string> codes = {"abc",
                                          "ABC",
                                          "Abd",
                                          "ab",
                                          "",
                                          "a b",
                                          "zeta",
                                          "Zeta",
                                          "O'Brien",
                                          "\xE9t\xE9",
                                          "\xC9t\xE9",
                                          "\x80uro",
                                          "\xFFy",
                                          "\xE4pfel",
                                          "Apfel",
                                          "apfel ",
                                          "0123",
                                          "9",
                                          "\xDF"
                                          "e",
                                          "z"};
  const std::vector<std::string> prices = {"0", "-1.5", "12.34", "-0.01", "9999999.99", "12.3", "3", "12.35"};
  std::mt19937 rng(7);
  auto put = [&f](const char* label, const Value& v) { f.Field(label).Set(v); };
  for (int i = 1; i <= 150; ++i) {
    f.Clear();
    put("Id", static_cast<std::int64_t>(i));
    put("Code", codes[rng() % codes.size()]);
    put("Name", i % 6 ? codes[rng() % codes.size()] + "-" + std::to_string(i) : std::string());
    put("Price", Decimal::Parse(prices[rng() % prices.size()]));
    put("Big", Decimal::Parse(i % 3   ? "-123456789012345678901.2345"
                              : i % 2 ? "0"
                                      : "98765432109876543210.0001"));
    if (i % 4) put("When", static_cast<std::int64_t>(80000 + rng() % 20));
    if (i % 5) put("At", static_cast<std::int64_t>(1 + (rng() % 5) * 360000));
    put("Qty", static_cast<std::int64_t>(static_cast<int>(rng() % 200) - 100));
    put("Flag", static_cast<std::int64_t>(i % 9 ? rng() % 256 : 0));
    put("Ratio", i % 7 ? 1.0 / i : -2.5);
    put("Grp", static_cast<std::int64_t>(rng() % 4));
    put("Count", static_cast<std::int64_t>(4000000000u - i));
    auto st = f.Insert();
    ASSERT_TRUE(st.ok()) << st.message;
  }
}

struct Case {
  const char* filter;
  int pushed;  // conditions the scan takes
};

// Texts order by their Windows-1252 bytes, case-sensitive, trailing blanks
// ignored; decimals exactly; dates as day numbers with no date the smallest.
const Case kCases[] = {
    {"PRT:Qty > 10", 1},
    {"PRT:Qty >= -5 AND PRT:Qty < 50", 2},
    {"5 < PRT:Qty", 1},
    {"PRT:Grp = 2 OR PRT:Flag > 200", 1},
    {"NOT PRT:Grp = 1 AND NOT (PRT:Qty < 0 OR PRT:Qty > 60)", 2},
    {"PRT:Flag", 1},
    {"PRT:Count > 3999999950", 1},
    {"PRT:Code = 'abc'", 1},
    {"PRT:Code = 'apfel'", 1},
    {"PRT:Code = 'O''Brien'", 1},
    {"PRT:Code >= 'Z'", 1},
    {"PRT:Code < '\xE4' AND PRT:Code > '\x80'", 2},
    {"PRT:Code > ''", 1},
    {"PRT:Code >= 'a' AND PRT:Code <= 'b'", 2},
    {"PRT:Code = 'abcdefghijklmnop'", 1},
    {"PRT:Name <> '' AND PRT:Name < 'a'", 2},
    // A text that differs: trailing blanks on either side ignored, case and
    // every character of the code page told apart, as the record's order does.
    {"PRT:Code <> 'apfel' AND PRT:Code <> '\x80uro' AND PRT:Code <> 'zeta  '", 3},
    {"PRT:Code <> 'abc' AND PRT:Code <> 'aBC' AND PRT:Code <> 'Abd' AND PRT:Code <> '\xC9t\xE9'", 4},
    {"PRT:Price > 12.3", 1},
    {"PRT:Price = 12.34 OR PRT:Price <= -1.5", 1},
    {"PRT:Price >= '3'", 1},
    {"PRT:Big > 0", 1},
    {"PRT:Big = 0 OR PRT:Big < -1", 1},
    {"PRT:When >= 80010", 1},
    {"PRT:When = 0", 1},
    {"PRT:When", 1},
    {"PRT:When < 80005 OR PRT:When = 0", 1},
    {"PRT:Qty > LOC:Limit AND PRT:Code <> LOC:Code", 2},
    // Comparisons of bound values alone are decided when the view opens.
    {"PRT:Qty = LOC:Limit OR LOC:Limit = 20", 1},
    {"PRT:Qty = LOC:Limit OR LOC:Limit = 0", 1},
    {"PRT:Grp = 1 AND LOC:Limit = 0", 2},
    {"NOT (LOC:Limit < 5) AND PRT:Grp = 3", 2},
    // An expression of bound values alone is one value for every row: it is
    // taken when the view opens, as a bound name is.
    {"PRT:Qty < LOC:Limit + 1", 1},
    {"LOC:Limit * 2 - 50 <= PRT:Qty AND PRT:Qty < -LOC:Limit", 2},
    {"PRT:When < LOC:Limit + 80000 AND PRT:Price > LOC:Limit / 8", 2},
    {"PRT:Code = CLIP(LOC:Code) OR PRT:Code = UPPER(LOC:Code) & 'x'", 1},
    {"PRT:Qty > LOC:Limit + PRT:Grp", 0},
    {"PRT:When < TODAY() + 1", 0},
    // Partly or not at all: the rest is evaluated in the process.
    {"PRT:Grp = 1 AND UPPER(PRT:Code) = 'ABC'", 1},
    {"PRT:Price < -0.005", 0},
    {"PRT:Price = ''", 1},
    {"PRT:At > 1", 0},
    {"PRT:Ratio > 0", 0},
    {"PRT:Code = 123", 0},
    {"PRT:Qty = 'abc'", 0},
    {"PRT:Qty + 1 > 10", 0},
    {"PRT:Code", 0},
    {"PRT:Qty > 0 OR UPPER(PRT:Code) = 'ABC'", 0},
};

// The rows' bytes in the view's order.
using Rows = std::vector<std::vector<std::byte>>;

struct Driver {
  std::shared_ptr<Database> db;
  std::vector<std::byte> buf;
  std::unique_ptr<File> file;
};

Rows Walk(Driver& d, const char* filter, const char* key, const char* order, bool push, int* pushed) {
  View v(*d.file);
  v.PushFilters(push);
  EXPECT_TRUE(v.SetOrderKey(key));
  if (order) v.AppendOrder(order);
  v.SetFilter(filter);
  if (std::string(key) == "CodeKey") v.AddRange("Qty", Value(std::int64_t{-50}), Value(std::int64_t{80}));
  Rows rows;
  EXPECT_TRUE(v.Open()) << filter << ": " << v.LastError();
  while (v.Next()) rows.push_back(d.buf);
  EXPECT_FALSE(v.Failed()) << filter << ": " << v.LastError();
  if (pushed) *pushed = v.PushedConditions();
  return rows;
}

// The database file, and a fresh database `name` on the server when there is
// one (else `no_server` says why); none when the server's database cannot be made.
std::vector<Driver> Drivers(TempDb& tmp, const char* name, std::string& no_server) {
  std::vector<Driver> drivers(1);
  drivers[0].db = tmp.Open();
  if (auto* why = Cluster::Unavailable()) {
    no_server = *why;
    return drivers;
  }
  drivers.emplace_back();
  Status st;
  drivers[1].db = Database::Connect(Cluster::FreshDatabase(name), Database::Mode::Create, st);
  EXPECT_TRUE(drivers[1].db) << st.message;
  if (!drivers[1].db) drivers.clear();
  return drivers;
}

TEST(FilterPushdown, RowsAndOrderAreTheSameOnBothDriversWithAndWithoutSql) {
  auto schema = PartSchema();
  TempDb tmp;
  std::string no_server;
  std::vector<Driver> drivers = Drivers(tmp, "t_filter_pushdown", no_server);
  if (drivers.empty()) return;
  for (auto& d : drivers) {
    d.buf.assign(schema->size, std::byte{0});
    d.file = std::make_unique<File>(schema, d.buf);
    ASSERT_TRUE(d.file->Open(d.db).ok()) << d.file->LastStatus().message;
    Fill(*d.file);
    if (HasFatalFailure()) return;
  }
  std::int32_t limit = 20;
  char code[11] = "Zeta      ";
  expr::BIND("LOC:Limit", FieldRef{&limit, Kind::Long, 0, 0, 4});
  expr::BIND("LOC:Code", FieldRef{code, Kind::String, 0, 0, 10});
  struct Walked {
    const char* key;
    const char* order;
  };
  const Walked walks[] = {
      {"IdKey", nullptr}, {"CodeKey", nullptr}, {"GrpPriceKey", nullptr}, {"IdKey", "-PRT:Qty"}};
  for (const auto& c : kCases) {
    for (const auto& w : walks) {
      SCOPED_TRACE(std::string(c.filter) + " by " + w.key + (w.order ? std::string(", ") + w.order : ""));
      const Rows expected = Walk(drivers[0], c.filter, w.key, w.order, false, nullptr);
      for (std::size_t i = 0; i < drivers.size(); ++i) {
        int pushed = -1;
        const char* name = i ? "server" : "embedded";
        Rows got = Walk(drivers[i], c.filter, w.key, w.order, true, &pushed);
        // The range on Qty under CodeKey goes to SQL as two more conditions.
        EXPECT_EQ(pushed, c.pushed + (std::string(w.key) == "CodeKey" ? 2 : 0)) << name;
        EXPECT_EQ(got, expected) << name;
        if (i) {
          EXPECT_EQ(Walk(drivers[i], c.filter, w.key, w.order, false, nullptr), expected)
              << name << ", no SQL";
        }
      }
    }
  }
  expr::UNBIND("LOC:Limit");
  expr::UNBIND("LOC:Code");
  for (auto& d : drivers) d.file.reset();
  if (!no_server.empty()) GTEST_SKIP() << "embedded database only: " << no_server;
}

// A range on the field another key leads with (WhenKey's date) bounds the
// read itself: with nothing else handed to SQL the database gives the
// range's rows alone, in the order key's order, and the view's count of the
// rows it will take agrees with what it takes, the conditions SQL decides
// counted too.
TEST(FilterPushdown, ARangeOnAnotherKeysLeadingFieldReadsOnlyItsRows) {
  auto schema = PartSchema();
  TempDb tmp;
  std::string no_server;
  std::vector<Driver> drivers = Drivers(tmp, "t_filter_bounds", no_server);
  if (drivers.empty()) return;
  struct Case {
    const char* key;
    const char* filter;
  };
  const Case cases[] = {{"CodeKey", ""}, {"IdKey", "PRT:Grp = 2"}, {"GrpPriceKey", "PRT:Qty > 0"}};
  for (auto& d : drivers) {
    const char* name = &d == &drivers[0] ? "embedded" : "server";
    d.buf.assign(schema->size, std::byte{0});
    d.file = std::make_unique<File>(schema, d.buf);
    ASSERT_TRUE(d.file->Open(d.db).ok()) << d.file->LastStatus().message;
    Fill(*d.file);
    if (HasFatalFailure()) return;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " by " + c.key + " " + c.filter);
      // What the range keeps, read whole and tested row by row (a sum, not
      // the field, bounds nothing of the read).
      View all(*d.file);
      all.PushFilters(false);
      ASSERT_TRUE(all.SetOrderKey(c.key));
      all.SetFilter(std::string(c.filter).empty()
                        ? "PRT:When + 0 >= 80005 AND PRT:When + 0 <= 80010"
                        : std::string(c.filter) + " AND PRT:When + 0 >= 80005 AND PRT:When + 0 <= 80010");
      Rows expected;
      ASSERT_TRUE(all.Open());
      while (all.Next()) expected.push_back(d.buf);
      EXPECT_EQ(all.RowsRead(), 150);
      ASSERT_FALSE(expected.empty());
      for (bool push : {false, true}) {
        View v(*d.file);
        v.PushFilters(push);
        ASSERT_TRUE(v.SetOrderKey(c.key));
        v.SetFilter(c.filter);
        ASSERT_TRUE(v.AddRange("When", Value(std::int64_t{80005}), Value(std::int64_t{80010})));
        ASSERT_TRUE(v.Open()) << v.LastError();
        if (push) {
          EXPECT_EQ(v.Selected(), static_cast<std::int64_t>(expected.size()));
        }
        Rows got;
        while (v.Next()) got.push_back(d.buf);
        EXPECT_EQ(got, expected) << (push ? "conditions in SQL" : "tested here");
        // Without conditions in SQL the filter is tested here: the rows read
        // are the range's, never the file's 150.
        if (!push) {
          std::int64_t in_range = 0;
          View r(*d.file);
          r.SetFilter("PRT:When >= 80005 AND PRT:When <= 80010");
          ASSERT_TRUE(r.Open());
          while (r.Next()) ++in_range;
          EXPECT_EQ(v.RowsRead(), in_range);
          EXPECT_LT(v.RowsRead(), 150);
        }
      }
    }
    d.file.reset();
  }
  if (!no_server.empty()) GTEST_SKIP() << "embedded database only: " << no_server;
}

// Lines of a type on dates: TypeDateKey leads with the type, then the date.
constexpr const char* kLineJson = R"({"file": "LINE", "prefix": "LIN", "size": 22,
  "fields": [{"name": "Id", "type": "LONG", "offset": 0, "size": 4},
             {"name": "Type", "type": "CSTRING", "offset": 4, "size": 5},
             {"name": "Date", "type": "DATE", "offset": 9, "size": 4},
             {"name": "Ref", "type": "CSTRING", "offset": 13, "size": 9}],
  "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true},
           {"name": "TypeKey", "components": [{"field": "Type", "nocase": true}]},
           {"name": "TypeDateKey", "components": [{"field": "Type", "nocase": true}, {"field": "Date"},
                                                  {"field": "Ref", "nocase": true}]}]})";

// A date range on a key's second field, whose first a filter fixes by
// equality (a type), bounds the read through that key: the database reads
// the type's rows of the range alone, stored with trailing blanks too, and
// the rows and their order are the filter's, on both drivers.
TEST(FilterPushdown, ARangeAfterAFieldFixedByEqualityReadsOnlyItsRows) {
  std::string err;
  auto schema = LoadSchemaJson(kLineJson, err);
  ASSERT_TRUE(schema) << err;
  TempDb tmp;
  std::string no_server;
  std::vector<Driver> drivers = Drivers(tmp, "t_filter_fixed_bounds", no_server);
  if (drivers.empty()) return;
  const char* types[] = {"SI", "si", "SI ", "SC", "PO", "S", "SI  "};
  struct Line {
    int id;
    std::string type;
    int date;
  };
  std::vector<Line> lines;
  for (int i = 1; i <= 210; ++i) lines.push_back({i, types[i % 7], 80000 + (i * 13) % 60});
  struct Case {
    const char* key;
    const char* filter;
    bool range;  // the dates as a range of the view, not in the filter
    const char* type;
    int last_read = 80020;  // the last date the key's bounds read (inclusive)
  };
  // A criteria window's period: the upper end an expression of its variables.
  std::int32_t from = 80010, to = 80020;
  expr::BIND("LOC:Starting", FieldRef{&from, Kind::Long, 0, 0, 4});
  expr::BIND("LOC:Ending", FieldRef{&to, Kind::Long, 0, 0, 4});
  const Case cases[] = {
      {"TypeKey", "LIN:Type = 'SI' AND LIN:Date >= 80010 AND LIN:Date <= 80020", false, "SI"},
      {"IdKey", "80020 >= LIN:Date AND 'SI ' = LIN:Type AND LIN:Date >= 80010", false, "SI"},
      {"IdKey", "LIN:Type = 'SC'", true, "SC"},
      {"TypeDateKey", "LIN:Type = 'SI' AND LIN:Date => LOC:Starting AND LIN:Date < LOC:Ending + 1", false,
       "SI", 80021},
  };
  for (auto& d : drivers) {
    const char* name = &d == &drivers[0] ? "embedded" : "server";
    d.buf.assign(schema->size, std::byte{0});
    d.file = std::make_unique<File>(schema, d.buf);
    ASSERT_TRUE(d.file->Open(d.db).ok()) << d.file->LastStatus().message;
    for (const auto& l : lines) {
      d.file->Clear();
      d.file->Field("Id").Set(Value(l.id));
      d.file->Field("Type").Set(Value(l.type));
      d.file->Field("Date").Set(Value(std::int64_t{l.date}));
      d.file->Field("Ref").Set(Value("R" + std::to_string(l.id % 11)));
      ASSERT_TRUE(d.file->Insert().ok()) << d.file->LastStatus().message;
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " by " + c.key + ": " + c.filter);
      // The type's rows of the range (trailing blanks ignored, case kept), in
      // the key's order as the whole file walks in it; and the rows within
      // the bounds, of any case.
      std::vector<bool> admits(lines.size() + 1, false);
      std::int64_t within = 0;
      for (const auto& l : lines) {
        if (l.date < 80010 || l.date > c.last_read) continue;
        std::string t = l.type.substr(0, l.type.find_last_not_of(' ') + 1);
        admits[static_cast<std::size_t>(l.id)] = t == c.type && l.date <= 80020;
        for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        within += t == c.type;
      }
      std::vector<std::int64_t> expected;
      View all(*d.file);
      ASSERT_TRUE(all.SetOrderKey(c.key));
      ASSERT_TRUE(all.Open());
      while (all.Next())
        if (const auto id = d.file->Field("Id").Get().ToLong(); admits[static_cast<std::size_t>(id)])
          expected.push_back(id);
      ASSERT_FALSE(expected.empty());
      ASSERT_LT(within, 100);
      for (bool push : {true, false}) {
        View v(*d.file);
        v.PushFilters(push);
        ASSERT_TRUE(v.SetOrderKey(c.key));
        v.SetFilter(c.filter);
        if (c.range) {
          ASSERT_TRUE(v.AddRange("Date", Value(std::int64_t{80010}), Value(std::int64_t{80020})));
        }
        ASSERT_TRUE(v.Open()) << v.LastError();
        if (push) {
          EXPECT_EQ(v.Selected(), static_cast<std::int64_t>(expected.size()));
        }
        std::vector<std::int64_t> got;
        while (v.Next()) got.push_back(d.file->Field("Id").Get().ToLong());
        EXPECT_FALSE(v.Failed()) << v.LastError();
        EXPECT_EQ(got, expected) << (push ? "conditions in SQL" : "tested here");
        // Tested here, the rows read are those within the bounds alone; in
        // SQL, the rows taken alone.
        EXPECT_EQ(v.RowsRead(), push ? static_cast<std::int64_t>(expected.size()) : within);
      }
    }
    d.file.reset();
  }
  expr::UNBIND("LOC:Starting");
  expr::UNBIND("LOC:Ending");
  if (!no_server.empty()) GTEST_SKIP() << "embedded database only: " << no_server;
}

// Jobs by state and date: StateDateKey leads with a whole number, then the date.
constexpr const char* kJobJson = R"({"file": "JOB", "prefix": "JOB", "size": 9,
  "fields": [{"name": "Id", "type": "LONG", "offset": 0, "size": 4},
             {"name": "State", "type": "BYTE", "offset": 4, "size": 1},
             {"name": "Date", "type": "DATE", "offset": 5, "size": 4}],
  "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true},
           {"name": "StateDateKey", "components": [{"field": "State"}, {"field": "Date"}]}]})";

// A whole number a filter fixes by equality bounds the read through the key
// it leads, and a server's statement states it once: the bound keeps exactly
// the rows the filter's equality keeps, and said twice the server would
// expect the square of their share of the table and plan for a few rows
// where the walk reads many. The rows are the filter's on both drivers, a
// state one tenth of the rows and most of them within the dates.
TEST(FilterPushdown, AWholeNumberFixedByEqualityIsStatedOnce) {
  std::string err;
  auto schema = LoadSchemaJson(kJobJson, err);
  ASSERT_TRUE(schema) << err;
  TempDb tmp;
  std::string no_server;
  std::vector<Driver> drivers = Drivers(tmp, "t_filter_fixed_once", no_server);
  if (drivers.empty()) return;
  for (auto& d : drivers) {
    const bool server = d.db->IsServer();
    SCOPED_TRACE(server ? "server" : "embedded");
    d.buf.assign(schema->size, std::byte{0});
    d.file = std::make_unique<File>(schema, d.buf);
    ASSERT_TRUE(d.file->Open(d.db).ok()) << d.file->LastStatus().message;
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= 600; ++i) {
      const int state = i % 10 == 3 ? 1 : 2 + i % 7;
      const int date = 80000 + i % 50;
      d.file->Clear();
      d.file->Field("Id").Set(Value(i));
      d.file->Field("State").Set(Value(state));
      d.file->Field("Date").Set(Value(std::int64_t{date}));
      ASSERT_TRUE(d.file->Insert().ok()) << d.file->LastStatus().message;
      if (state == 1 && date >= 80005) expected.push_back(i);
    }
    {
      View v(*d.file);
      ASSERT_TRUE(v.SetOrderKey("IdKey"));
      v.SetFilter("JOB:State = 1 AND JOB:Date >= 80005 AND JOB:Date <= 80049");
      ASSERT_TRUE(v.Open()) << v.LastError();
      std::vector<std::int64_t> got;
      // The walk's statement as the server holds it while the walk is open:
      // its cursor's, or the statement prepared for it.
      pg::Result r;
      while (v.Next()) {
        got.push_back(d.file->Field("Id").Get().ToLong());
        if (server && got.size() == 1) {
          ASSERT_TRUE(d.db->server()
                          ->Query("SELECT statement FROM pg_cursors WHERE statement LIKE '%FROM \"job\"%' "
                                  "UNION ALL SELECT statement FROM pg_prepared_statements "
                                  "WHERE statement LIKE '%FROM \"job\"%'",
                                  {}, r)
                          .ok());
        }
      }
      EXPECT_FALSE(v.Failed()) << v.LastError();
      EXPECT_EQ(got, expected);
      if (server) {
        int walks = 0;
        for (int i = 0; i < r.Rows(); ++i) {
          const std::string sql(r.Text(i, 0));
          const auto where = sql.find(" WHERE ");
          if (where == std::string::npos || sql.find("\"date\"", where) == std::string::npos) continue;
          ++walks;
          std::size_t states = 0;
          for (auto at = sql.find("\"state\"", where); at != std::string::npos;
               at = sql.find("\"state\"", at + 1))
            ++states;
          EXPECT_EQ(states, 1u) << sql;
        }
        EXPECT_GT(walks, 0);
      }
    }
    d.file.reset();
  }
  if (!no_server.empty()) GTEST_SKIP() << "embedded database only: " << no_server;
}

// A bound value is taken when the view opens: opening again reads it again,
// and the statement text (so the prepared statement) stays the same.
TEST(FilterPushdown, BoundValuesAreReadAtEachOpen) {
  auto schema = PartSchema();
  TempDb tmp;
  auto db = tmp.Open();
  std::vector<std::byte> buf(schema->size);
  File f(schema, buf);
  ASSERT_TRUE(f.Open(db).ok());
  Fill(f);
  std::int32_t limit = 90;
  expr::BIND("LOC:Limit", FieldRef{&limit, Kind::Long, 0, 0, 4});
  View v(f);
  v.SetFilter("PRT:Qty > LOC:Limit");
  std::vector<int> counts;
  for (int l : {90, 50, 200}) {
    limit = l;
    ASSERT_TRUE(v.Open());
    EXPECT_EQ(v.PushedConditions(), 1);
    int n = 0;
    while (v.Next()) {
      EXPECT_GT(f.Field("Qty").Get().ToLong(), l);
      ++n;
    }
    counts.push_back(n);
  }
  expr::UNBIND("LOC:Limit");
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_EQ(counts[2], 0);
}

}  // namespace
}  // namespace tv::data
