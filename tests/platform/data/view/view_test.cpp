#include "platform/data/view.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "platform/data/row_cache.h"
#include "platform/expr/quote.h"
#include "tests/platform/data/view/view_fixture.h"

namespace tv::data {
namespace {

using viewtest::Db;

// The QuoteIDs the view yields, in order; with a joined member's field added
// when asked ("1:Leeds").
std::vector<std::string> Walk(View& v, const char* joined = nullptr) {
  std::vector<std::string> out;
  if (!v.Open()) return {"error: " + v.LastError()};
  while (v.Next()) {
    std::string s = std::to_string(v.Member(0).Field("QuoteID").Get().ToLong());
    if (joined) {
      for (int i = 1; i < v.Members(); ++i) {
        FieldRef r = v.Member(i).Field(joined);
        if (r.valid()) s += ":" + r.Get().ToString();
      }
    }
    out.push_back(s);
  }
  return out;
}

using Ids = std::vector<std::string>;

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::FillStandard(d); }
  Db d;
};

TEST_F(ViewTest, FilterIdsReplaceRemoveAndAndTogether) {
  View v(*d.quotes);
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  EXPECT_EQ(Walk(v), (Ids{"1", "3", "5"}));
  v.SetFilter("QTE:Status = 'Lost'", "2-IfFilter");  // replaces
  EXPECT_EQ(Walk(v), (Ids{"2"}));
  v.SetFilter("", "2-IfFilter");  // removes
  EXPECT_EQ(Walk(v).size(), 5u);
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '2'", "1 CompanyNoFilter");
  EXPECT_EQ(Walk(v), (Ids{"1", "3"}));
  // The view's own filter (no id) holds beside the others.
  v.SetFilter("QTE:Number > 50");
  EXPECT_EQ(Walk(v), (Ids{"1"}));
  EXPECT_EQ(v.GetFilter(), "QTE:Number > 50");
  EXPECT_EQ(v.GetFilter("2-IfFilter"), "QTE:Status = 'Won'");
}

TEST_F(ViewTest, CompanyFilterTable) {
  struct Case {
    int company;
    Ids ids;
  };
  // Record companies: 1->0, 2->1, 3->2, 4->2, 5->3. Company 0 belongs to all.
  const Case cases[] = {{1, {"1", "2"}}, {2, {"1", "3", "4"}}, {3, {"1", "5"}}};
  for (const auto& c : cases) {
    View v(*d.quotes);
    v.SetFilter(
        *expr::FillValues("NOT QTE:CompanyNo OR QTE:CompanyNo = ?", {Value(std::to_string(c.company))}),
        "1 CompanyNoFilter");
    EXPECT_EQ(Walk(v), c.ids) << c.company;
  }
}

TEST_F(ViewTest, AQueryThatEndsInOrOneCannotEscapeTheOtherFilters) {
  View v(*d.quotes);
  v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '3'", "1 CompanyNoFilter");
  v.SetFilter("QTE:Status = 'Lost' OR 1", "6 Query");
  EXPECT_EQ(Walk(v), (Ids{"1", "5"}));
}

TEST_F(ViewTest, QuotedClientCodeMatchesOnlyItself) {
  View v(*d.quotes);
  for (const char* code : {"O'NEILL", "X' OR '1'='1", "' OR 1 OR '"}) {
    v.SetFilter(*expr::FillValues("QTE:Code = ?", {Value(code)}), "2-IfFilter");
    EXPECT_EQ(Walk(v), std::string(code) == "O'NEILL" ? Ids{"4"} : Ids{}) << code;
  }
}

TEST_F(ViewTest, InvalidFilterYieldsNothingAndSaysWhich) {
  View v(*d.quotes);
  std::vector<std::string> reported;
  v.SetErrorHandler([&](const std::string& m) { reported.push_back(m); });
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  const char* bad[] = {"QTE:Colour = 1", "QTE:Code = 'A", "QTE:Status = 'Won' OR", "SHELL('x')"};
  for (const char* text : bad) {
    reported.clear();
    v.SetFilter(text, "6 Query");
    EXPECT_FALSE(v.Open()) << text;
    EXPECT_FALSE(v.Next()) << text;
    ASSERT_EQ(reported.size(), 1u) << text;
    EXPECT_NE(reported[0].find("\"6 Query\""), std::string::npos) << reported[0];
    EXPECT_TRUE(v.LastExprError()) << text;
  }
}

TEST_F(ViewTest, DateRangeIncludesBothEndDays) {
  View v(*d.quotes);
  v.SetOrderKey("QTE:DateKey");
  auto text = expr::FillValues(
      "QTE:Date => ? AND QTE:Date < ? + 1",
      {Value(std::int64_t{DateFromYmd(2024, 3, 1)}), Value(std::int64_t{DateFromYmd(2024, 3, 31)})});
  v.SetFilter(*text);
  EXPECT_EQ(Walk(v), (Ids{"1", "5", "2"}));
}

// Steps the database took through whole tables or indexes since the last
// call, over every statement of the connection.
int FullScanSteps(Database& db) {
  int n = 0;
  for (sqlite3_stmt* st = sqlite3_next_stmt(db.handle(), nullptr); st;
       st = sqlite3_next_stmt(db.handle(), st))
    n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
  return n;
}

