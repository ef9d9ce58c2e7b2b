#include "modules/dictionary/services.h"

#include <string>

#include "platform/ui/session.h"

namespace tv::dictionary {

void SCREENCAPTURE(std::string_view what) { ui::Session::Current().Note("SCREENCAPTURE " + std::string(what)); }

}  // namespace tv::dictionary
