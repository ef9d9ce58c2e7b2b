#pragma once
// DATE and TIME. Arithmetic uses the day number (days elapsed since 28
// December 1800, so 1 January 1801 is day 4 and day % 7 is the weekday with
// 0 = Sunday; 0 means no date) and the time of day in hundredths of a second
// plus one (1 = midnight; 0 means no time), as the runtime counts.
// Records hold both in packed four-byte forms.
//
// Note: "day 1 = 28 December 1800" and "1 January 1801 is day 4" cannot both
// hold (28 December is four days before 1 January); the runtime's count keeps
// 1 January 1801 = 4, so day 1 is 29 December 1800.
//
// Range: day 1 (29 December 1800) to 31 December 9999 (day 2994626);
// anything outside is 0.
// A time runs from 1 (midnight, 00:00:00.00) to 8640000 (23:59:59.99).
//
// Packed DATE (the four record bytes read little-endian): byte 0 day, byte 1
// month, bytes 2-3 year; all zero for no date.
// Packed TIME: byte 0 hundredths, byte 1 seconds, byte 2 minutes, byte 3
// hours; all zero for no time. Midnight (1) would pack as all zero too, so it
// packs as 24:00:00.00 (hours byte 24), which reads back as 1: "no time" and
// "midnight" stay apart through a record. A packed 00:00:00.00 is no time.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

using DayNumber = std::int32_t;
using TimeNumber = std::int32_t;

// DATE(m,d,y): months beyond 12 (or below 1) move the year, days beyond the
// month (or below 1) move on from its first day: DATE(m+1,1,y)-1 is the last
// day of month m, DATE(13,1,y) is 1 January y+1. A year 0-99 is 1900-1999.
DayNumber DateFromYmd(int year, int month, int day);
DayNumber MaxDayNumber();  // 31 December 9999
// A date as the calendar has it, with no two-digit years and no moving on:
// 0 unless that day exists within the range above. Stored dates (packed
// record bytes, ISO texts) are read this way, so that year 1 is no date
// (and prints blank) rather than 1901.
DayNumber DateFromCalendar(int year, int month, int day);
void YmdFromDate(DayNumber date, int& year, int& month, int& day);
int DayOf(DayNumber date);
int MonthOf(DayNumber date);
int YearOf(DayNumber date);
int DayOfWeek(DayNumber date);  // date % 7: 0 Sunday ... 6 Saturday
DayNumber Today();
TimeNumber Clock();
// Hours, minutes, seconds, hundredths <-> time number; out of range gives 0.
TimeNumber TimeFromHms(int hours, int minutes, int seconds, int hundredths = 0);
void HmsFromTime(TimeNumber time, int& hours, int& minutes, int& seconds, int& hundredths);

// AGE(birth [, base]): the time from birth to base (today when 0) as the
// runtime words it: "n DAYS" up to 60 days, "n MOS" up to 24 months, then
// "n YRS". "" when either date is no date or base is before birth.
std::string Age(DayNumber birth, DayNumber base = 0);

// Packed record forms: day, month, year (USHORT); hundredths, seconds, minutes, hours.
std::uint32_t PackDate(DayNumber date);
DayNumber UnpackDate(std::uint32_t packed);
std::uint32_t PackTime(TimeNumber time);
TimeNumber UnpackTime(std::uint32_t packed);

// Sortable ISO texts for storage ("2026-12-13", "14:05:09.25"); blank for 0.
std::string DateToIso(DayNumber date);
DayNumber DateFromIso(std::string_view text);
std::string TimeToIso(TimeNumber time);
TimeNumber TimeFromIso(std::string_view text);

}  // namespace tv
