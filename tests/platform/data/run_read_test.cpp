// A run's reads on the database file see it as it stood at the first of
// them: another program's commit between two of the run's statements (a
// document's header read, then its lines) is not half seen. The run's own
// write, or its own transaction, ends that; the next read sees what stands
// then. Outside a run each statement sees the file as it began.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "tests/platform/data/fixture.h"

namespace tv::data::testing {
namespace {

class RunRead : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = tmp_.Open();
    ASSERT_TRUE(run_);
    Status st;
    other_ = Database::Open(tmp_.path(), Database::Mode::OpenExisting, st);
    ASSERT_TRUE(other_) << st.message;
    for (const char* sql :
         {"CREATE TABLE head (id INTEGER, v TEXT)", "CREATE TABLE line (id INTEGER, v TEXT)",
          "INSERT INTO head VALUES (1, 'v0')", "INSERT INTO line VALUES (1, 'v0'), (2, 'v0'), (3, 'v0')"})
      ASSERT_TRUE(other_->Exec(sql).ok()) << sql;
  }
  // Another program's commit: both tables' rows at once.
  void Commit(const std::string& v) {
    ASSERT_TRUE(other_
                    ->Exec("BEGIN IMMEDIATE; UPDATE head SET v = '" + v + "'; UPDATE line SET v = '" + v +
                           "'; COMMIT")
                    .ok());
  }
  // What the run reads of a table: its rows' values, one statement.
  std::string Read(const char* table) {
    Status st;
    auto stmt = run_->Prepare(std::string("SELECT v FROM ") + table + " ORDER BY id", st);
    EXPECT_TRUE(stmt) << st.message;
    if (!stmt) return {};
    std::string values;
    while (stmt->Step(st)) values += std::string(stmt->Column(0).s) + " ";
    EXPECT_TRUE(st.ok()) << st.message;
    return values;
  }

  TempDb tmp_;
  std::shared_ptr<Database> run_, other_;
};

TEST_F(RunRead, AnotherProgramsCommitBetweenTwoReadsOfARunIsNotHalfSeen) {
  // Outside a run, the second read sees the commit.
  EXPECT_EQ(Read("head"), "v0 ");
  Commit("v1");
  EXPECT_EQ(Read("line"), "v1 v1 v1 ");

  run_->HoldRun(true);
  EXPECT_EQ(Read("head"), "v1 ");
  Commit("v2");
  EXPECT_EQ(Read("line"), "v1 v1 v1 ");
  EXPECT_EQ(Read("head"), "v1 ");
  EXPECT_FALSE(run_->InTransaction());

  // The run's own write ends its reads' snapshot; the next begins another.
  ASSERT_TRUE(run_->Exec("CREATE TABLE mark (i INTEGER)").ok());
  EXPECT_EQ(Read("head"), "v2 ");
  Commit("v3");
  EXPECT_EQ(Read("line"), "v2 v2 v2 ");

  // So does its own transaction, which writes what stands now.
  ASSERT_TRUE(run_->Begin(std::chrono::milliseconds(1000)).ok());
  EXPECT_TRUE(run_->InTransaction());
  EXPECT_EQ(Read("line"), "v3 v3 v3 ");
  ASSERT_TRUE(run_->Exec("UPDATE line SET v = 'run' WHERE id = 1").ok());
  ASSERT_TRUE(run_->Commit().ok());
  EXPECT_EQ(Read("line"), "run v3 v3 ");

  // The hold's end ends the snapshot: the file is read as it stands.
  EXPECT_EQ(Read("head"), "v3 ");
  Commit("v4");
  run_->HoldRun(false);
  EXPECT_EQ(Read("head"), "v4 ");
  Commit("v5");
  EXPECT_EQ(Read("line"), "v5 v5 v5 ");
}

}  // namespace
}  // namespace tv::data::testing
