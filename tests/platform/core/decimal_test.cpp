#include "platform/core/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tv {
namespace {

Decimal D(std::string_view s) {
  Decimal d;
  EXPECT_TRUE(Decimal::TryParse(s, d)) << s;
  return d;
}

TEST(Decimal, ParseAndPrint) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0", "0"},
      {"12", "12"},
      {"-123.4500", "-123.4500"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"  7.25  ", "7.25"},
      {"+3", "3"},
      {"", "0"},
      {"   ", "0"},
      {"-0.00", "0.00"},
      {"1234567890123456789012345678901", "1234567890123456789012345678901"},
      // Either side of the widest mantissa an ordinary machine word holds.
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709551616"},
      {"-184467440737.09551616", "-184467440737.09551616"},
      {"0.000000000000000000000000000001", "0.000000000000000000000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).ToString(), c.out) << c.in;
}

TEST(Decimal, JunkIsRejectedAndParsesAsZero) {
  for (const char* junk : {"abc", "1.2.3", "12a", "-", ".", "1 2", "--1"}) {
    Decimal d;
    EXPECT_FALSE(Decimal::TryParse(junk, d)) << junk;
    EXPECT_TRUE(Decimal::Parse(junk).IsZero()) << junk;
  }
}

TEST(Decimal, ExactArithmetic) {
  // 0.1 + 0.2 is exactly 0.3, unlike doubles.
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  EXPECT_EQ((D("100.00") * D("1.25")).Round(2).ToString(), "125.00");
  // 10.0000 + 10.0000 / 100 x 17.5 = 11.7500 (a tax computation).
  Decimal r = D("10.0000") + D("10.0000") / D("100") * D("17.5");
  EXPECT_EQ(r.Round(4).ToString(), "11.7500");
  EXPECT_EQ((D("5") - D("7.25")).ToString(), "-2.25");
  EXPECT_EQ((D("-1.5") * D("-2")).ToString(), "3.0");
  EXPECT_EQ((D("7") % D("3")).ToString(), "1");
  EXPECT_EQ((D("-7.5") % D("2")).ToString(), "-1.5");
}

TEST(Decimal, DivisionKeepsPlacesAndRoundsOnStore) {
  EXPECT_EQ((D("10") / D("4")).ToString(), "2.5");
  EXPECT_EQ((D("1") / D("3")).ToString(), "0.33333333333333333333");
  EXPECT_EQ((D("2") / D("3")).ToString(), "0.66666666666666666667");
  EXPECT_EQ((D("1") / D("3") * D("3")).Round(2).ToString(), "1.00");
  EXPECT_EQ((D("-10") / D("4")).ToString(), "-2.5");
  EXPECT_EQ((D("1.00") / D("8")).ToString(), "0.125");
}

TEST(Decimal, ZeroDivisorGivesZero) {
  EXPECT_TRUE((D("5") / D("0")).IsZero());
  EXPECT_TRUE((D("5") / D("0.000")).IsZero());
  EXPECT_TRUE((D("5") % D("0")).IsZero());
}

TEST(Decimal, RoundsHalfAwayFromZeroInBothSigns) {
  struct Case {
    const char* in;
    int places;
    const char* out;
  };
  const Case cases[] = {
      {"2.5", 0, "3"},       {"-2.5", 0, "-3"},       {"2.4999", 0, "2"},    {"-2.4999", 0, "-2"},
      {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"},  {"1.0049", 2, "1.00"}, {"0.125", 2, "0.13"},
      {"-0.004", 2, "0.00"}, {"99.995", 2, "100.00"}, {"12.3", 4, "12.3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(D(c.in).Round(c.places).ToString(), c.out) << c.in << " @" << c.places;
}

TEST(Decimal, TruncationToInteger) {
  EXPECT_EQ(D("12.99").ToInt(), 12);
  EXPECT_EQ(D("-12.99").ToInt(), -12);
  EXPECT_EQ(D("0.5").ToInt(), 0);
  EXPECT_EQ(D("12.99").Truncate(1).ToString(), "12.9");
}

TEST(Decimal, ComparesByValueAcrossScales) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("-2"), D("-1.99"));
  EXPECT_GT(D("0.001"), D("0"));
  EXPECT_LT(D("-0.001"), D("0"));
  EXPECT_EQ(D("0.00"), D("0"));
}

TEST(Decimal, ThirtyOneDigitsStayExact) {
  Decimal big = D("9999999999999999999999999999.99");
  EXPECT_EQ((big + D("0.01")).ToString(), "10000000000000000000000000000.00");
  EXPECT_EQ((big - big).IsZero(), true);
  // Products with many places are rounded at 30 places.
  Decimal tiny = D("0.000000000000000000000000000001");
  EXPECT_EQ((tiny * D("0.5")).ToString(), "0.000000000000000000000000000001");
}

TEST(Decimal, FromDoubleAndBack) {
  EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), "0.1");
  EXPECT_EQ(Decimal::FromDouble(2.675, 2).ToString(), "2.68");
  EXPECT_EQ(Decimal::FromDouble(-1.5, 0).ToString(), "-2");
  EXPECT_DOUBLE_EQ(D("123.456").ToDouble(), 123.456);
}

