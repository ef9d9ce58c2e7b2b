#include "platform/core/datetime.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/picture.h"
#include "platform/core/value.h"

namespace tv {
namespace {

TEST(Date, CalendarEdges) {
  struct Case {
    int y, m, d;
    DayNumber n;
  };
  const Case cases[] = {
      {1801, 1, 1, 4},      {1800, 12, 29, 1},       {1800, 12, 31, 3},    {1801, 3, 1, 63},
      {1900, 2, 28, 36221}, {1900, 3, 1, 36222},     {2000, 2, 29, 72746}, {2000, 3, 1, 72747},
      {2026, 1, 1, 82184},  {9999, 12, 31, 2994626},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFromYmd(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    YmdFromDate(c.n, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  EXPECT_EQ(MaxDayNumber(), 2994626);
}

TEST(Date, OutsideTheRangeIsNoDate) {
  EXPECT_EQ(DateFromYmd(1800, 12, 28), 0);
  EXPECT_EQ(DateFromYmd(1700, 1, 1), 0);
  EXPECT_EQ(DateFromYmd(10000, 1, 1), 0);
  int y, m, d;
  YmdFromDate(0, y, m, d);
  EXPECT_EQ(y + m + d, 0);
  YmdFromDate(-5, y, m, d);
  EXPECT_EQ(y, 0);
  YmdFromDate(2994627, y, m, d);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(DayOf(0), 0);
  EXPECT_EQ(MonthOf(0), 0);
  EXPECT_EQ(YearOf(0), 0);
}

TEST(Date, DateNormalisesMonthsAndDays) {
  // First and last day of a month, December included.
  EXPECT_EQ(DateFromYmd(2026, 12 + 1, 1) - 1, DateFromYmd(2026, 12, 31));
  EXPECT_EQ(DateFromYmd(2024, 2 + 1, 1) - 1, DateFromYmd(2024, 2, 29));
  EXPECT_EQ(DateFromYmd(2023, 3, 0), DateFromYmd(2023, 2, 28));
  EXPECT_EQ(DateFromYmd(2026, 13, 1), DateFromYmd(2027, 1, 1));
  EXPECT_EQ(DateFromYmd(2026, 0, 1), DateFromYmd(2025, 12, 1));
  EXPECT_EQ(DateFromYmd(2026, -1, 15), DateFromYmd(2025, 11, 15));
  EXPECT_EQ(DateFromYmd(2026, 1, 32), DateFromYmd(2026, 2, 1));
  EXPECT_EQ(DateFromYmd(2026, 25, 1), DateFromYmd(2028, 1, 1));
  // Two-digit years are in the twentieth century.
  EXPECT_EQ(DateFromYmd(99, 1, 1), DateFromYmd(1999, 1, 1));
}

TEST(Date, WeekdayIsDayNumberModSeven) {
  EXPECT_EQ(DayOfWeek(4), 4);                          // 1 January 1801, a Thursday
  EXPECT_EQ(DayOfWeek(DateFromYmd(2026, 12, 13)), 0);  // a Sunday
  EXPECT_EQ(DayOfWeek(DateFromYmd(2024, 2, 29)), 4);   // a Thursday
}

TEST(Date, OneDayRangeIncludesTheDay) {
  DayNumber first = DateFromYmd(2026, 12, 1), last = DateFromYmd(2026, 12, 31);
  DayNumber on_last = last;
  EXPECT_TRUE(on_last >= first && on_last < last + 1);
  EXPECT_FALSE(last + 1 < last + 1);
}

TEST(Date, PackedFormRoundTrips) {
  DayNumber d = DateFromYmd(2026, 12, 13);
  std::uint32_t p = PackDate(d);
  EXPECT_EQ(p & 0xFF, 13u);
  EXPECT_EQ((p >> 8) & 0xFF, 12u);
  EXPECT_EQ(p >> 16, 2026u);
  EXPECT_EQ(UnpackDate(p), d);
  EXPECT_EQ(PackDate(0), 0u);
  EXPECT_EQ(UnpackDate(0), 0);
  for (DayNumber n : {1, 4, 36221, 2994626}) EXPECT_EQ(UnpackDate(PackDate(n)), n);
  // Damaged packed dates read as no date.
  EXPECT_EQ(UnpackDate(31u | (2u << 8) | (2026u << 16)), 0);  // 31 February
  EXPECT_EQ(UnpackDate(1u | (13u << 8) | (2026u << 16)), 0);
}

TEST(Date, CalendarDatesAreExactlyTheDaysThatExist) {
  // A stored year, month and day is a day number only when that day exists:
  // DATE's normalising arithmetic, read back, gives the same three numbers.
  for (int y : {99, 100, 1799, 1800, 1801, 1900, 1999, 2000, 2023, 2024, 2100, 2400, 9999, 10000})
    for (int m = 0; m <= 13; ++m)
      for (int d = 0; d <= 32; ++d) {
        DayNumber expected = 0;
        if (y >= 100) {
          const DayNumber n = DateFromYmd(y, m, d);
          int yy, mm, dd;
          YmdFromDate(n, yy, mm, dd);
          if (yy == y && mm == m && dd == d) expected = n;
        }
        const auto packed = static_cast<std::uint32_t>(d) | (static_cast<std::uint32_t>(m) << 8) |
                            (static_cast<std::uint32_t>(y) << 16);
        EXPECT_EQ(UnpackDate(packed), expected) << y << "-" << m << "-" << d;
        if (y <= 9999) {
          char iso[16];
          std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
          EXPECT_EQ(DateFromIso(iso), expected) << iso;
        }
      }
}

TEST(Time, Numbers) {
  EXPECT_EQ(TimeFromHms(0, 0, 0, 0), 1);
  EXPECT_EQ(TimeFromHms(23, 59, 59, 99), 8640000);
  EXPECT_EQ(TimeFromHms(14, 5, 9, 25), ((14 * 60 + 5) * 60 + 9) * 100 + 25 + 1);
  EXPECT_EQ(TimeFromHms(24, 0, 0, 0), 0);
  EXPECT_EQ(TimeFromHms(-1, 0, 0, 0), 0);
  int h, m, s, c;
  HmsFromTime(8640000, h, m, s, c);
  EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + c, 23595999);
}

TEST(Time, PackedFormKeepsMidnightApartFromNoTime) {
  EXPECT_EQ(PackTime(0), 0u);
  EXPECT_EQ(UnpackTime(0), 0);
  EXPECT_EQ(PackTime(1), 24u << 24);
  EXPECT_EQ(UnpackTime(PackTime(1)), 1);
  TimeNumber t = TimeFromHms(14, 5, 9, 25);
  std::uint32_t p = PackTime(t);
  EXPECT_EQ(p, 25u | (9u << 8) | (5u << 16) | (14u << 24));
  EXPECT_EQ(UnpackTime(p), t);
  EXPECT_EQ(UnpackTime(PackTime(8640000)), 8640000);
  EXPECT_EQ(UnpackTime(0u | (61u << 8)), 0);  // damaged
}

TEST(IsoText, RoundTripsAndRejects) {
  EXPECT_EQ(DateToIso(DateFromYmd(2026, 12, 13)), "2026-12-13");
  EXPECT_EQ(DateToIso(0), "");
  EXPECT_EQ(DateFromIso("2026-12-13"), DateFromYmd(2026, 12, 13));
  EXPECT_EQ(DateFromIso("2026-12-13 10:00:00"), DateFromYmd(2026, 12, 13));
  EXPECT_EQ(DateFromIso("2026-02-30"), 0);
  EXPECT_EQ(DateFromIso(""), 0);
  EXPECT_EQ(DateFromIso("13/12/2026"), 0);
  // Stored dates outside the calendar the runtime keeps are no date (blank),
  // never a date of another century.
  for (const char* outside : {"0001-01-01", "0099-12-31", "1800-12-28", "0000-01-01", "1066-10-14"})
    EXPECT_EQ(DateFromIso(outside), 0) << outside;
  EXPECT_EQ(DateFromIso("1800-12-29"), 1);
  EXPECT_EQ(DateFromIso("9999-12-31"), 2994626);
  for (std::uint32_t year : {1u, 99u, 1800u, 10000u})
    EXPECT_EQ(UnpackDate(1u | (1u << 8) | (year << 16)), 0) << year;
  EXPECT_EQ(Format(Value(static_cast<std::int64_t>(DateFromIso("0001-01-01"))), "@d6"), "");
  EXPECT_EQ(TimeToIso(TimeFromHms(14, 5, 9, 25)), "14:05:09.25");
  EXPECT_EQ(TimeToIso(1), "00:00:00.00");
  EXPECT_EQ(TimeToIso(0), "");
  EXPECT_EQ(TimeFromIso("14:05:09.25"), TimeFromHms(14, 5, 9, 25));
  EXPECT_EQ(TimeFromIso("14:05"), TimeFromHms(14, 5, 0, 0));
  EXPECT_EQ(TimeFromIso("14:05:09.5"), TimeFromHms(14, 5, 9, 50));
  EXPECT_EQ(TimeFromIso("25:00"), 0);
  EXPECT_EQ(TimeFromIso("x"), 0);
}

TEST(Clock, TodayAndClockAreInRange) {
  EXPECT_GT(Today(), DateFromYmd(2020, 1, 1));
  TimeNumber t = Clock();
  EXPECT_GE(t, 1);
  EXPECT_LE(t, 8640000);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(Date, Age) {
  DayNumber birth = DateFromYmd(2020, 5, 15);
  struct Case {
    int y, m, d;
    const char* age;
  };
  const Case cases[] = {
      {2020, 5, 15, "0 DAYS"}, {2020, 7, 14, "60 DAYS"}, {2020, 7, 15, "2 MOS"}, {2022, 5, 14, "23 MOS"},
      {2022, 5, 15, "24 MOS"}, {2022, 6, 15, "2 YRS"},   {2030, 5, 14, "9 YRS"},
  };
  for (const auto& c : cases) EXPECT_EQ(Age(birth, DateFromYmd(c.y, c.m, c.d)), c.age) << c.y << c.m << c.d;
  EXPECT_EQ(Age(0, birth), "");
  EXPECT_EQ(Age(birth, birth - 1), "");
}

}  // namespace
}  // namespace tv
