#pragma once
// Numbers to and from their plain texts, as the runtime converts them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/decimal.h"

namespace tv {

// The number a text starts with: leading blanks, an optional sign, digits
// and an optional fraction ("12abc" is 12, "-.5" is -0.5, "abc" is 0).
Decimal LeadingDecimal(std::string_view text);
// The number a whole text shows with its thousands grouped by commas, as a
// picture formats it ("1,000", "-12,345.50"; blanks around it allowed);
// nullopt for any other text, which is left to the runtime's own reading.
std::optional<Decimal> GroupedDecimal(std::string_view text);
// True when the whole text (blanks around it allowed) is one number; NUMERIC().
bool IsNumericText(std::string_view text);
// A REAL's plain text: at most 15 significant digits, no exponent below
// 1e15, no trailing zero places ("0.3" for 0.1+0.2, "100" for 100.0).
std::string RealToText(double v);
// A DECIMAL's plain text without trailing zero places ("1.5" for 1.50).
std::string DecimalToText(const Decimal& d);
// A REAL as a DECIMAL through its 15-digit text.
Decimal RealToDecimal(double v);
// The whole part of a REAL, clamped to the 64-bit range (NaN gives 0).
std::int64_t RealToLong(double v);

// std::llround, halves away from zero, without the library call: pages and
// PDF content round every position they write. Values of 2^52 and beyond,
// and NaN, go to std::llround itself.
inline std::int64_t RoundHalfAway(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return std::llround(v);
  const auto whole = static_cast<std::int64_t>(v);  // toward zero
  // Exact: below 2^52 a value less its whole part loses no bit.
  const double frac = v - static_cast<double>(whole);
  return frac >= 0.5 ? whole + 1 : frac <= -0.5 ? whole - 1 : whole;
}

// ROUND(value, step): the nearest multiple of step, a half away from zero
// (ROUND(x, 1) to a whole number, ROUND(x, .01) to pennies); a zero step
// leaves the value as it is.
Decimal RoundToStep(const Decimal& value, const Decimal& step);
// INT(value): the whole part, the fraction cut toward zero.
Decimal IntPart(const Decimal& value);

}  // namespace tv
