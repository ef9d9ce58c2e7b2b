#pragma once
// Order texts: "+UPPER(QTE:Code),-QTE:SellingPrice1,QTE:Number". Each term is
// an expression with an optional leading + (ascending, the default) or -
// (descending). Terms compare with the runtime's rules, so numbers sort as
// numbers (UPPER of a number stays a number) and texts ignore trailing blanks.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/expr/expression.h"

namespace tv::expr {

struct OrderTerm {
  Expression expr;
  bool descending = false;
};

class Order {
 public:
  // Appends the terms of `text` (a blank text adds none). False and `error`
  // on a malformed term or an unknown name; nothing is appended then.
  bool Append(std::string_view text, const Scope& scope, Error* error = nullptr);
  bool Empty() const { return terms_.empty(); }
  const std::vector<OrderTerm>& Terms() const { return terms_; }
  void Clear() { terms_.clear(); }

  // The sort key of the current record. False (and `error`) when a term
  // cannot be evaluated.
  bool Key(std::vector<Value>& out, Error* error = nullptr) const;
  // <0, 0, >0 between two keys taken by Key().
  int Compare(const std::vector<Value>& a, const std::vector<Value>& b) const;

 private:
  std::vector<OrderTerm> terms_;
};

}  // namespace tv::expr
