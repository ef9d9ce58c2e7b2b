#pragma once
// Page files carry Windows-1252 bytes; every generator that writes Unicode
// (HTML, text files, spreadsheets, PDF metadata) converts at the edge here.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/cp1252.h"

namespace tv::gen {

// The Unicode code point of one Windows-1252 byte. The five bytes that the
// code page leaves undefined map to themselves so that nothing is lost.
inline char32_t Cp1252ToUnicode(unsigned char c) { return CodePointOfCp1252(c); }

inline std::string Cp1252ToUtf8(std::string_view bytes) { return Utf8FromCp1252(bytes); }

// Strings that a caller configures for character pictures (line, corner and
// shade strings) are code page 437 in the OEM tradition for bytes 0xB0-0xDF,
// the box-drawing and shade block; any other byte is read as Windows-1252.
std::string OemGraphicsToUtf8(std::string_view bytes);

using ::tv::AppendUtf8;

}  // namespace tv::gen
