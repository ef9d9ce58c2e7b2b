// The fetch memo a run holds on a server: a fetch by key it made before is
// answered without the server, with the bytes the server's answer gave, and
// never once the connection may have changed the row (a file's write, raw
// SQL, a rollback); a window of fetches asked at once answers each of them,
// and so do the walks of many records' lines asked at once.
#include "platform/data/fetch_memo.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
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
    url_ = Cluster::FreshDatabase("fetch_memo");
    db_ = Database::Connect(url_, Database::Mode::Create, st);
    ASSERT_TRUE(db_) << st.message;
    std::string err;
    schema_ = LoadSchemaJson(kTownJson, err);
    ASSERT_TRUE(schema_) << err;
    reader_ = std::make_unique<File>(schema_, std::span<std::byte>(read_buf_));
    writer_ = std::make_unique<File>(schema_, std::span<std::byte>(write_buf_));
    ASSERT_TRUE(reader_->Open(db_).ok());
    ASSERT_TRUE(writer_->Open(db_).ok());
    Add({{"Leeds", 1, 1}, {"York", 2, 2}, {"Hull", 3, 3}});
    memo_ = db_->fetch_memo();
    ASSERT_TRUE(memo_);
    memo_->Hold();
  }
  void TearDown() override {
    if (memo_) memo_->Release();
  }
  // Towns by name, population and id.
  void Add(std::initializer_list<std::tuple<const char*, int, int>> towns) {
    for (const auto& [name, pop, id] : towns) {
      writer_->Clear();
      writer_->Field("Name").Set(Value(name));
      writer_->Field("Pop").Set(Value(pop));
      writer_->Field("Id").Set(Value(id));
      ASSERT_TRUE(writer_->Insert().ok());
    }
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

  std::string url_;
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

// A read of the same fields made again, by another caller and another file
// of the schema, is the same read: what one fetched answers the other
// without the server. One of other fields is asked for itself.
TEST_F(FetchMemoTest, AReadOfTheSameFieldsMadeAgainIsAnsweredByTheFirstsFetches) {
  const FieldRef pop[] = {reader_->Field("Pop")};
  const FieldRef pop_again[] = {writer_->Field("Pop"), writer_->Field("Name")};
  const FieldRef id[] = {reader_->Field("Id")};
  const auto first = reader_->ReadSetFor(pop);
  const auto again = writer_->ReadSetFor(pop_again);
  EXPECT_EQ(first, again);
  const auto other = reader_->ReadSetFor(id);
  EXPECT_NE(other, first);
  const int key = schema_->FindKey("NameKey");
  const Value york("York");
  std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->Fetch(key, {&york, 1}, first).ok());
  EXPECT_GT(db_->server()->Exchanges(), before);
  before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->Fetch(key, {&york, 1}, reader_->ReadSetFor(pop)).ok());
  EXPECT_EQ(db_->server()->Exchanges(), before);
  EXPECT_EQ(reader_->Field("Pop").Get().ToLong(), 2);
  ASSERT_TRUE(reader_->Fetch(key, {&york, 1}, other).ok());
  EXPECT_GT(db_->server()->Exchanges(), before);
}

// A narrowed fetch asks the memo for the same row read whole only while
// the table holds an answer read whole: the memo counts them as they are
// kept and go.
TEST_F(FetchMemoTest, TheMemoKnowsWhetherATableHoldsAnAnswerReadWhole) {
  const std::string& table = schema_->table;
  const FieldRef pop[] = {reader_->Field("Pop")};
  const auto narrowed = reader_->ReadSetFor(pop);
  const int key = schema_->FindKey("NameKey");
  const Value hull("Hull");
  ASSERT_TRUE(reader_->Fetch(key, {&hull, 1}, narrowed).ok());
  EXPECT_FALSE(memo_->HoldsWhole(table));
  Fetch("Leeds");
  EXPECT_TRUE(memo_->HoldsWhole(table));
  // Its narrowed fetch is answered by it, without the server.
  const Value leeds("Leeds");
  const std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->Fetch(key, {&leeds, 1}, narrowed).ok());
  EXPECT_EQ(db_->server()->Exchanges(), before);
  Write("Leeds", 9);
  EXPECT_FALSE(memo_->HoldsWhole(table));
  Fetch("York");
  memo_->Clear();
  EXPECT_FALSE(memo_->HoldsWhole(table));
}

