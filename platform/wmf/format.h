#pragma once
// The page-file format: a placeable metafile holding the small set of
// records the print engine writes. The PDF writer's marker scanner reads the
// header and the text records byte by byte, so their layout is fixed here
// once for the writer, the reader and the tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace tv::wmf {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableSize = 22;
inline constexpr std::size_t kHeaderSize = 18;                             // metafile header
inline constexpr std::size_t kFirstRecord = kPlaceableSize + kHeaderSize;  // 40
// Coordinates are 16-bit signed: 1440 units per inch keeps a page of up to
// 22.7 inches a side in range and is fine enough for every position.
inline constexpr std::uint16_t kUnitsPerInch = 1440;
// The marker scanner holds at most 2070 bytes of a text record: 2048
// characters after a clipping rectangle. A longer run is split by the caller.
inline constexpr std::size_t kMaxTextRun = 2048;

namespace fn {
inline constexpr std::uint16_t Eof = 0x0000;
inline constexpr std::uint16_t SetBkMode = 0x0102;
inline constexpr std::uint16_t SetMapMode = 0x0103;
inline constexpr std::uint16_t SetTextAlign = 0x012E;
inline constexpr std::uint16_t SelectObject = 0x012D;
inline constexpr std::uint16_t DeleteObject = 0x01F0;
inline constexpr std::uint16_t SetTextColor = 0x0209;
inline constexpr std::uint16_t SetWindowOrg = 0x020B;
inline constexpr std::uint16_t SetWindowExt = 0x020C;
inline constexpr std::uint16_t LineTo = 0x0213;
inline constexpr std::uint16_t MoveTo = 0x0214;
inline constexpr std::uint16_t CreatePen = 0x02FA;
inline constexpr std::uint16_t CreateFont = 0x02FB;
inline constexpr std::uint16_t CreateBrush = 0x02FC;
inline constexpr std::uint16_t Rectangle = 0x041B;
inline constexpr std::uint16_t Escape = 0x0626;
inline constexpr std::uint16_t ExtTextOut = 0x0A32;
inline constexpr std::uint16_t StretchDib = 0x0F43;
}  // namespace fn

inline constexpr std::uint16_t kEtoClipped = 0x0004;
// The escape our page files use: a comment whose bytes are the target of the
// texts that follow it (see PageSink::Link).
inline constexpr std::uint16_t kMfComment = 15;
// The comments that start and end literal texts (PageSink::Literal); any
// other comment is a link address.
inline constexpr char kLiteralOn = '\x01', kLiteralOff = '\x02';
inline constexpr std::uint16_t kTaRight = 0x0002;
inline constexpr std::uint16_t kTaCentre = 0x0006;
inline constexpr std::uint16_t kMapAnisotropic = 8;
inline constexpr std::uint16_t kBkTransparent = 1;
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// A page file that is not ours or is damaged. The message names the file
// (when known) and the byte offset of the fault.
class PageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::int16_t GetS16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(GetU16(b, at));
}
inline std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(GetU16(b, at)) | (static_cast<std::uint32_t>(GetU16(b, at + 2)) << 16);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, static_cast<std::uint16_t>(v));
  PutU16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// XOR of the ten 16-bit words before the checksum field.
inline std::uint16_t PlaceableChecksum(std::span<const std::uint8_t> header) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= GetU16(header, i);
  return sum;
}

}  // namespace tv::wmf
