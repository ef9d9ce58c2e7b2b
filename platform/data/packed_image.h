#pragma once
// Record images kept for later (the row cache's rows, the records a view
// found) are mostly padding: the blanks after a string's text and the zeros
// of fields never set. Packed, a run of one byte repeated is a count and its
// byte, so that a wide record of thirteen thousand bytes holding a few
// hundred bytes of text costs little more than its text.
#include <cstddef>
#include <span>
#include <vector>

namespace tv::data {

// The packed form of `image`, in `out` (which is cleared first; its room is
// reused).
void PackImage(std::span<const std::byte> image, std::vector<std::byte>& out);

// Unpacks into `image`, which must have the size that was packed: false,
// with `image` unspecified, when the packed bytes do not fill it exactly.
bool UnpackImage(std::span<const std::byte> packed, std::span<std::byte> image);

}  // namespace tv::data