// LightenColour-style arithmetic: a colour channel scaled by a percentage and
// stored in a whole number drops the fraction.
TEST(Decimal, ChannelScaling) {
  Decimal channel = Decimal::FromInt(200);
  Decimal lighter = channel + (Decimal::FromInt(255) - channel) * D("0.5");
  EXPECT_EQ(lighter.ToInt(), 227);
}

TEST(PackedDecimal, SizesAndRoundTrip) {
  EXPECT_EQ(PackedDecimalSize(11), 6u);
  EXPECT_EQ(PackedDecimalSize(13), 7u);
  EXPECT_EQ(PackedDecimalSize(15), 8u);
  EXPECT_EQ(PackedDecimalSize(8), 5u);
  struct Case {
    int digits, places;
    const char* value;
    const char* back;
  };
  const Case cases[] = {
      {11, 4, "1234567.1234", "1234567.1234"},
      {11, 2, "-0.01", "-0.01"},
      {13, 2, "12.345", "12.35"},
      {13, 2, "-12.345", "-12.35"},
      {8, 6, "1.5", "1.500000"},
      {15, 2, "0", "0.00"},
      {12, 4, "-99999999.9999", "-99999999.9999"},
      // Magnitudes beyond 64 bits: their digits come off in more than one piece.
      {21, 0, "18446744073709551617", "18446744073709551617"},
      {25, 4, "-123456789012345678901.2345", "-123456789012345678901.2345"},
      {31, 2, "12345678901234567890123456789.01", "12345678901234567890123456789.01"},
      {31, 0, "1000000000000000000000000000000", "1000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    std::vector<std::byte> buf(PackedDecimalSize(c.digits));
    PackDecimal(D(c.value), c.digits, c.places, buf);
    EXPECT_EQ(UnpackDecimal(buf, c.digits, c.places).ToString(), c.back) << c.value;
    std::vector<std::byte> pbuf(PackedDecimalSize(c.digits));
    PackPDecimal(D(c.value), c.digits, c.places, pbuf);
    EXPECT_EQ(UnpackPDecimal(pbuf, c.digits, c.places).ToString(), c.back) << c.value;
  }
}

TEST(PackedDecimal, ByteLayout) {
  // DECIMAL(5,2) 123.45: 3 bytes, sign nibble then digits.
  std::array<std::byte, 3> b{};
  PackDecimal(D("123.45"), 5, 2, b);
  EXPECT_EQ(std::to_integer<int>(b[0]), 0x01);
  EXPECT_EQ(std::to_integer<int>(b[1]), 0x23);
  EXPECT_EQ(std::to_integer<int>(b[2]), 0x45);
  PackDecimal(D("-123.45"), 5, 2, b);
  EXPECT_EQ(std::to_integer<int>(b[0]), 0xF1);
  // PDECIMAL puts the sign last.
  PackPDecimal(D("-123.45"), 5, 2, b);
  EXPECT_EQ(std::to_integer<int>(b[0]), 0x12);
  EXPECT_EQ(std::to_integer<int>(b[1]), 0x34);
  EXPECT_EQ(std::to_integer<int>(b[2]), 0x5D);
  // A value too large keeps its low digits (the field overflows).
  PackDecimal(D("12345.67"), 5, 2, b);
  EXPECT_EQ(UnpackDecimal(b, 5, 2).ToString(), "345.67");
  // All zero bytes read as zero; a negative zero does not exist.
  std::array<std::byte, 3> z{};
  EXPECT_TRUE(UnpackDecimal(z, 5, 2).IsZero());
  PackDecimal(D("-0.001"), 5, 2, b);
  EXPECT_EQ(std::to_integer<int>(b[0]), 0x00);
  // A nibble above 9 (a damaged field) reads as the digit 0, in either half of its byte.
  const std::array<std::byte, 3> damaged{std::byte{0x0A}, std::byte{0x2B}, std::byte{0x45}};
  EXPECT_EQ(UnpackDecimal(damaged, 5, 2).ToString(), "20.45");
  const std::array<std::byte, 3> pdamaged{std::byte{0x1A}, std::byte{0x34}, std::byte{0xEC}};
  EXPECT_EQ(UnpackPDecimal(pdamaged, 5, 2).ToString(), "103.40");
}

}  // namespace
}  // namespace tv

