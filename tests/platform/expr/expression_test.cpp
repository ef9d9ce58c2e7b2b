/*
 * Checks the expression language from text to result. Expression::Compile parses a text against a
 * Scope and returns nothing on failure, filling in an Error; Evaluate and Holds then run the
 * compiled form against whatever the bound variables contain at that moment. Most tests share a
 * fixture record whose fields are set first and changed between evaluations, while the last one
 * goes through BIND and EVALUATE on the thread's own table.
 */
#include "platform/expr/expression.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/datetime.h"
#include "tests/platform/expr/fixture.h"

namespace tv::expr {
namespace {

using testing::Fixture;

class ExpressionTest : public ::testing::Test {
 protected:
  // The expected values below rest on these: 15 March lies 14 days after LOC:Starting, the price
  // doubles to 2469, and QTE:Code equals LOC:Client. QTE:Title is not set here because the Fixture
  // constructor fills it.
  void SetUp() override {
    f.Set("QTE:CompanyNo", Value(2));
    f.Set("QTE:Code", Value("ACME"));
    f.Set("QTE:Date", Value(std::int64_t{DateFromYmd(2024, 3, 15)}));
    f.Set("QTE:Number", Value(120));
    f.Set("QTE:Revision", Value("B"));
    f.Set("QTE:SellingPrice1", Value(Decimal::Parse("1234.50")));
    f.Set("QTE:Status", Value("Won"));
    f.Set("QTE:ClientID", Value(7));
    f.Set("LOC:Starting", Value(std::int64_t{DateFromYmd(2024, 3, 1)}));
    f.Set("LOC:Ending", Value(std::int64_t{DateFromYmd(2024, 3, 31)}));
    f.Set("LOC:Client", Value("ACME"));
    f.Set("GLO:CompanyNo", Value(2));
  }

  // Turns a failure of either stage into a text starting with "error: ", so a table row that does
  // not compile or run shows its message in place of the result. A good result is compared through
  // ToString, which is why truth values appear as 1 and 0.
  std::string Eval(std::string_view text) {
    Error err;
    auto e = Expression::Compile(text, f.scope, &err);
    if (!e) return "error: " + err.message;
    Error run;
    Value v = e->Evaluate(&run);
    if (!run.message.empty()) return "error: " + run.message;
    return v.ToString();
  }

