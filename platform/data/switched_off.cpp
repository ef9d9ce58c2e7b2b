/*
 * Turns the names in TOLVAN_OFF into a bit mask at the first query, which later queries test one
 * bit of.
 */
#include "platform/data/switched_off.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tv::data {

namespace {

constexpr std::array<std::string_view, 13> kNames = {
    "row-cache",  "memo",     "prefetch", "view-ahead",   "copy",         "ask-ahead", "records-ahead",
    "made-ahead", "pushdown", "totals",   "kept-updates", "many-inserts", "walk-plans"};

// Each device's name, in the order of the enumeration (the last one last).
static_assert(kNames.size() == static_cast<std::size_t>(Device::kWalkPlans) + 1);

// A name's position in kNames is its bit: "memo,copy" sets bits 1 and 4, giving 18.
unsigned ReadOff() {
  const char* env = std::getenv("TOLVAN_OFF");
  if (env == nullptr) return 0;
  unsigned off = 0;
  std::string_view rest(env);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    // Without the npos case, npos + 1 would wrap to 0 and the last name would be read again
    // forever.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (name.empty()) continue;
    bool known = false;
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (kNames[i] == name) {
        off |= 1u << i;
        known = true;
      }
    if (!known) {
      std::string names;
      for (const auto n : kNames) names += (names.empty() ? "" : ", ") + std::string(n);
      // The name is a slice of the variable with no terminator of its own, so its length is
      // passed.
      std::fprintf(stderr, "tolvan: TOLVAN_OFF names no device \"%.*s\" (the devices: %s)\n",
                   static_cast<int>(name.size()), name.data(), names.c_str());
    }
  }
  return off;
}

}  // namespace

bool SwitchedOff(Device device) {
  // Initialized once even with several threads calling; later changes to the environment have no
  // effect.
  static const unsigned off = ReadOff();
  return (off >> static_cast<unsigned>(device)) & 1u;
}

}  // namespace tv::data
