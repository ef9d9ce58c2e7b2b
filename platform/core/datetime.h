#pragma once
// DATE and TIME. Arithmetic uses the day number (day 1 = 28 December 1800, so
// 1 January 1801 is day 4; 0 means no date) and the time of day in hundredths
// of a second plus one (1 = midnight; 0 means no time), as the runtime counts.
// Records hold both in packed four-byte forms.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

using DayNumber = std::int32_t;
using TimeNumber = std::int32_t;

DayNumber DateFromYmd(int year, int month, int day);  // DATE(m,d,y) normalises overflowing months/days
void YmdFromDate(DayNumber date, int& year, int& month, int& day);
int DayOf(DayNumber date);
int MonthOf(DayNumber date);
int YearOf(DayNumber date);
DayNumber Today();
TimeNumber Clock();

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
