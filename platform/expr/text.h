#pragma once
// Text helpers shared by the evaluator and by the views that sort with it.
// Texts are single-byte Windows-1252, so case mapping covers the accented
// letters of that code page as well as ASCII.
#include <string>
#include <string_view>

namespace tv::expr {

char UpperChar(char c);
char LowerChar(char c);
std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);
// ASCII-only upper case for labels (names are never accented).
std::string UpperName(std::string_view s);

}  // namespace tv::expr
