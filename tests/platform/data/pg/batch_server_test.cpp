// Writes of a report on a database server: the server's SQL driver reports
// itself as one, so the reports' batched transactions stay idle and every
// write is a transaction of the server of its own, seen by other hosts at
// once; a transaction a procedure opens itself (a tag copy) still commits or
// rolls back as a whole, and a run's own batch asks for one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library/framework/batch_transaction.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

namespace dict = tv::dictionary;
using testing::Cluster;

class PgWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_NEED_CLUSTER();
    const std::string url = Cluster::FreshDatabase("batch_writes");
    Status st;
    std::shared_ptr<Database> db = Database::Connect(url, Database::Mode::Create, st);
    ASSERT_TRUE(db) << st.message;
    for (const char* name : {"LABOUR", "DEPT", "TAGFILE_"}) {
      auto s = dict::SchemaOf(static_cast<std::size_t>(dict::FindFile(name)));
      ASSERT_TRUE(db->EnsureTable(*s).ok()) << name;
    }
    dict::SetDatabasePath(url);
  }
  void TearDown() override {
    dict::CloseThreadDatabase();
    dict::SetDatabasePath({});
  }
  // The labour items another host sees.
  static std::int64_t SeenElsewhere() {
    std::int64_t n = -1;
    std::thread t([&] {
      dict::Access::LABOUR.Open();
      n = dict::Access::LABOUR.Records();
      dict::Access::LABOUR.Close();
      dict::CloseThreadDatabase();
    });
    t.join();
    return n;
  }
  static std::int64_t SeenTagsElsewhere() {
    std::int64_t n = -1;
    std::thread t([&] {
      dict::Access::TAGFILE_.Open();
      n = dict::Access::TAGFILE_.Records();
      dict::Access::TAGFILE_.Close();
      dict::CloseThreadDatabase();
    });
    t.join();
    return n;
  }
  static void Add(int i) {
    dict::Access::LABOUR.Clear();
    dict::LBR.LabourID = 5000 + i;
    dict::LBR.Code = "T" + std::to_string(i);
    ASSERT_EQ(dict::Access::LABOUR.Insert(), 0) << i << ": " << dict::Access::LABOUR.LastErrorText();
  }
};

TEST_F(PgWrites, TheBatchStaysIdleAndEachWriteIsTheServersTransaction) {
  ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
  ASSERT_EQ(dict::Relate::DEPT.Open(), 0);
  EXPECT_EQ(dict::Access::LABOUR.DriverProperty(29508), "1");
  lib::BatchTransaction batch({"LABOUR", "DEPT"}, "PrintLabourEnquiry", nullptr);
  batch.Init();
  EXPECT_TRUE(batch.Idle());
  const auto flag = dict::Relate::DEPT.Flag();
  batch.Begin();
  EXPECT_FALSE(batch.Open());
  EXPECT_FALSE(classlib::InTransaction());
  for (int i = 1; i <= 520; ++i) {
    Add(i);
    batch.Printed();
    if (i == 3 || i == 501) {
      EXPECT_EQ(SeenElsewhere(), i) << "written at once";
    }
  }
  batch.BeforePreview();
  batch.Kill();
  EXPECT_EQ(batch.Starts(), 0);
  EXPECT_EQ(batch.Commits(), 0);
  EXPECT_FALSE(batch.Failed());
  EXPECT_EQ(dict::Relate::DEPT.Flag(), flag);
  EXPECT_EQ(SeenElsewhere(), 520);
  dict::Relate::DEPT.Close();
  dict::Relate::LABOUR.Close();
}

TEST_F(PgWrites, AProceduresOwnTransactionCommitsOrRollsBackAsAWhole) {
  ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
  ASSERT_EQ(classlib::Logout(std::chrono::seconds(1), {&dict::Access::LABOUR}), 0);
  for (int i = 1; i <= 5; ++i) Add(i);
  EXPECT_EQ(dict::Access::LABOUR.Records(), 5);
  EXPECT_EQ(SeenElsewhere(), 0) << "nothing before the commit";
  ASSERT_EQ(classlib::Commit(), 0);
  EXPECT_EQ(SeenElsewhere(), 5);
  ASSERT_EQ(classlib::Logout(std::chrono::seconds(1), {&dict::Access::LABOUR}), 0);
  for (int i = 6; i <= 9; ++i) Add(i);
  ASSERT_EQ(classlib::Rollback(), 0);
  EXPECT_EQ(dict::Access::LABOUR.Records(), 5);
  EXPECT_EQ(SeenElsewhere(), 5);
  dict::Relate::LABOUR.Close();
}

// A batch of a run's own rows (its tag rows, its stamps) is one transaction
// on the server too. Inside it the numbering lock is taken once, and each
// row still gets the number a row-by-row insert would give it: after a row
// given its own number, or a row deleted, the next is asked of the table.
TEST_F(PgWrites, ARunsOwnBatchIsOneTransactionNumberedAsRowByRow) {
  ASSERT_EQ(dict::Relate::TAGFILE_.Open(), 0);
  auto& tags = dict::Access::TAGFILE_;
  lib::BatchTransaction batch({"TAGFILE_"}, "PrintInvoices", nullptr, 1000);
  batch.OnServerToo();
  batch.Init();
  batch.Begin();
  ASSERT_TRUE(batch.Open());
  struct Step {
    std::int32_t given;  // 0: numbered by the insert; -1: the last row deleted
    std::int32_t number;
  };
  const Step steps[] = {{0, 1}, {0, 2}, {0, 3}, {-1, 0}, {0, 3}, {10, 10}, {0, 11}, {0, 12}};
  for (const Step& step : steps) {
    if (step.given < 0) {
      ASSERT_EQ(tags.Delete(), 0) << tags.LastErrorText();
      continue;
    }
    tags.Clear();
    dict::TF_.TagID = step.given;
    dict::TF_.Usr = 7;
    dict::TF_.Ptr = step.number;
    ASSERT_EQ(tags.Insert(), 0) << tags.LastErrorText();
    EXPECT_EQ(+dict::TF_.TagID, step.number) << "given " << step.given;
  }
  EXPECT_EQ(SeenTagsElsewhere(), 0) << "nothing before the commit";
  batch.End();
  EXPECT_EQ(batch.Commits(), 1);
  EXPECT_EQ(SeenTagsElsewhere(), 6);
  dict::Relate::TAGFILE_.Close();
}

}  // namespace
}  // namespace tv::data::pg
