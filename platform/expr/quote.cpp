#include "platform/expr/quote.h"

namespace tv::expr {

std::string QuoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string Literal(const Value& value) {
  if (value.IsString()) return QuoteText(value.Str());
  std::string s = value.ToString();
  // A number's text is digits, a point and a sign only; anything else (an
  // infinity, say) goes in as a quoted text rather than as syntax.
  for (char c : s)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-') return QuoteText(s);
  if (!s.empty() && s[0] == '-') return "(" + s + ")";
  return s;
}

std::optional<std::string> FillValues(std::string_view text, std::span<const Value> values, Error* error) {
  std::string out;
  std::size_t next = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      if (next >= values.size()) {
        if (error) *error = Error{"More ? marks than values", i, std::string(text)};
        return std::nullopt;
      }
      out += Literal(values[next++]);
      continue;
    }
    out += c;
  }
  if (next != values.size()) {
    if (error) *error = Error{"More values than ? marks", text.size(), std::string(text)};
    return std::nullopt;
  }
  return out;
}

}  // namespace tv::expr