  Fixture f;
};

struct Case {
  const char* text;
  const char* expected;
};

// Each row is compiled and run on its own against the record from SetUp, so the order of rows does
// not matter.
TEST_F(ExpressionTest, GrammarTable) {
  // NOT binds looser than a comparison but tighter than AND and OR: NOT 1 = 2 is NOT (1 = 2),
  // giving 1, while NOT 1 OR 1 is (NOT 1) OR 1. Two texts compare as texts, so '10' < '9' holds,
  // but '10' < 9 compares numbers and does not. Dividing by zero gives 0 rather than an error. The
  // fourth argument of INSTRING is where the search starts and the third its step: steps of 3 try
  // positions 1 and 4, and 'DEF' at 4 is the second try, hence 2.
  const Case cases[] = {
      // literals and arithmetic
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 4 - 3", "3"},
      {"7 / 2", "3.5"},
      {"8 / 4", "2"},
      {"7 % 3", "1"},
      {"2 ^ 10", "1024"},
      {"-3 + 5", "2"},
      {"- - 4", "4"},
      {"5 / 0", "0"},
      {"5 % 0", "0"},
      {"0.1 + 0.2", "0.3"},
      {"'it''s'", "it's"},
      {"''", ""},
      {"'a' & 'b' & 1", "ab1"},
      {"1 + 2 & 'x'", "3x"},
      // comparisons
      {"1 = 1", "1"},
      {"1 <> 1", "0"},
      {"1 ~= 2", "1"},
      {"2 > 1", "1"},
      {"2 < 1", "0"},
      {"2 >= 2", "1"},
      {"2 => 2", "1"},
      {"2 <= 1", "0"},
      {"2 =< 2", "1"},
      {"1 ~< 2", "0"},
      {"3 ~> 2", "0"},
      // logic and precedence
      {"1 AND 0", "0"},
      {"1 OR 0", "1"},
      {"1 XOR 1", "0"},
      {"NOT 0", "1"},
      {"~1", "0"},
      {"NOT 0 OR 0", "1"},
      {"NOT 1 OR 1", "1"},
      {"NOT (1 OR 1)", "0"},
      {"NOT 1 = 2", "1"},
      {"1 OR 0 AND 0", "1"},
      {"not 0 and 1", "1"},
      // fields, case-insensitive names, bare truth values
      {"QTE:Number", "120"},
      {"qte:number + 1", "121"},
      {"QTE:Code = LOC:Client", "1"},
      {"QTE:Code = 'acme'", "0"},
      {"QTE:Code = 'ACME   '", "1"},
      {"QTE:Title = 'Spring brochure'", "1"},
      {"QTE:Status <> 'Incomplete'", "1"},
      {"QTE:SellingPrice1 * 2", "2469"},
      {"QTE:SellingPrice1 > 1000", "1"},
      {"QTE:CompanyNo AND QTE:Code", "1"},
      // mixed kinds: a number against a digit text compares as numbers
      {"QTE:CompanyNo = '2'", "1"},
      {"QTE:CompanyNo = '02'", "1"},
      {"QTE:Number > '99'", "1"},
      {"QTE:Number > ''", "1"},
      {"QTE:Number = 'abc'", "0"},
      {"'10' < 9", "0"},
      {"'10' < '9'", "1"},
      // dates against day numbers
      {"QTE:Date > 0", "1"},
      {"QTE:Date => LOC:Starting AND QTE:Date < LOC:Ending + 1", "1"},
      {"QTE:Date - LOC:Starting", "14"},
      {"MONTH(QTE:Date)", "3"},
      {"YEAR(QTE:Date)", "2024"},
      {"DAY(QTE:Date)", "15"},
      {"DATE(3, 15, 2024) = QTE:Date", "1"},
      {"DATE(13, 1, 2023) = DATE(1, 1, 2024)", "1"},
      {"DAY(DATE(4, 1, 2024) - 1)", "31"},
      {"MONTH(0)", "0"},
      // functions
      {"UPPER('abc')", "ABC"},
      {"LOWER('ABC')", "abc"},
      {"UPPER(QTE:Number) + 1", "121"},
      {"CLIP('ab   ') & '|'", "ab|"},
      {"LEFT('  ab', 4) & '|'", "ab  |"},
      {"RIGHT('ab', 4)", "  ab"},
      {"CENTER('ab', 6) & '|'", "  ab  |"},
      {"SUB('ABCDEF', 2, 3)", "BCD"},
      {"SUB('ABCDEF', -2, 2)", "EF"},
      {"SUB('ABC', 5, 2)", ""},
      {"SUB('ABC', 2, 99)", "BC"},
      {"INSTRING('CD', 'ABCDEF')", "3"},
      {"INSTRING('CD', 'ABCDEF', 1, 1)", "3"},
      {"INSTRING('DEF', 'ABCDEFG', 3, 1)", "2"},
      {"INSTRING('X', 'ABC')", "0"},
      {"LEN('abc')", "3"},
      {"LEN(CLIP(QTE:Title))", "15"},
      {"INT(7.9)", "7"},
      {"INT(-7.9)", "-7"},
      {"ROUND(2.5)", "3"},
      {"ROUND(-2.5)", "-3"},
      {"ROUND(1.2345, 0.01)", "1.23"},
      {"ROUND(1.235, 0.01)", "1.24"},
      {"ROUND(17, 5)", "15"},
      {"ABS(-4)", "4"},
      {"ABS(3 - 10)", "7"},
      {"CHOOSE(2, 'a', 'b', 'c')", "b"},
      {"CHOOSE(9, 'a', 'b', 'c')", "c"},
      {"CHOOSE(1 > 2, 'yes', 'no')", "no"},
      {"CHOOSE(QTE:Number > 100, 'big', 'small')", "big"},
      {"INLIST('b', 'a', 'b', 'c')", "2"},
      {"INLIST(QTE:Status, 'Lost', 'Won')", "2"},
      {"INLIST('z', 'a')", "0"},
      {"NUMERIC('12.5')", "1"},
      {"NUMERIC('12a')", "0"},
      {"BAND(12, 10)", "8"},
      {"BOR(12, 3)", "15"},
      {"BXOR(12, 10)", "6"},
      {"BSHIFT(1, 4)", "16"},
      {"VAL('A')", "65"},
      {"CHR(66)", "B"},
      {"ALL('ab', 5)", "ababa"},
      {"INRANGE(5, 1, 10)", "1"},
      {"TODAY() > 0", "1"},
      {"CLOCK() > 0", "1"},
  };
  // Some results show how odd arguments are handled: DATE carries month 13 into January of the
  // next year, SUB counts a negative start from the end, and CHOOSE falls back to its last choice
  // when the index is too large. A false condition in CHOOSE picks the second choice.
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, CompanyFilterAdmitsOwnCompanyAndCompanyZero) {
  // The multi-company rule: company 0 on a record means "every company".
  const char* text = "NOT QTE:CompanyNo OR QTE:CompanyNo = '2'";
  auto e = Expression::Compile(text, f.scope);
  ASSERT_TRUE(e);
  // The dump puts the operator first and names in upper case. It proves that NOT covers the
  // company number alone and not the whole OR, which would turn the rule round.
  EXPECT_EQ(e->Dump(), "(OR (NOT QTE:COMPANYNO) (= QTE:COMPANYNO '2'))");
  // Company 0 passes through the NOT, company 2 through the comparison, where the text '2' counts
  // as a number; 1 and 3 satisfy neither side.
  const std::pair<int, bool> rows[] = {{0, true}, {1, false}, {2, true}, {3, false}};
  for (auto [company, admitted] : rows) {
    // The expression is compiled once; changing the record is enough for the next Holds to see the
    // new company.
    f.Set("QTE:CompanyNo", Value(company));
    EXPECT_EQ(e->Holds(), admitted) << "record company " << company;
  }
}

TEST_F(ExpressionTest, DateRangeIncludesBothEndDays) {
  // "at least the first day and less than the last day plus one"
  auto e = Expression::Compile("QTE:Date => LOC:Starting AND QTE:Date < LOC:Ending + 1", f.scope);
  ASSERT_TRUE(e);
  // The last day passes because 31 March is less than 31 March plus one, and 1 April is not. An
  // unset date is 0, which lies before the first day, so such a record stays out.
  const std::pair<DayNumber, bool> rows[] = {
      {DateFromYmd(2024, 2, 29), false},
      {DateFromYmd(2024, 3, 1), true},
      {DateFromYmd(2024, 3, 31), true},
      {DateFromYmd(2024, 4, 1), false},
      {0, false},
  };
  for (auto [day, inside] : rows) {
    f.Set("QTE:Date", Value(std::int64_t{day}));
    EXPECT_EQ(e->Holds(), inside) << DateToIso(day);
  }
  // One day: starting and ending equal admits that day only.
  f.Set("LOC:Ending", Value(std::int64_t{DateFromYmd(2024, 3, 1)}));
  f.Set("QTE:Date", Value(std::int64_t{DateFromYmd(2024, 3, 1)}));
  EXPECT_TRUE(e->Holds());
  // LOC:Starting is still 1 March from SetUp, so with the same ending the limit is 2 March itself,
  // which fails the "less than".
  f.Set("QTE:Date", Value(std::int64_t{DateFromYmd(2024, 3, 2)}));
  EXPECT_FALSE(e->Holds());
}

TEST_F(ExpressionTest, BoundNamesAreReadWhenEvaluated) {
  auto e = Expression::Compile("QTE:Code = LOC:Client", f.scope);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->Holds());
  // Only the variable changes after compiling. Had its value been copied into the expression, the
  // second check would still hold.
  f.Set("LOC:Client", Value("OTHER"));
  EXPECT_FALSE(e->Holds());
}

struct BadCase {
  const char* text;
  const char* message;
  // Offset into the text, counted from 0.
  std::size_t position;
};

TEST_F(ExpressionTest, MalformedTextsAreErrorsWithPosition) {
  // The position marks the token at fault: in "1 = = 2" that is the second '=', at 4. When the
  // text ends too soon it is the text's length, as 3 for "1 +"; an unclosed text points at its
  // opening quote, and a wrong number of arguments at the function's name.
  const BadCase cases[] = {
      {"", "The expression is empty", 0},
      {"   ", "The expression is empty", 0},
      {"QTE:Code = 'ACME", "Text not closed by a quote", 11},
      {"QTE:Colour = 1", "Unknown name 'QTE:Colour'", 0},
      {"QTE:Code = LOC:Nobody", "Unknown name 'LOC:Nobody'", 11},
      {"SHELL('rm')", "Unknown function 'SHELL'", 0},
      {"(1 + 2", "Missing ')'", 6},
      {"1 + 2)", "Unexpected ')'", 5},
      {"1 +", "Expression ends too early", 3},
      {"1 2", "Unexpected '2'", 2},
      {"AND 1", "Unexpected 'AND'", 0},
      {"QTE:Code = 'A' OR", "Expression ends too early", 17},
      {"1 = = 2", "Unexpected '='", 4},
      {"UPPER()", "Wrong number of arguments for UPPER", 0},
      {"SUB('a')", "Wrong number of arguments for SUB", 0},
      {"UPPER('a' 'b')", "Expected ',' or ')' instead of ''b''", 10},
      {"12abc", "Malformed number", 0},
      {"QTE:Code # 1", "Unexpected character '#'", 9},
      {"QTE:Code = \"ACME\"", "Unexpected character '\"'", 11},
      {"QTE:Code = 'A';DROP", "Unexpected character ';'", 14},
  };
  for (const auto& c : cases) {
    Error err;
    EXPECT_FALSE(Expression::Compile(c.text, f.scope, &err)) << c.text;
    EXPECT_EQ(err.message, c.message) << c.text;
    EXPECT_EQ(err.position, c.position) << c.text;
    // The error carries the full source text, which Describe needs to quote it.
    EXPECT_EQ(err.text, c.text);
  }
}

TEST_F(ExpressionTest, NestingDepthIsBounded) {
  std::string deep(5000, '(');
  deep += "1";
  deep += std::string(5000, ')');
  Error err;
  EXPECT_FALSE(Expression::Compile(deep, f.scope, &err));
  EXPECT_EQ(err.message, "Expression nested too deeply");
  std::string nots;
  // Prefix operators nest without any bracket, so the depth limit has to count them too.
  for (int i = 0; i < 5000; ++i) nots += "NOT ";
  EXPECT_FALSE(Expression::Compile(nots + "1", f.scope, &err));
  // Guards the other side: a limit so low that 50 brackets fail would break this.
  std::string fine(50, '(');
  EXPECT_TRUE(Expression::Compile(fine + "1" + std::string(50, ')'), f.scope));
}

TEST_F(ExpressionTest, UnboundNameFailsClosed) {
  BindTable locals;
  std::int32_t threshold = 5;
  locals.Bind("LOC:Threshold", testing::Ref(&threshold, Kind::Long, 4));
  Scope s;
  s.Add(f.fields).Add(locals);
  // The "OR 1" makes this true whatever the threshold is, so a false result after unbinding can
  // come only from the lost name and not from the comparison.
  auto e = Expression::Compile("NOT QTE:Number > LOC:Threshold OR 1", s);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->Holds());
  // Unbinding ignores case as well, while the message keeps the spelling used in the expression.
  locals.Unbind("loc:threshold");
  Error err;
  EXPECT_FALSE(e->Holds(&err));  // never "true by default"
  EXPECT_EQ(err.message, "The name 'LOC:Threshold' is no longer bound");
}

