#pragma once
// Texts as a control shows them.
#include <string>
#include <string_view>

namespace tv {

// A control's text as shown: the "&" that marks its keyboard letter dropped,
// "&&" shown as one "&".
std::string WithoutAmpersand(std::string_view s);

}  // namespace tv
