#pragma once
// STRING(n) and CSTRING(n) as fixed buffers with the runtime's semantics.
#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/unread.h"

namespace tv {

// Trailing blanks removed (CLIP).
inline std::string_view Clip(std::string_view s) {
  // Blank-padded fields are often mostly blanks: eight at a time from the end.
  const char* p = s.data();
  std::size_t n = s.size();
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (std::uint64_t w; n >= 8; n -= 8) {
    std::memcpy(&w, p + n - 8, 8);
    if (w != kBlanks) break;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n == 0 ? std::string_view{} : std::string_view(p, n);
}

// Unsigned byte-wise ordering of two texts already clipped.
inline std::strong_ordering CompareClipped(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares as unsigned char
  if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.size() <=> b.size();
}

// STRING(N): always N bytes, blank-padded; assignment cuts to N.
template <std::size_t N>
struct FString {
  std::array<char, N> bytes;
  FString() { bytes.fill(' '); }
  FString(std::string_view s) { assign(s); }
  FString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    auto n = std::min(s.size(), N);
    s.copy(bytes.data(), n);  // not memcpy: an empty view may hold no pointer
    std::fill(bytes.begin() + n, bytes.end(), ' ');
  }
  std::string_view view() const {
    CheckReadOf(bytes.data(), N);
    return {bytes.data(), N};
  }
  std::string_view clipped() const { return Clip(view()); }
  std::string str() const { return std::string(clipped()); }
  friend bool operator==(const FString& a, std::string_view b) { return a.clipped() == Clip(b); }
  template <std::size_t M>
  friend bool operator==(const FString& a, const FString<M>& b) {
    return a.clipped() == b.clipped();
  }
  // Ordering as the runtime compares texts: byte-wise (unsigned), trailing
  // blanks ignored.
  friend std::strong_ordering operator<=>(const FString& a, std::string_view b) {
    return CompareClipped(a.clipped(), Clip(b));
  }
  template <std::size_t M>
  friend std::strong_ordering operator<=>(const FString& a, const FString<M>& b) {
    return CompareClipped(a.clipped(), b.clipped());
  }
};

// CSTRING(N): at most N-1 characters and a NUL.
template <std::size_t N>
struct CString {
  static_assert(N >= 1);
  std::array<char, N> bytes{};
  CString() = default;
  CString(std::string_view s) { assign(s); }
  CString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    auto n = std::min(s.size(), N - 1);
    s.copy(bytes.data(), n);  // not memcpy: an empty view may hold no pointer
    std::fill(bytes.begin() + n, bytes.end(), '\0');
  }
  // The bound again: some inlined uses otherwise take strnlen's length as
  // unbounded and warn of reads past the array.
  std::string_view view() const {
    CheckReadOf(bytes.data(), N);
    return {bytes.data(), std::min(::strnlen(bytes.data(), N), N)};
  }
  std::string_view clipped() const { return Clip(view()); }
  std::string str() const { return std::string(view()); }
  friend bool operator==(const CString& a, std::string_view b) { return a.clipped() == Clip(b); }
  friend std::strong_ordering operator<=>(const CString& a, std::string_view b) {
    return CompareClipped(a.clipped(), Clip(b));
  }
};

}  // namespace tv
