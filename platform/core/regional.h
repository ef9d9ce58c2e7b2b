#pragma once
// The system's regional formats that @d17, @d18, @t7 and @t8 follow (the
// Windows short and long date and time formats). Process-wide: the host sets
// them once at start (from its settings or LC_TIME); tests set them to pin
// the output. The defaults are the United Kingdom's, the system's home.
#include <string>
#include <string_view>

namespace tv {

struct Regional {
  // Patterns in the Windows notation: d dd ddd dddd, M MM MMM MMMM, yy yyyy,
  // h hh H HH, m mm, s ss, tt; text in single quotes is literal.
  std::string short_date = "dd/MM/yyyy";
  std::string long_date = "dd MMMM yyyy";
  std::string short_time = "HH:mm";
  std::string long_time = "HH:mm:ss";
  std::string am = "AM";
  std::string pm = "PM";
  // Years 0-99 typed into a date are taken in the 100 years that end
  // `century_future` years after today's year (Windows' two-digit year window).
  int century_future = 20;
};

const Regional& GetRegional();
// The formats of a locale name ("en_GB.UTF-8", "de_DE", "C"), from a small
// table of the locales the system is sold in; others get the defaults.
Regional RegionalForLocale(std::string_view locale);
// The formats of LC_ALL, LC_TIME or LANG, whichever is set first.
Regional RegionalFromEnvironment();
void SetRegional(const Regional& r);
// Formats a day number or time number with a Windows pattern.
std::string FormatDatePattern(int day_number, const std::string& pattern);
std::string FormatTimePattern(int time_number, const std::string& pattern, const Regional& r);

const char* MonthName(int month);  // "January" ... ; "" outside 1-12
const char* DayName(int weekday);  // 0 "Sunday" ... 6 "Saturday"

}  // namespace tv
