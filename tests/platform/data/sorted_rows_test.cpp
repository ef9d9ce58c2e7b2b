// Rows sorted within a memory budget come out as one stable sort in memory
// would give them, however many runs went to the temporary file.
#include "platform/data/sorted_rows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "platform/core/decimal.h"
#include "tests/platform/data/sample_files.h"

namespace tv::data {
namespace {

// By the first value, case-blind, then the second descending: many ties.
int Compare(const std::vector<Value>& a, const std::vector<Value>& b) {
  std::string x = a[0].Str(), y = b[0].Str();
  // Both copies are changed in place through their pointers. The cast to unsigned char is needed
  // because toupper is undefined for negative values.
  for (auto* s : {&x, &y})
    std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::toupper(c); });
  if (x != y) return x < y ? -1 : 1;
  const Decimal p = a[1].ToDecimal(), q = b[1].ToDecimal();
  // The signs are turned round for the descending part: a smaller p gives 1 and sorts later, so
  // 0.04 comes before 0.03.
  return p == q ? 0 : p < q ? 1 : -1;
}

// Compare sees only the key; the payload names the row, so two rows with equal keys can still be
// told apart in the result.
struct Row {
  std::vector<Value> key;
  std::string payload;
};

std::vector<Row> Rows(int n) {
  const char* codes[] = {"acme", "ACME", "Beta", "beta ", "", "O'Neill and Partners Print and Packaging"};
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    // 7 leaves 1 when divided by 6, so the codes come in turn, while the second value runs 0.00,
    // 0.03, 0.01, 0.04, 0.02. The pair repeats every 30 rows: rows 0, 30 and 60 tie, and only
    // their order of arrival decides.
    std::string code = codes[(i * 7) % 6];
    rows.push_back(
        {{Value(code), Value(Decimal::FromMantissa((i * 13) % 5, 2))}, "row " + std::to_string(i)});
  }
  return rows;
}

// Runs the whole sequence the sorter needs: add every row, finish, then take rows until Next gives
// false.
std::vector<std::string> Sorted(const std::vector<Row>& rows, std::size_t budget, int* runs = nullptr) {
  SortedRows s(Compare, budget);
  for (const auto& r : rows) EXPECT_TRUE(s.Add(r.key, r.payload)) << s.Error();
  EXPECT_TRUE(s.Finish()) << s.Error();
  EXPECT_EQ(s.Rows(), static_cast<std::int64_t>(rows.size()));
  std::vector<std::string> out;
  std::string p;
  while (s.Next(p)) out.push_back(p);
  // Next gives false at the end and on a failure alike; the empty error text shows it was the end.
  EXPECT_EQ(s.Error(), "");
  if (runs) *runs = s.RunsWritten();
  return out;
}

TEST(SortedRowsTest, PastTheBudgetTheOrderIsTheStableSortInMemory) {
  const std::vector<Row> rows = Rows(1000);
  std::vector<std::size_t> seq(rows.size());
  std::iota(seq.begin(), seq.end(), 0);
  // Positions are sorted rather than rows, giving an expected order that owes nothing to
  // SortedRows.
  std::stable_sort(seq.begin(), seq.end(),
                   [&](std::size_t a, std::size_t b) { return Compare(rows[a].key, rows[b].key) < 0; });
  std::vector<std::string> expected;
  for (std::size_t i : seq) expected.push_back(rows[i].payload);

  struct Case {
    std::size_t budget;
    int min_runs, max_runs;  // runs written to the temporary file
  };
  // With a budget of 1 the count must be exactly 1000, one per row, so what the merge passes write
  // is not counted.
  const Case cases[] = {
      {SortedRows::kDefaultBudget, 0, 0},  // all in memory
      {16 << 10, 2, 16},                   // a few runs, merged at once
      {1, 1000, 1000},                     // a run a row: merged in passes of sixteen
  };
  for (const auto& c : cases) {
    // Starts below every minimum, so a count that was never filled in fails.
    int runs = -1;
    EXPECT_EQ(Sorted(rows, c.budget, &runs), expected) << c.budget;
    EXPECT_GE(runs, c.min_runs) << c.budget;
    EXPECT_LE(runs, c.max_runs) << c.budget;
  }
  // Equal keys keep the order they came in, runs or not.
  std::vector<Row> ties(40, Row{{Value("same"), Value(1)}, ""});
  std::vector<std::string> in_order;
  for (std::size_t i = 0; i < ties.size(); ++i) in_order.push_back(ties[i].payload = std::to_string(i));
  for (std::size_t budget : {SortedRows::kDefaultBudget, std::size_t{1}, std::size_t{300}})
    EXPECT_EQ(Sorted(ties, budget), in_order) << budget;
  // No rows at all is a valid sort: it finishes without an error and yields nothing.
  EXPECT_EQ(Sorted({}, 1), std::vector<std::string>{});
}

TEST(SortedRowsTest, ValuesComeBackExactly) {
  // Chosen for what an encoding may lose: the integer limits, the two places of 1.00, a NUL inside
  // a text (hence the explicit length 8), and a length of 300, which does not fit in one byte.
  const std::vector<Value> values = {
      Value(std::int64_t{0}),
      Value(std::numeric_limits<std::int64_t>::min()),
      Value(std::numeric_limits<std::int64_t>::max()),
      Value(-1.5e300),
      Value(Decimal::Parse("-12345678901234567890.1234")),
      Value(Decimal::FromMantissa(100, 2)),
      Value(std::string("with\0nul", 8)),
      Value(std::string(300, 'x')),
      Value(""),
  };
  std::string bytes;
  EncodeValues(values, bytes);
  // Decoding must stop after its own values and leave the view at what follows.
  bytes += "rest";
  std::string_view in = bytes;
  std::vector<Value> back;
  ASSERT_TRUE(DecodeValues(in, back));
  EXPECT_EQ(in, "rest");
  ASSERT_EQ(back.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(back[i].type(), values[i].type()) << i;
    // Decimals are compared by mantissa and places, since 1.00 and 1 could pass as equal by value.
    if (values[i].type() == Value::Type::Decimal) {
      EXPECT_EQ(back[i].ToDecimal().Mantissa(), values[i].ToDecimal().Mantissa()) << i;
      EXPECT_EQ(back[i].ToDecimal().Places(), values[i].ToDecimal().Places()) << i;
    } else {
      EXPECT_EQ(back[i].ToString(), values[i].ToString()) << i;
    }
  }
  // Bytes cut short are refused, never read past.
  for (std::size_t n = 0; n + 4 < bytes.size(); ++n) {
    // The lengths stop short of the full encoding, the 4 being the bytes of "rest". The view is
    // made anew each time because decoding moves it.
    std::string_view cut(bytes.data(), n);
    EXPECT_FALSE(DecodeValues(cut, back)) << n;
  }
}

TEST(SortedRowsTest, ATemporaryFileThatCannotBeMadeFailsTheSortAndSaysWhy) {
  const samples::NoTemporaryFolder no_tmp;
  SortedRows s(Compare, 1);
  // One byte of budget sends the very first row to the temporary file, so Add already fails;
  // Finish and Next must then fail too, with the reason kept.
  EXPECT_FALSE(s.Add({Value("a"), Value(1)}, "x"));
  EXPECT_FALSE(s.Finish());
  std::string p;
  EXPECT_FALSE(s.Next(p));
  EXPECT_NE(s.Error().find("temporary"), std::string::npos) << s.Error();
}

}  // namespace
}  // namespace tv::data