// Filters that bound a field another key leads with, at both ends, read that
// key's range of the index (unless every stored value lies within), in the
// order key's order all the same: the rows, their order and the count are
// those the filters decide row by row.
TEST_F(ViewTest, FiltersBoundingAnotherKeysLeadingFieldReadItsRange) {
  d.AddQuote({6, 8, "GAMMA", 0, 1, "Won", "1.00", 1});  // no date
  const auto day = [](int y, int m, int dd) { return Value(std::int64_t{DateFromYmd(y, m, dd)}); };
  struct Case {
    const char* filter;
    std::vector<Value> values;
    Ids rows;
    bool bounded;
  } cases[] = {
      {"QTE:Date >= ? AND QTE:Date <= ?", {day(2024, 3, 1), day(2024, 3, 31)}, {"1", "2", "5"}, true},
      {"QTE:Date > ? AND QTE:Date < ?", {day(2024, 3, 1), day(2024, 4, 1)}, {"2", "5"}, true},
      {"QTE:Date >= ? AND QTE:Date <= ?", {day(2024, 2, 29), day(2024, 2, 29)}, {"4"}, true},
      {"QTE:Date >= ? AND QTE:Date <= ? AND QTE:Status = 'Won'",
       {day(2024, 3, 2), day(2024, 4, 1)},
       {"3", "5"},
       true},
      {"QTE:ClientID >= ? AND QTE:ClientID <= ?", {Value(2), Value(2)}, {"2", "5"}, true},
      // Ends that every stored value lies within read the whole file in order.
      {"QTE:ClientID >= ? AND QTE:ClientID <= ?",
       {Value(1), Value(9)},
       {"1", "2", "3", "4", "5", "6"},
       false},
      // A low end of no date takes the rows without one as well: no range then.
      {"QTE:Date >= ? AND QTE:Date <= ?", {Value(std::int64_t{0}), day(2024, 3, 1)}, {"1", "4", "6"}, false},
      // One end alone bounds nothing.
      {"QTE:Date <= ?", {day(2024, 3, 1)}, {"1", "4", "6"}, false},
  };
  for (const auto& c : cases) {
    for (bool push : {false, true}) {
      View v(*d.quotes);
      v.PushFilters(push);
      v.SetFilter(*expr::FillValues(c.filter, c.values));
      FullScanSteps(*d.db);
      EXPECT_EQ(Walk(v), c.rows) << c.filter << " " << push;
      if (!push) continue;
      EXPECT_EQ(FullScanSteps(*d.db) == 0, c.bounded) << c.filter;
      EXPECT_EQ(v.Selected(), static_cast<std::int64_t>(c.rows.size())) << c.filter;
    }
  }
}

TEST_F(ViewTest, OrderTextsDecideAndNumbersSortAsNumbers) {
  struct Case {
    const char* order;
    Ids ids;
  };
  const Case cases[] = {
      {"+UPPER(QTE:Number)", {"3", "5", "2", "4", "1"}},
      {"-QTE:SellingPrice1,+QTE:Number", {"4", "2", "5", "1", "3"}},
      {"+UPPER(QTE:Code),-QTE:Number", {"1", "3", "2", "5", "4"}},
      {"+QTE:Date", {"4", "1", "5", "2", "3"}},
  };
  for (const auto& c : cases) {
    View v(*d.quotes);
    v.AppendOrder(c.order);
    EXPECT_EQ(Walk(v), c.ids) << c.order;
  }
  // The key order breaks ties the texts leave (two prices of 20.00).
  View v(*d.quotes);
  v.SetOrderKey("QTE:DateKey");
  v.AppendOrder("+QTE:SellingPrice1");
  EXPECT_EQ(Walk(v), (Ids{"3", "1", "5", "2", "4"}));
}

// Orders of plain fields are sorted by the scan's SQL; the same terms in
// brackets are not plain and are sorted after the walk. Both must agree, ties,
// case, signs, code page and all.
TEST_F(ViewTest, OrdersSortedInSqlMatchTheSortAfterTheWalk) {
  const viewtest::QuoteRow more[] = {
      {6, 20, "acme", DateFromYmd(2024, 1, 5), 1, "Won", "-20.00", 1},
      {7, -3, "\x80URO", DateFromYmd(2024, 1, 6), 1, "Won", "0.00", 2},  // euro sign
      {8, 20,
       "\xC9"
       "CLAIR",
       DateFromYmd(2024, 1, 7), 1, "Lost", "-0.01", 2},  // E-acute
      {9, 55,
       "\xE9"
       "clair",
       DateFromYmd(2024, 1, 8), 1, "Won  ", "300.00", 1},  // e-acute
      {10, 7, "ACME ", DateFromYmd(2024, 1, 9), 1, "Won", "20.00", 1},
  };
  for (const auto& r : more) d.AddQuote(r);
  struct Case {
    const char* sql;
    const char* after_walk;
  };
  const Case cases[] = {
      {"+QTE:Code", "+(QTE:Code)"},
      {"-QTE:Code", "-(QTE:Code)"},
      {"+UPPER(QTE:Code),-QTE:Number", "+UPPER((QTE:Code)),-(QTE:Number)"},
      {"upper( qte:code ), +QTE:SellingPrice1", "UPPER(QTE:Code & ''),+(QTE:SellingPrice1)"},
      {"-QTE:SellingPrice1,+QTE:Number", "-(QTE:SellingPrice1),+(QTE:Number)"},
      {"+QTE:Number", "+(QTE:Number)"},
      {"+UPPER(QTE:Number)", "+UPPER((QTE:Number))"},
      {"+QTE:Status,-QTE:CompanyNo", "+(QTE:Status),-(QTE:CompanyNo)"},
  };
  for (const char* key : {"", "QTE:DateKey", "QTE:ClientKey"}) {
    for (const auto& c : cases) {
      View sql(*d.quotes), walk(*d.quotes);
      ASSERT_TRUE(sql.SetOrderKey(key));
      ASSERT_TRUE(walk.SetOrderKey(key));
      sql.AppendOrder(c.sql);
      walk.AppendOrder(c.after_walk);
      Ids expected = Walk(walk);
      ASSERT_EQ(expected.size(), 10u) << c.after_walk;
      EXPECT_EQ(Walk(sql), expected) << key << " " << c.sql;
    }
  }
  // Sorted in SQL, the rows stream: opening reads none of them ahead.
  View streamed(*d.quotes), collected(*d.quotes);
  streamed.AppendOrder("+QTE:Code");
  collected.AppendOrder("+(QTE:Code)");
  ASSERT_TRUE(streamed.Open());
  ASSERT_TRUE(collected.Open());
  EXPECT_EQ(streamed.RowsRead(), 0);
  EXPECT_EQ(collected.RowsRead(), 10);
  // Two order texts add up, and a text that is not all plain fields is sorted
  // after the walk as a whole.
  View two(*d.quotes), mixed(*d.quotes);
  two.AppendOrder("+UPPER(QTE:Code)");
  two.AppendOrder("-QTE:Number");
  mixed.AppendOrder("+UPPER(QTE:Code)");
  mixed.AppendOrder("-(QTE:Number)");
  EXPECT_EQ(Walk(two), Walk(mixed));
  // Joined members and filters are untouched by where the sort happens.
  View joined(*d.quotes), joined_walk(*d.quotes);
  joined.Join(*d.clients, "CLI:ClientIDKey");
  joined_walk.Join(*d.clients, "CLI:ClientIDKey");
  joined.SetFilter("QTE:CompanyNo > 0");
  joined_walk.SetFilter("QTE:CompanyNo > 0");
  joined.AppendOrder("-QTE:Code");
  joined_walk.AppendOrder("-(QTE:Code)");
  EXPECT_EQ(Walk(joined, "Town"), Walk(joined_walk, "Town"));
}

