#pragma once
// Page files carry images as device-independent bitmaps; PDF wants raw RGB
// rows and HTML and spreadsheets want PNG. One decoder serves all three.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tv::gen {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top-down rows, three bytes a pixel
};

// Uncompressed bitmaps of 1, 4, 8, 24 or 32 bits a pixel with their header;
// anything else (or a truncated bitmap) answers nothing rather than reading
// beyond the buffer.
std::optional<RgbImage> DecodeDib(std::span<const std::uint8_t> dib);

std::string EncodePng(const RgbImage& image);

}  // namespace tv::gen
