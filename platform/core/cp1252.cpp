/*
 * Converts between Windows-1252 bytes and Unicode, with code points as the meeting place. UTF-8
 * input is decoded one sequence at a time, then each code point is looked up in the code page; the
 * other direction maps each byte and encodes the result. The converters differ in how they treat
 * what does not fit: replace it, keep the raw byte, or refuse the whole text. Case mapping works
 * on the bytes directly.
 */
#include "platform/core/cp1252.h"

#include <array>

namespace tv {
namespace {

// 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t min;
  // When 0 is returned, cp may be unset or half built, so callers test the length before they use
  // it.
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest code point that needs this length; the final check uses it to refuse
    // overlong forms, such as C0 80 for 0.
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

// Expects cp to be at most 0x10FFFF; neither that limit nor surrogates are checked here.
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

char32_t CodePointOfCp1252(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

int Cp1252OfCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // The position in the table gives the byte: 0x20AC is entry 0, so 0x80. U+0080 itself is not in
  // the table and yields -1, while U+0081 maps to itself.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string Utf8FromCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) AppendUtf8(out, CodePointOfCp1252(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp1252FromUtf8(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
      // Advancing by a single byte lets decoding pick up again at the next one: E9 74 is cut short
      // as UTF-8, so E9 is kept as it is and 74 is then read as "t".
      out.push_back(s[i]);
      ++i;
      continue;
    }
    int b = Cp1252OfCodePoint(cp);
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
    i += n;
  }
  return out;
}

std::optional<std::string> Cp1252ExactlyFromUtf8(std::string_view s, std::string* offending) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    // A malformed sequence becomes -1 without reading cp, and the test below then stops at b < 0.
    const int b = n == 0 ? -1 : Cp1252OfCodePoint(cp);
    // The five code points the code page leaves undefined stand for bytes
    // that no other program would read back as that character.
    if (b < 0 || (cp >= 0x80 && cp < 0xA0)) {
      if (offending) *offending = n == 0 ? std::string() : std::string(s.substr(i, n));
      return std::nullopt;
    }
    out.push_back(static_cast<char>(b));
    i += n;
  }
  return out;
}

bool IsUtf8BeyondAscii(std::string_view s) {
  bool beyond = false;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    // One malformed sequence settles it, whatever came before: C3 A9 answers true, a lone E9
    // false. Empty and pure ASCII texts answer false too.
    if (n == 0) return false;
    beyond |= n > 1;
    i += n;
  }
  return beyond;
}

std::u16string Utf16FromCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // One unit per byte is enough, since no code point of the code page lies above 0xFFFF.
  for (char c : bytes) out.push_back(static_cast<char16_t>(CodePointOfCp1252(static_cast<unsigned char>(c))));
  return out;
}

std::string Cp1252FromUtf16(std::u16string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair so that it costs one replacement, not two: D83D DE00 gives 0x10000
      // + 0xF400 + 0x200 = 0x1F600. An unpaired surrogate stays as it is and is replaced on its
      // own.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    int b = Cp1252OfCodePoint(cp);
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}

unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c < 0x80) return c;
  // Capitals sit 32 below their small letters here, except that 0xF7 is the division sign. 0xFF is
  // left to the switch, as subtracting 32 would give 0xDF, the sharp s.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;  // š
    case 0x9C:
      return 0x8C;  // œ
    case 0x9E:
      return 0x8E;  // ž
    case 0xFF:
      return 0x9F;  // ÿ
    default:
      return c;
  }
}

unsigned char LowerCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c < 0x80) return c;
  // Mirrors UpperCp1252: 0xD7, the multiplication sign, is skipped, and 0xDF lies outside the
  // range because it is already a small letter.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

}  // namespace tv
