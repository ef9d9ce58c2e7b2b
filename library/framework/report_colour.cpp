#include "library/framework/report_colour.h"

#include <algorithm>

namespace tv::lib {

std::int32_t LightenColour(std::int32_t colour, std::int32_t percent) {
  auto lighten = [percent](std::int64_t c) -> std::int64_t {
    // c + (255 - c) * percent / 100, truncated as a whole: integer division
    // of the scaled sum truncates towards zero exactly as storing the decimal
    // into an integer does.
    std::int64_t v = (c * 100 + (255 - c) * static_cast<std::int64_t>(percent)) / 100;
    return std::clamp<std::int64_t>(v, 0, 255);
  };
  auto u = static_cast<std::uint32_t>(colour);
  std::int64_t hi = lighten((u >> 16) & 0xFF);
  std::int64_t mid = lighten((u >> 8) & 0xFF);
  std::int64_t lo = lighten(u & 0xFF);
  return static_cast<std::int32_t>((hi << 16) | (mid << 8) | lo);
}

bool EmptyHook(std::int64_t /*colour*/) { return false; }

}  // namespace tv::lib
