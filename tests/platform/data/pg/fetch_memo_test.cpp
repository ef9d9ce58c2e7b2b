// The fetch memo a run holds on a server: a fetch by key it made before is
// answered without the server, with the bytes the server's answer gave, and
// never once the connection may have changed the row (a file's write, raw
// SQL, a rollback); a window of fetches asked at once answers each of them.
#include "platform/data/fetch_memo.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/database.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

constexpr const char* kTownJson = R"({
  "file": "TOWN", "prefix": "TWN", "alias_of": null, "layout": "given", "size": 29,
  "fields": [
    {"name": "Name", "type": "CSTRING", "offset": 0, "size": 21},
    {"name": "Pop", "type": "LONG", "offset": 21, "size": 4},
    {"name": "Id", "type": "LONG", "offset": 25, "size": 4}
  ],
  "keys": [
    {"name": "NameKey", "components": [{"field": "Name"}], "unique": true, "primary": true},
    {"name": "IdKey", "components": [{"field": "Id"}], "unique": true}
  ]
})";

class FetchMemoTest : public ::testing::Test {
 public:
  void SetUp() override {
    TV_NEED_CLUSTER();
    Status st;
    db_ = Database::Connect(Cluster::FreshDatabase("fetch_memo"), Database::Mode::Create, st);
    ASSERT_TRUE(db_) << st.message;
    std::string err;
    schema_ = LoadSchemaJson(kTownJson, err);
    ASSERT_TRUE(schema_) << err;
    reader_ = std::make_unique<File>(schema_, std::span<std::byte>(read_buf_));
    writer_ = std::make_unique<File>(schema_, std::span<std::byte>(write_buf_));
    ASSERT_TRUE(reader_->Open(db_).ok());
    ASSERT_TRUE(writer_->Open(db_).ok());
    for (const auto& [name, pop, id] : {std::tuple{"Leeds", 1, 1}, {"York", 2, 2}, {"Hull", 3, 3}}) {
      writer_->Clear();
      writer_->Field("Name").Set(Value(name));
      writer_->Field("Pop").Set(Value(pop));
      writer_->Field("Id").Set(Value(id));
      ASSERT_TRUE(writer_->Insert().ok());
    }
    memo_ = db_->fetch_memo();
    ASSERT_TRUE(memo_);
    memo_->Hold();
  }
  void TearDown() override {
    if (memo_) memo_->Release();
  }

  // The town's population as the reader fetches it (-1: none), and whether
  // the server was asked.
  struct Read {
    int pop = -1;
    bool asked = false;
  };
  Read Fetch(const std::string& name) {
    const std::int64_t before = db_->server()->Exchanges();
    const Value key(name);
    const Status st = reader_->Fetch(schema_->FindKey("NameKey"), {&key, 1});
    Read r;
    r.asked = db_->server()->Exchanges() != before;
    if (st.ok()) r.pop = static_cast<int>(reader_->Field("Pop").Get().ToLong());
    EXPECT_TRUE(st.ok() || st.code == Err::NotFound) << st.message;
    return r;
  }
  void Write(const std::string& name, int pop) {
    const Value key(name);
    ASSERT_TRUE(writer_->Fetch(schema_->FindKey("NameKey"), {&key, 1}).ok());
    writer_->Field("Pop").Set(Value(pop));
    ASSERT_TRUE(writer_->Update().ok());
  }

  std::shared_ptr<Database> db_;
  std::shared_ptr<const Schema> schema_;
  std::array<std::byte, 29> read_buf_{}, write_buf_{};
  std::unique_ptr<File> reader_, writer_;
  FetchMemo* memo_ = nullptr;
};

