#include "platform/core/regional.h"

#include <cstdlib>

namespace tv {

Regional RegionalForLocale(std::string_view locale) {
  // Language and territory only: "en_GB.UTF-8@euro" -> "en_GB".
  auto cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  Regional r;
  struct Row {
    std::string_view locale, short_date, long_date, short_time, long_time;
  };
  static constexpr Row kTable[] = {
      {"en_GB", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm", "HH:mm:ss"},
      {"en_IE", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm", "HH:mm:ss"},
      {"en_US", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt"},
      {"en_AU", "d/MM/yyyy", "dddd, d MMMM yyyy", "h:mm tt", "h:mm:ss tt"},
      {"en_ZA", "yyyy/MM/dd", "dd MMMM yyyy", "HH:mm", "HH:mm:ss"},
      {"en_AE", "dd/MM/yyyy", "dd MMMM yyyy", "h:mm tt", "h:mm:ss tt"},
      {"de_DE", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm", "HH:mm:ss"},
      {"nl_NL", "d-M-yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss"},
      {"fr_FR", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss"},
  };
  for (const auto& row : kTable) {
    if (row.locale == locale) {
      r.short_date = row.short_date;
      r.long_date = row.long_date;
      r.short_time = row.short_time;
      r.long_time = row.long_time;
      break;
    }
  }
  return r;
}

Regional RegionalFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return RegionalForLocale(v);
  }
  return Regional{};
}

}  // namespace tv
