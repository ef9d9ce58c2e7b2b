/*
 * Converts single-byte text to UTF-8 one byte at a time: a table or the byte itself gives the code
 * point, and AppendUtf8 encodes it. The two string functions differ just in how they read 0xB0 to
 * 0xDF.
 */
#include "platform/gen/text_encoding.h"

#include <array>

namespace tv::gen {
namespace {

// Indexed by byte minus 0x80, so the order matters: 0x80 gives entry 0, the euro sign U+20AC.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 437, 0xB0-0xDF: shades and box drawing.
constexpr std::array<char32_t, 48> kOemBox = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

}  // namespace

// Outside 0x80 to 0x9F the code page agrees with Latin-1, whose bytes equal their code points.
char32_t Cp1252ToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

// Expects a valid code point; the range is not checked. U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The unsigned loop variable matters: a signed char would turn bytes from 0x80 up into negative
  // values.
  for (unsigned char c : bytes) AppendUtf8(out, Cp1252ToUnicode(c));
  return out;
}

std::string OemGraphicsToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // 0xC4 picks entry 20, U+2500, a horizontal line; read as Windows-1252 it would be a letter.
    if (c >= 0xB0 && c <= 0xDF)
      AppendUtf8(out, kOemBox[c - 0xB0]);
    else
      AppendUtf8(out, Cp1252ToUnicode(c));
  }
  return out;
}

}  // namespace tv::gen
