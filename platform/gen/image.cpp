/*
 * Turns a device-independent bitmap held in memory into top-down RGB rows, and such rows into a
 * PNG byte string. DecodeDib settles the header, palette and row sizes against the buffer before
 * it touches a pixel, so its loops index without further checks. EncodePng shares only the
 * RgbImage layout with it and leaves compression and checksums to zlib. Bitmap fields are read low
 * byte first, PNG fields written high byte first.
 */
#include "platform/gen/image.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace tv::gen {
namespace {

// The caller must have checked that four bytes exist at `at`. The top byte is widened first, as
// shifting it within a signed int could reach the sign bit.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void PutBe32(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v >> 24));
  s.push_back(static_cast<char>(v >> 16));
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}

// A PNG chunk's length counts the data alone, while its checksum covers the four type letters too,
// hence the joined body.
void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBe32(png, static_cast<std::uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  png += body;
  PutBe32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::optional<RgbImage> DecodeDib(std::span<const std::uint8_t> dib) {
  if (dib.size() < 40) return std::nullopt;
  const std::uint32_t header = U32(dib, 0);
  if (header < 40 || header > dib.size()) return std::nullopt;
  const std::int32_t w = static_cast<std::int32_t>(U32(dib, 4));
  const std::int32_t h_raw = static_cast<std::int32_t>(U32(dib, 8));
  const int bpp = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  std::uint32_t colours = U32(dib, 32);
  // The smallest 32-bit value is refused because it has no positive counterpart, so negating it
  // below would overflow.
  if (w <= 0 || h_raw == 0 || h_raw == std::numeric_limits<std::int32_t>::min() || w > 30000)
    return std::nullopt;
  const bool top_down = h_raw < 0;
  const std::int32_t h = top_down ? -h_raw : h_raw;
  if (h > 30000) return std::nullopt;
  if (!(compression == 0 || (compression == 3 && (bpp == 32 || bpp == 16)))) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  std::size_t offset = header;
  if (compression == 3 && header == 40) offset += 12;  // colour masks follow a short header
  // Zero stands for a full palette: 16 entries at 4 bits, 256 at 8.
  if (bpp <= 8 && colours == 0) colours = 1u << bpp;
  if (bpp > 8) colours = 0;
  if (colours > 256) return std::nullopt;
  const std::size_t palette_at = offset;
  offset += std::size_t(colours) * 4;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
  const std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
  // Compares whole rows left with rows needed; stride is at least 4 here, since w is positive.
  if (offset > dib.size() || (dib.size() - offset) / stride < std::size_t(h)) return std::nullopt;
  RgbImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize(std::size_t(w) * h * 3);
  for (std::int32_t y = 0; y < h; ++y) {
    // A positive height means the bottom row is stored first: with h = 3, output row 0 comes from
    // stored row 2.
    const std::size_t src_row = offset + stride * std::size_t(top_down ? y : h - 1 - y);
    std::uint8_t* out = img.rgb.data() + std::size_t(y) * w * 3;
    for (std::int32_t x = 0; x < w; ++x, out += 3) {
      std::size_t px;
      if (bpp >= 24) {
        px = src_row + std::size_t(x) * (bpp / 8);
        out[0] = dib[px + 2];
        out[1] = dib[px + 1];
        out[2] = dib[px];
        continue;
      }
      const std::size_t bit = std::size_t(x) * bpp;
      const std::uint8_t byte = dib[src_row + bit / 8];
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      const unsigned shift = 8 - bpp - (bit % 8);
      const unsigned index = (byte >> shift) & ((1u << bpp) - 1);
      // A palette may be shorter than the depth allows; an index past its end becomes black.
      if (index >= colours) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      px = palette_at + index * 4;
      out[0] = dib[px + 2];
      out[1] = dib[px + 1];
      out[2] = dib[px];
    }
  }
  return img;
}

// Expects rgb to hold width * height * 3 bytes.
std::string EncodePng(const RgbImage& image) {
  std::string raw;
  raw.reserve((std::size_t(image.width) * 3 + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // Each PNG row starts with a filter byte; zero means unfiltered.
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(image.rgb.data()) + std::size_t(y) * image.width * 3,
               std::size_t(image.width) * 3);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  packed.resize(packed_size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBe32(ihdr, static_cast<std::uint32_t>(image.width));
  PutBe32(ihdr, static_cast<std::uint32_t>(image.height));
  // Eight bits a sample, RGB colour. The explicit length keeps the zero bytes, at which a plain
  // literal would end.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace tv::gen
