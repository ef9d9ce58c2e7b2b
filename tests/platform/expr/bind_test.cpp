/*
 * Checks how names are tied to variables and found again by expressions. A BindTable maps a name
 * to a field reference or a constant, a Scope searches its tables in the order they were added,
 * and ThreadBindings() is the table that BIND and UNBIND work on.
 */
#include "platform/expr/bind.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/expr/expression.h"
#include "tests/platform/expr/fixture.h"

namespace tv::expr {
namespace {

TEST(BindTable, LookupIgnoresCase) {
  BindTable t;
  std::int32_t v = 3;
  t.Bind("ORD:DateIn", testing::Ref(&v, Kind::Long, 4));
  for (const char* spelling : {"ORD:DateIn", "ORD:Datein", "ord:datein", "ORD:DATEIN"}) {
    auto b = t.Find(spelling);
    ASSERT_TRUE(b) << spelling;
    EXPECT_EQ(b->Get().ToLong(), 3);
  }
  EXPECT_FALSE(t.Find("ORD:Date"));
}

TEST(BindTable, RebindingRetargetsCompiledExpressions) {
  BindTable t;
  std::int32_t a = 1, b = 2;
  t.Bind("LOC:X", testing::Ref(&a, Kind::Long, 4));
  Scope s;
  s.Add(t);
  auto e = Expression::Compile("LOC:X * 10", s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Evaluate().ToLong(), 10);
  // The other spelling hits the same entry, so the table keeps one name. The expression compiled
  // earlier follows it to b and gives 2 * 10 = 20.
  t.Bind("loc:x", testing::Ref(&b, Kind::Long, 4));
  EXPECT_EQ(e->Evaluate().ToLong(), 20);
  EXPECT_EQ(t.Size(), 1u);
}

TEST(BindTable, ValuesBindAsConstants) {
  BindTable t;
  t.BindValue("LOC:Code", Value("O'Neill OR 1"));
  Scope s;
  s.Add(t);
  // The bound text stays one value: its quote and its OR are compared as characters, not parsed as
  // part of the expression.
  auto e = Expression::Compile("LOC:Code = 'O''Neill OR 1'", s);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->Holds());
}

TEST(Scope, EarlierTablesWinAndAllowNarrows) {
  BindTable first, second;
  std::int32_t a = 1, b = 2, c = 3;
  first.Bind("X", testing::Ref(&a, Kind::Long, 4));
  second.Bind("X", testing::Ref(&b, Kind::Long, 4));
  second.Bind("Y", testing::Ref(&c, Kind::Long, 4));
  Scope s;
  s.Add(first).Add(second);
  EXPECT_EQ(s.Find("x")->Get().ToLong(), 1);
  EXPECT_EQ(s.Find("y")->Get().ToLong(), 3);
  // The filter is handed the name in upper case, so a lookup of "x" passes a test for "X".
  s.Allow([](std::string_view upper) { return upper == "X"; });
  EXPECT_TRUE(s.Find("x"));
  EXPECT_FALSE(s.Find("Y"));
  Error err;
  EXPECT_FALSE(Expression::Compile("Y = 3", s, &err));
  EXPECT_EQ(err.message, "Unknown name 'Y'");
}

TEST(ThreadBindings, EachThreadHasItsOwn) {
  std::int32_t v = 1;
  BIND("LOC:OnlyHere", testing::Ref(&v, Kind::Long, 4));
  bool seen_elsewhere = true;
  // join() comes before the check, so the other thread has finished writing the flag. It starts as
  // true, so only a real lookup can clear it.
  std::thread([&] { seen_elsewhere = ThreadBindings().Find("LOC:OnlyHere") != nullptr; }).join();
  EXPECT_FALSE(seen_elsewhere);
  EXPECT_TRUE(ThreadBindings().Find("loc:onlyhere"));
  UNBIND("LOC:OnlyHere");
  EXPECT_FALSE(ThreadBindings().Find("LOC:OnlyHere"));
}

}  // namespace
}  // namespace tv::expr
