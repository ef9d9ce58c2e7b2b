#pragma once
// Device-independent bitmaps as page files carry them: a 40-byte info header
// followed by 24- or 32-bit BGR pixels, rows bottom-up unless the height is
// negative. That is all the engine writes and all the players accept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tv::wmf {

struct DibView {
  std::int32_t width = 0, height = 0;  // height positive
  bool top_down = false;
  int bits = 0;  // 24 or 32
  std::size_t stride = 0;
  std::span<const std::uint8_t> pixels;
  // Pixel (x, y) with y counted from the top, as 0x00RRGGBB.
  std::uint32_t At(std::int32_t x, std::int32_t y) const;
};

// Throws PageFileError when the bitmap is not one we can show.
DibView ParseDib(std::span<const std::uint8_t> dib);
// A 24-bit bitmap from 0xAARRGGBB pixels (premultiplied or not; alpha is
// composed onto white), rows from the top, stride in pixels.
std::vector<std::uint8_t> MakeDib(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                  std::size_t stride_pixels, bool premultiplied);

}  // namespace tv::wmf