// What a run read ahead stays answered while the count of losses stands:
// an answer replaced for its question is not lost; a write that drops
// answers, the budget, a change the memo was not told of and the last
// release each count once.
TEST(FetchMemoLosses, CountEveryForgettingAndNoReplacement) {
  pg::ChangeLog log;
  FetchMemo memo(log);
  memo.Hold();
  // A file's own write to one table, as the connection tells it.
  const auto own_write = [&](const std::string& table) {
    memo.Sync();
    const pg::ReadMark before = log.Mark();
    log.Changed();
    log.Wrote(table, before);
    memo.Wrote(table);
  };
  const auto answer = [](std::size_t bytes) {
    FetchMemo::Answer a;
    a.found = true;
    a.row = 1;
    a.image.resize(bytes);
    return a;
  };
  memo.Keep("town", "a", answer(10));
  memo.Keep("town", "a", answer(20));
  own_write("road");
  EXPECT_EQ(memo.Losses(), 0u);
  EXPECT_EQ(memo.Answers(), 1u);
  own_write("town");
  EXPECT_EQ(memo.Losses(), 1u);
  memo.Keep("town", "b", answer(FetchMemo::kBudget / 2));
  EXPECT_EQ(memo.Losses(), 1u);
  memo.Keep("town", "c", answer(FetchMemo::kBudget / 2));
  EXPECT_EQ(memo.Losses(), 2u);
  log.Changed();
  memo.Sync();
  EXPECT_EQ(memo.Losses(), 3u);
  log.Changed();
  memo.Sync();  // nothing left to lose
  EXPECT_EQ(memo.Losses(), 3u);
  memo.Keep("town", "d", answer(10));
  memo.Release();
  EXPECT_EQ(memo.Losses(), 4u);
}