TEST_F(FetchMemoTest, ARepeatedFetchIsAnsweredUntilTheConnectionMayHaveChangedItsRow) {
  struct Step {
    const char* what;
    std::function<void(FetchMemoTest&)> before;  // what the connection does first
    const char* town;
    int pop;
    bool asked;
  };
  const auto nothing = [](FetchMemoTest&) {};
  const Step steps[] = {
      {"first fetch", nothing, "Leeds", 1, true},
      {"again", nothing, "Leeds", 1, false},
      {"no such town", nothing, "Bath", -1, true},
      {"still none", nothing, "Bath", -1, false},
      {"another row updated", [](FetchMemoTest& t) { t.Write("York", 20); }, "Leeds", 1, false},
      {"the row updated", nothing, "York", 20, true},
      {"a row inserted",
       [](FetchMemoTest& t) {
         t.writer_->Clear();
         t.writer_->Field("Name").Set(Value("Bath"));
         t.writer_->Field("Pop").Set(Value(9));
         t.writer_->Field("Id").Set(Value(4));
         ASSERT_TRUE(t.writer_->Insert().ok());
       },
       "Bath", 9, true},
      {"raw SQL",
       [](FetchMemoTest& t) {
         ASSERT_TRUE(t.db_->Exec("UPDATE town SET pop = 5 WHERE name = 'Leeds'").ok());
       },
       "Leeds", 5, true},
      {"in a transaction",
       [](FetchMemoTest& t) {
         ASSERT_TRUE(t.db_->Begin(std::chrono::seconds(1)).ok());
         t.Write("Leeds", 7);
       },
       "Leeds", 7, true},
      {"rolled back", [](FetchMemoTest& t) { ASSERT_TRUE(t.db_->Rollback().ok()); }, "Leeds", 5, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before(*this);
    const Read r = Fetch(step.town);
    EXPECT_EQ(r.pop, step.pop);
    EXPECT_EQ(r.asked, step.asked);
  }
}

TEST_F(FetchMemoTest, AnAnswerLeavesTheBytesTheServersAnswerLeft) {
  Fetch("Hull");
  const auto asked = read_buf_;
  const std::int64_t row = reader_->CurrentRow();
  std::memset(read_buf_.data(), 'x', read_buf_.size());
  ASSERT_FALSE(Fetch("Hull").asked);
  EXPECT_EQ(read_buf_, asked);
  EXPECT_EQ(reader_->CurrentRow(), row);
  // A narrowed read of the same row is answered by the whole one: its
  // fields as read, the rest blank, as the server's narrowed answer.
  const FieldRef used[] = {reader_->Field("Pop")};
  const auto read = reader_->ReadSetFor(used);
  const Value key("Hull");
  const std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->Fetch(schema_->FindKey("NameKey"), {&key, 1}, read).ok());
  EXPECT_EQ(db_->server()->Exchanges(), before);
  const auto from_memo = read_buf_;
  memo_->Clear();
  ASSERT_TRUE(reader_->Fetch(schema_->FindKey("NameKey"), {&key, 1}, read).ok());
  EXPECT_EQ(read_buf_, from_memo);
}

TEST_F(FetchMemoTest, AWindowAskedAtOnceAnswersEachFetchAndLeavesTheBuffer) {
  Fetch("York");
  const auto held = read_buf_;
  const int key = schema_->FindKey("IdKey");
  const std::vector<std::vector<Value>> ids{{Value(1)}, {Value(3)}, {Value(99)}};
  const std::int64_t before = db_->server()->Exchanges();
  Status st;
  ASSERT_TRUE(reader_->Prefetch(key, ids, nullptr, st));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  EXPECT_EQ(read_buf_, held);
  for (const auto& [id, pop] : {std::pair{1, 1}, {3, 3}, {99, -1}}) {
    const Value v(id);
    const Status got = reader_->Fetch(key, {&v, 1});
    EXPECT_EQ(got.ok() ? static_cast<int>(reader_->Field("Pop").Get().ToLong()) : -1, pop) << id;
  }
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  // Without the memo held nothing is asked ahead.
  memo_->Release();
  memo_ = nullptr;
  EXPECT_FALSE(reader_->Prefetch(key, ids, nullptr, st));
}

// A key walk repeated from the same place (the tabs of every job, a
// document's lines walked for its checks and its bands) has its batches
// answered by the memo: the same rows and bytes, across the batches' bounds,
// without the server; a write to the table has the next walk ask again.
TEST_F(FetchMemoTest, ARepeatedWalkIsAnsweredBatchByBatchUntilItsTableIsWritten) {
  for (int i = 10; i < 60; ++i) {
    writer_->Clear();
    writer_->Field("Name").Set(Value("Town" + std::to_string(i)));
    writer_->Field("Pop").Set(Value(i));
    writer_->Field("Id").Set(Value(i));
    ASSERT_TRUE(writer_->Insert().ok());
  }
  const int key = schema_->FindKey("IdKey");
  // The rows from id 5 on, and whether the server was asked.
  auto walk = [&](bool& asked) {
    std::vector<std::pair<std::vector<std::byte>, std::int64_t>> rows;
    const std::int64_t before = db_->server()->Exchanges();
    reader_->Clear();
    reader_->Field("Id").Set(Value(5));
    EXPECT_TRUE(reader_->SetFrom(key).ok());
    while (reader_->Next().ok())
      rows.emplace_back(std::vector<std::byte>(read_buf_.begin(), read_buf_.end()), reader_->CurrentRow());
    asked = db_->server()->Exchanges() != before;
    return rows;
  };
  memo_->Release();
  bool asked = false;
  const auto plain = walk(asked);
  ASSERT_EQ(plain.size(), 50u);
  memo_->Hold();
  const auto first = walk(asked);
  EXPECT_TRUE(asked);
  EXPECT_EQ(first, plain);
  const auto again = walk(asked);
  EXPECT_FALSE(asked);
  EXPECT_EQ(again, plain);
  Write("Town30", 300);
  const auto after = walk(asked);
  EXPECT_TRUE(asked);
  ASSERT_EQ(after.size(), plain.size());
  EXPECT_NE(after, plain);
}

}  // namespace
}  // namespace tv::data::pg
