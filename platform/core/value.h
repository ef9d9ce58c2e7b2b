#pragma once
// A runtime value: what a field, a bound variable or an expression yields.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/decimal.h"

namespace tv {

class Value {
 public:
  enum class Type : std::uint8_t { Long, Real, Decimal, String };

  Value() : v_(std::int64_t{0}) {}
  Value(std::int64_t v) : v_(v) {}
  Value(int v) : v_(std::int64_t{v}) {}
  Value(double v) : v_(v) {}
  Value(const Decimal& v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool IsNumber() const { return type() != Type::String; }
  bool IsString() const { return type() == Type::String; }

  // Conversions as the runtime does them: a text converts to the number it
  // starts with (0 if none); a number converts to its plain text.
  std::int64_t ToLong() const;
  double ToReal() const;
  Decimal ToDecimal() const;
  std::string ToString() const;  // numbers without trailing zero places
  const std::string& Str() const { return std::get<std::string>(v_); }
  // Truth: non-zero number, or a text that is not blank.
  bool ToBool() const;

 private:
  std::variant<std::int64_t, double, Decimal, std::string> v_;
};

}  // namespace tv