TEST_F(ExpressionTest, DescribeNamesThePlace) {
  Error err;
  Expression::Compile("QTE:Code = LOC:Nobody", f.scope, &err);
  // Error.position counts from 0 and gives 11 for this text; the sentence for the reader counts
  // from 1 and says 12.
  EXPECT_EQ(err.Describe(), "Unknown name 'LOC:Nobody' at position 12 in \"QTE:Code = LOC:Nobody\"");
}

TEST(Evaluate, UsesTheThreadsBoundNames) {
  std::int32_t tolvan_id = 0;
  BIND("TolvanIDValue", testing::Ref(&tolvan_id, Kind::Long, 4));
  // The text is compiled and run within this one call, so the name must be bound on the calling
  // thread at that moment.
  EXPECT_EQ(EVALUATE("TOLVANIDVALUE + 1"), "1");
  tolvan_id = 41;
  EXPECT_EQ(EVALUATE("tolvanidvalue + 1"), "42");
  UNBIND("TolvanIDValue");
  Error err;
  // Failure comes back as an empty text, which a valid expression can yield too; the Error is what
  // tells them apart.
  EXPECT_EQ(EVALUATE("TolvanIDValue + 1", &err), "");
  EXPECT_EQ(err.message, "Unknown name 'TolvanIDValue'");
}

}  // namespace
}  // namespace tv::expr
