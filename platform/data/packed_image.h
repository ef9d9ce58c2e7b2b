#pragma once
// Record images kept for later (the row cache's rows, the records a view
// found) are mostly padding: the blanks after a string's text and the zeros
// of fields never set. Packed, a run of one byte repeated is a count and its
// byte, so that a wide record of thirteen thousand bytes holding a few
// hundred bytes of text costs little more than its text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tv::data {

// The packed form of `image`, in `out` (which is cleared first; its room is
// reused).
void PackImage(std::span<const std::byte> image, std::vector<std::byte>& out);

// Unpacks into `image`, which must have the size that was packed: false,
// with `image` unspecified, when the packed bytes do not fill it exactly.
bool UnpackImage(std::span<const std::byte> packed, std::span<std::byte> image);

// The same, writing only the bytes of `ranges` (offset and length, in
// rising order, apart from each other): the rest of `image` is left as it
// is. A narrowed record's few fields then cost what they hold, not the
// whole record's width.
bool UnpackRanges(std::span<const std::byte> packed, std::span<std::byte> image,
                  std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges);

}  // namespace tv::data
