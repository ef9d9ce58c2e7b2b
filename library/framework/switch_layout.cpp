#include "library/framework/switch_layout.h"

#include <algorithm>
#include <vector>

#include "library/framework/exports.h"
#include "library/output/output_request.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/classlib/window_manager.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace {

// Looks a design up into the record; only a design of `type` counts.
bool LookUp(std::int32_t number, std::int32_t type) {
  dict::R_D.DesignNumber = number;
  return dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) == 0 && dict::R_D.TypeNumber == type;
}

}  // namespace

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
    if (LookUp(wanted, type)) {
      result = 1;
    } else if (saved_layout != 0 && saved_layout != wanted) {
      if (LookUp(saved_layout, type)) {
        result = 1;
      } else if (default_layout != 0 && default_layout != saved_layout && LookUp(default_layout, type)) {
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

}  // namespace tv::lib

namespace {
const tv::lib::Registration kRegistration{
    "SwitchLayout", "(STRING,LONG),BYTE", 2, [](tv::lib::ProcedureCall& call) {
      std::int32_t wanted = 0;
      try {
        wanted = static_cast<std::int32_t>(std::stol(call.args[1]));
      } catch (const std::exception&) {
        call.result = "0";
        return;
      }
      call.result = std::to_string(tv::lib::SwitchLayout(call.args[0], wanted));
      // Either answer completes the call: 0 says the design stayed as it was.
      tv::dictionary::GlobalResponse = tv::classlib::response::Completed;
    }};
}  // namespace
