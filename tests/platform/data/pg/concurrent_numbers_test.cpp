// The numbers the library assigns, taken by several workstations at once:
// each writer here has a connection of its own (a thread's), on the database
// file and on the server, and every row goes in under a number of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "modules/dictionary/webtask.h"
#include "platform/classlib/file_manager.h"
#include "platform/data/database.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "platform/designer/store.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

namespace dict = tv::dictionary;
using testing::Cluster;

constexpr int kWriters = 4;

class ConcurrentNumbers : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    Status st;
    if (server()) {
      TV_NEED_CLUSTER();
      setting_ = Cluster::FreshDatabase("concurrent_numbers");
    } else {
      file_ = std::filesystem::temp_directory_path() /
              ("concurrent_numbers_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".db");
      setting_ = file_.string();
    }
    auto db = Connect(Database::Mode::Create);
    ASSERT_TRUE(db);
    auto s = dict::SchemaOf(static_cast<std::size_t>(dict::FindFile("WEBTASK")));
    ASSERT_TRUE(db->EnsureTable(*s).ok());
    dict::SetDatabasePath(setting_);
  }
  void TearDown() override {
    dict::CloseThreadDatabase();
    dict::SetDatabasePath({});
    if (!file_.empty()) {
      std::error_code ec;
      for (const char* tail : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file_.string() + tail, ec);
    }
  }
  bool server() const { return GetParam(); }
  std::unique_ptr<Database> Connect(Database::Mode mode) const {
    Status st;
    auto db = Database::OpenSetting(setting_, mode, st);
    EXPECT_TRUE(db) << st.message;
    return db;
  }
  // Runs `write` on each writer's thread at once, `rounds` times each.
  static void AllAtOnce(int rounds, const std::function<void(int writer, int round)>& write) {
    std::atomic<int> ready{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        ++ready;
        while (ready < kWriters) std::this_thread::yield();
        for (int r = 0; r < rounds; ++r) write(w, r);
        dict::CloseThreadDatabase();
      });
    for (auto& t : writers) t.join();
  }

  std::string setting_;
  std::filesystem::path file_;
};

// The web-portal task primes its number before it inserts: the insert takes
// it again under its lock, so no task is refused as a duplicate.
TEST_P(ConcurrentNumbers, WebTasksWrittenAtOnceAreAllRecorded) {
  constexpr int kRounds = 60;
  std::atomic<int> failed{0};
  std::string first_failure;
  std::mutex m;
  AllAtOnce(kRounds, [&](int w, int r) {
    dict::WebTaskGroup task;
    task.TASKTYPE = "Invoice";
    task.RECORDID = w * 1000 + r;
    std::string why;
    if (!dict::WEBTASK(task, &why)) {
      std::lock_guard<std::mutex> lock(m);
      if (failed++ == 0) first_failure = why;
    }
  });
  EXPECT_EQ(failed, 0) << first_failure;
  auto db = Connect(Database::Mode::OpenExisting);
  ASSERT_TRUE(db);
  Status st;
  auto q = db->Prepare("SELECT count(*), count(DISTINCT TaskID), count(DISTINCT RecordID) FROM WEBTASK", st);
  ASSERT_TRUE(q) << st.message;
  ASSERT_TRUE(q->Step(st)) << st.message;
  EXPECT_EQ(q->Int(0), kWriters * kRounds);
  EXPECT_EQ(q->Int(1), kWriters * kRounds);
  EXPECT_EQ(q->Int(2), kWriters * kRounds);
  q->Reset();
}

// A design saved under a new number by several workstations at once.
TEST_P(ConcurrentNumbers, DesignsSavedAtOnceTakeNumbersOfTheirOwn) {
  constexpr int kRounds = 8;
  {
    auto db = Connect(Database::Mode::Create);
    ASSERT_TRUE(db);
    ASSERT_TRUE(designer::EnsureDesignTables(*db).ok());
  }
  std::atomic<int> failed{0};
  std::string first_failure;
  std::mutex m;
  std::vector<std::set<int>> numbers(kWriters);
  AllAtOnce(kRounds, [&](int w, int r) {
    Status st;
    auto db = Database::OpenSetting(setting_, Database::Mode::OpenExisting, st);
    if (db) {
      designer::Design d;
      d.type_name = "Labour list";
      d.name = "Design " + std::to_string(w) + "." + std::to_string(r);
      designer::Control c;
      c.use = "LBR:Code";
      d.controls.push_back(c);
      designer::SaveOptions o;
      o.create_type = true;
      int number = 0;
      st = designer::SaveDesign(*db, d, o, &number);
      if (st.ok()) numbers[static_cast<std::size_t>(w)].insert(number);
    }
    if (!st.ok()) {
      std::lock_guard<std::mutex> lock(m);
      if (failed++ == 0) first_failure = st.message;
    }
  });
  EXPECT_EQ(failed, 0) << first_failure;
  std::set<int> all;
  for (const auto& n : numbers) all.insert(n.begin(), n.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kWriters * kRounds));
  auto db = Connect(Database::Mode::OpenExisting);
  ASSERT_TRUE(db);
  Status st;
  auto q = db->Prepare("SELECT count(*), count(DISTINCT DesignNumber) FROM R_DESIGN", st);
  ASSERT_TRUE(q) << st.message;
  ASSERT_TRUE(q->Step(st)) << st.message;
  EXPECT_EQ(q->Int(0), kWriters * kRounds);
  EXPECT_EQ(q->Int(1), kWriters * kRounds);
  q->Reset();
  auto t = db->Prepare("SELECT count(*) FROM R_TYPES", st);
  ASSERT_TRUE(t) << st.message;
  ASSERT_TRUE(t->Step(st)) << st.message;
  EXPECT_EQ(t->Int(0), 1) << "one type, made by the first writer";
  t->Reset();
}

