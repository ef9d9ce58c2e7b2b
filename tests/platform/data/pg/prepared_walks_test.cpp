// Walks through cursors run again, nested, after a change of the schema and
// on a connection opened again after one was lost; and a statement kept by
// its user planned once and its plan reused.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/statement.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

class PgPreparedWalks : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_NEED_CLUSTER();
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t_walks_") + info->name();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url_ = Cluster::FreshDatabase(name);
    Status st;
    conn_ = Connection::Open(url_, st);
    ASSERT_TRUE(conn_) << st.message;
    ASSERT_TRUE(conn_->Exec("CREATE TABLE w (i BIGINT NOT NULL)").ok());
    ASSERT_TRUE(conn_->Exec("INSERT INTO w SELECT g FROM generate_series(1, 3000) g").ok());
  }

  // A whole walk as a report's scan runs it (through a cursor, in batches):
  // its rows' first column, after `at_row` (called at each row) has run.
  std::vector<std::int64_t> Walk(Connection& conn, const std::string& sql, std::int64_t after, Status& st,
                                 const std::function<void(int)>& at_row = {}) {
    auto stmt = PrepareStatement(conn, sql, st, true, true);
    std::vector<std::int64_t> out;
    if (!stmt) return out;
    stmt->BindInt(1, after);
    while (stmt->Step(st)) {
      out.push_back(stmt->Int(0));
      if (at_row) at_row(static_cast<int>(out.size()));
    }
    return out;
  }
  std::vector<std::int64_t> Walk(const std::string& sql, std::int64_t after, Status& st,
                                 const std::function<void(int)>& at_row = {}) {
    return Walk(*conn_, sql, after, st, at_row);
  }

  std::string Ask(Connection& conn, const std::string& sql) {
    Result r;
    Status st = conn.Query(sql, {}, r);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() && r.Rows() > 0 ? std::string(r.Text(0, 0)) : std::string();
  }
  // The cursors and the statements the server holds for the connection,
  // once a command has freed what was let go.
  std::string Held(Connection& conn) {
    return Ask(conn,
               "SELECT (SELECT count(*) FROM pg_cursors WHERE name <> '') || ' ' || "
               "(SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'tv_%' "
               "AND name NOT IN ('tv_catalogue', 'tv_catalogues'))");
  }

  static constexpr const char* kWalk = "SELECT i FROM w WHERE i > ?1 ORDER BY i";
  std::string url_;
  std::unique_ptr<Connection> conn_;
};

void ExpectRun(const std::vector<std::int64_t>& rows, std::int64_t after, const char* what) {
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(3000 - after)) << what;
  for (std::size_t k = 0; k < rows.size(); ++k)
    ASSERT_EQ(rows[k], after + 1 + static_cast<std::int64_t>(k)) << what << " row " << k;
}

// The same walk run again and again (each with its own values) reads what
// it read before, and leaves no cursor or statement behind.
TEST_F(PgPreparedWalks, AWalkRunAgainReadsItsRowsAndLeavesNothingHeld) {
  for (std::int64_t after : {0, 100, 2999, 1500, 0}) {
    Status st;
    ExpectRun(Walk(kWalk, after, st), after, "a walk run again");
    ASSERT_TRUE(st.ok()) << st.message;
  }
  EXPECT_EQ(Held(*conn_), "0 0");
}

// A walk of the same statement inside another (a per-row walk of the file
// being walked) gets a cursor of its own: neither walk loses its rows.
TEST_F(PgPreparedWalks, AWalkNestedInAWalkOfTheSameStatementKeepsBothWalksRows) {
  Status st, inner_st;
  std::vector<std::vector<std::int64_t>> inner;
  const auto outer = Walk(kWalk, 0, st, [&](int row) {
    if (row == 1 || row == 1500 || row == 2999) inner.push_back(Walk(kWalk, 2000, inner_st));
  });
  ASSERT_TRUE(st.ok()) << st.message;
  ASSERT_TRUE(inner_st.ok()) << inner_st.message;
  ExpectRun(outer, 0, "the outer walk");
  ASSERT_EQ(inner.size(), 3u);
  for (const auto& rows : inner) ExpectRun(rows, 2000, "an inner walk");
  ExpectRun(Walk(kWalk, 10, st), 10, "a walk after both");
  EXPECT_EQ(Held(*conn_), "0 0");
}

