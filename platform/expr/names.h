#pragma once
// The names an expression reads, as its parser sees them: quoted texts and
// function names are not names, so a value 'ICON:' names nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expression.h"

namespace tv::expr {

// Every name the text reads, upper-cased, in order of first use. nullopt
// (and `error`) when the text does not parse.
std::optional<std::vector<std::string>> NamesIn(std::string_view text, Error* error = nullptr);

}  // namespace tv::expr