// An order on a joined member's field gives the same rows wherever it is
// sorted.
TEST_F(ViewTest, JoinedFieldOrdersKeepTheirRows) {
  View v(*d.quotes);
  ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
  v.AppendOrder("-CLI:Town,+QTE:QuoteID");
  EXPECT_EQ(Walk(v, "Town"), (Ids{"2:York", "5:York", "1:Leeds", "3:Leeds", "4:"}));
}

// Orders on the fields of a file joined by a unique key sort in SQL and
// stream; they agree with the sort after the walk, a row without its joined
// record sorting as a blank one, outer or inner, ties in the key's order.
// Dates and times sort in SQL as well, and so does UPPER of either.
TEST_F(ViewTest, OrdersOnJoinedFieldsSortInSqlAsAfterTheWalk) {
  d.AddClient(3, "gamma", "hull");
  const viewtest::QuoteRow more[] = {
      {6, 20, "X", DateFromYmd(2024, 1, 5), 1, "Won", "1.00", 3},
      {7, -3, "Y", DateFromYmd(2023, 12, 6), 1, "Won", "2.00", 9},  // no such client
      {8, 20, "Z", DateFromYmd(2024, 1, 5), 1, "Lost", "3.00", 2},
  };
  for (const auto& r : more) d.AddQuote(r);
  struct Case {
    const char* sql;
    const char* after_walk;
  };
  const Case cases[] = {
      {"+CLI:Town", "+(CLI:Town)"},
      {"-CLI:Town,+QTE:Number", "-(CLI:Town),+(QTE:Number)"},
      {"+UPPER(CLI:Town),-QTE:QuoteID", "+UPPER((CLI:Town)),-(QTE:QuoteID)"},
      {"-CLI:ClientID", "-(CLI:ClientID)"},
      {"+CLI:Code", "+(CLI:Code)"},
      {"+QTE:Date,-QTE:Number", "+(QTE:Date),-(QTE:Number)"},
      // UPPER of a number or a date is the value: a listing "by number" of
      // ten years' jobs is sorted by the database, not held in memory.
      {"+UPPER(QTE:Number),-QTE:QuoteID", "+(QTE:Number),-(QTE:QuoteID)"},
      {"-UPPER(QTE:Date),+UPPER(CLI:Town)", "-(QTE:Date),+UPPER((CLI:Town))"},
  };
  for (bool inner : {false, true}) {
    for (const auto& c : cases) {
      View sql(*d.quotes), walk(*d.quotes);
      ASSERT_EQ(sql.Join(*d.clients, "CLI:ClientIDKey", {}, inner), 1);
      ASSERT_EQ(walk.Join(*d.clients, "CLI:ClientIDKey", {}, inner), 1);
      sql.AppendOrder(c.sql);
      walk.AppendOrder(c.after_walk);
      Ids expected = Walk(walk, "Town");
      ASSERT_EQ(expected.size(), inner ? 6u : 8u) << c.after_walk;
      EXPECT_EQ(Walk(sql, "Town"), expected) << inner << " " << c.sql;
      ASSERT_TRUE(sql.Open());
      EXPECT_EQ(sql.RowsRead(), 0) << c.sql;
    }
  }
  // The client's code is read from the key's covering index; a database
  // without that index (one made before it) sorts through the key's own.
  {
    View walk(*d.quotes);
    ASSERT_EQ(walk.Join(*d.clients, "CLI:ClientIDKey", {}), 1);
    walk.AppendOrder("-(CLI:Code),+(QTE:QuoteID)");
    const Ids expected = Walk(walk, "Code");
    for (bool covered : {true, false}) {
      if (!covered) {
        ASSERT_TRUE(d.db->Exec("DROP INDEX \"CLIENT_cover_ClientIDKey\"").ok());
      }
      View sql(*d.quotes);
      ASSERT_EQ(sql.Join(*d.clients, "CLI:ClientIDKey", {}), 1);
      sql.AppendOrder("-CLI:Code,+QTE:QuoteID");
      EXPECT_EQ(Walk(sql, "Code"), expected) << covered;
      ASSERT_TRUE(sql.Open());
      EXPECT_EQ(sql.RowsRead(), 0) << covered;
    }
  }
  // A member joined below another member, or by more than one record, is
  // sorted after the walk, with the same rows.
  View many(*d.quotes), many_walk(*d.quotes);
  ASSERT_EQ(many.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 1);
  ASSERT_EQ(many_walk.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 1);
  many.AppendOrder("-SPTXT:Text");
  many_walk.AppendOrder("-(SPTXT:Text)");
  ASSERT_TRUE(many.Open());
  EXPECT_GT(many.RowsRead(), 0);
  EXPECT_EQ(Walk(many, "Text"), Walk(many_walk, "Text"));
}

