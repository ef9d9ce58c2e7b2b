#include "library/framework/SwitchLayout_report.h"

#include <algorithm>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/output_request.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/classlib/window_manager.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace switch_layout {

// Looks a design up into the record; only a design of `type` counts.
bool LookUp(std::int32_t number, std::int32_t type) {
  dict::R_D.DesignNumber = number;
  return dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) == 0 && dict::R_D.TypeNumber == type;
}

}  // namespace switch_layout

std::uint8_t SwitchLayoutTo(std::int32_t wanted, std::int32_t saved_layout, std::int32_t default_layout) {
  dict::Relate::R_TYPES.Open();
  dict::Relate::R_STDDES.Open();
  dict::Relate::R_DESIGN.Open();
  auto buffer = dict::Access::R_DESIGN.Buffer();
  const std::vector<std::byte> loaded(buffer.begin(), buffer.end());
  const std::int32_t current = dict::R_D.DesignNumber;
  const std::int32_t type = dict::R_D.TypeNumber;
  std::uint8_t result = 0;
  if (wanted != current) {
    if (switch_layout::LookUp(wanted, type)) {
      result = 1;
    } else if (saved_layout != 0 && saved_layout != wanted) {
      if (switch_layout::LookUp(saved_layout, type)) {
        result = 1;
      } else if (default_layout != 0 && default_layout != saved_layout &&
                 switch_layout::LookUp(default_layout, type)) {
        result = 1;
      }
    }
  }
  if (result == 0) std::copy(loaded.begin(), loaded.end(), buffer.begin());
  dict::Relate::R_DESIGN.Close();
  dict::Relate::R_STDDES.Close();
  dict::Relate::R_TYPES.Close();
  return result;
}

}  // namespace tv::lib

namespace tv::lib {

std::uint8_t SwitchLayout(std::string_view request, std::int32_t wanted) {
  // The group comes by value: only its two layouts are read, nothing is written back.
  auto group = RequestFromBytes(request);
  if (!group) return 0;
  return SwitchLayoutTo(wanted, group->SAVEDLAYOUT, group->DEFAULTLAYOUT);
}

namespace switch_layout {
// Either answer completes the call: 0 says the design stayed as it was.
std::uint8_t Answer(std::string_view request, std::int32_t wanted) {
  const std::uint8_t answer = SwitchLayout(request, wanted);
  dict::GlobalResponse = classlib::response::Completed;
  return answer;
}
const Registration kRegistration = Exported<&Answer>("SwitchLayout");
}  // namespace switch_layout

}  // namespace tv::lib
