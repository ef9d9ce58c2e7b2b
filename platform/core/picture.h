#pragma once
// Display pictures: @s, @n (sign, B, _, ~text~ and grouping), @d and @D date
// forms, @t and @T time forms, @p pattern pictures, @e exponentials.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace tv {

// FORMAT(value, picture). An empty or unknown picture gives the plain text.
std::string Format(const Value& value, std::string_view picture);
// DEFORMAT(text, picture): the value a text in that picture stands for.
Value Deformat(std::string_view text, std::string_view picture);
// Whether a text typed into a field of a date picture names no date that
// exists (31/02/2025, 13/13/2025): DEFORMAT would make it "no date", which
// is not what was typed. A blank text is no date on purpose and is not refused.
bool NotADate(std::string_view text, std::string_view picture);
// How many numbers the calling thread's FORMAT showed as overflow marks (a
// number wider than its @n picture): a caller that must not print such a
// figure compares the count before and after its printing.
std::uint64_t NumbersNotShown();
// The last number shown as overflow marks, as its printer named it
// (NoteNotShown, after the FORMAT that counted it): "HDR:Total 1234567.00";
// blank when it was not named.
void NoteNotShown(std::string what);
const std::string& LastNotShown();

}  // namespace tv
