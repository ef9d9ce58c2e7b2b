// Day numbers and times of day.
//
// The day count is the proleptic Gregorian calendar counted as days elapsed
// since 28 December 1800, so 1 January 1801 is day 4 (a Thursday: day % 7
// is the weekday, 0 = Sunday) and 31 December 9999 is day 2994626, the last.
// Day 1 is therefore 29 December 1800; 28 December 1800 itself would be day
// 0, which means "no date". Outside 1 to 2994626 a date is 0.
#include "platform/core/datetime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tv {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr std::int64_t kEpoch = DaysFromCivil(1800, 12, 28);  // day 0
constexpr DayNumber kLastDay = static_cast<DayNumber>(DaysFromCivil(9999, 12, 31) - kEpoch);
static_assert(DaysFromCivil(1801, 1, 1) - kEpoch == 4);
static_assert(kLastDay == 2994626);

constexpr TimeNumber kDayHundredths = 8640000;

}  // namespace

DayNumber MaxDayNumber() { return kLastDay; }

DayNumber DateFromYmd(int year, int month, int day) {
  // DATE(month, day, year): months beyond 12 (or below 1) move the year;
  // days beyond the month's end (or below 1) move on from its first day, so
  // DATE(m + 1, 1, y) - 1 is the last day of month m, and DATE(13, 1, y) is
  // 1 January of the next year.
  // A year of 0 to 99 is in the twentieth century (DATE(1,1,99) is 1999).
  if (year < 0) return 0;
  std::int64_t y = year < 100 ? year + 1900 : year;
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 = ((m0 % 12) + 12) % 12;
  if (y < 1 || y > 9999 + 1) return 0;
  std::int64_t days =
      DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + (static_cast<std::int64_t>(day) - 1);
  std::int64_t n = days - kEpoch;
  if (n < 1 || n > kLastDay) return 0;
  return static_cast<DayNumber>(n);
}

DayNumber DateFromCalendar(int year, int month, int day) {
  // 31 February is damage, not 3 March.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > kMonthDays[month - 1] + (month == 2 && leap)) return 0;
  const std::int64_t n =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch;
  return n >= 1 && n <= kLastDay ? static_cast<DayNumber>(n) : 0;
}

void YmdFromDate(DayNumber date, int& year, int& month, int& day) {
  if (date < 1 || date > kLastDay) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(kEpoch + date, year, month, day);
}

int DayOf(DayNumber date) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  return d;
}

int MonthOf(DayNumber date) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  return m;
}

int YearOf(DayNumber date) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  return y;
}

int DayOfWeek(DayNumber date) {
  // 1 January 1801 (day 4) was a Thursday: 0 = Sunday ... 6 = Saturday,
  // the runtime's date % 7.
  if (date < 1) return 0;
  return date % 7;
}

DayNumber Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TimeNumber Clock() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto cs = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return static_cast<TimeNumber>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + cs + 1);
}

TimeNumber TimeFromHms(int hours, int minutes, int seconds, int hundredths) {
  std::int64_t t = ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  if (t < 0 || t >= kDayHundredths) return 0;
  return static_cast<TimeNumber>(t + 1);
}

void HmsFromTime(TimeNumber time, int& hours, int& minutes, int& seconds, int& hundredths) {
  if (time < 1) {
    hours = minutes = seconds = hundredths = 0;
    return;
  }
  std::int64_t t = (time - 1) % kDayHundredths;
  hundredths = static_cast<int>(t % 100);
  t /= 100;
  seconds = static_cast<int>(t % 60);
  t /= 60;
  minutes = static_cast<int>(t % 60);
  hours = static_cast<int>(t / 60);
}

std::string Age(DayNumber birth, DayNumber base) {
  if (base == 0) base = Today();
  int by, bm, bd, y, m, d;
  YmdFromDate(birth, by, bm, bd);
  YmdFromDate(base, y, m, d);
  if (by == 0 || y == 0 || base < birth) return {};
  int days = base - birth;
  if (days <= 60) return std::to_string(days) + " DAYS";
  int months = (y - by) * 12 + (m - bm) - (d < bd ? 1 : 0);
  if (months <= 24) return std::to_string(months) + " MOS";
  return std::to_string(months / 12) + " YRS";
}

