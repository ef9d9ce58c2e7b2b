#pragma once
// Putting values into filter texts without letting them change the text's
// structure. A value typed by a user or read from a record goes in either as
// a quoted literal (its quotes doubled) or through a ? mark filled here;
// nothing else in the library pastes values into filters.
//
//   FillValues("QTE:Code = ? AND QTE:Date => ?", {code, starting})
//     -> "QTE:Code = 'O''Neill' AND QTE:Date => 80000"
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/expr/expression.h"

namespace tv::expr {

// 'text' with every quote doubled.
std::string QuoteText(std::string_view text);
// Numbers in plain form (a negative one in brackets, so "a - ?" stays a
// subtraction), texts quoted.
std::string Literal(const Value& value);

// Replaces each ? outside quoted texts with the literal of the next value.
// More marks than values, or values left over, is an error (the text is not
// used then).
std::optional<std::string> FillValues(std::string_view text, std::span<const Value> values,
                                      Error* error = nullptr);
inline std::optional<std::string> FillValues(std::string_view text, std::initializer_list<Value> values,
                                             Error* error = nullptr) {
  return FillValues(text, std::span<const Value>(values.begin(), values.size()), error);
}

}  // namespace tv::expr