// A walk open across a change of the schema reads its rows to the end, and a
// walk after it reads the table as it is now.
TEST_F(PgPreparedWalks, AWalkAfterAChangeOfTheSchemaSeesIt) {
  const std::string all = "SELECT * FROM w WHERE i > ?1 ORDER BY i";
  Status st;
  ASSERT_EQ(Walk(all, 0, st).size(), 3000u);
  // The change made while a walk of another statement is open.
  bool changed = false;
  const auto rows = Walk(kWalk, 0, st, [&](int row) {
    if (row != 10) return;
    changed = conn_->Exec("ALTER TABLE w ADD COLUMN j BIGINT NOT NULL DEFAULT 7").ok();
  });
  ASSERT_TRUE(changed);
  ASSERT_TRUE(st.ok()) << st.message;
  ExpectRun(rows, 0, "the walk open across the change");
  EXPECT_EQ(Held(*conn_), "0 0");
  auto stmt = PrepareStatement(*conn_, all, st, true, true);
  stmt->BindInt(1, 2990);
  ASSERT_TRUE(stmt->Step(st)) << st.message;
  ASSERT_EQ(stmt->Columns(), 2);
  EXPECT_EQ(stmt->Int(0), 2991);
  EXPECT_EQ(stmt->Int(1), 7);
}

// A connection lost ends its walk with one line that says so; the
// connection opened in its place walks as the first did.
TEST_F(PgPreparedWalks, AWalkOnAConnectionOpenedAgainAfterOneWasLostReadsItsRows) {
  Status st;
  ExpectRun(Walk(kWalk, 0, st), 0, "before the loss");
  ASSERT_TRUE(st.ok()) << st.message;
  auto killer = Connection::Open(url_, st);
  ASSERT_TRUE(killer) << st.message;
  Ask(*killer,
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() "
      "AND pid <> pg_backend_pid()");
  Walk(kWalk, 0, st);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("lost"), std::string::npos) << st.message;
  auto again = Connection::Open(url_, st);
  ASSERT_TRUE(again) << st.message;
  for (std::int64_t after : {5, 6}) {
    ExpectRun(Walk(*again, kWalk, after, st), after, "after the loss");
    ASSERT_TRUE(st.ok()) << st.message;
  }
  EXPECT_EQ(Held(*again), "0 0");
}

// A kept statement run again for each row (a key walk's batch, its limit a
// parameter) is planned once: every run after the first takes the same plan.
TEST_F(PgPreparedWalks, AKeptStatementRunAgainReusesItsPlan) {
  const std::string sql = "SELECT i FROM w WHERE i >= $1 ORDER BY i LIMIT $2";
  std::string name;
  for (int k = 0; k < 12; ++k) {
    const std::string from = std::to_string(1 + 200 * k), limit = k % 2 ? "16" : "1000";
    const char* values[] = {from.c_str(), limit.c_str()};
    const int lengths[] = {static_cast<int>(from.size()), static_cast<int>(limit.size())};
    const int formats[] = {0, 0};
    Result r;
    Status st = conn_->RunKept(sql, name, 2, values, lengths, formats, r);
    ASSERT_TRUE(st.ok()) << st.message;
    ASSERT_EQ(r.Rows(), std::min(std::stoi(limit), 3000 - 200 * k));
    EXPECT_EQ(r.Text(0, 0), from);
  }
  ASSERT_FALSE(name.empty());
  Result plans;
  const Param p{name};
  ASSERT_TRUE(conn_
                  ->Query("SELECT generic_plans, custom_plans FROM pg_prepared_statements WHERE name = $1",
                          {&p, 1}, plans)
                  .ok());
  ASSERT_EQ(plans.Rows(), 1);
  EXPECT_EQ(plans.Text(0, 0), "12");
  EXPECT_EQ(plans.Text(0, 1), "0");
}

}  // namespace
}  // namespace tv::data::pg
