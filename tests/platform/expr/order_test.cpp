/*
 * Checks order texts: comma-separated expressions with an optional sign. Order::Append compiles
 * them into terms, Key evaluates the terms against the current record, and Compare ranks two keys
 * with the direction of each term applied. Sorted joins these steps and returns row numbers in
 * order.
 */
#include "platform/expr/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tests/platform/expr/fixture.h"

namespace tv::expr {
namespace {

using testing::Fixture;

struct Row {
  int number;
  const char* revision;
  const char* code;
  const char* price;
};

// Sorts rows by an order text the way a view does: key of each row, stable.
std::vector<int> Sorted(Fixture& f, std::string_view order_text, const std::vector<Row>& rows) {
  // One fixture record serves all rows: each row is written into it and its key taken before the
  // next overwrites it. Indexes are then sorted, so keys and rows stay aligned, and rows with
  // equal keys keep their input order.
  Order order;
  Error err;
  // Describe() is printed only when the append fails.
  EXPECT_TRUE(order.Append(order_text, f.scope, &err)) << err.Describe();
  std::vector<std::vector<Value>> keys;
  for (const auto& r : rows) {
    f.Set("QTE:Number", Value(r.number));
    f.Set("QTE:Revision", Value(r.revision));
    f.Set("QTE:Code", Value(r.code));
    f.Set("QTE:SellingPrice1", Value(Decimal::Parse(r.price)));
    keys.emplace_back();
    EXPECT_TRUE(order.Key(keys.back()));
  }
  std::vector<int> idx(rows.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return order.Compare(keys[a], keys[b]) < 0; });
  std::vector<int> numbers;
  for (int i : idx) numbers.push_back(rows[i].number);
  return numbers;
}

TEST(Order, TermsDecideTheOrder) {
  Fixture f;
  const std::vector<Row> rows = {
      {100, "A", "beta", "20.00"},
      {20, "B", "Alpha", "300.00"},
      {3, "A", "alpha", "20.00"},
      {20, "A", "Beta", "5.5"},
  };
  struct Case {
    const char* order;
    std::vector<int> numbers;
  };
  // Traced for "+UPPER(QTE:Code),-QTE:Number": ALPHA has numbers 20 and 3, BETA has 100 and 20,
  // giving 20, 3, 100, 20. Without UPPER, capitals sort before small letters, so Alpha and Beta
  // come ahead of alpha and beta.
  const Case cases[] = {
      // numbers sort as numbers, also under UPPER
      {"+UPPER(QTE:Number),+UPPER(QTE:Revision)", {3, 20, 20, 100}},
      {"-QTE:Number", {100, 20, 20, 3}},
      // UPPER makes texts case-insensitive; without it case counts (byte order)
      {"+UPPER(QTE:Code),-QTE:Number", {20, 3, 100, 20}},
      {"+QTE:Code,+QTE:Number", {20, 20, 3, 100}},
      {"-QTE:SellingPrice1,+QTE:Number", {20, 3, 100, 20}},
      {"+QTE:SellingPrice1,-QTE:Number", {20, 100, 3, 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(f, c.order, rows), c.numbers) << c.order;
}

TEST(Order, SignsAreReadPerTerm) {
  Fixture f;
  Order o;
  ASSERT_TRUE(o.Append("QTE:Number,-QTE:Revision", f.scope));
  // A term without a sign is ascending.
  EXPECT_FALSE(o.Terms()[0].descending);
  EXPECT_TRUE(o.Terms()[1].descending);
}

TEST(Order, PriceDescendingIsNumeric) {
  Fixture f;
  // As texts "5.5" > "300" > "20"; as numbers the order is 300, 20, 5.5.
  const std::vector<Row> rows = {{1, "", "", "20"}, {2, "", "", "5.5"}, {3, "", "", "300"}};
  EXPECT_EQ(Sorted(f, "-QTE:SellingPrice1", rows), (std::vector<int>{3, 1, 2}));
}

TEST(Order, AppendAddsTermsAfterEarlierOnes) {
  Fixture f;
  Order o;
  ASSERT_TRUE(o.Append("+UPPER(QTE:Code)", f.scope));
  // A wholly empty order text is accepted and adds no term, unlike an empty term between commas.
  ASSERT_TRUE(o.Append("", f.scope));
  ASSERT_TRUE(o.Append("-QTE:Number, +QTE:Revision", f.scope));
  ASSERT_EQ(o.Terms().size(), 3u);
  EXPECT_EQ(o.Terms()[0].expr.Dump(), "(UPPER QTE:CODE)");
  EXPECT_EQ(o.Terms()[1].expr.Dump(), "QTE:NUMBER");
  EXPECT_TRUE(o.Terms()[1].descending);
  EXPECT_EQ(o.Terms()[2].expr.Dump(), "QTE:REVISION");
  // A comma inside a call or a quoted text does not split a term.
  Order o2;
  ASSERT_TRUE(o2.Append("+SUB(QTE:Code, 1, 2),+INLIST(QTE:Code, 'a,b', 'c')", f.scope));
  EXPECT_EQ(o2.Terms().size(), 2u);
}

TEST(Order, BadTermsAreErrorsAndAddNothing) {
  Fixture f;
  struct Case {
    const char* text;
    const char* message;
    std::size_t position;
  };
  // Positions count from the start of the whole order text, not of the term: the unknown name
  // begins at 11, after the comma at 9 and the sign at 10.
  const Case cases[] = {
      {"+QTE:Code,+QTE:Nothing", "Unknown name 'QTE:Nothing'", 11},
      {"+QTE:Code,,+QTE:Number", "Empty term in the order", 10},
      {"+UPPER(QTE:Code", "Missing ')' after the arguments of UPPER", 15},
      {"+QTE:Code,", "Empty term in the order", 10},
  };
  for (const auto& c : cases) {
    Order o;
    // One good term goes in first. The count must still be 1 after the failure, so even a valid
    // leading term of the bad text is not kept.
    ASSERT_TRUE(o.Append("+QTE:Number", f.scope));
    Error err;
    EXPECT_FALSE(o.Append(c.text, f.scope, &err)) << c.text;
    EXPECT_EQ(err.message, c.message) << c.text;
    EXPECT_EQ(err.position, c.position) << c.text;
    EXPECT_EQ(o.Terms().size(), 1u) << c.text;
  }
}

}  // namespace
}  // namespace tv::expr
