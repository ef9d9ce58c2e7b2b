// The row cache behind fetches by key: a row kept is answered only while it
// is exactly what the database holds, byte for byte what an uncached fetch
// would load.
#include "platform/data/row_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "fixture.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"

namespace tv::data {
namespace {

using testing::PartSchema;
using testing::TempDb;

constexpr const char* kNoteJson = R"({"file": "NOTE", "prefix": "NTE", "size": 14,
  "fields": [{"name": "Id", "type": "LONG", "offset": 0, "size": 4},
             {"name": "Text", "type": "STRING", "offset": 4, "size": 10}],
  "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true}]})";

// A record buffer and its file.
struct Rec {
  std::array<std::byte, 102> buf{};
  File file;
  explicit Rec(std::shared_ptr<const Schema> s) : file(std::move(s), buf) {}
  void Set(std::string_view label, const Value& v) { file.Field(label).Set(v); }
  // As the buffer holds it: blank where a narrowed read left it out.
  std::string Text(std::string_view label) const {
    std::string s = file.Field(label).GetAsItStands().ToString();
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  Status FetchId(int id) {
    std::array<Value, 1> key{Value(id)};
    return file.Fetch(0, key);
  }
};

// A wide decimal's zero as stored, for rows written in SQL.
#define kZeroBig "'P' || printf('%031d', 0)"

void Must(const Status& st) { ASSERT_TRUE(st.ok()) << st.message; }

void Sql(sqlite3* db, const char* sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
}

class RowCacheTest : public ::testing::Test {
 public:  // the cases below reach in
  void SetUp() override {
    schema_ = PartSchema();
    Start(tmp_.path());
  }
  // A new database at `path` holding rows 1 "A" and 2 "B", and a file on it.
  void Start(const std::filesystem::path& path) {
    part_.reset();
    db_.reset();
    path_ = path;
    Status st;
    db_ = Database::Open(path_, Database::Mode::Create, st);
    ASSERT_TRUE(db_ && db_->row_cache()) << st.message;
    part_ = std::make_unique<Rec>(schema_);
    Must(part_->file.Open(db_));
    Add(*part_, 1, "A");
    Add(*part_, 2, "B");
  }
  static void Add(Rec& r, int id, std::string_view code) {
    r.file.Clear();
    r.Set("Id", id);
    r.Set("Code", Value(std::string(code)));
    r.Set("Price", Value(Decimal::Parse("12.50")));
    r.Set("When", Value(static_cast<std::int64_t>(DateFromYmd(2024, 5, 17))));
    Must(r.file.Insert());
  }
  // Row 1 fetched until the cache answers it.
  void Prime() {
    Must(part_->FetchId(1));
    const auto hits = db_->row_cache()->Hits();
    Must(part_->FetchId(1));
    ASSERT_EQ(db_->row_cache()->Hits(), hits + 1) << "the second fetch is answered from the cache";
    ASSERT_EQ(part_->Text("Code"), "A");
  }
  // Another connection to the same file.
  std::shared_ptr<Database> Second() {
    Status st;
    std::shared_ptr<Database> other = Database::Open(path_, Database::Mode::OpenExisting, st);
    EXPECT_TRUE(other) << st.message;
    return other;
  }
  // Row 1's code changed to `code` through a file of its own on `db`.
  static void UpdateThrough(const std::shared_ptr<Database>& db, std::shared_ptr<const Schema> schema,
                            const char* code) {
    Rec other(std::move(schema));
    Must(other.file.Open(db));
    Must(other.FetchId(1));
    other.Set("Code", Value(std::string(code)));
    Must(other.file.Update());
  }