// Over its budget the memo lets its oldest answers go, but an answer found
// since the last ones went outlives the unused ones kept with it.
TEST(FetchMemoBudget, AnAnswerFoundLatelyOutlivesTheUnusedOnesOfItsAge) {
  pg::ChangeLog log;
  FetchMemo memo(log);
  memo.Hold();
  const auto keep = [&](const char* question) {
    FetchMemo::Answer a;
    a.found = true;
    a.row = 1;
    a.image.resize(FetchMemo::kBudget / 4);
    memo.Keep("town", question, std::move(a));
  };
  keep("a");
  keep("b");
  keep("c");
  keep("d");  // over the budget: the oldest goes
  EXPECT_EQ(memo.Find("town", "a"), nullptr);
  EXPECT_EQ(memo.Answers(), 3u);
  EXPECT_NE(memo.Find("town", "b"), nullptr);
  keep("e");
  EXPECT_NE(memo.Find("town", "b"), nullptr);
  EXPECT_EQ(memo.Find("town", "c"), nullptr);
  EXPECT_NE(memo.Find("town", "d"), nullptr);
  EXPECT_NE(memo.Find("town", "e"), nullptr);
  memo.Release();
  EXPECT_EQ(memo.Answers(), 0u);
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

// A window sent ahead (PrefetchAhead) waits for nothing; the same window
// asked later takes the answer the server gave meanwhile, whatever the
// connection read in between, and each fetch of it is answered without the
// server. A window asked for other records, or after the connection wrote,
// is asked anew: its fetches see the write.
TEST_F(FetchMemoTest, AWindowSentAheadIsTakenByTheSameWindowUnlessTheConnectionWroteMeanwhile) {
  Add({{"Bath", 4, 4}, {"Ely", 5, 5}, {"Wells", 6, 6}});
  const int key = schema_->FindKey("IdKey");
  const auto window = [](std::initializer_list<int> ids) {
    std::vector<std::vector<Value>> out;
    for (const int id : ids) out.push_back({Value(id)});
    return out;
  };
  const auto pop_of = [&](int id) {
    const Value v(id);
    const Status got = reader_->Fetch(key, {&v, 1});
    return got.ok() ? static_cast<int>(reader_->Field("Pop").Get().ToLong()) : -1;
  };
  Status st;
  // A window asked before: its statement is the server's already.
  ASSERT_TRUE(reader_->Prefetch(key, window({2}), nullptr, st));
  Fetch("York");
  const auto held = read_buf_;
  std::int64_t before = db_->server()->Exchanges();
  {
    PrefetchAhead ahead;
    EXPECT_FALSE(reader_->Prefetch(key, window({1, 3, 99}), nullptr, st));
  }
  EXPECT_EQ(read_buf_, held);
  // The connection reads meanwhile, then the window is taken: the window
  // and the read cost an exchange each, the taking none.
  EXPECT_EQ(Fetch("Hull").pop, 3);
  ASSERT_TRUE(reader_->Prefetch(key, window({1, 3, 99}), nullptr, st));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(db_->server()->Exchanges(), before + 2);
  before = db_->server()->Exchanges();
  EXPECT_EQ(pop_of(1), 1);
  EXPECT_EQ(pop_of(3), 3);
  EXPECT_EQ(pop_of(99), -1);
  EXPECT_EQ(db_->server()->Exchanges(), before);
  // Sent, then the connection writes one of its records: asked anew.
  {
    PrefetchAhead ahead;
    EXPECT_FALSE(reader_->Prefetch(key, window({4}), nullptr, st));
  }
  Write("Bath", 40);
  ASSERT_TRUE(reader_->Prefetch(key, window({4}), nullptr, st));
  EXPECT_EQ(pop_of(4), 40);
  // Sent for some records, asked for others: those are asked, and read.
  {
    PrefetchAhead ahead;
    EXPECT_FALSE(reader_->Prefetch(key, window({6}), nullptr, st));
  }
  ASSERT_TRUE(reader_->Prefetch(key, window({5, 6}), nullptr, st));
  before = db_->server()->Exchanges();
  EXPECT_EQ(pop_of(5), 5);
  EXPECT_EQ(pop_of(6), 6);
  EXPECT_EQ(db_->server()->Exchanges(), before);
}

// A second file of the same records opened beside one open on the
// connection (a document run's window files) takes that open's check of the
// table: it asks the server nothing and reads what the first reads; beside
// a file that is not open it has no database to open on, and a file opened
// anew asks.
TEST_F(FetchMemoTest, AFileOpenedBesideAnOpenOneAsksNothingAndReadsTheSameRows) {
  std::array<std::byte, 29> buf{}, lone_buf{};
  File beside(schema_, std::span<std::byte>(buf));
  std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(beside.OpenBeside(*reader_).ok());
  EXPECT_EQ(db_->server()->Exchanges(), before);
  EXPECT_EQ(beside.database(), reader_->database());
  const Value york("York");
  ASSERT_TRUE(beside.Fetch(schema_->FindKey("NameKey"), {&york, 1}).ok());
  EXPECT_EQ(beside.Field("Pop").Get().ToLong(), 2);
  File closed(schema_, std::span<std::byte>(lone_buf));
  File lone(schema_, std::span<std::byte>(lone_buf));
  EXPECT_FALSE(lone.OpenBeside(closed).ok());
  before = db_->server()->Exchanges();
  File checked(schema_, std::span<std::byte>(lone_buf));
  ASSERT_TRUE(checked.Open(db_).ok());
  EXPECT_GT(db_->server()->Exchanges(), before);
  beside.Close();
  checked.Close();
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

constexpr const char* kLineJson = R"({
  "file": "LINE", "prefix": "LIN", "alias_of": null, "layout": "given", "size": 23,
  "fields": [
    {"name": "Header", "type": "LONG", "offset": 0, "size": 4},
    {"name": "No", "type": "LONG", "offset": 4, "size": 4},
    {"name": "Id", "type": "LONG", "offset": 8, "size": 4},
    {"name": "Text", "type": "CSTRING", "offset": 12, "size": 11}
  ],
  "keys": [
    {"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true},
    {"name": "HeaderNoKey", "components": [{"field": "Header"}, {"field": "No"}], "unique": false},
    {"name": "HeaderKey", "components": [{"field": "Header"}], "unique": false}
  ]
})";

// The walks of many records' lines asked at once (a window of documents):
// each walk from a record's id reads what it read without them, row for
// row and byte for byte, its lines and the line of the next record it ends
// at, across the walk's first batch and past the rows kept, without the
// server; and each line read also answers its fetch by its own id, and a
// fetch by a key of whole numbers that leads with the record's id, found or
// not, where the walk read all the record's lines.
TEST_F(FetchMemoTest, WalksAskedAtOnceReadTheSameRowsWithoutTheServer) {
  std::string err;
  const auto schema = LoadSchemaJson(kLineJson, err);
  ASSERT_TRUE(schema) << err;
  std::array<std::byte, 23> buf{}, wbuf{};
  File lines(schema, buf), writer(schema, wbuf);
  ASSERT_TRUE(lines.Open(db_).ok());
  ASSERT_TRUE(writer.Open(db_).ok());
  // Record 3 has more lines than a walk's first batch and one numbered
  // before where a walk from the record starts; 2, 4, 6 and 8 have none;
  // 7 is not asked for; 9 ends the table.
  int id = 0;
  for (const auto& [header, count, first] :
       {std::tuple{1, 3, 0}, {3, 21, -1}, {5, 1, 1}, {7, 2, 1}, {9, 2, 1}, {1, 1, 7}})
    for (int n = 0; n < count; ++n) {
      writer.Clear();
      writer.Field("Header").Set(Value(header));
      writer.Field("No").Set(Value(first + (n * 5) % count));
      writer.Field("Id").Set(Value(++id));
      writer.Field("Text").Set(Value("L" + std::to_string(id)));
      ASSERT_TRUE(writer.Insert().ok());
    }
  const int key = schema->FindKey("HeaderNoKey");
  using Rows = std::vector<std::pair<std::vector<std::byte>, std::int64_t>>;
  // The walk from a record's id: its lines and the row it ends at (`to_end`:
  // every row to the end of the table).
  auto walk = [&](int header, bool to_end) {
    Rows rows;
    lines.Clear();
    lines.Field("Header").Set(Value(header));
    EXPECT_TRUE(lines.SetFrom(key).ok());
    while (lines.Next().ok()) {
      rows.emplace_back(std::vector<std::byte>(buf.begin(), buf.end()), lines.CurrentRow());
      if (!to_end && lines.Field("Header").Get().ToLong() != header) break;
    }
    return rows;
  };
  struct Case {
    int header;
    bool to_end;
  };
  const Case cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, false},
                        {6, false}, {8, false}, {9, false}, {1, true},  {3, true}};
  // Fetches by the record (its first line in the key's order, the least row
  // id of equals) and by the record and a line's number, found or not.
  const int by_header = schema->FindKey("HeaderKey");
  struct Fetch {
    int key;
    std::vector<int> values;
  };
  const Fetch fetches[] = {{by_header, {1}}, {by_header, {2}}, {by_header, {5}}, {by_header, {8}},
                           {by_header, {3}}, {key, {1, 7}},    {key, {1, 5}},    {key, {9, 2}}};
  const auto fetch = [&](const Fetch& f) {
    std::vector<Value> values;
    for (const int v : f.values) values.push_back(Value(v));
    lines.Clear();
    const Status got = lines.Fetch(f.key, values);
    EXPECT_TRUE(got.ok() || got.code == Err::NotFound) << got.message;
    return got.ok() ? std::pair{std::vector<std::byte>(buf.begin(), buf.end()), lines.CurrentRow()}
                    : std::pair{std::vector<std::byte>(), std::int64_t{0}};
  };
  memo_->Release();
  std::vector<Rows> plain;
  for (const Case& c : cases) plain.push_back(walk(c.header, c.to_end));
  std::vector<std::pair<std::vector<std::byte>, std::int64_t>> plain_fetched;
  for (const Fetch& f : fetches) plain_fetched.push_back(fetch(f));
  ASSERT_EQ(plain_fetched[3].second, 0);  // record 8 has no line
  ASSERT_EQ(plain[2].size(), 21u);        // record 3's twenty lines from number 0, and record 5's
  memo_->Hold();
  const std::vector<Value> asked{Value(1), Value(2), Value(3), Value(4),
                                 Value(5), Value(6), Value(8), Value(9)};
  const auto held = buf;
  std::int64_t before = db_->server()->Exchanges();
  Status st;
  ASSERT_TRUE(lines.PrefetchWalks(key, asked, nullptr, st, schema->FindKey("IdKey")));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  EXPECT_EQ(buf, held);
  before = db_->server()->Exchanges();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].header);
    EXPECT_EQ(walk(cases[i].header, cases[i].to_end), plain[i]);
    // A record's own walk never asks; one read to the end asks for the rows past those kept.
    if (!cases[i].to_end) {
      EXPECT_EQ(db_->server()->Exchanges(), before);
    }
  }
  // A line by its id, as a walk that collects ids then fetches each.
  before = db_->server()->Exchanges();
  const Value line(Value(5));
  ASSERT_TRUE(lines.Fetch(schema->FindKey("IdKey"), {&line, 1}).ok());
  EXPECT_EQ(lines.Field("Text").Get().ToString().substr(0, 2), "L5");
  EXPECT_EQ(db_->server()->Exchanges(), before);
  // Those fetches asked at once: only record 3's is asked, its walk having
  // begun past one of its lines.
  for (const int k : {by_header, key}) {
    std::vector<std::vector<Value>> asked_keys;
    for (const Fetch& f : fetches)
      if (f.key == k) {
        auto& values = asked_keys.emplace_back();
        for (const int v : f.values) values.push_back(Value(v));
      }
    ASSERT_TRUE(lines.Prefetch(k, asked_keys, nullptr, st));
    ASSERT_TRUE(st.ok()) << st.message;
  }
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  for (std::size_t i = 0; i < std::size(fetches); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fetch(fetches[i]), plain_fetched[i]);
  }
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  // A key that is not whole numbers rising throughout is not asked at once.
  EXPECT_FALSE(reader_->PrefetchWalks(schema_->FindKey("NameKey"), asked, nullptr, st));
}

