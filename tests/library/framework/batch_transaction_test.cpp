// Batched transactions over the demo database: a run of 1,250 printed
// records that each wrote a row commits after records 500 and 1,000 and once
// more before the preview, and another connection sees each batch only once
// it is committed.
#include "library/framework/batch_transaction.h"

#include <gtest/gtest.h>

#include <thread>

#include "modules/dictionary/gen/records.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/file_manager.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

class BatchTransactionTest : public dict::testing::DemoDb {
 protected:
  // The labour items another connection sees.
  std::int64_t SeenElsewhere() {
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
};

TEST_F(BatchTransactionTest, CommitsEveryFiveHundredAndBeforeThePreview) {
  ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
  ASSERT_EQ(dict::Relate::DEPT.Open(), 0);
  const std::int64_t before = SeenElsewhere();
  BatchTransaction batch({"LABOUR", "DEPT"}, "PrintLabourEnquiry", nullptr);
  batch.Init();
  ASSERT_FALSE(batch.Idle());
  const auto flag = dict::Relate::DEPT.Flag();
  batch.Begin();
  EXPECT_TRUE(batch.Open());
  EXPECT_EQ(dict::Relate::DEPT.Flag(), 0);
  for (int i = 1; i <= 1250; ++i) {
    dict::Access::LABOUR.Clear();
    dict::LBR.LabourID = 5000 + i;
    dict::LBR.Code = "T" + std::to_string(i);
    ASSERT_EQ(dict::Access::LABOUR.Insert(), 0) << i;
    batch.Printed();
    if (i == 499) {
      EXPECT_EQ(SeenElsewhere(), before) << "nothing committed before record 500";
    }
    if (i == 500 || i == 1000) {
      EXPECT_EQ(batch.Commits(), i / 500);
      EXPECT_EQ(SeenElsewhere(), before + i);
      EXPECT_TRUE(batch.Open()) << "the next batch begins at once";
    }
  }
  EXPECT_EQ(batch.Commits(), 2);
  EXPECT_EQ(SeenElsewhere(), before + 1000);
  batch.BeforePreview();
  EXPECT_EQ(batch.Commits(), 3);
  EXPECT_EQ(batch.Starts(), 3);
  EXPECT_EQ(SeenElsewhere(), before + 1250);
  EXPECT_EQ(dict::Relate::DEPT.Flag(), flag);
  batch.Kill();  // nothing left to commit
  EXPECT_EQ(batch.Commits(), 3);
  EXPECT_FALSE(batch.Failed());
  dict::Relate::DEPT.Close();
  dict::Relate::LABOUR.Close();
}

TEST_F(BatchTransactionTest, AStartThatFailsLeavesTheRunWithoutATransaction) {
  ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
  // Another transaction holds the thread: the batch cannot start its own.
  ASSERT_EQ(classlib::Logout(std::chrono::seconds(1), {&dict::Access::LABOUR}), 0);
  BatchTransaction batch({"LABOUR"}, "PrintLabourEnquiry", nullptr);
  batch.Init();
  batch.Begin();
  EXPECT_FALSE(batch.Open());
  for (int i = 0; i < 600; ++i) batch.Printed();
  EXPECT_EQ(batch.Starts(), 0);
  EXPECT_FALSE(batch.Open());
  // The transaction that was there is still open: the batch did not end it.
  EXPECT_EQ(classlib::Rollback(), 0);
  dict::Relate::LABOUR.Close();
}

TEST_F(BatchTransactionTest, AFailedCommitIsReportedWithTheProcedure) {
  ASSERT_EQ(dict::Relate::LABOUR.Open(), 0);
  ErrorClass errors;
  BatchTransaction batch({"LABOUR"}, "PrintLabourEnquiry", &errors);
  batch.Init();
  batch.Begin();
  ASSERT_TRUE(batch.Open());
  // Something else ends the transaction under the batch: its commit fails.
  ASSERT_EQ(classlib::Rollback(), 0);
  batch.BeforePreview();
  EXPECT_TRUE(batch.Failed());
  EXPECT_EQ(batch.Commits(), 0);
  dict::Relate::LABOUR.Close();
}

}  // namespace
}  // namespace tv::lib