// A report type the database lacks, installed by several workstations at
// once as their runs ask for it: one type and one design, and no run refused
// for finding the type another made a moment before.
TEST_P(ConcurrentNumbers, ATypeInstalledAtOnceIsMadeOnce) {
  {
    auto db = Connect(Database::Mode::Create);
    ASSERT_TRUE(db);
    ASSERT_TRUE(designer::EnsureDesignTables(*db).ok());
  }
  std::vector<std::string> texts;
  for (const char* type : {"Labour list", "Machine list"}) {
    designer::Design d;
    d.type_name = type;
    d.name = "Standard";
    designer::Control c;
    c.use = "LBR:Code";
    d.controls.push_back(c);
    texts.push_back(designer::DesignText(d));
  }
  const designer::DesignFile files[] = {{"labour_list.json", texts[0]}, {"machine_list.json", texts[1]}};
  std::atomic<int> failed{0}, installed{0};
  std::string first_failure;
  std::mutex m;
  AllAtOnce(2, [&](int, int) {
    Status st;
    auto db = Database::OpenSetting(setting_, Database::Mode::OpenExisting, st);
    int count = 0;
    if (db) st = designer::InstallTypeDesigns(*db, files, "labour LIST", &count);
    installed += count;
    if (!st.ok()) {
      std::lock_guard<std::mutex> lock(m);
      if (failed++ == 0) first_failure = st.message;
    }
  });
  EXPECT_EQ(failed, 0) << first_failure;
  EXPECT_EQ(installed, 1);
  auto db = Connect(Database::Mode::OpenExisting);
  ASSERT_TRUE(db);
  Status st;
  auto q = db->Prepare(
      "SELECT (SELECT count(*) FROM R_TYPES), (SELECT count(*) FROM R_DESIGN), (SELECT count(*) FROM "
      "R_STDDES),"
      " (SELECT count(*) FROM R_TYPES WHERE TypeName = 'Labour list')",
      st);
  ASSERT_TRUE(q) << st.message;
  ASSERT_TRUE(q->Step(st)) << st.message;
  EXPECT_EQ(q->Int(0), 1);
  EXPECT_EQ(q->Int(1), 1);
  EXPECT_EQ(q->Int(2), 1);
  EXPECT_EQ(q->Int(3), 1);
  q->Reset();
}

