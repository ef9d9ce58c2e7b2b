#pragma once
// Named resources (report and window structures, images) carried inside a
// library. Each library registers its own at load; names are looked up
// case-insensitively ("P1$REPORT").
#include <span>
#include <string_view>

namespace tv {

// The bytes are not copied: they must outlive their registration (embedded
// data does). Registering a name again replaces the earlier bytes.
void RegisterResource(std::string_view name, std::span<const unsigned char> bytes);
// A library that unloads takes its resources out again.
void UnregisterResource(std::string_view name);
// Empty span when no resource has that name.
std::span<const unsigned char> FindResource(std::string_view name);
inline std::string_view FindResourceText(std::string_view name) {
  auto b = FindResource(name);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace tv
