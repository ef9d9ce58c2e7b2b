#pragma once
// Windows-1252 texts (the bytes of record buffers and fixed groups) and
// their conversion to and from UTF-8 at the edges: SQLite, rendering, the
// terminal. Case mapping follows the code page, as the runtime's UPPER does
// on a Western installation ("é" -> "É", "š" -> "Š", "ÿ" -> "Ÿ").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// Every byte maps: the five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become U+0081 ... as the system's converter does.
std::string Utf8FromCp1252(std::string_view bytes);
// Characters that Windows-1252 cannot hold become `replacement`; malformed
// UTF-8 bytes are taken one by one as Windows-1252 (so Latin-1 input that
// slips through survives).
std::string Cp1252FromUtf8(std::string_view utf8, char replacement = '?');
// The text in Windows-1252 when every character has a form there, for the
// boundaries that refuse rather than replace (the command line). nullopt
// when one has none, `offending` then holding it (as UTF-8), or "" when the
// text is not UTF-8 at all.
std::optional<std::string> Cp1252ExactlyFromUtf8(std::string_view utf8, std::string* offending = nullptr);
// True when `text` is well-formed UTF-8 holding at least one character
// beyond ASCII: what the system hands out, and what no Windows-1252 text a
// person writes reads as.
bool IsUtf8BeyondAscii(std::string_view text);
// UTF-16, for the wide-character calls of the PDF library.
std::u16string Utf16FromCp1252(std::string_view bytes);
std::string Cp1252FromUtf16(std::u16string_view text, char replacement = '?');

char32_t CodePointOfCp1252(unsigned char byte);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// The byte for a code point, or -1 when the code page has none.
int Cp1252OfCodePoint(char32_t cp);

unsigned char UpperCp1252(unsigned char c);
unsigned char LowerCp1252(unsigned char c);

}  // namespace tv