constexpr const char* kItemJson = R"({
  "file": "ITEM", "prefix": "ITM", "alias_of": null, "layout": "given", "size": 15,
  "fields": [
    {"name": "Job", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Type", "type": "STRING", "offset": 4, "size": 1},
    {"name": "Code", "type": "STRING", "offset": 5, "size": 6},
    {"name": "Id", "type": "LONG", "offset": 11, "size": 4}
  ],
  "keys": [
    {"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true},
    {"name": "JobTypeCodeKey", "components": [{"field": "Job"}, {"field": "Type"}, {"field": "Code"}],
     "unique": false}
  ]
})";

// The walks of many jobs' items of one type asked at once, from the job and
// the type (a key with texts after the job): each walk reads what it read
// without them, its items and the row it ends at (another type's, the next
// job's, none at the table's end), without the server.
TEST_F(FetchMemoTest, WalksFromFurtherKeyValuesAskedAtOnceReadTheSameRows) {
  std::string err;
  const auto schema = LoadSchemaJson(kItemJson, err);
  ASSERT_TRUE(schema) << err;
  std::array<std::byte, 15> buf{}, wbuf{};
  File items(schema, buf), writer(schema, wbuf);
  ASSERT_TRUE(items.Open(db_).ok());
  ASSERT_TRUE(writer.Open(db_).ok());
  // Job 1 has items of a type after its outwork's; 2 none of the type; 3 no
  // items; 5's end the table; 6 is past it.
  int id = 0;
  for (const auto& [job, type, code] : {std::tuple{1, "S", "z"},
                                        {1, "O", "y"},
                                        {1, "L", "a"},
                                        {1, "O", "x"},
                                        {1, "M", "b"},
                                        {2, "L", "a"},
                                        {2, "M", "c"},
                                        {4, "O", "q"},
                                        {5, "O", "s"},
                                        {5, "O", ""},
                                        {5, "L", "r"}}) {
    writer.Clear();
    writer.Field("Job").Set(Value(job));
    writer.Field("Type").Set(Value(type));
    writer.Field("Code").Set(Value(code));
    writer.Field("Id").Set(Value(++id));
    ASSERT_TRUE(writer.Insert().ok());
  }
  const int key = schema->FindKey("JobTypeCodeKey");
  using Rows = std::vector<std::pair<std::vector<std::byte>, std::int64_t>>;
  auto walk = [&](int job) {
    Rows rows;
    items.Clear();
    items.Field("Job").Set(Value(job));
    items.Field("Type").Set(Value("O"));
    EXPECT_TRUE(items.SetFrom(key).ok());
    while (items.Next().ok()) {
      rows.emplace_back(std::vector<std::byte>(buf.begin(), buf.end()), items.CurrentRow());
      if (items.Field("Job").Get().ToLong() != job || items.Field("Type").Get().ToString() != "O") break;
    }
    return rows;
  };
  const int jobs[] = {1, 2, 3, 4, 5, 6};
  memo_->Release();
  std::vector<Rows> plain;
  for (const int job : jobs) plain.push_back(walk(job));
  ASSERT_EQ(plain[0].size(), 3u);  // job 1's two outwork items and its item after them
  ASSERT_TRUE(plain[5].empty());
  memo_->Hold();
  std::vector<Value> asked;
  for (const int job : jobs) asked.push_back(Value(job));
  const Value then[] = {Value("O")};
  const auto held = buf;
  std::int64_t before = db_->server()->Exchanges();
  Status st;
  ASSERT_TRUE(items.PrefetchWalks(key, asked, nullptr, st, -1, then));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(db_->server()->Exchanges(), before + 1);
  EXPECT_EQ(buf, held);
  before = db_->server()->Exchanges();
  for (std::size_t i = 0; i < std::size(jobs); ++i) {
    SCOPED_TRACE(jobs[i]);
    EXPECT_EQ(walk(jobs[i]), plain[i]);
  }
  EXPECT_EQ(db_->server()->Exchanges(), before);
}