// Packed DATE: byte 0 day, byte 1 month, bytes 2-3 year (little-endian), as
// the record's four bytes read as a little-endian 32-bit number.
std::uint32_t PackDate(DayNumber date) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  if (y == 0) return 0;
  return static_cast<std::uint32_t>(d) | (static_cast<std::uint32_t>(m) << 8) |
         (static_cast<std::uint32_t>(y) << 16);
}

DayNumber UnpackDate(std::uint32_t packed) {
  if (packed == 0) return 0;
  int d = static_cast<int>(packed & 0xFF);
  int m = static_cast<int>((packed >> 8) & 0xFF);
  int y = static_cast<int>(packed >> 16);
  return DateFromCalendar(y, m, d);
}

// Packed TIME: byte 0 hundredths, byte 1 seconds, byte 2 minutes, byte 3
// hours. All zero is no time. Midnight (time 1) would also pack as all zero,
// so it packs as 24:00:00.00 (hours byte 24) instead, and that form reads
// back as midnight: "no time" and "midnight" stay apart through a record.
std::uint32_t PackTime(TimeNumber time) {
  if (time < 1) return 0;
  if (time == 1) return 24u << 24;
  int h, m, s, c;
  HmsFromTime(time, h, m, s, c);
  return static_cast<std::uint32_t>(c) | (static_cast<std::uint32_t>(s) << 8) |
         (static_cast<std::uint32_t>(m) << 16) | (static_cast<std::uint32_t>(h) << 24);
}

TimeNumber UnpackTime(std::uint32_t packed) {
  if (packed == 0) return 0;
  int c = static_cast<int>(packed & 0xFF);
  int s = static_cast<int>((packed >> 8) & 0xFF);
  int m = static_cast<int>((packed >> 16) & 0xFF);
  int h = static_cast<int>(packed >> 24);
  if (h == 24 && m == 0 && s == 0 && c == 0) return 1;
  if (h > 23 || m > 59 || s > 59 || c > 99) return 0;
  return TimeFromHms(h, m, s, c);
}

std::string DateToIso(DayNumber date) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  if (y == 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

namespace {
bool ReadInt(std::string_view& s, int ndigits_min, int ndigits_max, int& out) {
  int n = 0, v = 0;
  while (n < static_cast<int>(s.size()) && n < ndigits_max && s[static_cast<std::size_t>(n)] >= '0' &&
         s[static_cast<std::size_t>(n)] <= '9') {
    v = v * 10 + (s[static_cast<std::size_t>(n)] - '0');
    ++n;
  }
  if (n < ndigits_min) return false;
  s.remove_prefix(static_cast<std::size_t>(n));
  out = v;
  return true;
}
bool Eat(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}
}  // namespace

DayNumber DateFromIso(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  int y, m, d;
  if (!ReadInt(s, 4, 4, y) || !Eat(s, '-') || !ReadInt(s, 1, 2, m) || !Eat(s, '-') || !ReadInt(s, 1, 2, d))
    return 0;
  // A time part ("2026-12-13 10:00:00" or "T10:00") may follow and is ignored.
  if (!s.empty() && s.front() != ' ' && s.front() != 'T') return 0;
  return DateFromCalendar(y, m, d);  // 31 February and year 1 are not dates
}

std::string TimeToIso(TimeNumber time) {
  if (time < 1) return {};
  int h, m, s, c;
  HmsFromTime(time, h, m, s, c);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", h, m, s, c);
  return buf;
}

TimeNumber TimeFromIso(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return 0;
  int h, m, sec = 0, c = 0;
  if (!ReadInt(s, 1, 2, h) || !Eat(s, ':') || !ReadInt(s, 1, 2, m)) return 0;
  if (Eat(s, ':')) {
    if (!ReadInt(s, 1, 2, sec)) return 0;
    if (Eat(s, '.')) {
      // Fractions: the first two digits are hundredths, more are ignored.
      int digits = 0;
      while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        if (digits < 2) c = c * 10 + (s.front() - '0');
        ++digits;
        s.remove_prefix(1);
      }
      if (digits == 1) c *= 10;
    }
  }
  if (!s.empty()) return 0;
  if (h > 23 || m > 59 || sec > 59) return 0;
  return TimeFromHms(h, m, sec, c);
}

}  // namespace tv
