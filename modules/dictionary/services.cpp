/*
 * Hands capture requests and date choices to the current session, and lets a chosen date through
 * only once checked.
 */
#include "modules/dictionary/services.h"

#include <string>

#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::dictionary {

void SCREENCAPTURE(std::string_view what) {
  ui::Session::Current().Note("SCREENCAPTURE " + std::string(what));
}

DayNumber SELECTDATE(std::string_view title, DayNumber date, DayNumber low, DayNumber high) {
  auto& session = ui::Session::Current();
  auto choice = session.Choose("SELECTDATE", date > 0 ? DateToIso(date) : std::string(title));
  if (!choice) return date;
  const std::string text(Trim(*choice));
  DayNumber chosen = DateFromIso(text);
  // The date must format back to exactly the trimmed text; limits are inclusive, and a low or high
  // of 0 or less sets none.
  if (chosen <= 0 || DateToIso(chosen) != text || (low > 0 && chosen < low) || (high > 0 && chosen > high)) {
    session.Note("SELECTDATE: not a date: " + text);
    return date;
  }
  return chosen;
}

}  // namespace tv::dictionary