// A write of named fields (a stamp) sends what the run means to write,
// whatever the row was read as: another user who changed the row since the
// run read it (the memo still holds it as read) does not make the run's
// write a "no change". A row another user deleted is said to be gone.
TEST_F(FetchMemoTest, ANamedUpdateWritesWhatTheRunMeansWhateverItsRowWasReadAs) {
  const int key = schema_->FindKey("IdKey");
  const int pop[] = {schema_->FindField("Pop")};
  const auto fetch = [&](int id) {
    const Value v(id);
    return reader_->Fetch(key, {&v, 1}).ok();
  };
  Status st;
  auto other = Database::Connect(url_, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(other) << st.message;
  const auto stored = [&](int id) {
    Status q;
    auto stmt = other->Prepare("SELECT \"pop\" FROM \"town\" WHERE \"id\" = " + std::to_string(id), q);
    EXPECT_TRUE(stmt) << q.message;
    return stmt && stmt->Step(q) ? static_cast<int>(stmt->Column(0).i) : -1;
  };
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "at once");
    ASSERT_TRUE(fetch(1));
    const int read = static_cast<int>(reader_->Field("Pop").Get().ToLong());
    ASSERT_TRUE(other->Exec("UPDATE \"town\" SET \"pop\" = 999 WHERE \"id\" = 1").ok());
    // The run writes the population as it read it: it means that value.
    ASSERT_TRUE(fetch(1));
    reader_->Field("Pop").Set(Value(read));
    if (kept) {
      ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(1000)).ok());
      ASSERT_TRUE(reader_->UpdateLater(pop).ok());
      std::vector<std::int64_t> gone;
      ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
      EXPECT_TRUE(gone.empty());
      ASSERT_TRUE(db_->Commit().ok());
    } else {
      ASSERT_TRUE(reader_->Update(pop).ok());
    }
    EXPECT_EQ(stored(1), read);
  }
  ASSERT_TRUE(fetch(3));
  ASSERT_TRUE(other->Exec("DELETE FROM \"town\" WHERE \"id\" = 3").ok());
  EXPECT_EQ(reader_->Update(pop).code, Err::NotAvailable);
}