  TempDb tmp_;
  std::filesystem::path path_;
  std::shared_ptr<const Schema> schema_;
  std::shared_ptr<Database> db_;
  std::unique_ptr<Rec> part_;
};

// Each way row 1 can change after the cache kept it; the next fetch must
// see the change. `code` is what row 1's code then is; empty: no row 1.
TEST_F(RowCacheTest, AChangedRowIsNeverAnsweredFromTheCache) {
  struct Case {
    const char* name;
    std::function<void(RowCacheTest&)> change;
    const char* code;
    const char* row2 = "B";  // what row 2's code then is
  };
  const Case cases[] = {
      {"an update through another file object on the same table",
       [](RowCacheTest& t) { UpdateThrough(t.db_, t.schema_, "Z"); }, "Z"},
      {"an update through a file with a schema of its own",
       [](RowCacheTest& t) { UpdateThrough(t.db_, PartSchema(), "Z"); }, "Z"},
      {"a raw SQL update",
       [](RowCacheTest& t) { Must(t.db_->Exec("UPDATE part SET code = 'Z' WHERE id = 1")); }, "Z"},
      {"a prepared SQL update",
       [](RowCacheTest& t) {
         Status st;
         auto stmt = t.db_->Prepare("UPDATE part SET code = 'Z' WHERE id = 1", st);
         ASSERT_TRUE(stmt) << st.message;
         stmt->Step(st);
         Must(st);
       },
       "Z"},
      {"an update on the connection's own handle",
       [](RowCacheTest& t) { Sql(t.db_->handle(), "UPDATE part SET code = 'Z' WHERE id = 1"); }, "Z"},
      {"an unqualified delete", [](RowCacheTest& t) { Must(t.db_->Exec("DELETE FROM part")); }, ""},
      {"an unqualified delete on the handle (no update hook)",
       [](RowCacheTest& t) { Sql(t.db_->handle(), "DELETE FROM part"); }, ""},
      {"a delete then an insert reusing the row id",
       [](RowCacheTest& t) {
         Sql(t.db_->handle(),
             "DELETE FROM part WHERE id = 1; INSERT INTO part (rowid, id, code, big) VALUES (1, 1, "
             "'Z', " kZeroBig ")");
       },
       "Z"},
      {"a delete through a file, then an insert of the same key",
       [](RowCacheTest& t) {
         Rec other(t.schema_);
         Must(other.file.Open(t.db_));
         Must(other.FetchId(1));
         Must(other.file.Delete());
         Add(other, 1, "Z");
       },
       "Z"},
      {"a delete of a range",
       [](RowCacheTest& t) {
         ScanSpec range = ScanSpec::ByKey(t.schema_->keys[0]);
         range.low = range.high = {Value(1)};
         Must(t.part_->file.DeleteRange(range));
       },
       ""},
      {"a rollback of an update read back inside the transaction",
       [](RowCacheTest& t) {
         Must(t.db_->Begin(std::chrono::milliseconds(100)));
         UpdateThrough(t.db_, t.schema_, "Z");
         Must(t.part_->FetchId(1));
         Must(t.part_->FetchId(1));
         ASSERT_EQ(t.part_->Text("Code"), "Z");
         Must(t.db_->Rollback());
       },
       "A"},
      {"a rollback to a savepoint",
       [](RowCacheTest& t) {
         Must(t.db_->Exec("SAVEPOINT s"));
         UpdateThrough(t.db_, t.schema_, "Z");
         Must(t.part_->FetchId(1));
         Must(t.part_->FetchId(1));
         Must(t.db_->Exec("ROLLBACK TO s"));
         Must(t.db_->Exec("RELEASE s"));
       },
       "A"},
      {"a write from a second open of the file",
       [](RowCacheTest& t) { UpdateThrough(t.Second(), t.schema_, "Z"); }, "Z"},
      {"a write from another thread's connection",
       [](RowCacheTest& t) { std::thread([&] { UpdateThrough(t.Second(), t.schema_, "Z"); }).join(); }, "Z"},
      {"a raw write from a second connection",
       [](RowCacheTest& t) { Sql(t.Second()->handle(), "UPDATE part SET code = 'Z' WHERE id = 1"); }, "Z"},
      {"a schema change",
       [](RowCacheTest& t) {
         Must(t.db_->Exec("ALTER TABLE part RENAME COLUMN code TO code_was"));
         Must(t.db_->Exec("ALTER TABLE part ADD COLUMN code TEXT NOT NULL DEFAULT 'Z'"));
       },
       "Z", "Z"},
      {"a schema change by a second connection",
       [](RowCacheTest& t) {
         auto other = t.Second();
         Must(other->Exec("ALTER TABLE part RENAME COLUMN code TO code_was"));
         Must(other->Exec("ALTER TABLE part ADD COLUMN code TEXT NOT NULL DEFAULT 'Z'"));
       },
       "Z", "Z"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(tmp_.dir() / ("case" + std::to_string(++n) + ".db"));
    if (::testing::Test::HasFatalFailure()) return;
    Prime();
    c.change(*this);
    if (::testing::Test::HasFatalFailure()) return;
    Status st = part_->FetchId(1);
    if (*c.code == 0) {
      EXPECT_EQ(st.code, Err::NotFound) << part_->Text("Code");
      continue;
    }
    Must(st);
    EXPECT_EQ(part_->Text("Code"), c.code);
    // And again, now from whatever the cache kept after the change.
    Must(part_->FetchId(1));
    EXPECT_EQ(part_->Text("Code"), c.code);
    Must(part_->FetchId(2));
    EXPECT_EQ(part_->Text("Code"), c.row2);
  }
}

// Every field kind, the unnamed range, the gap no field stores and the
// overlay: a row answered from the cache leaves the buffer exactly as an
// uncached fetch of the same row does, current row and all.
TEST_F(RowCacheTest, ARepeatedFetchAnswersTheBytesOfAnUncachedOne) {
  auto& p = *part_;
  p.file.Clear();
  p.Set("Id", 7);
  p.Set("Code", Value(std::string("Mixed")));
  p.Set("Name", Value(std::string("caf\xe9 cr\xe8me")));
  p.Set("Price", Value(Decimal::Parse("-1234.56")));
  p.Set("Big", Value(Decimal::Parse("123456789012345678901.2345")));
  p.Set("When", Value(static_cast<std::int64_t>(DateFromYmd(2023, 12, 31))));
  p.Set("Qty", Value(-3));
  p.Set("Ratio", Value(0.125));
  p.file.Field("Tags", 2).Set(Value(99));
  p.Set("Count", Value(static_cast<std::int64_t>(4000000000)));
  std::memset(p.buf.data() + 72, 0xA5, 6);  // the unnamed range
  Must(p.file.Insert());

  // An uncached fetch on a second connection whose cache keeps nothing.
  auto plain_db = Second();
  plain_db->row_cache()->SetBudget(0);
  Rec plain(schema_);
  Must(plain.file.Open(plain_db));
  for (auto* r : {&plain, &p}) std::memset(r->buf.data(), 0xEE, r->buf.size());
  Must(plain.FetchId(7));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::memset(p.buf.data(), 0xEE, p.buf.size());
    Must(p.FetchId(7));
    EXPECT_EQ(0, std::memcmp(p.buf.data(), plain.buf.data(), p.buf.size()));
    EXPECT_EQ(p.file.CurrentRow(), plain.file.CurrentRow());
    EXPECT_FALSE(p.file.Partial());
  }
  EXPECT_EQ(db_->row_cache()->Hits(), 2u);
  EXPECT_EQ(plain_db->row_cache()->Hits(), 0u);
  // A row answered from the cache is the current row: it updates as fetched.
  p.Set("Qty", Value(5));
  Must(p.file.Update());
  Must(plain.FetchId(7));
  EXPECT_EQ(plain.file.Field("Qty").Get().ToLong(), 5);
  EXPECT_EQ(plain.Text("Code"), "Mixed");
}

TEST_F(RowCacheTest, FetchesByOtherKeysAndFromTheBufferShareTheRows) {
  auto& p = *part_;
  Prime();
  const auto hits = db_->row_cache()->Hits();
  p.file.Clear();
  p.Set("Code", Value(std::string("a")));  // the key ignores case
  Must(p.file.Fetch(p.file.FindKey("CodeKey")));
  EXPECT_EQ(p.file.Field("Id").Get().ToLong(), 1);
  EXPECT_EQ(db_->row_cache()->Hits(), hits + 1);
  p.Set("Code", Value(std::string("nothing")));
  EXPECT_EQ(p.file.Fetch(p.file.FindKey("CodeKey")).code, Err::NotFound);
  EXPECT_EQ(p.file.Field("Id").Get().ToLong(), 1) << "a miss leaves the buffer as it was";
}

TEST_F(RowCacheTest, WritesToOtherTablesAndOwnCommitsKeepTheRows) {
  std::string err;
  auto note_schema = LoadSchemaJson(kNoteJson, err);
  ASSERT_TRUE(note_schema) << err;
  Rec note(note_schema);
  Must(note.file.Open(db_));
  Prime();
  note.file.Clear();
  note.Set("Id", 1);
  Must(note.file.Insert());  // a transaction of its own, committed
  Must(db_->Begin(std::chrono::milliseconds(100)));
  note.Set("Text", Value(std::string("x")));
  Must(note.file.Update());
  Must(db_->Commit());
  const auto hits = db_->row_cache()->Hits();
  Must(part_->FetchId(1));
  EXPECT_EQ(db_->row_cache()->Hits(), hits + 1);
  EXPECT_EQ(part_->Text("Code"), "A");
}

// While a read transaction stays open, a fetch by key values the cache found
// before runs no statement at all; each way the rows can change meanwhile
// makes the next fetch ask the database again and find the row as it now is.
TEST_F(RowCacheTest, ARowIdKeptByItsKeyIsTakenOnlyWhileNothingChanged) {
  struct Case {
    const char* name;
    std::function<void(RowCacheTest&)> change;
    const char* code;  // row 1's code after the change; empty: no row 1
  };
  const auto again = [](RowCacheTest& t) {
    Must(t.db_->Commit());
    Must(t.db_->Begin(std::chrono::milliseconds(100)));
  };
  const Case cases[] = {
      {"an update through another file object", [](RowCacheTest& t) { UpdateThrough(t.db_, t.schema_, "Z"); },
       "Z"},
      {"the key given to a new row, the old one deleted",
       [](RowCacheTest& t) {
         Sql(t.db_->handle(),
             "DELETE FROM part WHERE id = 1; INSERT INTO part (rowid, id, code, big) VALUES (9, 1, "
             "'Z', " kZeroBig ")");
       },
       "Z"},
      {"an unqualified delete on the handle (no update hook)",
       [](RowCacheTest& t) { Sql(t.db_->handle(), "DELETE FROM part"); }, ""},
      {"a rollback to a savepoint of a row given the key",
       [](RowCacheTest& t) {
         Must(t.db_->Exec("SAVEPOINT s"));
         Sql(t.db_->handle(), "UPDATE part SET id = 0 WHERE id = 1; UPDATE part SET id = 1 WHERE id = 2");
         Must(t.part_->FetchId(1));
         EXPECT_EQ(t.part_->Text("Code"), "B");
         Must(t.db_->Exec("ROLLBACK TO s"));
         Must(t.db_->Exec("RELEASE s"));
       },
       "A"},
      {"a write from a second connection between two transactions",
       [again](RowCacheTest& t) {
         Must(t.db_->Commit());
         UpdateThrough(t.Second(), t.schema_, "Z");
         Must(t.db_->Begin(std::chrono::milliseconds(100)));
       },
       "Z"},
      {"nothing but a new transaction", again, "A"},
  };
  int statements = 0;
  const auto count = [](unsigned, void* n, void*, void*) {
    ++*static_cast<int*>(n);
    return 0;
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(tmp_.dir() / ("held" + std::to_string(++n) + ".db"));
    if (::testing::Test::HasFatalFailure()) return;
    Must(db_->Begin(std::chrono::milliseconds(100)));
    Prime();
    sqlite3_trace_v2(db_->handle(), SQLITE_TRACE_STMT, count, &statements);
    statements = 0;
    Must(part_->FetchId(1));
    EXPECT_EQ(statements, 0) << "the row id and the row are both kept";
    c.change(*this);
    if (::testing::Test::HasFatalFailure()) return;
    const Status st = part_->FetchId(1);
    if (*c.code == 0) {
      EXPECT_EQ(st.code, Err::NotFound) << part_->Text("Code");
    } else {
      Must(st);
      EXPECT_EQ(part_->Text("Code"), c.code);
      Must(part_->FetchId(2));
      EXPECT_EQ(part_->Text("Code"), "B");
    }
    sqlite3_trace_v2(db_->handle(), 0, nullptr, nullptr);
    Must(db_->Commit());
  }
}

TEST_F(RowCacheTest, NarrowedAndFailedReadsAreNotKept) {
  auto& p = *part_;
  const std::array<FieldRef, 1> used{p.file.Field("Code")};
  auto read = p.file.ReadSetFor(used);
  std::array<Value, 1> key{Value(2)};
  for (int i = 0; i < 2; ++i) {
    Must(p.file.Fetch(0, key, read));
    EXPECT_TRUE(p.file.Partial());
    EXPECT_EQ(p.Text("Code"), "B");
    EXPECT_EQ(p.file.Field("Price").GetAsItStands().ToReal(), 0.0) << "an unread field stays unread";
  }
  EXPECT_EQ(db_->row_cache()->Rows(), 0u);
  EXPECT_EQ(db_->row_cache()->Hits(), 0u);

  // A stored value the record cannot hold fails every time, cached or not.
  Sql(db_->handle(), "INSERT INTO part (id, code, big, qty) VALUES (9, 'W', " kZeroBig ", 100000)");
  for (int i = 0; i < 2; ++i) {
    std::memset(p.buf.data(), 0xEE, p.buf.size());
    Status st = p.FetchId(9);
    EXPECT_EQ(st.code, Err::BadValue);
    EXPECT_NE(st.message.find("Qty"), std::string::npos) << st.message;
    EXPECT_EQ(p.file.CurrentRow(), 0);
    EXPECT_EQ(p.Text("Code"), "") << "the buffer is left blank";
  }
  EXPECT_EQ(db_->row_cache()->Hits(), 0u);
}

// A document run keeps its documents as its print reads loaded them: such a
// row answers the same read again, byte for byte what reading it loads, and
// never another read, a whole fetch or a changed row.
TEST_F(RowCacheTest, AReadKeptForADocumentRunAnswersThatReadAlone) {
  auto& p = *part_;
  RowCache& cache = *db_->row_cache();
  const std::array<FieldRef, 2> used{p.file.Field("Code"), p.file.Field("When")};
  auto read = p.file.ReadSetFor(used);
  std::array<Value, 1> key{Value(2)};
  // Wide reads only, as a document run keeps them: this one is not.
  cache.KeepReadsOver(RowCache::kFewColumns);
  Must(p.file.Fetch(0, key, read));
  Must(p.file.Fetch(0, key, read));
  EXPECT_EQ(cache.Rows(), 0u);
  EXPECT_EQ(cache.Hits(), 0u);

  cache.KeepReadsOver(0);
  Must(p.file.Fetch(0, key, read));
  const auto loaded = p.buf;
  // Row 1 read whole in between fills the fields the read leaves blank.
  Must(p.FetchId(1));
  ASSERT_EQ(p.file.Field("Price").Get().ToReal(), 12.5);
  Must(p.file.Fetch(0, key, read));
  EXPECT_EQ(cache.Hits(), 1u);
  EXPECT_EQ(0, std::memcmp(p.buf.data(), loaded.data(), p.buf.size())) << "as the read loaded it";
  EXPECT_TRUE(p.file.Partial());
  EXPECT_EQ(p.file.CurrentRow(), 2);
  EXPECT_EQ(p.Text("Code"), "B");
  EXPECT_EQ(p.file.Field("Price").GetAsItStands().ToReal(), 0.0) << "an unread field stays unread";

  // Another read of the row, and the row whole, are read for themselves.
  const std::array<FieldRef, 1> price{p.file.Field("Price")};
  Must(p.file.Fetch(0, key, p.file.ReadSetFor(price)));
  EXPECT_EQ(p.file.Field("Price").Get().ToReal(), 12.5);
  EXPECT_EQ(p.Text("Code"), "");
  Must(p.FetchId(2));
  EXPECT_FALSE(p.file.Partial());
  EXPECT_EQ(p.file.Field("Price").Get().ToReal(), 12.5);
  EXPECT_EQ(cache.Hits(), 1u);

  // A change by another connection is read, not answered.
  auto other = Second();
  Rec writer(schema_);
  Must(writer.file.Open(other));
  Must(writer.FetchId(2));
  writer.Set("Code", Value(std::string("Z")));
  Must(writer.file.Update());
  Must(p.file.Fetch(0, key, read));
  EXPECT_EQ(p.Text("Code"), "Z");
  EXPECT_EQ(cache.Hits(), 1u);
}

TEST_F(RowCacheTest, MemoryStaysWithinItsBudget) {
  auto& p = *part_;
  for (int id = 10; id < 60; ++id) Add(p, id, "R" + std::to_string(id));
  RowCache& cache = *db_->row_cache();
  // The budget bounds the bytes held, which are the rows packed: room for
  // ten rows alike.
  cache.Clear();
  Must(p.FetchId(10));
  const std::size_t row_bytes = cache.Bytes();
  ASSERT_GT(row_bytes, 0u);
  cache.SetBudget(10 * row_bytes);
  for (int round = 0; round < 2; ++round)
    for (int id = 10; id < 60; ++id) {
      Must(p.FetchId(id));
      ASSERT_EQ(p.Text("Code"), "R" + std::to_string(id));
      ASSERT_LE(cache.Bytes(), cache.Budget());
    }
  EXPECT_EQ(cache.Rows(), 10u);
  // The most recent rows are the ones kept.
  const auto hits = cache.Hits();
  Must(p.FetchId(59));
  EXPECT_EQ(cache.Hits(), hits + 1);
  cache.SetBudget(0);
  EXPECT_EQ(cache.Rows(), 0u);
  Must(p.FetchId(59));
  EXPECT_EQ(cache.Hits(), hits + 1);
  EXPECT_EQ(p.Text("Code"), "R59");
}

TEST_F(RowCacheTest, KeepsARowInLessThanItsWidth) {
  // Row 1 is mostly padding: its code's blanks and the zeros of fields never
  // set. Kept whole, a run's thousands of wide rows would fill the budget.
  RowCache& cache = *db_->row_cache();
  cache.Clear();
  Prime();
  EXPECT_EQ(cache.Rows(), 1u);
  EXPECT_LT(cache.Bytes(), schema_->size / 2);
}

}  // namespace
}  // namespace tv::data
