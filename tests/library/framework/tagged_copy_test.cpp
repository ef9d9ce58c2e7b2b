// The tagged-document copy over a real tag file: rows per user, the yields,
// the in-memory set emptied or kept, and the filters the process walks by.
#include "library/framework/tagged_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "platform/classlib/view_manager.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

class TaggedCopyTest : public tv::testing::LibraryDemoTest {
 protected:
  TaggedCopyTest()
      : LibraryDemoTest(
            {.prefix = "frame_tags", .open_database = false, .configure = false, .tag_sets = {4, 8}}) {}
  void SetUp() override {
    LibraryDemoTest::SetUp();
    dict::GLO::NONTHREADED.LoginUserNo = 17;
  }
};

TEST_F(TaggedCopyTest, CopiesEveryIdYieldingEveryTenthRow) {
  for (int id = 1; id <= 25; ++id) dict::SetTag_PtrM(4, id);
  ui::Session session;
  ui::Session::Scope scope(session);
  classlib::ViewManager process;
  auto rule = tagset::FindTaggedCopy("PrintAcknowledgements");
  ASSERT_TRUE(rule);
  EXPECT_EQ(tagset::CopyTaggedDocuments(*rule, process), 25);
  EXPECT_EQ(session.Yields(), 2);
  EXPECT_EQ(dict::CNTTAG_(4), 25);
  EXPECT_EQ(dict::CNTTAG_PTRM(4), 0);  // this procedure empties its in-memory set
  EXPECT_EQ(process.GetFilter("2 TagRange"),
            "TF_:Usr=" + std::to_string(dict::ST::GETTAGUSR()) + " AND TF_:Tbl=4");
  EXPECT_EQ(process.GetFilter("5 TagOrphan"), "ORD:OrderID=TF_:Ptr");

  // Another user sees none of these rows; a second copy replaces them.
  dict::GLO::NONTHREADED.LoginUserNo = 18;
  EXPECT_EQ(dict::CNTTAG_(4), 0);
  dict::GLO::NONTHREADED.LoginUserNo = 17;
  dict::SetTag_PtrM(4, 3);
  EXPECT_EQ(tagset::CopyTaggedDocuments(*rule, process), 1);
  EXPECT_EQ(dict::CNTTAG_(4), 1);
  tagset::ReleaseTaggedDocuments(*rule);
  EXPECT_EQ(dict::CNTTAG_(4), 0);
}

TEST_F(TaggedCopyTest, DispatcherKeepsItsMemorySetAndWalksItsOwnDiskSet) {
  dict::SetTag_PtrM(8, 5);
  dict::SetTag_PtrM(8, 9);
  classlib::ViewManager process;
  auto rule = tagset::FindTaggedCopy("OutputInvoices");
  ASSERT_TRUE(rule);
  EXPECT_EQ(tagset::CopyTaggedDocuments(*rule, process), 2);
  EXPECT_EQ(dict::CNTTAG_(91), 2);
  EXPECT_EQ(dict::CNTTAG_(8), 0);
  EXPECT_EQ(dict::CNTTAG_PTRM(8), 2);
  tagset::ReleaseTaggedDocuments(*rule);
  EXPECT_EQ(dict::CNTTAG_(91), 0);
}

TEST_F(TaggedCopyTest, ProceduresThatKeepTheirRowsKeepThem) {
  dict::SetTag_PtrM(4, 1);
  classlib::ViewManager process;
  auto rule = tagset::FindTaggedCopy("PrintJobLabels");
  ASSERT_TRUE(rule);
  tagset::CopyTaggedDocuments(*rule, process);
  tagset::ReleaseTaggedDocuments(*rule);
  EXPECT_EQ(dict::CNTTAG_(4), 1);
}

// A document run copies only the tagged ids that qualify and leaves the
// in-memory set for itself to empty once it started; the yields count every
// tagged id, copied or not, since each costs a fetch.
TEST_F(TaggedCopyTest, ARunCopiesOnlyWhatQualifiesAndKeepsItsTags) {
  for (int id = 1; id <= 20; ++id) dict::SetTag_PtrM(4, id);
  ui::Session session;
  ui::Session::Scope scope(session);
  auto rule = tagset::FindTaggedCopy("PrintAcknowledgements");
  ASSERT_TRUE(rule);
  ASSERT_TRUE(rule->empty_memory_set);
  tagset::TagCopyRun run;
  run.qualifies = [](std::int32_t id) { return id % 4 == 0; };
  run.run_empties_memory_set = true;
  EXPECT_EQ(tagset::CopyTaggedIds(*rule, run), std::optional<std::int32_t>(5));
  EXPECT_EQ(dict::CNTTAG_(4), 5);
  EXPECT_EQ(dict::CNTTAG_PTRM(4), 20);
  EXPECT_EQ(session.Yields(), 2);

  // Without the run's own untagging the rule empties the set.
  run.run_empties_memory_set = false;
  EXPECT_EQ(tagset::CopyTaggedIds(*rule, run), std::optional<std::int32_t>(5));
  EXPECT_EQ(dict::CNTTAG_(4), 5);
  EXPECT_EQ(dict::CNTTAG_PTRM(4), 0);
  tagset::ReleaseTaggedDocuments(*rule);
}

// The commits the thread's database makes while `body` runs.
int CommitsDuring(const std::function<void()>& body) {
  data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) return -1;
  int commits = 0;
  sqlite3_commit_hook(
      db->handle(),
      [](void* n) {
        ++*static_cast<int*>(n);
        return 0;
      },
      &commits);
  body();
  sqlite3_commit_hook(db->handle(), nullptr, nullptr);
  return commits;
}

// The old rows go and the whole selection comes in as one commit, not one a
// row; inside a transaction the caller opened, the copy commits nothing of
// the caller's and its rows stand or fall with the caller's.
TEST_F(TaggedCopyTest, TheSelectionIsCopiedInOneTransaction) {
  ui::Session session;
  ui::Session::Scope scope(session);
  classlib::ViewManager process;
  auto rule = tagset::FindTaggedCopy("PrintAcknowledgements");
  ASSERT_TRUE(rule);
  dict::Relate::TAGFILE_.Open();
  for (int id = 1; id <= 300; ++id) dict::SetTag_PtrM(4, id);
  std::int32_t copied = 0;
  EXPECT_EQ(CommitsDuring([&] { copied = tagset::CopyTaggedDocuments(*rule, process); }), 1);
  EXPECT_EQ(copied, 300);
  EXPECT_EQ(dict::CNTTAG_(4), 300);
  EXPECT_EQ(session.Yields(), 30);  // the other windows still run meanwhile

  for (int id = 1; id <= 5; ++id) dict::SetTag_PtrM(4, id);
  classlib::FileManager* tags = &dict::Access::TAGFILE_;
  ASSERT_EQ(classlib::Logout(std::chrono::seconds(1), {tags}), 0);
  EXPECT_EQ(CommitsDuring([&] { copied = tagset::CopyTaggedDocuments(*rule, process); }), 0);
  EXPECT_EQ(copied, 5);
  EXPECT_TRUE(classlib::InTransaction());
  ASSERT_EQ(classlib::Rollback(), 0);
  EXPECT_EQ(dict::CNTTAG_(4), 300);  // the caller's rollback took the copy with it
  tagset::ReleaseTaggedDocuments(*rule);
  dict::Relate::TAGFILE_.Close();
}

}  // namespace
}  // namespace tv::lib
