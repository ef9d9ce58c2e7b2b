#include "platform/data/packed_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tv::data {
namespace {

// Shorter runs stay in the text around them: a count and a byte would not
// be worth their split.
constexpr std::size_t kMinRun = 8;

void PutCount(std::vector<std::byte>& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::byte>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::byte>(n));
}

bool GetCount(std::span<const std::byte> in, std::size_t& at, std::size_t& n) {
  n = 0;
  for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
    const auto b = std::to_integer<std::size_t>(in[at++]);
    n |= (b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

std::uint64_t Word(const std::byte* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

// Tokens: a count of literal bytes and those bytes, then a count of the run
// that follows them and (when that count is not zero) the run's byte.
void PackImage(std::span<const std::byte> image, std::vector<std::byte>& out) {
  out.clear();
  const std::byte* p = image.data();
  const std::size_t n = image.size();
  std::size_t literal = 0;
  // A run of kMinRun bytes or more covers one of every kMinRun bytes: the
  // text is probed there, not byte by byte.
  for (std::size_t probe = kMinRun - 1; probe < n;) {
    const std::byte b = p[probe];
    std::size_t start = probe;
    while (start > literal && p[start - 1] == b) --start;
    const std::uint64_t pattern = 0x0101010101010101ull * std::to_integer<std::uint64_t>(b);
    std::size_t end = probe + 1;
    while (end + sizeof pattern <= n && Word(p + end) == pattern) end += sizeof pattern;
    while (end < n && p[end] == b) ++end;
    if (end - start >= kMinRun) {
      PutCount(out, start - literal);
      out.insert(out.end(), p + literal, p + start);
      PutCount(out, end - start);
      out.push_back(b);
      literal = end;
    }
    // The next run starts at `end` or after, and covers this.
    probe = end + kMinRun - 1;
  }
  if (literal < n) {
    PutCount(out, n - literal);
    out.insert(out.end(), p + literal, p + n);
    PutCount(out, 0);
  }
}

bool UnpackImage(std::span<const std::byte> packed, std::span<std::byte> image) {
  std::size_t at = 0, filled = 0;
  while (at < packed.size()) {
    std::size_t literal = 0, run = 0;
    if (!GetCount(packed, at, literal) || literal > packed.size() - at || literal > image.size() - filled)
      return false;
    std::memcpy(image.data() + filled, packed.data() + at, literal);
    at += literal;
    filled += literal;
    if (!GetCount(packed, at, run)) return false;
    if (run == 0) continue;
    if (at >= packed.size() || run > image.size() - filled) return false;
    std::memset(image.data() + filled, std::to_integer<int>(packed[at++]), run);
    filled += run;
  }
  return filled == image.size();
}

bool UnpackRanges(std::span<const std::byte> packed, std::span<std::byte> image,
                  std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges) {
  std::size_t at = 0, filled = 0, next = 0;
  // Each piece [filled, filled + n) of the image: its bytes that fall in a
  // range, written by `put(to, from, count)` (`from` counted from the piece's start).
  const auto piece = [&](std::size_t n, const auto& put) {
    const std::size_t end = filled + n;
    while (next < ranges.size() && std::size_t{ranges[next].first} + ranges[next].second <= filled) ++next;
    for (std::size_t r = next; r < ranges.size() && ranges[r].first < end; ++r) {
      const std::size_t from = std::max<std::size_t>(ranges[r].first, filled);
      const std::size_t to = std::min<std::size_t>(std::size_t{ranges[r].first} + ranges[r].second, end);
      if (from < to) put(from, from - filled, to - from);
    }
  };
  while (at < packed.size()) {
    std::size_t literal = 0, run = 0;
    if (!GetCount(packed, at, literal) || literal > packed.size() - at || literal > image.size() - filled)
      return false;
    piece(literal, [&](std::size_t to, std::size_t from, std::size_t count) {
      std::memcpy(image.data() + to, packed.data() + at + from, count);
    });
    at += literal;
    filled += literal;
    if (!GetCount(packed, at, run)) return false;
    if (run == 0) continue;
    if (at >= packed.size() || run > image.size() - filled) return false;
    const int b = std::to_integer<int>(packed[at++]);
    piece(run,
          [&](std::size_t to, std::size_t, std::size_t count) { std::memset(image.data() + to, b, count); });
    filled += run;
  }
  return filled == image.size();
}

}  // namespace tv::data
