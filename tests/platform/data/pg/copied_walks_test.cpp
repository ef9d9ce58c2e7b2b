// Walks of very many rows sent over the connection's second session: the
// rows and values a cursor would read, the run's other statements going on
// meanwhile, a walk left early or failing partway, and one the second
// session cannot take read through the cursor instead.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/statement.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

constexpr std::int64_t kMany = 1000000;  // an estimate past any walk's threshold

class PgCopiedWalks : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_NEED_CLUSTER();
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t_copied_") + info->name();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url_ = Cluster::FreshDatabase(name);
    Status st;
    conn_ = Connection::Open(url_, st);
    ASSERT_TRUE(conn_) << st.message;
  }

  // A report's walk of every row (batches, outside a transaction), told how
  // many rows to expect.
  std::unique_ptr<Stmt> Walk(const std::string& sql, std::int64_t expected) {
    Status st;
    auto stmt = PrepareStatement(*conn_, sql, st, true, true);
    EXPECT_TRUE(stmt) << st.message;
    if (!stmt) return stmt;
    stmt->EveryRow(true);
    stmt->ExpectRows(expected);
    return stmt;
  }

  // The row in hand as text: each value's kind, number and text, or null.
  static std::string RowText(const Stmt& stmt) {
    std::string row;
    for (int c = 0; c < stmt.Columns(); ++c) {
      const ColumnView v = stmt.Column(c);
      row += v.kind == ColumnKind::Null
                 ? "null|"
                 : fmt::format("{}:{}:{}:{}|", static_cast<int>(v.kind), v.i, v.d, std::string(v.s));
    }
    return row;
  }
  static std::vector<std::string> Rows(Stmt& stmt, Status& st) {
    std::vector<std::string> out;
    while (stmt.Step(st)) out.push_back(RowText(stmt));
    return out;
  }

  std::string Ask(const std::string& sql) {
    Result r;
    Status st = conn_->Query(sql, {}, r);
    EXPECT_TRUE(st.ok()) << st.message;
    return r.Rows() > 0 ? std::string(r.Text(0, 0)) : "";
  }

  // The client sessions of the test's database other than the one asking
  // (not the server's own workers: an autovacuum of the rows just written).
  std::string Sessions() {
    return Ask(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
        "pg_backend_pid() AND backend_type = 'client backend'");
  }

  std::string url_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(PgCopiedWalks, AWalkOfVeryManyRowsReadsWhatTheCursorReadsWhileTheRunGoesOn) {
  ASSERT_TRUE(conn_->Exec("CREATE TABLE s (id BIGINT, t TEXT, n NUMERIC(12,3), r FLOAT8, b BYTEA)").ok());
  // Texts with every character the copy's text form escapes, and one that
  // reads as its null; bytes of every value.
  ASSERT_TRUE(
      conn_
          ->Exec("INSERT INTO s VALUES (1, E'tab\\there', -12.5, 0.25, '\\x00ff5c09'), "
                 "(2, E'line\\nfeed\\rreturn\\\\back', 0, -1e300, ''), (3, '\\N', NULL, NULL, NULL), "
                 "(4, '', 123456789.125, 'NaN', '\\x5c4e'), (5, 'caf\u00e9 \u20ac \"quoted\" ''single''', "
                 "1, 'Infinity', '\\x0a0d'), (6, NULL, 7, 7, '\\x08')")
          .ok());
  ASSERT_TRUE(
      conn_->Exec("INSERT INTO s SELECT g, 'row ' || g, g / 8.0, g, NULL FROM generate_series(7, 3000) g")
          .ok());
  // A value that would end the statement were it pasted as it is.
  const std::string sql = "SELECT id, t, n, r, b FROM s WHERE coalesce(t, '') <> ?1 AND id >= ?2 ORDER BY id";
  const char* hostile = "x'); DROP TABLE s; --";
  auto bind = [&](Stmt& s) {
    s.Bind(1, Cell{ColumnKind::Text, 0, 0, hostile});
    s.Bind(2, Cell{ColumnKind::Int, 1, 0, {}});
  };
  auto cursor = Walk(sql, -1);
  bind(*cursor);
  Status st;
  const std::vector<std::string> expected = Rows(*cursor, st);
  ASSERT_TRUE(st.ok()) << st.message;
  ASSERT_EQ(expected.size(), 3000u);

  const std::string cursors = Ask("SELECT count(*) FROM pg_cursors");
  auto copied = Walk(sql, kMany);
  bind(*copied);
  std::vector<std::string> rows;
  while (copied->Step(st)) {
    rows.push_back(RowText(*copied));
    if (rows.size() == 10) {
      // The rows come over a session of their own: this one holds no cursor
      // and answers another statement in the middle of the walk.
      EXPECT_EQ(Ask("SELECT count(*) FROM pg_cursors"), cursors);
      EXPECT_EQ(copied->Name(1), "t");
      EXPECT_EQ(Ask("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE "
                    "'COPY (%'"),
                "1");
    }
  }
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(Ask("SELECT count(*) FROM s"), "3000");

  // Run again, the statement streams again; a walk expected to be short
  // keeps to the cursor.
  bind(*copied);
  EXPECT_EQ(Rows(*copied, st).size(), 3000u);
  EXPECT_TRUE(st.ok()) << st.message;
}

