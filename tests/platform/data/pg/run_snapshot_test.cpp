// A run's reads on a server see the database as it stood at the first of
// them: another user's commit between two of the run's statements (a
// document's header read, then its lines) is not half seen, neither by the
// run's session nor by its second one, which streams a walk of many rows.
// The run's own write ends the snapshot; the next read sees what stands then.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/data/driver.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/statement.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

class RunSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_NEED_CLUSTER();
    const std::string url = Cluster::FreshDatabase("run_snapshot");
    Status st;
    run_ = Connection::Open(url, st);
    ASSERT_TRUE(run_) << st.message;
    other_ = Connection::Open(url, st);
    ASSERT_TRUE(other_) << st.message;
    for (const char* sql : {"CREATE TABLE head (id int, v text)", "CREATE TABLE line (id int, v text)",
                            "INSERT INTO head VALUES (1, 'v0')",
                            "INSERT INTO line SELECT i, 'v0' FROM generate_series(1, 3) i"})
      ASSERT_TRUE(other_->Exec(sql).ok()) << sql;
  }
  // Another user's commit: both tables' rows at once.
  void Commit(const std::string& v) {
    ASSERT_TRUE(
        other_->Exec("BEGIN; UPDATE head SET v = '" + v + "'; UPDATE line SET v = '" + v + "'; COMMIT").ok());
  }
  // What the run reads of a table: its rows' values, one statement.
  std::string Read(const char* table, bool copied = false) {
    Status st;
    auto stmt =
        PrepareStatement(*run_, std::string("SELECT v FROM ") + table + " ORDER BY id", st, false, copied);
    EXPECT_TRUE(stmt) << st.message;
    if (!stmt) return {};
    if (copied) {
      // A walk of very many rows, which the second session streams.
      stmt->EveryRow(true);
      stmt->ExpectRows(1000000);
    }
    std::string values;
    bool apart = false;
    while (stmt->Step(st)) {
      apart = apart || stmt->StreamsApart();
      values += std::string(stmt->Column(0).s) + " ";
    }
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(apart, copied);
    return values;
  }
  std::unique_ptr<Connection> run_, other_;
};

TEST_F(RunSnapshot, ARunsReadsSeeOneStateUntilItWrites) {
  run_->HoldSnapshot(true);
  EXPECT_EQ(Read("head"), "v0 ");
  Commit("v1");
  EXPECT_EQ(Read("line"), "v0 v0 v0 ");
  EXPECT_EQ(Read("line", true), "v0 v0 v0 ");
  // The run writes: what it reads next is what stands then.
  ASSERT_TRUE(run_->Exec("UPDATE head SET id = 1").ok());
  EXPECT_EQ(Read("line"), "v1 v1 v1 ");
  Commit("v2");
  EXPECT_EQ(Read("head"), "v1 ");
  run_->HoldSnapshot(false);
  // Outside a run each statement sees the last commit.
  EXPECT_EQ(Read("head"), "v2 ");
  Commit("v3");
  EXPECT_EQ(Read("line"), "v3 v3 v3 ");
}

}  // namespace
}  // namespace tv::data::pg
