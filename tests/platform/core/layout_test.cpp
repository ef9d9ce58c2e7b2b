/*
 * Writes values through typed record fields, then looks at the raw bytes of the struct that holds
 * them. Sample is shared by all the tests: its size and offsets are asserted first, and the byte
 * indexes used later rely on them. The tests then store and read back single fields, carry a whole
 * group through a string, and reach fields through references.
 */
#include "platform/core/layout.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A group of every field form, with the offsets a file format would fix.
struct Sample {
  std::uint8_t flag;           // 0
  LeLong id;                   // 1 (odd: no alignment)
  FString<10> code;            // 5
  CString<6> note;             // 15
  DateField date;              // 21
  TimeField time;              // 25
  // This size and the next fit (digits + 1) / 2: 11 digits give 6 bytes, 13 digits give 7.
  DecimalField<11, 2> amount;  // 29, 6 bytes
  PDecimalField<13, 4> rate;   // 35, 7 bytes
  LeReal real;                 // 42
  LeUShort count;              // 50
};
TV_ASSERT_SIZE(Sample, 52);
TV_ASSERT_OFFSET(Sample, id, 1);
TV_ASSERT_OFFSET(Sample, code, 5);
TV_ASSERT_OFFSET(Sample, note, 15);
TV_ASSERT_OFFSET(Sample, date, 21);
TV_ASSERT_OFFSET(Sample, time, 25);
TV_ASSERT_OFFSET(Sample, amount, 29);
TV_ASSERT_OFFSET(Sample, rate, 35);
TV_ASSERT_OFFSET(Sample, real, 42);
TV_ASSERT_OFFSET(Sample, count, 50);

TEST(Layout, FieldsAreLittleEndianAndPacked) {
  Sample s{};
  s.id = 0x01020304;
  auto* b = reinterpret_cast<const unsigned char*>(&s);
  EXPECT_EQ(b[1], 0x04);
  EXPECT_EQ(b[4], 0x01);
  s.count = 0xBEEF;
  EXPECT_EQ(b[50], 0xEF);
  s.date = DateFromYmd(2026, 1, 31);
  EXPECT_EQ(b[21], 31);
  EXPECT_EQ(b[22], 1);
  // 2026 is 0x07EA, so byte 23 holds 0xEA and byte 24 holds 0x07.
  EXPECT_EQ(b[23] | (b[24] << 8), 2026);
  EXPECT_EQ(s.date.get(), DateFromYmd(2026, 1, 31));
  // The field keeps two places, and the half is rounded away from zero, so -1234.565 becomes
  // -1234.57.
  s.amount = Decimal::Parse("-1234.565");
  EXPECT_EQ(s.amount.get().ToString(), "-1234.57");
  s.rate = Decimal::Parse("0.175");
  EXPECT_EQ(s.rate.get().ToString(), "0.1750");
  s.real = 2.5;
  EXPECT_DOUBLE_EQ(s.real.get(), 2.5);
}

TEST(Layout, ByValueCopiesNeverReachTheCaller) {
  Sample caller{};
  caller.code = "ORIGINAL";
  caller.id = 7;
  std::string passed = GroupToString(caller);
  ASSERT_EQ(passed.size(), sizeof(Sample));
  // The callee rebuilds its own group and writes to it.
  Sample callee = GroupFrom<Sample>(passed);
  callee.code = "CHANGED";
  callee.id = 8;
  EXPECT_EQ(caller.code.str(), "ORIGINAL");
  EXPECT_EQ(caller.id.get(), 7);
  EXPECT_EQ(callee.code.str(), "CHANGED");
  // A short text assigned to a group is blank-padded.
  Sample s{};
  // The "x" fills flag at byte 0; the blanks after it overwrite id too.
  GroupFromString(s, "x");
  EXPECT_EQ(reinterpret_cast<const char*>(&s)[1], ' ');
  EXPECT_EQ(s.id.get(), 0x20202020);
}

TEST(Layout, ClearAndReferences) {
  Sample s{};
  s.code = "abc";
  s.id = 5;
  ClearGroup(s);
  EXPECT_EQ(s.code.view(), "          ");
  EXPECT_EQ(s.id.get(), 0);
  EXPECT_EQ(s.note.view(), "");
  FieldRef ref = RefOf(s.amount);
  EXPECT_EQ(ref.kind, Kind::Decimal);
  EXPECT_EQ(ref.size, 6u);
  EXPECT_EQ(ref.digits, 11);
  // The text is converted to the field's own kind and rounded to its two places.
  ref.Set(Value("12.345"));
  EXPECT_EQ(s.amount.get().ToString(), "12.35");
  FieldRef g = GroupRef(s);
  EXPECT_EQ(g.size, sizeof(Sample));
  EXPECT_EQ(g.Get().Str().size(), sizeof(Sample));
}

}  // namespace
}  // namespace tv