TEST_F(PgCopiedWalks, ATotalCarriedByEveryRowIsReadFromTheFirst) {
  for (const char* sql : {"SELECT g, count(*) OVER () FROM generate_series(1, 2500) g ORDER BY g",
                          "SELECT g, count(*) OVER () FROM generate_series(1, 0) g"}) {
    auto copied = Walk(sql, kMany);
    Status st;
    const std::int64_t total = copied->CarriedTotal(st);
    ASSERT_TRUE(st.ok()) << st.message;
    const std::vector<std::string> rows = Rows(*copied, st);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(total, static_cast<std::int64_t>(rows.size())) << sql;
    if (!rows.empty()) {
      EXPECT_EQ(rows.front(), "1:1:0:1|1:2500:0:2500|");
    }
  }
}

// Rows that carry their number are counted on the run's session while the
// second sends them, the walk then streaming without the window that would
// hold every row before the first; inside the run's transaction, where
// nothing runs ahead, the rows carry the number as before.
TEST_F(PgCopiedWalks, ATotalCountedApartIsTheCountOfTheRowsTheWalkSends) {
  const std::string from = " FROM generate_series(1, ?1::int) g WHERE g % 3 <> ?2::int";
  const std::string numbered = "SELECT g, count(*) OVER ()" + from + " ORDER BY g DESC";
  for (const bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "in the run's transaction" : "outside it");
    if (in_transaction) {
      ASSERT_TRUE(conn_->Begin().ok());
    }
    auto copied = Walk(numbered, kMany);
    copied->CountApart("SELECT g, NULL::bigint" + from + " ORDER BY g DESC", "SELECT count(*)" + from);
    copied->Bind(1, Cell{ColumnKind::Int, 30000, 0, {}});
    copied->Bind(2, Cell{ColumnKind::Int, 1, 0, {}});
    Status st;
    const std::int64_t total = copied->CarriedTotal(st);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(total, 20000);
    std::int64_t rows = 0, last = 0;
    bool numbered_rows = false;
    while (copied->Step(st)) {
      if (rows++ == 0) numbered_rows = copied->Column(1).kind != ColumnKind::Null;
      last = copied->Column(0).i;
    }
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(last, 2);
    // Counted apart only where the count could run beside the walk.
    EXPECT_EQ(numbered_rows, in_transaction);
    if (in_transaction) {
      ASSERT_TRUE(conn_->Rollback().ok());
    }
  }
}

TEST_F(PgCopiedWalks, AWalkLeftEarlyOrFailingPartwayLeavesTheNextWalkAndTheRunWhole) {
  Status st;
  auto long_walk = Walk("SELECT g FROM generate_series(1, 2000000) g", kMany);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(long_walk->Step(st)) << st.message;
  EXPECT_EQ(long_walk->Int(0), 10);
  // Left with rows still on their way: its session goes, and the server
  // stops (as it finds the session gone).
  long_walk->Reset();
  std::string sessions = Sessions();
  for (int i = 0; i < 100 && sessions != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sessions = Sessions();
  }
  EXPECT_EQ(sessions, "0");

  auto failing = Walk("SELECT 1 / (g - 1500) FROM generate_series(1, 3000) g", kMany);
  int read = 0;
  while (failing->Step(st)) ++read;
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("division by zero"), std::string::npos) << st.message;
  EXPECT_LT(read, 1500);

  // Read to its end: the session stays for the next walk.
  auto whole = Walk("SELECT g FROM generate_series(1, 5000) g", kMany);
  EXPECT_EQ(Rows(*whole, st).size(), 5000u);
  EXPECT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(Sessions(), "1");
  EXPECT_EQ(Ask("SELECT 8"), "8");
  EXPECT_FALSE(conn_->InTransaction());
}

TEST_F(PgCopiedWalks, AWalkTheSecondSessionCannotTakeIsReadThroughTheCursor) {
  Status st;
  // One already streaming there: the second walk, nested, reads through a cursor.
  auto outer = Walk("SELECT g FROM generate_series(1, 3000) g", kMany);
  ASSERT_TRUE(outer->Step(st)) << st.message;
  auto inner = Walk("SELECT g FROM generate_series(1, 2000) g", kMany);
  std::vector<std::string> inner_rows = Rows(*inner, st);
  EXPECT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(inner_rows.size(), 2000u);
  int n = 1;
  while (outer->Step(st)) ++n;
  EXPECT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(n, 3000);

  // A bound value of bytes, which no literal carries.
  auto bytes = Walk("SELECT length(?1::bytea) FROM generate_series(1, 3) g", kMany);
  bytes->Bind(1, Cell{ColumnKind::Blob, 0, 0, std::string("\0\1", 2)});
  EXPECT_EQ(Rows(*bytes, st), std::vector<std::string>(3, "1:2:0:2|"));
  EXPECT_TRUE(st.ok()) << st.message;

  // A query the server refuses: the cursor says why.
  auto refused = Walk("SELECT no_such_column FROM generate_series(1, 3) g", kMany);
  EXPECT_TRUE(Rows(*refused, st).empty());
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("no_such_column"), std::string::npos) << st.message;
  EXPECT_EQ(Ask("SELECT 9"), "9");
}

}  // namespace
}  // namespace tv::data::pg