// A sort held past its memory budget goes to the temporary file in sorted
// runs: the rows, their joined records (a blank outer one too) and their
// order are those of the sort in memory, ties in the key's order.
TEST_F(ViewTest, ASortPastItsBudgetGivesTheRowsOfTheSortInMemory) {
  const char* codes[] = {"acme", "ACME", "Beta", "", "O'NEILL"};
  for (int i = 6; i <= 120; ++i)
    d.AddQuote({i, i % 4, codes[i % 5], DateFromYmd(2024, 1, 1 + i % 7), i % 3, "Won",
                i % 2 ? "20.00" : "5.50", i % 3 == 0 ? 9 : 1 + i % 2});
  struct Case {
    const char* order;
    const char* key;
  };
  const Case cases[] = {
      {"+UPPER((QTE:Code))", "QTE:QuoteIDKey"},
      {"-(QTE:SellingPrice1),+UPPER((CLI:Town))", "QTE:DateKey"},
      {"+(QTE:Date),-(QTE:Number)", ""},
      {"-(SPTXT:Text),+(CLI:Town)", "QTE:QuoteIDKey"},
  };
  for (const auto& c : cases) {
    Ids in_memory, spilled;
    std::int64_t selected = 0;
    for (std::size_t budget : {SortedRows::kDefaultBudget, std::size_t{1}, std::size_t{2000}}) {
      View v(*d.quotes);
      ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
      ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 2);
      ASSERT_TRUE(v.SetOrderKey(c.key));
      v.AppendOrder(c.order);
      v.SortBudget(budget);
      Ids rows;
      ASSERT_TRUE(v.Open()) << v.LastError();
      while (v.Next())
        rows.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" +
                       v.Member(1).Field("Town").Get().ToString() + ":" +
                       v.Member(2).Field("Text").Get().ToString());
      ASSERT_EQ(rows.size(), 121u) << c.order;
      ASSERT_TRUE(v.Open());
      if (budget == SortedRows::kDefaultBudget) {
        in_memory = rows;
        selected = v.Selected();
        continue;
      }
      EXPECT_EQ(rows, in_memory) << c.order << " " << budget;
      EXPECT_EQ(v.Selected(), selected) << c.order;
    }
  }
  // Ties keep the key's order: quote ids ascending within each code.
  std::map<int, std::string> upper = {{1, "ACME"}, {2, "BETA"}, {3, "ACME"}, {4, "O'NEILL"}, {5, "BETA"}};
  for (int i = 6; i <= 120; ++i) {
    upper[i] = codes[i % 5];
    for (auto& ch : upper[i]) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  View v(*d.quotes);
  ASSERT_TRUE(v.SetOrderKey("QTE:QuoteIDKey"));
  v.AppendOrder("+UPPER((QTE:Code))");
  v.SortBudget(1);
  Ids rows = Walk(v);
  ASSERT_EQ(rows.size(), 120u);
  EXPECT_EQ(rows.front(), "8");  // the first blank code
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const int x = std::stoi(rows[i - 1]), y = std::stoi(rows[i]);
    EXPECT_TRUE(upper[x] < upper[y] || (upper[x] == upper[y] && x < y)) << x << " " << y;
  }
}

// A sort that cannot write its runs yields nothing and says why.
TEST_F(ViewTest, ASortThatCannotSpillFailsAndSaysWhy) {
  const samples::NoTemporaryFolder no_tmp;
  View v(*d.quotes);
  v.AppendOrder("+UPPER((QTE:Code))");
  v.SortBudget(1);
  std::vector<std::string> reported;
  v.SetErrorHandler([&](const std::string& m) { reported.push_back(m); });
  EXPECT_FALSE(v.Open());
  EXPECT_FALSE(v.Next());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("Cannot sort the rows of QUOTES: ", 0), 0u) << reported[0];
}

TEST_F(ViewTest, InvalidOrderYieldsNothing) {
  View v(*d.quotes);
  v.AppendOrder("+QTE:Number,+QTE:Nothing");
  EXPECT_EQ(Walk(v), (Ids{"error: Invalid order: Unknown name 'QTE:Nothing' at position 14 in "
                          "\"+QTE:Number,+QTE:Nothing\""}));
}

TEST_F(ViewTest, RangeAdmitsExactlyOneDocument) {
  View v(*d.quotes);
  v.SetOrderKey("QTE:QuoteIDKey");
  ASSERT_TRUE(v.AddRange("QTE:QuoteID", Value(3)));
  EXPECT_EQ(Walk(v), (Ids{"3"}));
  v.ClearRanges();
  ASSERT_TRUE(v.AddRange("QTE:Number", Value(5), Value(60)));  // not a key component: checked per row
  EXPECT_EQ(Walk(v), (Ids{"2", "4", "5"}));
  EXPECT_FALSE(v.AddRange("QTE:Nothing", Value(1)));
}

