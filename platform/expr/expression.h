#pragma once
// Run-time expressions: view filters, the terms of order texts, link
// expressions and EVALUATE. A text is parsed once into a tree whose names are
// resolved to bindings; evaluating the tree reads the bound fields as they are
// at that moment.
//
// Grammar, loosest binding first:
//   OR, XOR          a OR b
//   AND              a AND b
//   NOT, ~           NOT a          (so "NOT x OR y" is "(NOT x) OR y")
//   comparisons      = <> ~= < > <= =< >= => ~< ~>
//   &                text concatenation
//   + -
//   * / %
//   ^
//   unary - +
//   primary          'text' (a quote inside is doubled), 123, 12.50, a name,
//                    a function call NAME(args), ( expression )
// Keywords and names are case-insensitive. A bare name is a truth value
// where a truth value is wanted: non-zero, or a text that is not blank.
// Functions form a closed list (CLIP, UPPER, SUB, INSTRING, TODAY, ...); none
// reads files or starts anything.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/expr/bind.h"

namespace tv::expr {

struct Error {
  std::string message;       // "Unknown name 'QTE:Colour'"
  std::size_t position = 0;  // byte offset into the text
  std::string text;          // the whole expression
  // One line for a message box or a log: the message, where, and the text.
  std::string Describe() const;
};

struct Node;

class Expression {
 public:
  // Parses `text` and resolves its names in `scope`. On failure answers
  // nothing and fills `error` (when given). A blank text is an error too: a
  // caller that means "no condition" says so by not compiling at all.
  static std::optional<Expression> Compile(std::string_view text, const Scope& scope, Error* error = nullptr);

  // The value now. A failure at run time (a name unbound since compiling)
  // answers an empty text and fills `error`.
  Value Evaluate(Error* error = nullptr) const;
  // The truth of the value; false on a failure, never "true by default".
  bool Holds(Error* error = nullptr) const;

  const std::string& Text() const { return text_; }
  // The tree in prefix form, e.g. (OR (NOT QTE:COMPANYNO) (= QTE:COMPANYNO '3')).
  // Tests use it to show that values never change a filter's structure.
  std::string Dump() const;
  // The tree with every literal written as ?: the shape alone.
  std::string Shape() const;
  // The fields the expression reads, as its names are bound now.
  std::vector<FieldRef> Fields() const;
  // The parsed tree (ast.h), for readers that translate an expression into
  // another language, such as a view's filter into a scan's SQL condition.
  const Node& Root() const { return *root_; }
  // The operands of the top-level AND chain, each an expression of its own
  // sharing this tree (the whole when the root is no AND). The whole holds
  // exactly when each holds, evaluated in order up to the first that fails.
  std::vector<Expression> Conjuncts() const;

 private:
  Expression(std::shared_ptr<const Node> root, std::string text)
      : root_(std::move(root)), text_(std::move(text)) {}
  std::shared_ptr<const Node> root_;
  std::string text_;
};

// The value now of a part of a parsed tree (Expression::Root's kids), as
// Expression::Evaluate gives it; a failure answers nothing.
std::optional<Value> EvaluateNode(const Node& node);

// EVALUATE: the text's value over the thread's bound names, as text. An
// invalid text answers an empty text and fills `error`.
std::string EVALUATE(std::string_view text, Error* error = nullptr);

// How deep brackets and operators may nest; deeper texts are refused rather
// than risk the stack.
inline constexpr int kMaxDepth = 200;

}  // namespace tv::expr
