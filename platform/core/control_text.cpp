/*
 * One pass drops lone ampersands and halves doubled ones: "&Save && E&xit" becomes "Save & Exit".
 */
#include "platform/core/control_text.h"

namespace tv {

std::string WithoutAmpersand(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;  // "&&" shows one '&'
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace tv