// A kept update leaves a row that already holds what the run writes, as the
// database holds it when the update goes in (another user wrote the same),
// without a new version of it; a row that differs there is written, though
// the run read it as holding the value: for rows given the same values and
// rows each with their own alike.
TEST_F(FetchMemoTest, AKeptUpdateLeavesARowThatHoldsItsValuesAlreadyAsItIs) {
  const int key = schema_->FindKey("IdKey");
  const int pop[] = {schema_->FindField("Pop")};
  Status st;
  auto other = Database::Connect(url_, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(other) << st.message;
  // The row's version and population as another session reads them.
  const auto stored = [&](int id) {
    Status q;
    auto stmt = other->Prepare(
        "SELECT xmin::text::bigint, \"pop\" FROM \"town\" WHERE \"id\" = " + std::to_string(id), q);
    EXPECT_TRUE(stmt) << q.message;
    return stmt && stmt->Step(q) ? std::pair{stmt->Column(0).i, static_cast<int>(stmt->Column(1).i)}
                                 : std::pair{std::int64_t{-1}, -1};
  };
  const auto fetch = [&](int id) {
    const Value v(id);
    return reader_->Fetch(key, {&v, 1}).ok();
  };
  for (const bool alike : {true, false}) {
    SCOPED_TRACE(alike ? "the same values" : "each its own");
    const int to1 = alike ? 40 : 41, to2 = alike ? 40 : 42;
    // The run reads Leeds and York; then another user gives Leeds what the
    // run will write, and York another population.
    ASSERT_TRUE(fetch(1) && fetch(2));
    ASSERT_TRUE(
        other->Exec("UPDATE \"town\" SET \"pop\" = " + std::to_string(to1) + " WHERE \"id\" = 1").ok());
    ASSERT_TRUE(other->Exec("UPDATE \"town\" SET \"pop\" = 999 WHERE \"id\" = 2").ok());
    const auto leeds = stored(1);
    ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(1000)).ok());
    for (const auto& [id, to] : {std::pair{1, to1}, std::pair{2, to2}}) {
      ASSERT_TRUE(fetch(id));
      reader_->Field("Pop").Set(Value(to));
      ASSERT_TRUE(reader_->UpdateLater(pop).ok());
    }
    std::vector<std::int64_t> gone;
    ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
    EXPECT_TRUE(gone.empty());
    ASSERT_TRUE(db_->Commit().ok());
    EXPECT_EQ(stored(1), leeds);
    EXPECT_EQ(stored(2).second, to2);
  }
}

