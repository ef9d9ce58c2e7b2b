/*
 * Keeps output generators in registration order and finds them by 1-based number or by display
 * name, 0 or a null pointer meaning none. Name lookups go through GetOutputGeneratorIndex, whose
 * number is then stored as the selection or the default, or turned into a generator by Item.
 * Entries hold bare pointers, so a generator must outlive its use here.
 */
#include "platform/classlib/report_target_selector.h"

#include <cctype>

namespace tv {
namespace {

// Both sides of a name comparison pass through here, so " pdf " and "PDF" meet as "PDF"; tabs are
// not trimmed.
std::string Key(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string k(s);
  for (auto& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

}  // namespace

void ReportTargetSelectorClass::AddItem(gen::ReportGenerator& generator, std::uint8_t enabled) {
  items_.push_back({&generator, enabled});
}

std::int32_t ReportTargetSelectorClass::Ask() { return SELECTEDITEMINDEX; }

std::int32_t ReportTargetSelectorClass::Items() const { return static_cast<std::int32_t>(items_.size()); }

gen::ReportGenerator* ReportTargetSelectorClass::Item(std::int32_t n) const {
  if (n < 1 || n > Items()) return nullptr;
  return items_[static_cast<std::size_t>(n - 1)].generator;
}

void ReportTargetSelectorClass::FillQueue(std::vector<std::string>& names) const {
  names.clear();
  // Disabled entries are skipped, so a place in `names` can differ from the number Item takes.
  for (const auto& e : items_)
    if (e.enabled) names.push_back(e.generator->DisplayName());
}

std::string ReportTargetSelectorClass::GetOutputGeneratorName(std::int32_t n) const {
  auto* g = Item(n);
  return g ? g->DisplayName() : std::string();
}

std::string ReportTargetSelectorClass::DisplayIcon(std::int32_t n) const {
  auto* g = Item(n);
  return g ? g->DisplayIcon() : std::string();
}

std::int32_t ReportTargetSelectorClass::GetOutputGeneratorIndex(std::string_view display_name) const {
  const std::string key = Key(display_name);
  // A blank name matches nothing, not even a generator whose own name is blank.
  if (key.empty()) return 0;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (Key(items_[i].generator->DisplayName()) == key) return static_cast<std::int32_t>(i + 1);
  return 0;
}

gen::ReportGenerator* ReportTargetSelectorClass::GetOutputGenerator(std::string_view display_name) const {
  return Item(GetOutputGeneratorIndex(display_name));
}

bool ReportTargetSelectorClass::SetSelectedOutputGenerator(std::string_view display_name) {
  const std::int32_t n = GetOutputGeneratorIndex(display_name);
  if (n == 0) return false;
  SELECTEDITEMINDEX = static_cast<std::uint8_t>(n);
  return true;
}

bool ReportTargetSelectorClass::SetDefaultOutputGenerator(std::string_view display_name) {
  const std::int32_t n = GetOutputGeneratorIndex(display_name);
  if (n == 0) return false;
  DEFAULTITEMINDEX = static_cast<std::uint8_t>(n);
  // A default fills in only while nothing is selected; an earlier choice stays.
  if (SELECTEDITEMINDEX == 0) SELECTEDITEMINDEX = DEFAULTITEMINDEX;
  return true;
}

}  // namespace tv
