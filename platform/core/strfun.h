#pragma once
// The runtime's string functions, on Windows-1252 bytes. Positions are
// 1-based as in the runtime language; out-of-range arguments give what the comment
// says, never an exception.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/fstring.h"  // Clip

namespace tv {

std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// LEFT(s [, n]): leading blanks moved to the end; the result is n long
// (cut or blank-padded), n defaulting to the length of s.
std::string Left(std::string_view s);
std::string Left(std::string_view s, std::size_t n);
// RIGHT(s [, n]): trailing blanks moved to the front.
std::string Right(std::string_view s);
std::string Right(std::string_view s, std::size_t n);
// CENTER(s [, n]): the clipped, left-justified text centred in n.
std::string Center(std::string_view s);
std::string Center(std::string_view s, std::size_t n);
// Both ends clipped.
std::string_view Trim(std::string_view s);
// SUB(s, start, length): `length` characters from position `start`. A
// negative start counts from the end (-1 is the last character); a start
// beyond the end or a length below 1 gives ""; a start below 1 counts from
// position 1 and the characters before it are not made up.
std::string Sub(std::string_view s, std::int64_t start, std::int64_t length);
// INSTRING(sub, s [, step [, start]]): the first place at or after `start`
// where `sub` occurs, tried every `step` characters; the answer is the step
// number (position - 1) / step + 1, which for step 1 is the position and for
// a step of sub's length is the "record number" of fixed-width entries.
// An empty sub, step < 1 or a start outside s gives 0.
std::int64_t InString(std::string_view sub, std::string_view s, std::int64_t step = 1,
                      std::int64_t start = 1);
// LEN(s): the length of s (a STRING field's full length; LEN(CLIP(s)) for the text).
inline std::int64_t Len(std::string_view s) { return static_cast<std::int64_t>(s.size()); }
// ALL(s [, n]): s repeated to n characters (255 by default); "" for an empty s.
std::string All(std::string_view s, std::size_t n = 255);
// NUMERIC(s): 1 when s is one number (blanks around allowed), else 0.
bool Numeric(std::string_view s);
// VAL(s): the code of the first character (0 for ""); CHR(n): one character.
int Val(std::string_view s);
std::string Chr(std::int64_t code);
// INLIST(s, a, b, ...): the 1-based place of the first item equal to s
// (trailing blanks ignored), 0 when none.
std::int64_t InList(std::string_view s, std::initializer_list<std::string_view> items);
// The runtime's text comparison: byte-wise (unsigned), trailing blanks
// ignored. <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
// Case-insensitive (Windows-1252 upper case) comparison, trailing blanks ignored.
int CompareTextNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Replaces every occurrence of `from` with `to`.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Text for HTML or XML content and attribute values: <, >, & and " as their
// entities, every other byte as it is. `blank_controls`: a control character
// other than tab becomes a blank (XML 1.0 allows none of them).
std::string EscapeMarkup(std::string_view s, bool blank_controls = false);

}  // namespace tv