// Updates kept inside a transaction (a run's stamps) go in when asked, one
// statement for the rows that change the same fields, each row with its own
// values (texts the statement's JSON escapes among them) or all with the
// same, and a row another user deleted before they went in is named; a write
// of a kept row sends what was kept first, so that the row's writes keep
// their order; outside a transaction an update goes in at once.
TEST_F(FetchMemoTest, UpdatesKeptInATransactionGoInTogetherEachWithItsOwnValues) {
  const int key = schema_->FindKey("IdKey");
  const int pop[] = {schema_->FindField("Pop")};
  const int name_and_pop[] = {schema_->FindField("Name"), schema_->FindField("Pop")};
  Status st;
  auto other = Database::Connect(url_, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(other) << st.message;
  // The town's name and population as another session reads them (-1: none).
  const auto stored = [&](int id) {
    Status q;
    auto stmt =
        other->Prepare("SELECT \"name\", \"pop\" FROM \"town\" WHERE \"id\" = " + std::to_string(id), q);
    EXPECT_TRUE(stmt) << q.message;
    if (!stmt || !stmt->Step(q)) return std::pair{std::string(), -1};
    return std::pair{std::string(stmt->Column(0).s), static_cast<int>(stmt->Column(1).i)};
  };
  // Keeps the update of the town's fields (its name when given); the round trips it took.
  std::map<int, std::int64_t> rows;
  const auto keep = [&](int id, const char* name, int to, std::span<const int> fields) {
    const Value v(id);
    EXPECT_TRUE(reader_->Fetch(key, {&v, 1}).ok());
    rows[id] = reader_->CurrentRow();
    if (name) reader_->Field("Name").Set(Value(name));
    reader_->Field("Pop").Set(Value(to));
    const std::int64_t before = db_->server()->Exchanges();
    EXPECT_TRUE(reader_->UpdateLater(fields).ok());
    return db_->server()->Exchanges() - before;
  };
  // No transaction: at once.
  EXPECT_EQ(keep(1, nullptr, 7, pop), 1);
  EXPECT_EQ(stored(1).second, 7);
  ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(1000)).ok());
  EXPECT_EQ(keep(1, "Lee\"ds\\", 50, name_and_pop), 0);
  EXPECT_EQ(keep(2, "Yo\trk", 51, name_and_pop), 0);
  // Its population alone changes, its name is written as it stands: the
  // same statement.
  EXPECT_EQ(keep(3, nullptr, 60, name_and_pop), 0);
  ASSERT_TRUE(other->Exec("DELETE FROM \"town\" WHERE \"id\" = 2").ok());
  // Hull written at once after its kept update: the kept ones go first,
  // their rows locked first.
  reader_->Field("Pop").Set(Value(61));
  std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->Update(pop).ok());
  EXPECT_EQ(db_->server()->Exchanges() - before, 3);
  std::vector<std::int64_t> gone;
  before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
  EXPECT_EQ(db_->server()->Exchanges(), before);
  EXPECT_EQ(gone, std::vector<std::int64_t>{rows[2]});
  // Alike: one statement for both, after their rows' lock.
  EXPECT_EQ(keep(1, nullptr, 80, pop), 0);
  EXPECT_EQ(keep(3, nullptr, 80, pop), 0);
  gone.clear();
  before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
  EXPECT_EQ(db_->server()->Exchanges() - before, 2);
  EXPECT_TRUE(gone.empty());
  // Nothing is kept any more.
  ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
  EXPECT_TRUE(gone.empty());
  EXPECT_EQ(db_->server()->Exchanges() - before, 2);
  ASSERT_TRUE(db_->Commit().ok());
  EXPECT_EQ(stored(1), (std::pair{std::string("Lee\"ds\\"), 80}));
  EXPECT_EQ(stored(2).second, -1);
  EXPECT_EQ(stored(3), (std::pair{std::string("Hull"), 80}));
  // What was written is read back from the server, not from what the memo held.
  const Value leeds(1);
  ASSERT_TRUE(reader_->Fetch(key, {&leeds, 1}).ok());
  EXPECT_EQ(reader_->Field("Pop").Get().ToLong(), 80);
}