// A range's total: the rows its walk hands out where the sample finds them
// few (the walk carries the number, the view's filter counted); very many
// (a walk on the database file that carried it would hold all its rows
// before the first, and a count of its own would read the range twice) take
// the sample's estimate, near the rows and the same at every walk.
TEST_F(ViewTest, ARangesTotalIsItsRowsWhenFewAndTheSamplesEstimateWhenVeryMany) {
  // 300,000 quotes past the five, one in eight lost.
  const Schema& q = d.quotes->schema();
  std::string columns, values;
  for (const auto& f : q.fields)
    for (const auto& col : f.columns) {
      columns += (columns.empty() ? "" : ", ") + col;
      values += (values.empty() ? "" : ", ");
      values += f.name == "QuoteID"  ? "10 + k"
                : f.name == "Status" ? "CASE WHEN k % 8 = 0 THEN 'Lost' ELSE 'Won' END"
                                     : col;
    }
  const Status made = d.db->Exec(
      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 300000) "
      "INSERT INTO " +
      q.table + " (" + columns + ") SELECT " + values + " FROM " + q.table + ", n WHERE QuoteID = 1");
  ASSERT_TRUE(made.ok()) << made.message;
  struct Case {
    const char* range;
    int low, high;
    bool estimated;
  } cases[] = {{"a few rows", 11, 410, false}, {"very many rows", 11, 20010, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    const auto walk = [&](std::int64_t& total) {
      View v(*d.quotes);
      v.SetOrderKey("QTE:QuoteIDKey");
      EXPECT_TRUE(v.AddRange("QTE:QuoteID", Value(c.low), Value(c.high)));
      v.SetFilter("QTE:Status <> 'Lost'");
      EXPECT_TRUE(v.Open()) << v.LastError();
      total = v.ProgressTotal();
      std::int64_t rows = 0;
      while (v.Next()) ++rows;
      EXPECT_FALSE(v.Failed()) << v.LastError();
      return rows;
    };
    std::int64_t total = 0, again = 0;
    const std::int64_t rows = walk(total);
    const int in_range = c.high - c.low + 1;
    EXPECT_EQ(rows, in_range - in_range / 8);
    if (!c.estimated) {
      EXPECT_EQ(total, rows);
      continue;
    }
    // Not counted: the sample's runs of neighbours give an estimate, not the rows.
    EXPECT_NE(total, rows);
    EXPECT_GE(total, 10000);
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(rows), rows * 0.25);
    EXPECT_EQ(walk(again), rows);
    EXPECT_EQ(again, total);
  }
}

TEST_F(ViewTest, OuterAndInnerJoins) {
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1) << v.LastError();  // links by name: ClientID
    EXPECT_EQ(Walk(v, "Town"), (Ids{"1:Leeds", "2:York", "3:Leeds", "4:", "5:York"}));
  }
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {"QTE:ClientID"}, /*inner=*/true), 1);
    EXPECT_EQ(Walk(v, "Town"), (Ids{"1:Leeds", "2:York", "3:Leeds", "5:York"}));
    // Filters may name the joined file's fields.
    v.SetFilter("CLI:Town = 'York'");
    EXPECT_EQ(Walk(v, "Town"), (Ids{"2:York", "5:York"}));
  }
}

TEST_F(ViewTest, OneToManyAndNestedJoins) {
  View v(*d.quotes);
  int client = v.Join(*d.clients, "CLI:ClientIDKey");
  ASSERT_EQ(client, 1);
  ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 2);
  std::vector<std::string> rows;
  ASSERT_TRUE(v.Open());
  while (v.Next())
    rows.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" +
                   v.Member(1).Field("Code").Get().ToString() + ":" +
                   v.Member(2).Field("Text").Get().ToString());
  EXPECT_EQ(rows, (Ids{"1:ACME:first", "1:ACME:second", "2:BETA:", "3:ACME:only", "4::", "5:BETA:"}));

  // An inner join under a member: only quotes with a text, each text its own row.
  View inner(*d.quotes);
  ASSERT_EQ(inner.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}, true), 1);
  EXPECT_EQ(Walk(inner, "Text"), (Ids{"1:first", "1:second", "3:only"}));
  // Ordered views fetch the joined rows again in the new order.
  inner.AppendOrder("-SPTXT:Text");
  EXPECT_EQ(Walk(inner, "Text"), (Ids{"1:second", "3:only", "1:first"}));
}

// A member under a parent without a row stays blank: it is not looked up by
// the parent's cleared link fields, which would find a record linked to 0.
TEST_F(ViewTest, AMemberUnderAParentWithoutARowStaysBlank) {
  d.AddSpec(4, 0, "linked to none");
  struct Case {
    const char* name;
    bool to_one, inner;
    Ids rows;
  };
  const Case cases[] = {
      {"every match", false, false,
       Ids{"1:Leeds:first", "1:Leeds:second", "2:York:", "3:Leeds:first", "3:Leeds:second",
           "4::", "5:York:"}},
      {"first match", true, false, Ids{"1:Leeds:first", "2:York:", "3:Leeds:first", "4::", "5:York:"}},
      {"inner", false, true, Ids{"1:Leeds:first", "1:Leeds:second", "3:Leeds:first", "3:Leeds:second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View v(*d.quotes);
    const int client = v.Join(*d.clients, "CLI:ClientIDKey");  // quote 4's client 9 is missing
    ASSERT_EQ(client, 1);
    const int spec = v.Join(*d.specs, "SPTXT:QuoteIDKey", {"CLI:ClientID"}, c.inner, client);
    ASSERT_EQ(spec, 2) << v.LastError();
    if (c.to_one) {
      EXPECT_TRUE(v.JoinToOne(spec));
    }
    Ids rows;
    ASSERT_TRUE(v.Open());
    while (v.Next())
      rows.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" +
                     v.Member(1).Field("Town").Get().ToString() + ":" +
                     v.Member(2).Field("Text").Get().ToString());
    EXPECT_EQ(rows, c.rows);
  }
}

// A to-one join takes the first matching record only: no parent row repeats,
// a parent without a match still prints once (outer) or not at all (inner).
TEST_F(ViewTest, ToOneJoinNeverRepeatsTheParentRow) {
  struct Case {
    bool inner;
    Ids rows;
  };
  const Case cases[] = {
      {false, Ids{"1:first", "2:", "3:only", "4:", "5:"}},
      {true, Ids{"1:first", "3:only"}},
  };
  for (const auto& c : cases) {
    View v(*d.quotes);
    int spec = v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}, c.inner);
    ASSERT_EQ(spec, 1);
    EXPECT_TRUE(v.JoinToOne(spec));
    EXPECT_EQ(Walk(v, "Text"), c.rows) << c.inner;
  }
  View v(*d.quotes);
  EXPECT_FALSE(v.JoinToOne(View::kPrimary));
  EXPECT_FALSE(v.JoinToOne(3));
}