#include "platform/core/numtext.h"

namespace tv {
namespace {

TEST(Decimal, RoundToStepAndInt) {
  struct Case {
    const char* v;
    const char* step;
    const char* out;
  };
  const Case cases[] = {
      {"2.5", "1", "3"}, {"-2.5", "1", "-3"}, {"7.3333", "0.01", "7.33"}, {"7.335", ".01", "7.34"},
      {"12", "5", "10"}, {"12.5", "5", "15"}, {"3.7", "0", "3.7"},        {"0.4", "1", "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundToStep(Decimal::Parse(c.v), Decimal::Parse(c.step)), Decimal::Parse(c.out))
        << c.v << " " << c.step;
  EXPECT_EQ(IntPart(Decimal::Parse("-7.9")), Decimal::FromInt(-7));
  // Boxes for a quantity: ROUND(1000 / 300) is 3, INT(1000 / 300) x 300 + 300 is 1200.
  Decimal q = Decimal::FromInt(1000), pack = Decimal::FromInt(300);
  EXPECT_EQ(RoundToStep(q / pack, Decimal::FromInt(1)), Decimal::FromInt(3));
  EXPECT_EQ(IntPart(q / pack) * pack + pack, Decimal::FromInt(1200));
}

}  // namespace
}  // namespace tv

#include <random>

#include "platform/core/picture.h"

namespace tv {
namespace {

// Identities that must hold for any operands, checked on many random ones.
TEST(Decimal, RandomisedIdentities) {
  std::mt19937_64 rng(20261213);
  auto random = [&] {
    std::int64_t m = static_cast<std::int64_t>(rng() % 2000000000001ULL) - 1000000000000LL;
    return Decimal::FromMantissa(m, static_cast<int>(rng() % 7));
  };
  for (int i = 0; i < 5000; ++i) {
    Decimal a = random(), b = random();
    EXPECT_EQ(a + b - b, a);
    EXPECT_EQ(Decimal::Parse(a.ToString()), a);
    EXPECT_EQ(Decimal::Parse(a.ToString()).ToString(), a.ToString());
    EXPECT_EQ(a * b, b * a);
    EXPECT_EQ((a <=> b) == std::strong_ordering::less, a.ToDouble() < b.ToDouble() && !(a == b));
    if (!b.IsZero()) {
      // The quotient carries 20 places: multiplied back it is within a unit
      // of the 20th place times the divisor.
      Decimal back = a / b * b;
      Decimal err = back - a;
      if (err.IsNegative()) err = -err;
      Decimal bound = (b.IsNegative() ? -b : b) * Decimal::Parse("0.00000000000000000001");
      EXPECT_LE(err, bound) << a.ToString() << " / " << b.ToString();
      EXPECT_EQ((a % b + (a / b).Truncate(0) * b), a) << a.ToString() << " % " << b.ToString();
    }
    // FORMAT and DEFORMAT give the value back at the picture's places.
    EXPECT_EQ(Deformat(Format(Value(a), "@n-25.6"), "@n-25.6").ToDecimal(), a.Round(6));
    EXPECT_EQ(Deformat(Format(Value(a), "@n(25.2)"), "@n(25.2)").ToDecimal(), a.Round(2));
  }
}

}  // namespace
}  // namespace tv
