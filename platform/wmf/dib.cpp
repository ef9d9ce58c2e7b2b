/*
 * Reads and writes uncompressed bitmaps held in memory as a header followed by pixel rows.
 * ParseDib checks the header and returns a view into the caller's bytes, which must outlive it; At
 * then reads single pixels without checking its coordinates. MakeDib builds the 24-bit, top-down
 * form that ParseDib accepts.
 */
#include "platform/wmf/dib.h"

#include "platform/wmf/format.h"

namespace tv::wmf {

std::uint32_t DibView::At(std::int32_t x, std::int32_t y) const {
  // Bottom-up bitmaps store the last row first: with height 10, y 0 is stored row 9.
  std::size_t row = static_cast<std::size_t>(top_down ? y : height - 1 - y);
  const std::uint8_t* p = pixels.data() + row * stride + static_cast<std::size_t>(x) * (bits / 8);
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

DibView ParseDib(std::span<const std::uint8_t> dib) {
  if (dib.size() < 40) throw PageFileError("bitmap shorter than its header");
  std::uint32_t header = GetU32(dib, 0);
  if (header < 40 || header > dib.size()) throw PageFileError("bitmap header size is wrong");
  DibView v;
  v.width = static_cast<std::int32_t>(GetU32(dib, 4));
  std::int32_t h = static_cast<std::int32_t>(GetU32(dib, 8));
  // The range test comes before the sign is dropped, so negating h cannot overflow.
  if (v.width <= 0 || v.width > 32767 || h == 0 || h < -32767 || h > 32767)
    throw PageFileError("bitmap size out of range");
  v.top_down = h < 0;
  v.height = h < 0 ? -h : h;
  if (GetU16(dib, 12) != 1) throw PageFileError("bitmap with more than one plane");
  v.bits = GetU16(dib, 14);
  if (v.bits != 24 && v.bits != 32) throw PageFileError("bitmap depth not supported");
  if (GetU32(dib, 16) != 0) throw PageFileError("compressed bitmap not supported");
  if (GetU32(dib, 32) != 0) throw PageFileError("bitmap with a colour table not supported");
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
  v.stride = (static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.bits) + 31) / 32 * 4;
  std::size_t need = v.stride * static_cast<std::size_t>(v.height);
  if (dib.size() - header < need) throw PageFileError("bitmap pixels cut short");
  v.pixels = dib.subspan(header, need);
  return v;
}

std::vector<std::uint8_t> MakeDib(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                  std::size_t stride_pixels, bool premultiplied) {
  std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  // The zero fill also sets the compression and colour-table fields to the 0 ParseDib demands.
  std::vector<std::uint8_t> out(40 + stride * static_cast<std::size_t>(height), 0);
  PutU32(&out[0], 40);
  PutU32(&out[4], static_cast<std::uint32_t>(width));
  PutU32(&out[8], static_cast<std::uint32_t>(-height));  // rows from the top
  PutU16(&out[12], 1);
  PutU16(&out[14], 24);
  PutU32(&out[20], static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
  PutU32(&out[24], 2835);  // 72 dpi in pixels per metre
  PutU32(&out[28], 2835);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = &out[40 + static_cast<std::size_t>(y) * stride];
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t px = argb[static_cast<std::size_t>(y) * stride_pixels + static_cast<std::size_t>(x)];
      unsigned a = px >> 24;
      for (int c = 0; c < 3; ++c) {
        unsigned ch = (px >> (8 * c)) & 0xFF;
        // Blends over white: a straight channel of 200 at alpha 128 becomes (200 * 128 + 255 *
        // 127) / 255 = 227. A premultiplied channel larger than its alpha would pass 255, hence
        // the clamp.
        unsigned on_white = premultiplied ? ch + (255 - a) : (ch * a + 255 * (255 - a)) / 255;
        row[x * 3 + c] = static_cast<std::uint8_t>(on_white > 255 ? 255 : on_white);
      }
    }
  }
  return out;
}

}  // namespace tv::wmf
