/*
 * Turns an order text into compiled terms, takes a sort key from them for the current record, and
 * compares two such keys. Append splits the text and compiles the pieces, Key evaluates the terms
 * in list order, and Compare walks two keys in that same order, so both keys must come from the
 * same term list.
 */
#include "platform/expr/order.h"

#include "platform/expr/compare.h"

namespace tv::expr {
namespace {

// Splits at the commas that separate terms: not inside quotes or brackets.
std::vector<std::pair<std::size_t, std::string_view>> SplitTerms(std::string_view text) {
  std::vector<std::pair<std::size_t, std::string_view>> parts;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ',';
    if (quoted) {
      // A doubled quote closes the text and reopens it at once, so in 'a'',b' the comma stays
      // inside the text.
      if (c == '\'') quoted = false;
      if (i < text.size()) continue;
    }
    if (c == '\'')
      quoted = true;
    else if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
    else if ((c == ',' && depth <= 0) || i == text.size()) {
      parts.emplace_back(start, text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

bool Order::Append(std::string_view text, const Scope& scope, Error* error) {
  if (Blank(text)) return true;
  std::vector<OrderTerm> added;
  for (auto [offset, part] : SplitTerms(text)) {
    std::size_t lead = part.find_first_not_of(" \t\r\n");
    bool descending = false;
    if (lead != std::string_view::npos && (part[lead] == '+' || part[lead] == '-')) {
      descending = part[lead] == '-';
      // Only the first sign sets the direction: --A sorts descending by the negated A.
      part = part.substr(lead + 1);
      offset += lead + 1;
    }
    Error err;
    auto e = Expression::Compile(part, scope, &err);
    if (!e) {
      if (error) {
        *error = err;
        // Compile counts from the start of the piece: in A,-B an unknown B is at 0 there but at 3
        // in the whole text.
        error->position += offset;
        error->text = std::string(text);
        if (Blank(part)) error->message = "Empty term in the order";
      }
      return false;
    }
    added.push_back(OrderTerm{std::move(*e), descending});
  }
  // Terms join the list only once the whole text has compiled, so a failure leaves the earlier
  // order as it was.
  for (auto& t : added) terms_.push_back(std::move(t));
  return true;
}

bool Order::Key(std::vector<Value>& out, Error* error) const {
  out.clear();
  out.reserve(terms_.size());
  for (const auto& t : terms_) {
    Error err;
    Value v = t.expr.Evaluate(&err);
    if (!err.message.empty()) {
      if (error) *error = err;
      return false;
    }
    out.push_back(std::move(v));
  }
  return true;
}

int Order::Compare(const std::vector<Value>& a, const std::vector<Value>& b) const {
  for (std::size_t i = 0; i < terms_.size() && i < a.size() && i < b.size(); ++i) {
    int c = CompareValues(a[i], b[i]);
    if (c != 0) return terms_[i].descending ? -c : c;
  }
  return 0;
}

}  // namespace tv::expr
