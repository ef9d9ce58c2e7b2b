#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "demo_fixture.h"

namespace tv::dictionary {
namespace {

using testing::DemoDb;

TEST(MemoryTags, SetClearReverseAndWalk) {
  NEWTAG_PTRM(7);
  EXPECT_EQ(FstTag_PtrM(7), 0);
  EXPECT_EQ(CNTTAG_PTRM(7), 0);
  for (int id : {30, 10, 20}) SetTag_PtrM(7, id, 1, "");
  SetTag_PtrM(7, 10, 1, "");  // twice is once
  EXPECT_EQ(CNTTAG_PTRM(7), 3);
  RvsTag_PtrM(7, 20, 1, "");
  RvsTag_PtrM(7, 40, 1, "");
  ClrTag_PtrM(7, 30);
  EXPECT_EQ(GetTag_PtrM(7, 10), 1);
  EXPECT_EQ(GetTag_PtrM(7, 20), 0);
  EXPECT_EQ(GetTag_PtrM(7, 30), 0);
  EXPECT_EQ(GetTag_PtrM(8, 10), 0);  // sets are apart
  std::vector<int> walked;
  for (int id = FstTag_PtrM(7); id != 0; id = NXTTAG_PTRM(7)) walked.push_back(id);
  EXPECT_EQ(walked, (std::vector<int>{10, 40}));
  NEWTAG_PTRM(7);
  EXPECT_EQ(CNTTAG_PTRM(7), 0);
  EXPECT_EQ(NXTTAG_PTRM(7), 0);
}

// The user's tags belong to the process: a report on another thread sees
// them, and threads tagging at once lose nothing.
TEST(MemoryTags, AreSharedByEveryThread) {
  NEWTAG_PTRM(7);
  SetTag_PtrM(7, 3, 1, "");
  std::vector<int> seen;
  std::thread reader([&] {
    for (int id = FstTag_PtrM(7); id != 0; id = NXTTAG_PTRM(7)) seen.push_back(id);
  });
  reader.join();
  EXPECT_EQ(seen, std::vector<int>{3});

  NEWTAG_PTRM(12);
  std::vector<std::thread> taggers;
  for (int t = 0; t < 4; ++t)
    taggers.emplace_back([t] {
      for (int i = 1; i <= 500; ++i) SetTag_PtrM(12, t * 1000 + i, 1, "");
    });
  for (auto& t : taggers) t.join();
  EXPECT_EQ(CNTTAG_PTRM(12), 2000);
  NEWTAG_PTRM(7);
  NEWTAG_PTRM(12);
}

TEST_F(DemoDb, CopyingTwentyFiveIdsLeavesTwentyFiveRowsInOrder) {
  GLO::NONTHREADED.LoginUserNo = 17;
  NEWTAG_PTRM(4);
  for (int id = 1; id <= 25; ++id) SetTag_PtrM(4, id * 3, 1, "");
  NEWTAG_(4);
  int copied = 0;
  for (int id = FstTag_PtrM(4); id != 0; id = NXTTAG_PTRM(4)) {
    SetTag_(4, id, 0, "x");
    ++copied;
  }
  EXPECT_EQ(copied, 25);
  EXPECT_EQ(CNTTAG_(4), 25);
  EXPECT_EQ(FstTag_(4), 3);
  // Copying again after NEWTAG_ does not double the rows.
  NEWTAG_(4);
  for (int id = FstTag_PtrM(4); id != 0; id = NXTTAG_PTRM(4)) SetTag_(4, id, 0, "");
  EXPECT_EQ(CNTTAG_(4), 25);
  NEWTAG_(4);
  EXPECT_EQ(CNTTAG_(4), 0);
  EXPECT_EQ(FstTag_(4), 0);
  GLO::NONTHREADED.LoginUserNo = 0;
}

TEST_F(DemoDb, OneUsersDiskSetIsInvisibleToAnother) {
  GLO::NONTHREADED.LoginUserNo = 1;
  NEWTAG_(3);
  SetTag_(3, 101, 0, "");
  SetTag_(3, 102, 0, "");
  GLO::NONTHREADED.LoginUserNo = 2;
  EXPECT_EQ(CNTTAG_(3), 0);
  EXPECT_EQ(FstTag_(3), 0);
  SetTag_(3, 101, 0, "");  // the same record tagged by another user
  EXPECT_EQ(CNTTAG_(3), 1);
  NEWTAG_(3);  // clears only user 2's rows
  GLO::NONTHREADED.LoginUserNo = 1;
  EXPECT_EQ(CNTTAG_(3), 2);
  EXPECT_EQ(FstTag_(3), 101);
  GLO::NONTHREADED.LoginUserNo = 0;
}

// A run that starts sweeps the claims of this user's runs that were killed.
// Claim numbers come free again, so while it sweeps another run may remove
// the same dead claim and claim that number for itself: the sweep must not
// then remove the live run's claim and rows (the two runs would share one key
// and print each other's documents). Here the other run does its part, from
// another connection, between the sweep's read and its removal.
TEST_F(DemoDb, AClaimSweepNeverRemovesARunThatClaimedMeanwhile) {
  GLO::NONTHREADED.LoginUserNo = 1;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  auto exec = [&](const std::string& sql) {
    return sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  auto text = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(other, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  };
  ASSERT_TRUE(exec("DELETE FROM TAGFILE_"));
  ASSERT_TRUE(exec("INSERT INTO TAGFILE_ (TagID, Usr, Tbl, Ptr, Text) VALUES (1, 1, -1, " +
                   std::to_string(gone) + ", '" + host + "'), (2, -1, 22, 7005, '')"));
  bool claimed_meanwhile = false;
  SetClaimSweepHook([&] {
    // The other run: the dead claim and its row go, and number 1 is its own.
    claimed_meanwhile = exec("BEGIN IMMEDIATE") && exec("DELETE FROM TAGFILE_ WHERE TagID IN (1, 2)") &&
                        exec("INSERT INTO TAGFILE_ (TagID, Usr, Tbl, Ptr, Text) VALUES (1, 1, -1, " +
                             std::to_string(::getpid()) + ", '" + host + "'), (2, -1, 22, 7001, '')") &&
                        exec("COMMIT");
    if (!claimed_meanwhile) exec("ROLLBACK");
  });
  sqlite3_busy_timeout(other, 0);  // a run holding the write lock is not waited for here
  {
    RunTagRows run;
    SetClaimSweepHook(nullptr);
    EXPECT_TRUE(run.Claimed());
    if (claimed_meanwhile) {
      EXPECT_NE(run.Key(), -1);
      EXPECT_EQ(text("SELECT group_concat(TagID || '/' || Usr || '/' || Tbl || '/' || Ptr) FROM TAGFILE_ "
                     "WHERE TagID IN (1, 2)"),
                "1/1/-1/" + std::to_string(::getpid()) + ",2/-1/22/7001");
    } else {
      // The sweep held the write lock: the dead claim and its row are gone,
      // and only this run's claim is left.
      EXPECT_EQ(text("SELECT COUNT(*) FROM TAGFILE_ WHERE Usr = -1 OR Ptr = " + std::to_string(gone)), "0");
      EXPECT_EQ(text("SELECT COUNT(*) FROM TAGFILE_"), "1");
    }
  }
  SetClaimSweepHook(nullptr);
  sqlite3_close(other);
  GLO::NONTHREADED.LoginUserNo = 0;
}

}  // namespace
}  // namespace tv::dictionary
