#include <gtest/gtest.h>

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
  NEWTAG_(3);              // clears only user 2's rows
  GLO::NONTHREADED.LoginUserNo = 1;
  EXPECT_EQ(CNTTAG_(3), 2);
  EXPECT_EQ(FstTag_(3), 101);
  GLO::NONTHREADED.LoginUserNo = 0;
}

}  // namespace
}  // namespace tv::dictionary
