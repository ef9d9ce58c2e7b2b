/*
 * Holds an expression as a tree of Node values. op decides which other members count: constant for
 * Const, binding for Name, fn for Call, and kids for operands or arguments, left to right.
 */
#pragma once
// The parsed form of an expression (private to the expression engine).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/value.h"
#include "platform/expr/bind.h"

namespace tv::expr {

enum class Op : std::uint8_t {
  Const,
  Name,
  Neg,
  Not,
  And,
  Or,
  Xor,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Cat,
  Call,
};

enum class Fn : std::uint8_t {
  Upper,
  Lower,
  Clip,
  Left,
  Right,
  Center,
  Sub,
  Instring,
  Len,
  Int,
  Round,
  Abs,
  Today,
  Clock,
  Date,
  Month,
  Year,
  Day,
  Age,
  Choose,
  ChooseIf,
  Inlist,
  Numeric,
  Band,
  Bor,
  Bxor,
  Bshift,
  Val,
  Chr,
  All,
  Format,
  Deformat,
  Inrange,
  Sqrt,
  Log10,
};

struct Node {
  Op op = Op::Const;
  Fn fn = Fn::Upper;
  std::uint32_t pos = 0;
  Value constant;
  // Shared ownership keeps the Binding readable after its table drops it.
  std::shared_ptr<Binding> binding;
  std::vector<Node> kids;
};

}  // namespace tv::expr
