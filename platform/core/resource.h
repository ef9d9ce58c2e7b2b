#pragma once
// Named resources (report and window structures, images) carried inside a
// library. Each library registers its own at load; names are looked up
// case-insensitively ("P1$REPORT").
#include <span>
#include <string_view>

namespace tv {

void RegisterResource(std::string_view name, std::span<const unsigned char> bytes);
// Empty span when no resource has that name.
std::span<const unsigned char> FindResource(std::string_view name);
inline std::string_view FindResourceText(std::string_view name) {
  auto b = FindResource(name);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace tv
