// Fuzzing of the expression parser as a bounded test: a corpus of real filter
// and order texts, each mutated many times with a fixed seed. Every input must
// either compile or give an error that points inside the text; compiled ones
// must evaluate without crashing. Run under the sanitizers this finds
// out-of-range reads, unbounded recursion and undefined arithmetic.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/expr/expression.h"
#include "platform/expr/order.h"
#include "tests/platform/expr/fixture.h"

namespace tv::expr {
namespace {

const char* const kCorpus[] = {
    "NOT QTE:CompanyNo OR QTE:CompanyNo = '3'",
    "QTE:Status = 'Quote' AND QTE:Date => 81234 AND QTE:Date < 81265",
    "QTE:Code=LOC:Client",
    "(QTE:Date => LOC:Starting AND QTE:Date < LOC:Ending + 1) AND QTE:ClientID",
    "ABS(QTE:Number-QTE:ClientID) => 5",
    "QTE:Number <= TODAY() - 30",
    "QTE:Status <> 'Dead' AND QTE:Status <> 'Held'",
    "~QTE:CompanyNo",
    "UPPER(SUB(QTE:Code, 1, 3)) = 'ACM' OR INSTRING('x', QTE:Title, 1, 1)",
    "CHOOSE(QTE:Number > 2, 'a', 'b') & CLIP(QTE:Title)",
    "INLIST(QTE:Status, 'Won', 'Lost') AND NUMERIC(QTE:Revision)",
    "BAND(QTE:Number, 4) AND ROUND(QTE:SellingPrice1 / 3, 0.01) > 1.5",
    "DATE(MONTH(QTE:Date) + 1, 1, YEAR(QTE:Date)) - 1",
    "2 ^ 62 * 4 - -9223372036854775807 % 0",
    "'it''s' & ''''",
};

const char* const kOrders[] = {
    "+UPPER(QTE:Code),+UPPER(QTE:Number),+UPPER(QTE:Revision)",
    "-QTE:SellingPrice1,+QTE:Number,+UPPER(QTE:Revision)",
    "+QTE:Date,+QTE:Number",
};

// Pieces that tend to reach the parser's corners.
const char* const kPieces[] = {
    "(",    ")",    "'",        "''",     ",",    " AND ",   " OR ",
    "NOT ", "~",    "=>",       "<>",     "~=",   "-",       "9999999999999999999999",
    ".5",   "0",    "QTE:Code", "UPPER(", "SUB(", "CHOOSE(", "LOC:",
    "::",   "_",    "%",        "^",      "&",    "\t",      "\n",
    "\xA3", "\xFF", "\x00"};

std::string Mutate(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5);
  int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (kind(rng)) {
      case 0:  // delete a range
        if (!s.empty() && at < s.size()) s.erase(at, 1 + rng() % 5);
        break;
      case 1:  // insert a random byte
        s.insert(at, 1, static_cast<char>(rng() % 256));
        break;
      case 2: {  // insert a piece
        const char* p = kPieces[rng() % std::size(kPieces)];
        s.insert(at, std::string(p, p[0] == '\0' ? 1 : std::char_traits<char>::length(p)));
        break;
      }
      case 3:  // flip a byte
        if (!s.empty() && at < s.size()) s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
        break;
      case 4: {  // duplicate a slice
        if (!s.empty()) {
          std::size_t from = rng() % s.size();
          s.insert(at, s.substr(from, 1 + rng() % 12));
        }
        break;
      }
      default:  // cut
        if (at < s.size()) s.resize(at);
        break;
    }
  }
  return s;
}

void Exercise(const std::string& text, testing::Fixture& f) {
  Error err;
  auto e = Expression::Compile(text, f.scope, &err);
  if (!e) {
    EXPECT_FALSE(err.message.empty()) << text;
    EXPECT_LE(err.position, text.size()) << text;
    EXPECT_EQ(err.text, text);
    return;
  }
  Error run;
  (void)e->Evaluate(&run);
  (void)e->Holds();
  // Compiling is deterministic: the same text gives the same tree.
  auto again = Expression::Compile(text, f.scope);
  ASSERT_TRUE(again) << text;
  EXPECT_EQ(again->Dump(), e->Dump());
}

TEST(ParserFuzz, CorpusCompiles) {
  testing::Fixture f;
  for (const char* text : kCorpus) {
    Error err;
    EXPECT_TRUE(Expression::Compile(text, f.scope, &err)) << text << ": " << err.Describe();
  }
}

TEST(ParserFuzz, MutatedFiltersNeverCrash) {
  testing::Fixture f;
  f.Set("QTE:Number", Value(7));
  f.Set("QTE:Code", Value("ACME"));
  std::mt19937 rng(20240315);
  for (int round = 0; round < 4000; ++round) {
    for (const char* seed : kCorpus) Exercise(Mutate(seed, rng), f);
  }
}

TEST(ParserFuzz, MutatedOrdersNeverCrash) {
  testing::Fixture f;
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    for (const char* seed : kOrders) {
      std::string text = Mutate(seed, rng);
      Order o;
      Error err;
      if (o.Append(text, f.scope, &err)) {
        std::vector<Value> key;
        (void)o.Key(key);
      } else {
        EXPECT_LE(err.position, text.size()) << text;
        EXPECT_TRUE(o.Empty());
      }
    }
  }
}

TEST(ParserFuzz, RandomBytesNeverCrash) {
  testing::Fixture f;
  std::mt19937 rng(99);
  for (int round = 0; round < 20000; ++round) {
    std::string s(rng() % 40, '\0');
    for (char& c : s) c = static_cast<char>(rng() % 256);
    Exercise(s, f);
  }
}

}  // namespace
}  // namespace tv::expr
