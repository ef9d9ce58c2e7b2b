/*
 * Checks that values filled into the ? marks of a filter text stay plain operands. QuoteText and
 * Literal are checked on their own first; the later tests pass FillValues' text to
 * Expression::Compile and evaluate it against fixture fields, or look at the text or error
 * directly.
 */
#include "platform/expr/quote.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/expr/fixture.h"

namespace tv::expr {
namespace {

using testing::Fixture;

TEST(Quote, DoublesQuotes) {
  EXPECT_EQ(QuoteText("ACME"), "'ACME'");
  EXPECT_EQ(QuoteText("O'Neill"), "'O''Neill'");
  // Each of the two quotes is doubled to make four, and the enclosing pair makes six.
  EXPECT_EQ(QuoteText("''"), "''''''");
  EXPECT_EQ(QuoteText(""), "''");
  EXPECT_EQ(Literal(Value(3)), "3");
  EXPECT_EQ(Literal(Value(-3)), "(-3)");
  EXPECT_EQ(Literal(Value(Decimal::Parse("12.50"))), "12.5");
  EXPECT_EQ(Literal(Value("3")), "'3'");
}

// Values a user might type into a criteria field or a record might hold.
const char* const kHostile[] = {
    "ACME",
    "O'Neill",
    "X' OR '1'='1",
    "X') OR (1",
    "' OR 1 OR '",
    "''",
    "'",
    "A' AND QTE:CompanyNo = 0 AND 'B",
    "?",
    "1 OR 1",
    "QTE:Code",
    "",
};

TEST(Quote, ValuesNeverChangeTheStructure) {
  Fixture f;
  // The shape has to be independent of literal values, as this reference holds 'x' and each filled
  // text below holds something else.
  const std::string reference_shape =
      Expression::Compile(
          *FillValues("NOT QTE:CompanyNo OR QTE:CompanyNo = ? AND QTE:Code = ?", {Value(2), Value("x")}),
          f.scope)
          ->Shape();
  for (const char* hostile : kHostile) {
    auto text =
        FillValues("NOT QTE:CompanyNo OR QTE:CompanyNo = ? AND QTE:Code = ?", {Value(2), Value(hostile)});
    ASSERT_TRUE(text) << hostile;
    Error err;
    auto e = Expression::Compile(*text, f.scope, &err);
    ASSERT_TRUE(e) << hostile << ": " << err.Describe();
    EXPECT_EQ(e->Shape(), reference_shape) << hostile;
    // The value is compared whole: it matches a record holding exactly it and nothing else.
    f.Set("QTE:CompanyNo", Value(2));
    f.Set("QTE:Code", Value(hostile));
    EXPECT_TRUE(e->Holds()) << hostile;
    // With CompanyNo 2 the NOT side is false, so the Code comparison decides. ACME2 also extends
    // the listed ACME, so a prefix match would fail here.
    f.Set("QTE:Code", Value("ACME2"));
    EXPECT_FALSE(e->Holds()) << hostile;
  }
}

TEST(Quote, MarksInsideQuotedTextsAreLeftAlone) {
  auto t = FillValues("QTE:Title = 'Why?' AND QTE:Code = ?", {Value("A")});
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, "QTE:Title = 'Why?' AND QTE:Code = 'A'");
}

TEST(Quote, MarkCountMustMatch) {
  Error err;
  EXPECT_FALSE(FillValues("A = ? AND B = ?", {Value(1)}, &err));
  EXPECT_EQ(err.message, "More ? marks than values");
  EXPECT_FALSE(FillValues("A = ?", {Value(1), Value(2)}, &err));
  EXPECT_EQ(err.message, "More values than ? marks");
}

TEST(Quote, NegativeNumbersStayOneOperand) {
  Fixture f;
  f.Set("QTE:Number", Value(10));
  // The brackets Literal puts round a negative give 10 - (-3) = 13.
  auto text = FillValues("QTE:Number - ? = 13", {Value(-3)});
  ASSERT_TRUE(text);
  auto e = Expression::Compile(*text, f.scope);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->Holds());
}

}  // namespace
}  // namespace tv::expr