// A joined record is kept for the run once found: it must come back right
// whenever its link value comes back, and a missing one must still drop the
// row (inner) or blank the buffer (outer).
TEST_F(ViewTest, JoinedRecordsFoundAgainAsTheLinkChanges) {
  d.AddClient(3, "GAMMA", "Hull");
  const viewtest::QuoteRow more[] = {
      {6, 1, "X", DateFromYmd(2024, 5, 1), 1, "Won", "1.00", 3},
      {7, 1, "X", DateFromYmd(2024, 5, 2), 1, "Won", "1.00", 9},  // no such client
      {8, 1, "X", DateFromYmd(2024, 5, 3), 1, "Won", "1.00", 1},
      {9, 1, "X", DateFromYmd(2024, 5, 4), 1, "Won", "1.00", 3},
  };
  for (const auto& r : more) d.AddQuote(r);
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
    EXPECT_EQ(Walk(v, "Town"),
              (Ids{"1:Leeds", "2:York", "3:Leeds", "4:", "5:York", "6:Hull", "7:", "8:Leeds", "9:Hull"}));
    // The joined file's current record is the one shown, so an update acts on it.
    ASSERT_TRUE(v.Open());
    while (v.Next() && v.Member(0).Field("QuoteID").Get().ToLong() != 8) {
    }
    EXPECT_EQ(v.Member(1).Field("Code").Get().ToString().substr(0, 4), "ACME");
    v.Member(1).Field("Town").Set(Value("Ripon"));
    ASSERT_TRUE(v.Member(1).Update().ok()) << v.Member(1).LastStatus().message;
    v.Close();
    // The next run reads the records afresh.
    EXPECT_EQ(Walk(v, "Town"),
              (Ids{"1:Ripon", "2:York", "3:Ripon", "4:", "5:York", "6:Hull", "7:", "8:Ripon", "9:Hull"}));
  }
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {}, /*inner=*/true), 1);
    EXPECT_EQ(Walk(v, "Town"),
              (Ids{"1:Ripon", "2:York", "3:Ripon", "5:York", "6:Hull", "8:Ripon", "9:Hull"}));
  }
}

// Rows in a row that link to one record take it from what was found, each
// row afresh: what the caller did to the joined buffer on one row does not
// reach the next.
TEST_F(ViewTest, RowsLinkingToOneRecordEachGetItAsStored) {
  const viewtest::QuoteRow more[] = {
      {6, 1, "X", DateFromYmd(2024, 5, 1), 1, "Won", "1.00", 2},
      {7, 1, "X", DateFromYmd(2024, 5, 2), 1, "Won", "1.00", 2},
      {8, 1, "X", DateFromYmd(2024, 5, 3), 1, "Won", "1.00", 2},
  };
  for (const auto& r : more) d.AddQuote(r);
  View v(*d.quotes);
  ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
  v.SetFilter("QTE:QuoteID >= 6", "1 Ids");
  ASSERT_TRUE(v.Open());
  Ids towns;
  while (v.Next()) {
    towns.push_back(v.Member(1).Field("Town").Get().ToString());
    v.Member(1).Field("Town").Set(Value("Changed"));
  }
  v.Close();
  EXPECT_EQ(towns, (Ids{"York", "York", "York"}));
}

// More records joined in a run than the memo keeps: it lets them go and
// finds them again, from the connection's row cache or from the database
// (no cache, or one too small to hold them), each row with its own record.
TEST_F(ViewTest, JoinedRecordsPastWhatTheRunKeepsComeBackRight) {
  constexpr int kClients = 1500;
  std::vector<std::string> towns;
  for (int c = 0; c < kClients; ++c) towns.push_back("T" + std::to_string(c));
  for (int c = 0; c < kClients; ++c) d.AddClient(100 + c, "C", towns[static_cast<std::size_t>(c)].c_str());
  Ids want;
  for (int pass = 0; pass < 2; ++pass)
    for (int c = 0; c < kClients; ++c) {
      const int id = 10000 * (pass + 1) + c;
      d.AddQuote({id, 1, "X", DateFromYmd(2024, 5, 1), 1, "Won", "1.00", 100 + c});
      want.push_back(std::to_string(id) + ":" + towns[static_cast<std::size_t>(c)]);
    }
  RowCache* rows = d.db->row_cache();
  ASSERT_NE(rows, nullptr);
  for (std::size_t budget : {RowCache::kDefaultBudget, std::size_t{0}, std::size_t{300}}) {
    rows->SetBudget(budget);
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
    v.SetFilter("QTE:QuoteID >= 10000", "1 Ids");
    EXPECT_EQ(Walk(v, "Town"), want) << budget;
  }
}