// A run's tagged selection goes into the tag file in a few statements: rows
// past one statement's share, from several workstations at once and beside
// single tags, each under a number of its own, in the order given.
TEST_P(ConcurrentNumbers, TaggedSelectionsWrittenAtOnceTakeNumbersOfTheirOwn) {
  constexpr int kRounds = 3;
  constexpr int kIds = 1100;  // more rows than one statement takes
  {
    auto db = Connect(Database::Mode::Create);
    ASSERT_TRUE(db);
    auto s = dict::SchemaOf(static_cast<std::size_t>(dict::FindFile("TAGFILE_")));
    ASSERT_TRUE(db->EnsureTable(*s).ok());
  }
  std::atomic<int> failed{0};
  std::string first_failure;
  std::mutex m;
  AllAtOnce(kRounds, [&](int w, int r) {
    // Given falling, so that the numbers' order is not the ids' own.
    std::vector<std::int32_t> ids;
    for (int i = kIds; i >= 1; --i) ids.push_back(w * 100000 + r * 10000 + i);
    const bool many = dict::SetTags_(100 + w, ids, "x");
    const bool one = dict::SetTag_(100 + w, w * 100000 + r * 10000 + 9999, 0, "y");
    if (!many || !one) {
      std::lock_guard<std::mutex> lock(m);
      if (failed++ == 0) first_failure = dict::TagError();
    }
  });
  EXPECT_EQ(failed, 0) << first_failure;
  auto db = Connect(Database::Mode::OpenExisting);
  ASSERT_TRUE(db);
  Status st;
  auto q = db->Prepare("SELECT count(*), count(DISTINCT TagID), min(TagID) FROM TAGFILE_", st);
  ASSERT_TRUE(q) << st.message;
  ASSERT_TRUE(q->Step(st)) << st.message;
  EXPECT_EQ(q->Int(0), kWriters * kRounds * (kIds + 1));
  EXPECT_EQ(q->Int(1), kWriters * kRounds * (kIds + 1));
  EXPECT_EQ(q->Int(2), 1);
  q->Reset();
  // Each writer's rows by their numbers: each round's selection as given, then its single tag.
  for (int w = 0; w < kWriters; ++w) {
    auto rows = db->Prepare("SELECT Ptr, Text FROM TAGFILE_ WHERE Tbl = ?1 ORDER BY TagID", st);
    ASSERT_TRUE(rows) << st.message;
    rows->BindInt(1, 100 + w);
    std::vector<std::int64_t> got;
    std::string texts;
    while (rows->Step(st)) {
      got.push_back(rows->Int(0));
      const std::string text = rows->Keep(1).s;
      texts += text.empty() ? '?' : text[0];
    }
    ASSERT_TRUE(st.ok()) << st.message;
    std::vector<std::int64_t> want;
    std::string want_texts;
    for (int r = 0; r < kRounds; ++r) {
      for (int i = kIds; i >= 1; --i) want.push_back(w * 100000 + r * 10000 + i);
      want.push_back(w * 100000 + r * 10000 + 9999);
      want_texts += std::string(kIds, 'x') + "y";
    }
    EXPECT_TRUE(got == want) << "writer " << w << ": " << got.size() << " rows";
    EXPECT_EQ(texts, want_texts) << "writer " << w;
  }
}

// Inside one transaction a file takes the number after its last insert
// without asking again while only other tables were written since; a write
// to its own table by another file meanwhile makes it ask.
TEST_P(ConcurrentNumbers, ANumberCarriedPastOtherTablesWritesIsTakenAgainAfterItsOwnTablesWrite) {
  std::shared_ptr<Database> db = Connect(Database::Mode::Create);
  ASSERT_TRUE(db);
  const auto& tasks = dict::SchemaOf(static_cast<std::size_t>(dict::FindFile("WEBTASK")));
  const auto& tags = dict::SchemaOf(static_cast<std::size_t>(dict::FindFile("TAGFILE_")));
  ASSERT_TRUE(db->EnsureTable(*tags).ok());
  std::vector<std::byte> b1(tasks->size), b2(tasks->size), b3(tags->size);
  File one(tasks, b1), other(tasks, b2), tag(tags, b3);
  ASSERT_TRUE(one.Open(db).ok());
  ASSERT_TRUE(other.Open(db).ok());
  ASSERT_TRUE(tag.Open(db).ok());
  const int task_id = tasks->FindField("TaskID");
  const auto exchanges = [&] { return db->server() ? db->server()->Exchanges() : 0; };
  const auto insert = [&](File& f) {
    f.Clear();
    EXPECT_TRUE(f.Insert().ok());
    return f.Field(task_id).Get().ToLong();
  };
  ASSERT_TRUE(db->Begin(db->BusyTimeout()).ok());
  // The transaction's locks, as it begins, in the library's order.
  const std::string locked[] = {tags->table, tasks->table};
  ASSERT_TRUE(db->LockTables(locked).ok());
  EXPECT_EQ(insert(one), 1);
  tag.Clear();
  ASSERT_TRUE(tag.Insert().ok());
  const std::int64_t before = exchanges();
  EXPECT_EQ(insert(one), 2);
  if (db->IsServer()) {
    EXPECT_EQ(exchanges() - before, 1) << "the number after the last, taken without asking";
  }
  EXPECT_EQ(insert(other), 3);
  tag.Clear();
  ASSERT_TRUE(tag.Insert().ok());
  EXPECT_EQ(insert(one), 4) << "another file took the number this one would carry";
  ASSERT_TRUE(db->Commit().ok());
  Status st;
  auto q = db->Prepare("SELECT count(*), count(DISTINCT TaskID) FROM WEBTASK", st);
  ASSERT_TRUE(q) << st.message;
  ASSERT_TRUE(q->Step(st)) << st.message;
  EXPECT_EQ(q->Int(0), 4);
  EXPECT_EQ(q->Int(1), 4);
  q->Reset();
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, ConcurrentNumbers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("Server") : std::string("File");
                         });

}  // namespace
}  // namespace tv::data::pg
