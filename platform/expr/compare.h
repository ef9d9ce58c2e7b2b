#pragma once
// Comparison and arithmetic of runtime values, as filters, orders and
// EVALUATE need them.
//
// Comparing: two numbers compare as numbers (a date is its day number, so a
// date field compares with a day number directly). Two texts compare byte by
// byte, case-sensitive, with trailing blanks ignored. A number against a text
// compares as numbers when the text is numeric (a blank text counts as 0, so
// "ORD:QuoteID > ''" means "has a quote"); otherwise the number's plain text
// is compared with the text.
#include <string_view>

#include "platform/core/value.h"

namespace tv::expr {

int CompareValues(const Value& a, const Value& b);  // <0, 0, >0
int CompareTexts(std::string_view a, std::string_view b);

// Arithmetic. Texts take the number they start with. Two LONGs stay LONG
// while the result fits; a REAL operand gives REAL; otherwise DECIMAL, exact.
// A zero divisor gives 0 for / and %.
Value Add(const Value& a, const Value& b);
Value Subtract(const Value& a, const Value& b);
Value Multiply(const Value& a, const Value& b);
Value Divide(const Value& a, const Value& b);
Value Modulo(const Value& a, const Value& b);
Value Power(const Value& a, const Value& b);
Value Negate(const Value& a);
// The value as a number (texts converted); numbers unchanged.
Value AsNumber(const Value& a);

}  // namespace tv::expr
