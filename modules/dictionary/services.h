#pragma once
// Services of the dictionary module that report windows call.
#include <string_view>

#include "platform/core/datetime.h"

namespace tv::dictionary {

// SCREENCAPTURE("ActiveWindow" / "Desktop"). Headless, the capture is
// recorded in the session's transcript.
void SCREENCAPTURE(std::string_view what);

// SELECTDATE(title, date, low, high): the calendar. The session's picker
// "SELECTDATE" answers an ISO date (2025-03-01); a cancelled calendar, or an
// answer that is no date or lies outside low..high (where given), answers
// the date it was opened on.
DayNumber SELECTDATE(std::string_view title, DayNumber date, DayNumber low = 0, DayNumber high = 0);

}  // namespace tv::dictionary
