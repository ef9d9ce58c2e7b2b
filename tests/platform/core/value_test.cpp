/*
 * Checks how a value converts between text, whole numbers, reals and decimals, and what survives
 * when it is stored in a fixed-size field and read back. Field tests write through a FieldRef into
 * a plain byte array, then compare the value read back and sometimes the raw bytes. Two further
 * tests cover the reading of figures with grouped thousands and a rounding function held against
 * std::llround. The tests share no state and may run in any order.
 */
#include "platform/core/value.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/fieldref.h"
#include "platform/core/numtext.h"

namespace tv {
namespace {

// Leading blanks are skipped and reading stops at the first character that does not fit. An
// exponent does not count as part of the number, so "1e3" gives 1, and text without a leading
// number gives 0 instead of an error.
TEST(Value, TextToNumberTakesTheLeadingNumber) {
  struct Case {
    const char* text;
    std::int64_t l;
    double r;
  };
  const Case cases[] = {
      {"12abc", 12, 12}, {"  -3.75x", -3, -3.75}, {"abc", 0, 0}, {"", 0, 0}, {".5", 0, 0.5}, {"1e3", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value(c.text).ToLong(), c.l) << c.text;
    EXPECT_DOUBLE_EQ(Value(c.text).ToReal(), c.r) << c.text;
  }
}

TEST(Value, NumberToText) {
  EXPECT_EQ(Value(42).ToString(), "42");
  EXPECT_EQ(Value(-7).ToString(), "-7");
  EXPECT_EQ(Value(1.5).ToString(), "1.5");
  EXPECT_EQ(Value(100.0).ToString(), "100");
  // The sum is 0.30000000000000004 as a double, so the text must be rounded to fewer digits than
  // the double can show.
  EXPECT_EQ(Value(0.1 + 0.2).ToString(), "0.3");
  EXPECT_EQ(Value(-0.0).ToString(), "0");
  // 1e20 is beyond the 64-bit integers, so whole reals cannot be written by way of one.
  EXPECT_EQ(Value(1e20).ToString(), "100000000000000000000");
  EXPECT_EQ(Value(Decimal::Parse("12.500")).ToString(), "12.5");
  EXPECT_EQ(Value(Decimal::Parse("12.000")).ToString(), "12");
}

TEST(Value, NumbersConvertBetweenKinds) {
  EXPECT_EQ(Value(2.99).ToLong(), 2);
  EXPECT_EQ(Value(-2.99).ToLong(), -2);
  // An out-of-range real stops at the limit; a bare cast would be undefined behaviour here.
  EXPECT_EQ(Value(1e300).ToLong(), INT64_MAX);
  EXPECT_EQ(Value(Decimal::Parse("-9.9")).ToLong(), -9);
  EXPECT_EQ(Value(0.1).ToDecimal(), Decimal::Parse("0.1"));
  EXPECT_EQ(Value(7).ToDecimal(), Decimal::FromInt(7));
}

TEST(Value, Truth) {
  EXPECT_TRUE(Value(1).ToBool());
  EXPECT_FALSE(Value(0).ToBool());
  EXPECT_FALSE(Value(0.0).ToBool());
  EXPECT_FALSE(Value(Decimal::Parse("0.00")).ToBool());
  EXPECT_TRUE(Value("0").ToBool());  // a text is true unless blank
  EXPECT_FALSE(Value("   ").ToBool());
  EXPECT_FALSE(Value("").ToBool());
}

TEST(FieldRef, StoresWithTheRuntimesAssignmentRules) {
  // The fields below lie side by side in this one buffer without overlapping. The arguments after
  // the kind are decimal places, digits and size in bytes.
  std::array<unsigned char, 64> buf{};
  auto at = [&](std::size_t off) { return static_cast<void*>(buf.data() + off); };

  FieldRef s{at(0), Kind::String, 0, 0, 5};
  s.Set(Value("abcdefg"));
  EXPECT_EQ(s.Get().Str(), "abcde");
  s.Set(Value("ab"));
  // The shorter text is padded with blanks, so nothing of the earlier "abcde" remains.
  EXPECT_EQ(s.Get().Str(), "ab   ");

  FieldRef c{at(5), Kind::CString, 0, 0, 4};
  c.Set(Value("abcdef"));
  EXPECT_EQ(c.Get().Str(), "abc");
  // The last of the four bytes holds the terminator, which leaves room for three characters.
  EXPECT_EQ(buf[8], 0);

  FieldRef l{at(9), Kind::Long, 0, 0, 4};  // unaligned on purpose
  // Storing in a whole-number field drops the fraction: -12.99 becomes -12, not -13.
  l.Set(Value(Decimal::Parse("-12.99")));
  EXPECT_EQ(l.Get().ToLong(), -12);
  l.Set(Value("77 bottles"));
  EXPECT_EQ(l.Get().ToLong(), 77);

  FieldRef b{at(13), Kind::Byte, 0, 0, 1};
  b.Set(Value(257));
  // 257 is 0x101 and the field keeps the low byte, 1. Too large a number wraps without an error.
  EXPECT_EQ(b.Get().ToLong(), 1);

  FieldRef d{at(14), Kind::Decimal, 2, 11, 6};
  d.Set(Value(Decimal::Parse("10.005")));
  EXPECT_EQ(d.Get().ToDecimal().ToString(), "10.01");
  d.Set(Value(Decimal::Parse("-10.005")));
  EXPECT_EQ(d.Get().ToDecimal().ToString(), "-10.01");
  // The double nearest 2.675 lies slightly below it, so rounding the binary value would give 2.67.
  // The expected 2.68 needs the real taken as the decimal 2.675 first.
  d.Set(Value(2.675));
  EXPECT_EQ(d.Get().ToDecimal().ToString(), "2.68");

  FieldRef dt{at(20), Kind::Date, 0, 0, 4};
  DayNumber day = DateFromYmd(2026, 12, 13);
  dt.Set(Value(day));
  EXPECT_EQ(dt.Get().ToLong(), day);
  // The stored form is not the day number: the first byte is the day of the month and the second
  // the month.
  EXPECT_EQ(buf[20], 13);
  EXPECT_EQ(buf[21], 12);

  FieldRef tm{at(24), Kind::Time, 0, 0, 4};
  tm.Set(Value(TimeFromHms(10, 30, 0)));
  EXPECT_EQ(tm.Get().ToLong(), TimeFromHms(10, 30, 0));
  // The hour sits in the last of the four bytes.
  EXPECT_EQ(buf[27], 10);

  FieldRef r{at(28), Kind::Real, 0, 0, 8};
  r.Set(Value("2.5"));
  EXPECT_DOUBLE_EQ(r.Get().ToReal(), 2.5);

  FieldRef us{at(36), Kind::UShort, 0, 0, 2};
  us.Set(Value(-1));
  // -1 keeps its low 16 bits, all set, and reads back as 65535.
  EXPECT_EQ(us.Get().ToLong(), 65535);

  FieldRef ps{at(40), Kind::PString, 0, 0, 6};
  ps.Set(Value("abcdefgh"));
  EXPECT_EQ(ps.Get().Str(), "abcde");

  // A reference made without a target ignores writes and reads as 0.
  FieldRef none{};
  EXPECT_FALSE(none.valid());
  none.Set(Value(1));  // harmless
  EXPECT_EQ(none.Get().ToLong(), 0);
}

// A field's figure read straight from its bytes is the one its value gives,
// whatever the field's kind and however it was stored.
TEST(FieldRef, AFiguresDecimalIsItsValuesDecimal) {
  struct Case {
    Kind kind;
    std::uint8_t places, digits;
    std::uint32_t size;
    Value stored;
  };
  const std::vector<Case> cases = {
      {Kind::Decimal, 2, 11, 6, Value(Decimal::Parse("-1234.56"))},
      {Kind::Decimal, 2, 11, 6, Value(Decimal::Parse("0.00"))},
      {Kind::Decimal, 4, 0, 8, Value(Decimal::Parse("2.5000"))},
      {Kind::Decimal, 0, 5, 3, Value(Decimal::Parse("99999"))},
      {Kind::PDecimal, 2, 9, 5, Value(Decimal::Parse("-12.34"))},
      {Kind::PDecimal, 6, 0, 10, Value(Decimal::Parse("100.000001"))},
      {Kind::Long, 0, 0, 4, Value(-7)},
      {Kind::Real, 0, 0, 8, Value(2.25)},
      {Kind::String, 0, 0, 8, Value("12.5abc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.ToString());
    // A fresh zeroed buffer for each case keeps bytes of the previous one out; 16 bytes cover the
    // largest size listed, 10.
    std::array<unsigned char, 16> buf{};
    FieldRef f{buf.data(), c.kind, c.places, c.digits, c.size};
    f.Set(c.stored);
    EXPECT_EQ(f.GetDecimal().ToString(), f.Get().ToDecimal().ToString());
    EXPECT_TRUE(f.GetDecimal() == f.Get().ToDecimal());
  }
  // A damaged nibble reads as 0 both ways.
  std::array<unsigned char, 6> bad = {0x00, 0x1F, 0x23, 0x45, 0x67, 0x89};
  FieldRef d{bad.data(), Kind::Decimal, 2, 11, 6};
  // What matters is that both ways of reading agree on the damaged bytes; the figure itself is not
  // pinned down.
  EXPECT_EQ(d.GetDecimal().ToString(), d.Get().ToDecimal().ToString());
}

// At least one comma is required, with one to three digits before the first and exactly three in
// each later group. Blanks or zero bytes around the figure are ignored, while any other extra text
// refuses the whole.
TEST(GroupedDecimal, OnlyAWholeFigureWithItsThousandsGroupedIsRead) {
  using namespace std::string_view_literals;
  struct Case {
    // A view keeps its length, so the case ending in two zero bytes reaches the function with all
    // seven bytes.
    std::string_view text;
    const char* value;  // nullptr: not a grouped figure
  };
  const Case cases[] = {
      {"1,000", "1000"},
      {"  12,345.50  ", "12345.5"},
      {"-1,234", "-1234"},
      {"+1,000,000", "1000000"},
      {"999,999.", "999999"},
      {"1,000\0\0"sv, "1000"},
      {"1000", nullptr},
      {"1,00", nullptr},
      {"1,0000", nullptr},
      {"1,,000", nullptr},
      {"1234,567", nullptr},
      {",100", nullptr},
      {"1,000 boxes", nullptr},
      {"N/A", nullptr},
      {"", nullptr},
      {"1.000,50", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto d = GroupedDecimal(c.text);
    // Stops the test on a mismatch, before an empty result could be dereferenced below.
    ASSERT_EQ(d.has_value(), c.value != nullptr);
    if (c.value) {
      EXPECT_EQ(DecimalToText(*d), c.value);
    }
  }
}

// Positions are rounded as the library rounds them: halves away from zero,
// the last bit below a half staying below, far values and NaN as it gives.
TEST(RoundHalfAway, IsTheLibrarysRounding) {
  // Adding 0.5 and cutting the fraction fails for 0.49999999999999994, whose sum rounds up to 1.
  // From 4503599627370496 (2 to the 52nd) on, doubles have no fraction left to round.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                1.4999999999999998,
                                4503599627370495.5,
                                -4503599627370495.5,
                                4503599627370496.0,
                                9007199254740993.0,
                                -1e18,
                                1e300,
                                std::numeric_limits<double>::quiet_NaN(),
                                12345.675 * 100.0,
                                -0.125 * 100.0,
                                1440.0 * 2.5 / 1.44};
  // Page positions and PDF numbers as they come: fractions of every size.
  for (int i = -2000; i <= 2000; ++i) values.push_back(i * 0.0625 + i * 1e-9);
  // Magnitudes run from 1 to below 2 to the 60th, with odd i negative, so these results all fit 64
  // bits.
  for (int i = 0; i < 2000; ++i) values.push_back(std::ldexp(1.0 + i / 2000.0, i % 60) * (i % 2 ? -1 : 1));
  for (double v : values) {
    SCOPED_TRACE(v);
    // The library supplies the expected number because NaN and 1e300 have no result fixed by the
    // standard.
    EXPECT_EQ(RoundHalfAway(v), std::llround(v));
  }
}

}  // namespace
}  // namespace tv
