#include "platform/expr/names.h"

#include <algorithm>

namespace tv::expr {

std::optional<std::vector<std::string>> NamesIn(std::string_view text, Error* error) {
  // Each pass binds the name the parser stopped at, until the text parses
  // or stops at something that is not a missing name.
  BindTable seen;
  std::vector<std::string> names;
  std::string last;
  Scope scope;
  scope.Add(seen).Allow([&last](std::string_view upper) {
    last = std::string(upper);
    return true;
  });
  for (std::size_t pass = 0; pass <= text.size(); ++pass) {
    last.clear();
    Error err;
    if (Expression::Compile(text, scope, &err)) return names;
    if (last.empty() || seen.Find(last)) {
      if (error) *error = err;
      return std::nullopt;
    }
    seen.BindValue(last, Value(0));
    names.push_back(last);
  }
  if (error) *error = Error{"Too many names", 0, std::string(text)};
  return std::nullopt;
}

}  // namespace tv::expr
