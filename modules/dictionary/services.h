#pragma once
// Services of the dictionary module that report windows call.
#include <string_view>

namespace tv::dictionary {

// SCREENCAPTURE("ActiveWindow" / "Desktop"). Headless, the capture is
// recorded in the session's transcript.
void SCREENCAPTURE(std::string_view what);

}  // namespace tv::dictionary