// A narrowed view yields the same rows in the same order as a whole one, with
// every field its filters, orders, links and caller read; the rest is blank
// during the run and whole again once the view closes.
TEST_F(ViewTest, NarrowedReadsGiveTheSameRowsAndFieldsTheRunReads) {
  auto rows = [&](View& v) {
    Ids out;
    if (!v.Open()) return Ids{"error: " + v.LastError()};
    while (v.Next())
      out.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" +
                    v.Member(0).Field("Code").Get().ToString() + ":" +
                    v.Member(1).Field("Town").Get().ToString() + ":" +
                    v.Member(2).Field("Text").Get().ToString());
    v.Close();
    return out;
  };
  auto build = [&](View& v, bool sql_order) {
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
    ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 2);
    v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '1' OR CLI:Code = 'BETA'", "1 CompanyNoFilter");
    v.AppendOrder(sql_order ? "-QTE:SellingPrice1" : "-QTE:SellingPrice1 + 0");
  };
  for (bool sql_order : {true, false}) {
    SCOPED_TRACE(sql_order ? "ordered in SQL" : "ordered after the walk");
    View whole(*d.quotes);
    build(whole, sql_order);
    View narrow(*d.quotes);
    build(narrow, sql_order);
    narrow.ReadFields({d.quotes->Field("Code"), d.clients->Field("Town"), d.specs->Field("Text")});
    Ids expected = rows(whole);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rows(narrow), expected);

    // During the run only what is read is loaded.
    ASSERT_TRUE(narrow.Open());
    ASSERT_TRUE(narrow.Next());
    EXPECT_TRUE(d.quotes->Partial());
    EXPECT_EQ(d.quotes->Field("Status").GetAsItStands().ToString(), "");
    EXPECT_EQ(d.clients->Field("Code").GetAsItStands().ToString().empty(),
              d.clients->Field("Town").Get().ToString().empty());
    const auto id = d.quotes->Field("QuoteID").Get().ToLong();
    narrow.Close();
    EXPECT_FALSE(d.quotes->Partial());
    EXPECT_FALSE(d.clients->Partial());
    EXPECT_EQ(d.quotes->Field("QuoteID").Get().ToLong(), id);
    EXPECT_NE(d.quotes->Field("Status").Get().ToString(), "");

    // Closed to be opened again at once (a list read afresh), the row stays
    // as read, and the walk opened again reads as before; closed for good,
    // its row is whole.
    ASSERT_TRUE(narrow.Open());
    ASSERT_TRUE(narrow.Next());
    narrow.Close(false);
    EXPECT_TRUE(d.quotes->Partial());
    EXPECT_EQ(d.quotes->Field("Status").GetAsItStands().ToString(), "");
    EXPECT_EQ(rows(narrow), expected);
    EXPECT_FALSE(d.quotes->Partial());
    EXPECT_NE(d.quotes->Field("Status").Get().ToString(), "");
    ASSERT_TRUE(narrow.Open());
    ASSERT_TRUE(narrow.Next());
    narrow.Close(false);
    narrow.CompleteMembers();
    EXPECT_FALSE(d.quotes->Partial());
    EXPECT_FALSE(d.clients->Partial());
  }
}

// A row whose join finds no record has that member blank, whichever of its
// fields the run reads; when the view closes on such a row, a member read
// narrowed is blank whole, not completed from the record of the row before.
TEST_F(ViewTest, AJoinWithoutARecordLeavesANarrowedMemberBlankWhole) {
  for (const char* order : {"", "QTE:SellingPrice1 + 0"}) {
    SCOPED_TRACE(*order ? "ordered after the walk" : "in key order");
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1);
    v.SetFilter("QTE:QuoteID = 3 OR QTE:QuoteID = 4", "1 Ids");  // quote 4's client 9 is missing
    if (*order) v.AppendOrder(order);
    v.ReadFields({d.quotes->Field("Code"), d.clients->Field("Town")});
    ASSERT_TRUE(v.Open());
    Ids rows;
    while (v.Next())
      rows.push_back(d.quotes->Field("QuoteID").Get().ToString() + ":" +
                     d.clients->Field("Town").Get().ToString() + ":" +
                     d.clients->Field("Code").GetAsItStands().ToString());
    EXPECT_EQ(rows, (Ids{"3:Leeds:", "4::"}));
    v.Close();
    EXPECT_FALSE(d.clients->Partial());
    EXPECT_EQ(d.clients->Field("Code").Get().ToString(), "");
    EXPECT_EQ(d.clients->Field("ClientID").Get().ToLong(), 0);
  }
}

