/*
 * Compares and calculates with values of mixed type. Arithmetic turns texts into numbers through
 * AsNumber, then picks a common type: LONG when both sides are LONG and the result fits, REAL when
 * either side is REAL, and otherwise DECIMAL. Comparison makes the same conversion only when a
 * number meets a numeric or blank text.
 */
#include "platform/expr/compare.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/fstring.h"
#include "platform/core/numtext.h"

namespace tv::expr {
namespace {

using T = Value::Type;

// Two equal infinities subtract to NaN, which fails both tests and so correctly gives 0.
int Sign(long double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

int CompareNumbers(const Value& a, const Value& b) {
  if (a.type() == T::Long && b.type() == T::Long) {
    auto x = a.ToLong(), y = b.ToLong();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.type() == T::Real || b.type() == T::Real) {
    double x = a.ToReal(), y = b.ToReal();
    // NaN sorts above every number and equals another NaN. Without this line the difference would
    // be NaN and Sign would call NaN equal to everything.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
    return Sign(static_cast<long double>(x) - static_cast<long double>(y));
  }
  auto c = a.ToDecimal() <=> b.ToDecimal();
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool BlankText(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

Value TextAsNumber(const std::string& s) {
  Decimal d = LeadingDecimal(s);
  if (d.Places() == 0) {
    // Whole numbers in LONG range stay LONG so that integer arithmetic stays integer.
    auto m = d.Mantissa();
    if (m >= INT64_MIN && m <= INT64_MAX) return Value(static_cast<std::int64_t>(m));
  }
  return Value(d);
}

}  // namespace

// memcmp compares bytes as unsigned, so bytes above 127 sort after ASCII. When the common part is
// equal the shorter text comes first: "ab" before "abc".
int CompareTexts(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  auto n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The number 10 against the text "9" gives 1, because both compare as numbers; as texts "10" would
// sort before "9". Each mixed branch keeps a on the left, so the sign needs no flipping.
int CompareValues(const Value& a, const Value& b) {
  bool as = a.IsString(), bs = b.IsString();
  if (!as && !bs) return CompareNumbers(a, b);
  if (as && bs) return CompareTexts(a.Str(), b.Str());
  const std::string& text = as ? a.Str() : b.Str();
  if (BlankText(text) || IsNumericText(text)) {
    Value n = TextAsNumber(text);
    return as ? CompareNumbers(n, b) : CompareNumbers(a, n);
  }
  return as ? CompareTexts(a.Str(), b.ToString()) : CompareTexts(a.ToString(), b.Str());
}

Value AsNumber(const Value& a) { return a.IsString() ? TextAsNumber(a.Str()) : a; }

namespace {

enum class Arith { Add, Sub, Mul };

Value Arithmetic(const Value& x, const Value& y, Arith op) {
  Value a = AsNumber(x), b = AsNumber(y);
  if (a.type() == T::Long && b.type() == T::Long) {
    std::int64_t r = 0;
    bool overflow = false;
    switch (op) {
      case Arith::Add:
        overflow = __builtin_add_overflow(a.ToLong(), b.ToLong(), &r);
        break;
      case Arith::Sub:
        overflow = __builtin_sub_overflow(a.ToLong(), b.ToLong(), &r);
        break;
      case Arith::Mul:
        overflow = __builtin_mul_overflow(a.ToLong(), b.ToLong(), &r);
        break;
    }
    // On overflow control leaves this branch for the DECIMAL code below, so 9223372036854775807 +
    // 1 gives the true sum instead of wrapping.
    if (!overflow) return Value(r);
  } else if (a.type() == T::Real || b.type() == T::Real) {
    double p = a.ToReal(), q = b.ToReal();
    switch (op) {
      case Arith::Add:
        return Value(p + q);
      case Arith::Sub:
        return Value(p - q);
      case Arith::Mul:
        return Value(p * q);
    }
  }
  Decimal p = a.ToDecimal(), q = b.ToDecimal();
  switch (op) {
    case Arith::Add:
      return Value(p + q);
    case Arith::Sub:
      return Value(p - q);
    case Arith::Mul:
      return Value(p * q);
  }
  return Value();
}

bool IsZero(const Value& v) {
  switch (v.type()) {
    case T::Long:
      return v.ToLong() == 0;
    case T::Real:
      return v.ToReal() == 0.0;
    default:
      return v.ToDecimal().IsZero();
  }
}

}  // namespace

Value Add(const Value& a, const Value& b) { return Arithmetic(a, b, Arith::Add); }
Value Subtract(const Value& a, const Value& b) { return Arithmetic(a, b, Arith::Sub); }
Value Multiply(const Value& a, const Value& b) { return Arithmetic(a, b, Arith::Mul); }

Value Divide(const Value& x, const Value& y) {
  Value a = AsNumber(x), b = AsNumber(y);
  // Must come before the integer branch, where % by zero is undefined.
  if (IsZero(b)) return Value(std::int64_t{0});
  if (a.type() == T::Long && b.type() == T::Long) {
    auto p = a.ToLong(), q = b.ToLong();
    // Only a quotient without remainder stays LONG: 6 / 3 gives 2, while 7 / 2 goes on to DECIMAL
    // and gives 3.5. INT64_MIN / -1 does not fit 64 bits, and even its % is undefined, so it is
    // excluded before the remainder is taken.
    if (!(p == INT64_MIN && q == -1) && p % q == 0) return Value(p / q);
  } else if (a.type() == T::Real || b.type() == T::Real) {
    return Value(a.ToReal() / b.ToReal());
  }
  return Value(a.ToDecimal() / b.ToDecimal());
}

Value Modulo(const Value& x, const Value& y) {
  Value a = AsNumber(x), b = AsNumber(y);
  if (IsZero(b)) return Value(std::int64_t{0});
  if (a.type() == T::Long && b.type() == T::Long) {
    auto p = a.ToLong(), q = b.ToLong();
    // Any whole number divided by -1 leaves 0; answering here avoids the undefined INT64_MIN % -1.
    if (q == -1) return Value(std::int64_t{0});
    // The result takes the sign of the dividend: -7 % 3 gives -1.
    return Value(p % q);
  }
  if (a.type() == T::Real || b.type() == T::Real) return Value(std::fmod(a.ToReal(), b.ToReal()));
  return Value(a.ToDecimal() % b.ToDecimal());
}

Value Power(const Value& x, const Value& y) {
  Value a = AsNumber(x), b = AsNumber(y);
  // The limit of 64 bounds the loop. 2 ^ 62 stays LONG; 2 ^ 63 overflows, its wrapped r is dropped
  // and pow answers in REAL. An exponent of 0 gives 1.
  if (a.type() == T::Long && b.type() == T::Long && b.ToLong() >= 0 && b.ToLong() < 64) {
    std::int64_t r = 1, base = a.ToLong();
    bool overflow = false;
    for (std::int64_t i = 0; i < b.ToLong() && !overflow; ++i) overflow = __builtin_mul_overflow(r, base, &r);
    if (!overflow) return Value(r);
  }
  double r = std::pow(a.ToReal(), b.ToReal());
  // NaN and infinity become 0, as for a negative base with a fractional exponent.
  return Value(std::isfinite(r) ? r : 0.0);
}

Value Negate(const Value& x) {
  Value a = AsNumber(x);
  switch (a.type()) {
    case T::Long:
      // INT64_MIN has no positive counterpart in 64 bits, so it is negated as DECIMAL.
      if (a.ToLong() != INT64_MIN) return Value(-a.ToLong());
      return Value(-a.ToDecimal());
    case T::Real:
      return Value(-a.ToReal());
    default:
      return Value(-a.ToDecimal());
  }
}

}  // namespace tv::expr