// A row's update kept again goes in with the rest where the group it joins
// goes in after the row's earlier writes (a stored payment link after the
// run's stamps): the groups go in in the order they were begun. Where it
// would go in before one of them, or name the row twice, what was kept goes
// in first; every row ends as its last write left it.
TEST_F(FetchMemoTest, ARowKeptAgainJoinsTheRestWhereItsWritesKeepTheirOrder) {
  const int key = schema_->FindKey("IdKey");
  const int pop[] = {schema_->FindField("Pop")};
  const int name_and_pop[] = {schema_->FindField("Name"), schema_->FindField("Pop")};
  const auto keep = [&](int id, const char* name, int to, std::span<const int> fields) {
    const Value v(id);
    EXPECT_TRUE(reader_->Fetch(key, {&v, 1}).ok());
    if (name) reader_->Field("Name").Set(Value(name));
    reader_->Field("Pop").Set(Value(to));
    const std::int64_t before = db_->server()->Exchanges();
    EXPECT_TRUE(reader_->UpdateLater(fields).ok());
    return db_->server()->Exchanges() - before;
  };
  ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(1000)).ok());
  // Leeds's name and population, then its population in a group begun after.
  EXPECT_EQ(keep(1, "Ripon", 11, name_and_pop), 0);
  EXPECT_EQ(keep(1, nullptr, 12, pop), 0);
  // York's population, then its name and population: that group goes in
  // before the population's, so what was kept goes in first (both groups,
  // a statement each).
  EXPECT_EQ(keep(2, nullptr, 21, pop), 0);
  EXPECT_EQ(keep(2, "Selby", 22, name_and_pop), 3);
  // Hull's population twice: one group names a row once.
  EXPECT_EQ(keep(3, nullptr, 31, pop), 0);
  EXPECT_EQ(keep(3, nullptr, 32, pop), 3);
  std::vector<std::int64_t> gone;
  const std::int64_t before = db_->server()->Exchanges();
  ASSERT_TRUE(reader_->WriteKeptUpdates(gone).ok());
  EXPECT_EQ(db_->server()->Exchanges() - before, 2);
  EXPECT_TRUE(gone.empty());
  ASSERT_TRUE(db_->Commit().ok());
  const auto stored = [&](int id) {
    const Value v(id);
    EXPECT_TRUE(reader_->Fetch(key, {&v, 1}).ok());
    return std::pair{std::string(reader_->Field("Name").Get().ToString()),
                     static_cast<int>(reader_->Field("Pop").Get().ToLong())};
  };
  EXPECT_EQ(stored(1), (std::pair{std::string("Ripon"), 12}));
  EXPECT_EQ(stored(2), (std::pair{std::string("Selby"), 22}));
  EXPECT_EQ(stored(3).second, 32);
}

}  // namespace
}  // namespace tv::data::pg
