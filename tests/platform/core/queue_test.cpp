/*
 * Works a queue through its one-row buffer: Add and Put copy the buffer into the rows, and Get
 * copies a row back into it. Positions start at 1, and Pointer tells which row the last successful
 * call stands on. Put and Delete act on that row, so a Get comes before them. Keys built with By,
 * Desc and ByNoCase give the order for adding, finding and sorting.
 */
#include "platform/core/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/fstring.h"
#include "platform/core/layout.h"

namespace tv {
namespace {

struct Row {
  std::int32_t id = 0;
  FString<10> name;
  Decimal amount;
};

// Lists the ids in row order, so that one comparison checks both the order and the number of rows.
std::vector<std::int32_t> Ids(const Queue<Row>& q) {
  std::vector<std::int32_t> v;
  for (const auto& r : q) v.push_back(r.id);
  return v;
}

TEST(Queue, BufferPersistsBetweenAdds) {
  Queue<Row> q;
  q.buffer.id = 1;
  q.buffer.name = "first";
  q.Add();
  q.buffer.id = 2;  // name stays "first"
  q.Add();
  ASSERT_EQ(q.Records(), 2u);
  EXPECT_EQ(q.At(2).name.str(), "first");
  q.Clear();
  // Clear resets only the buffer and leaves both rows; Free removes the rows and sets the pointer
  // to 0.
  EXPECT_EQ(q.buffer.id, 0);
  EXPECT_EQ(q.buffer.name.view(), "          ");
  EXPECT_EQ(q.Records(), 2u);
  q.Free();
  EXPECT_EQ(q.Records(), 0u);
  EXPECT_EQ(q.Pointer(), 0u);
}

// Ids 2 and 4 share the key "c", and 4 was added later, so it goes behind 2. Id 5 with "a" then
// goes in front of all.
TEST(Queue, AddInKeyOrderGoesAfterEqualKeys) {
  Queue<Row> q;
  const std::pair<int, const char*> rows[] = {{1, "m"}, {2, "c"}, {3, "x"}, {4, "c"}, {5, "a"}};
  for (auto [id, name] : rows) {
    q.buffer.id = id;
    q.buffer.name = name;
    q.Add(By(&Row::name));
  }
  EXPECT_EQ(Ids(q), (std::vector<std::int32_t>{5, 2, 4, 1, 3}));
  EXPECT_EQ(q.Pointer(), 1u);  // the last add landed first
}

TEST(Queue, GetByPositionAndByKeyFirstDuplicateWins) {
  Queue<Row> q;
  for (int i = 1; i <= 4; ++i) {
    q.buffer.id = i % 2;  // 1, 0, 1, 0
    q.buffer.amount = Decimal::FromInt(i * 10);
    q.Add();
  }
  EXPECT_TRUE(q.Get(3));
  EXPECT_EQ(q.buffer.amount, Decimal::FromInt(30));
  EXPECT_FALSE(q.Get(5));  // out of range leaves the buffer alone
  EXPECT_FALSE(q.Get(std::size_t{0}));
  EXPECT_EQ(q.buffer.amount, Decimal::FromInt(30));
  // A search by key takes the wanted key from the buffer. Rows 2 and 4 both have id 0, and the
  // first is found, with amount 20.
  q.buffer.id = 0;
  EXPECT_TRUE(q.Get(By(&Row::id)));
  EXPECT_EQ(q.buffer.amount, Decimal::FromInt(20));
  EXPECT_EQ(q.Pointer(), 2u);
  q.buffer.id = 9;
  EXPECT_FALSE(q.Get(By(&Row::id)));
  // The amounts are 10, 20, 30 and 40, so row 3 is the first above 25.
  EXPECT_TRUE(q.GetIf([](const Row& r) { return r.amount > Decimal::FromInt(25); }));
  EXPECT_EQ(q.Pointer(), 3u);
}

TEST(Queue, PutDeleteAndSort) {
  Queue<Row> q;
  const std::pair<int, const char*> rows[] = {{1, "b"}, {2, "a"}, {3, "b"}, {4, "a"}};
  for (auto [id, name] : rows) {
    q.buffer.id = id;
    q.buffer.name = name;
    q.buffer.amount = Decimal::FromInt(id);
    q.Add();
  }
  // This Get makes row 2 the current one; the Put below overwrites it with the changed buffer.
  ASSERT_TRUE(q.Get(2));
  q.buffer.amount = Decimal::FromInt(99);
  EXPECT_TRUE(q.Put());
  EXPECT_EQ(q.At(2).amount, Decimal::FromInt(99));

  q.Sort(By(&Row::name));  // stable: equal names keep their order
  EXPECT_EQ(Ids(q), (std::vector<std::int32_t>{2, 4, 1, 3}));
  q.Sort(By(&Row::name), Desc(&Row::id));
  EXPECT_EQ(Ids(q), (std::vector<std::int32_t>{4, 2, 3, 1}));
  q.Sort(Desc(&Row::amount));
  EXPECT_EQ(Ids(q), (std::vector<std::int32_t>{2, 4, 3, 1}));

  // Deleting from the end walks safely.
  for (std::size_t i = q.Records(); i >= 1; --i) {
    // The order here is 2, 4, 3, 1. Deleting row 2 and then row 1 moves only rows already visited,
    // so none is skipped.
    q.Get(i);
    if (q.buffer.id % 2 == 0) q.Delete();
  }
  EXPECT_EQ(Ids(q), (std::vector<std::int32_t>{3, 1}));
  Queue<Row> empty;
  EXPECT_FALSE(empty.Put());
  EXPECT_FALSE(empty.Delete());
}

TEST(Queue, CaseInsensitiveKeyAndPutInOrder) {
  Queue<Row> q;
  for (const char* n : {"beta", "Alpha", "gamma"}) {
    q.buffer.name = n;
    q.Add(ByNoCase(&Row::name));
  }
  EXPECT_EQ(q.At(1).name.str(), "Alpha");
  EXPECT_EQ(q.At(3).name.str(), "gamma");
  q.Get(1);
  q.buffer.name = "zeta";
  // The buffer came from row 1, "Alpha". Its new key belongs last, so the row moves to position 3
  // and the pointer follows it.
  q.Put(ByNoCase(&Row::name));
  EXPECT_EQ(q.At(3).name.str(), "zeta");
  EXPECT_EQ(q.Pointer(), 3u);
}

TEST(Queue, RowsOfFieldReferences) {
  // A queue of typed references, as a band's bound fields are kept.
  struct Bound {
    FieldRef ref;
  };
  struct Rec {
    LeLong id;
    FString<4> code;
  } rec{};
  Queue<Bound> q;
  q.buffer.ref = RefOf(rec.id);
  q.Add();
  q.buffer.ref = RefOf(rec.code);
  q.Add();
  q.Get(1);
  // The buffer holds a copy of the reference, but the write goes to rec itself, so no Put is
  // needed.
  q.buffer.ref.Set(Value(42));
  q.Get(2);
  q.buffer.ref.Set(Value("abcdef"));
  EXPECT_EQ(rec.id.get(), 42);
  EXPECT_EQ(rec.code.view(), "abcd");
  EXPECT_EQ(static_cast<int>(q.At(2).ref.kind), 18);
}

}  // namespace
}  // namespace tv