// A narrowed run leaves out an outer join that brings one record at most to
// a row when nothing reads it: the rows stay the same. Whatever reads the
// joined file (the caller, a filter, an order, a member joined to it) or
// lets it drop or repeat rows (an inner or one-to-many join) keeps it.
TEST_F(ViewTest, UnreadOneRecordJoinsAreLeftOutWithTheSameRows) {
  d.AddSpec(4, 2, "two");
  struct Case {
    const char* name;
    bool inner = false;
    const char* filter = "";
    const char* order = "";
    bool read_town = false;
    bool specs_under_clients = false;
    bool left_out = false;
  };
  const Case cases[] = {
      {"unread outer join", false, "", "", false, false, true},
      {"unread inner join", true},
      {"read by the caller", false, "", "", true},
      {"read by a filter", false, "CLI:Town <> 'York'"},
      {"read by an order", false, "", "-CLI:Town"},
      {"read through a member joined to it", false, "", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto build = [&](View& v) {
      ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {}, c.inner), 1);
      // Many texts a row: the one-to-many member still repeats its parent rows.
      if (c.specs_under_clients)
        ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"CLI:ClientID"}, false, 1), 2);
      else
        ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 2);
      v.SetFilter(c.filter);
      v.AppendOrder(c.order);
    };
    auto rows = [&](View& v, bool with_town) {
      Ids out;
      if (!v.Open()) return Ids{"error: " + v.LastError()};
      while (v.Next())
        out.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" +
                      v.Member(2).Field("Text").Get().ToString() +
                      (with_town ? ":" + v.Member(1).Field("Town").Get().ToString() : std::string()));
      v.Close();
      return out;
    };
    View whole(*d.quotes);
    build(whole);
    View narrow(*d.quotes);
    build(narrow);
    std::vector<FieldRef> used{d.quotes->Field("Code"), d.specs->Field("Text")};
    if (c.read_town) used.push_back(d.clients->Field("Town"));
    narrow.ReadFields(used);
    const Ids expected = rows(whole, c.read_town);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rows(narrow, c.read_town), expected);

    // Whether the client is read shows in its buffer during the run.
    d.clients->Clear();
    ASSERT_TRUE(narrow.Open());
    bool any_client = false;
    while (narrow.Next()) any_client = any_client || d.clients->Field("ClientID").Get().ToLong() != 0;
    narrow.Close();
    EXPECT_EQ(any_client, !c.left_out);
  }
}

TEST_F(ViewTest, JoinMistakesAreRefused) {
  View v(*d.quotes);
  EXPECT_EQ(v.Join(*d.clients, "CLI:NoKey"), -1);
  EXPECT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {"QTE:Nothing"}), -1);
  EXPECT_EQ(v.Join(*d.specs, "SPTXT:SpecIDKey"), -1);  // QUOTES has no SpecID
  EXPECT_EQ(v.Members(), 1);
}

TEST_F(ViewTest, BoundNamesAreReadAsRowsAreRead) {
  std::int32_t threshold = 50;
  FieldRef r;
  r.addr = &threshold;
  r.kind = Kind::Long;
  r.size = 4;
  expr::BIND("LOC:Threshold", r);
  View v(*d.quotes);
  v.SetFilter("QTE:Number > LOC:Threshold");
  EXPECT_EQ(Walk(v), (Ids{"1", "4"}));
  threshold = 10;
  EXPECT_EQ(Walk(v), (Ids{"1", "2", "4"}));
  expr::UNBIND("LOC:Threshold");
  EXPECT_EQ(Walk(v).size(), 1u);  // the error, never every row
}

// A filter compiled once serves the next opens while its text, its labels
// and the names around it stay; any change compiles it again.
TEST_F(ViewTest, FiltersCompiledOnceFollowEveryChange) {
  View v(*d.quotes);
  const std::vector<std::string> offered{"qte:status", "QTE:Number"};
  for (int round = 0; round < 3; ++round) {
    v.ClearFilters();
    v.SetFilter("QTE:Status = 'Won'", "6 Query", offered);
    EXPECT_EQ(Walk(v), (Ids{"1", "3", "5"}));
  }
  v.SetFilter("QTE:Status = 'Lost'", "6 Query", offered);
  EXPECT_EQ(Walk(v), (Ids{"2"}));
  // Other labels: the same text now names one not offered.
  v.SetFilter("QTE:Status = 'Lost'", "6 Query", {"QTE:Number"});
  EXPECT_EQ(Walk(v).front().rfind("error: ", 0), 0u);
  v.SetFilter("QTE:Status = 'Lost'", "6 Query", offered);
  EXPECT_EQ(Walk(v), (Ids{"2"}));

  // A name bound after the first open, and one gone since.
  v.ClearFilters();
  v.SetFilter("QTE:Number > LOC:Limit");
  EXPECT_EQ(Walk(v).front().rfind("error: ", 0), 0u);
  std::int32_t limit = 50;
  expr::BIND("LOC:Limit", FieldRef{&limit, Kind::Long, 0, 0, 4});
  EXPECT_EQ(Walk(v), (Ids{"1", "4"}));
  EXPECT_EQ(Walk(v), (Ids{"1", "4"}));
  expr::UNBIND("LOC:Limit");
  EXPECT_EQ(Walk(v).front().rfind("error: ", 0), 0u);

  // A parent's names: the same table with a name added, then another table.
  expr::BindTable parent, other;
  std::int32_t number = 10, other_number = 60;
  parent.Bind("PAR:Number", FieldRef{&number, Kind::Long, 0, 0, 4});
  other.Bind("PAR:Number", FieldRef{&other_number, Kind::Long, 0, 0, 4});
  v.ClearFilters();
  v.AddScope(parent);
  v.SetFilter("QTE:Number > PAR:Number");
  EXPECT_EQ(Walk(v), (Ids{"1", "2", "4"}));
  number = 50;  // read as the rows are read
  EXPECT_EQ(Walk(v), (Ids{"1", "4"}));
  parent.Unbind("PAR:Number");
  EXPECT_EQ(Walk(v).front().rfind("error: ", 0), 0u);
  v.ClearScopes();
  v.AddScope(other);
  EXPECT_EQ(Walk(v), (Ids{"1"}));
}

// The progress estimate counts the whole primary file; the rows read are
// those the scan gives: only the matching ones once SQL decides the filter.
TEST_F(ViewTest, CountsThePrimaryFileForProgress) {
  for (bool push : {false, true}) {
    View v(*d.quotes);
    v.PushFilters(push);
    v.SetFilter("QTE:Status = 'Won'");
    EXPECT_EQ(v.Records(), 5);
    Walk(v);
    EXPECT_EQ(v.RowsRead(), push ? 3 : 5) << push;
    EXPECT_EQ(v.PushedConditions(), push ? 1 : 0);
  }
}

}  // namespace
}  // namespace tv::data
