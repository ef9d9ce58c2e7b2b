#pragma once
// The runtime's field kinds. The numeric codes are the runtime's type codes as
// typed field references carry them (a queue of field references stores them).
#include <cstdint>

namespace tv {

enum class Kind : std::uint8_t {
  None = 0,
  Byte = 1,
  Short = 2,
  UShort = 3,
  Date = 4,
  Time = 5,
  Long = 6,
  ULong = 7,
  SReal = 8,
  Real = 9,
  Decimal = 10,
  PDecimal = 11,
  String = 18,
  CString = 19,
  PString = 20,
  Group = 22,
};

}  // namespace tv
