/*
 * Turns texts into Decimals, and doubles and Decimals back into plain text. The text readers
 * settle the shape by scanning characters and leave the value to Decimal::TryParse; unsuitable
 * text gives zero, nullopt or false. A double becomes a Decimal by way of RealToText, so its
 * rounding and its "0" for NaN and infinities carry over.
 */
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tv {

Decimal LeadingDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "-.5" passes while "-" or "." alone
  // gives zero.
  if (digits == 0) return {};
  Decimal d;
  if (!Decimal::TryParse(s.substr(start, i - start), d)) return {};
  return d;
}

std::optional<Decimal> GroupedDecimal(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  std::string plain;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) plain += s[i++];
  // Moves i past a run of digits, appending them to plain; "-12,345.50" leaves "-12345.50" there.
  const auto digits = [&] {
    std::size_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') plain += s[i++], ++n;
    return n;
  };
  // One to three digits, then groups of exactly three after each comma: a
  // comma anywhere else ("1,00", "1,,000") is not a grouped figure.
  const std::size_t lead = digits();
  if (lead == 0 || lead > 3) return std::nullopt;
  std::size_t groups = 0;
  while (i < s.size() && s[i] == ',') {
    ++i;
    if (digits() != 3) return std::nullopt;
    ++groups;
  }
  // Without a comma, "100" is not a grouped figure.
  if (groups == 0) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    digits();
  }
  if (i != s.size()) return std::nullopt;
  Decimal d;
  if (!Decimal::TryParse(plain, d)) return std::nullopt;
  return d;
}

bool IsNumericText(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  if (s.empty()) return false;
  Decimal d;
  return Decimal::TryParse(s, d);
}

std::string RealToText(double v) {
  if (!std::isfinite(v) || v == 0) return "0";
  double a = std::fabs(v);
  char buf[400];
  if (a >= 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  int mag = static_cast<int>(std::floor(std::log10(a)));
  // 0.1+0.2 has mag -1, so 15 places print "0.300000000000000", stripped below to "0.3".
  int places = 14 - mag;
  if (places < 0) places = 0;
  if (places > 30) places = 30;
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  std::string s = buf;
  // Without a point the zeros are part of the number: "100" must not become "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -1e-40 rounds to zero at 30 places but keeps its sign.
  if (s == "-0") s = "0";
  return s;
}

std::string DecimalToText(const Decimal& d) {
  std::string s = d.ToString();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

Decimal RealToDecimal(double v) { return Decimal::Parse(RealToText(v)); }

std::int64_t RealToLong(double v) {
  if (std::isnan(v)) return 0;
  // The bound is 2^63; casting a double outside the 64-bit range is undefined.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

Decimal RoundToStep(const Decimal& value, const Decimal& step) {
  if (step.IsZero()) return value;
  Decimal s = step.IsNegative() ? -step : step;
  // 7.30 by 0.25 is 29.2 steps, rounded to 29, giving 7.25.
  Decimal q = (value / s).Round(0);
  return (q * s).Round(std::max(s.Places(), 0));
}

Decimal IntPart(const Decimal& value) { return value.Truncate(0); }

}  // namespace tv
