#pragma once
// Switching a document's design per record: the wanted design, else the
// design the output request names for this document (SAVEDLAYOUT), else its
// normal design (DEFAULTLAYOUT, tried only after SAVEDLAYOUT was tried and
// failed). Answers 1 when a design was looked up and is now in the
// user-design record, so that the caller reloads its report shell; 0 when
// nothing changed that the caller must act on.
//
// A design of another report type is not taken (a document never prints
// with another kind's design), and on 0 the design loaded before the call is
// put back in the record, so that what the procedure remembers at its end is
// the design it printed with.
#include <cstdint>
#include <string_view>

namespace tv::lib {

std::uint8_t SwitchLayoutTo(std::int32_t wanted, std::int32_t saved_layout, std::int32_t default_layout);

// The exported form: the output-request group by value (its 4337 bytes; any
// other text answers 0) and the wanted design.
//   tolvan --request SAVEDLAYOUT=12 run SwitchLayout @request 14
std::uint8_t SwitchLayout(std::string_view request, std::int32_t wanted);

}  // namespace tv::lib
