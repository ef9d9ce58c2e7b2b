#pragma once
// A typed reference to a field in a record buffer, a group or a variable:
// address, kind, size and places. Reading and writing convert between the
// stored form and a Value (texts stay Windows-1252 bytes).
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/kinds.h"
#include "platform/core/value.h"

namespace tv {

struct FieldRef {
  void* addr = nullptr;
  Kind kind = Kind::None;
  std::uint8_t places = 0;  // DECIMAL places
  std::uint8_t digits = 0;  // DECIMAL digits
  std::uint32_t size = 0;   // bytes

  bool valid() const { return addr != nullptr && kind != Kind::None; }
  // Whether the field lies in `room` (a record's buffer): which file's it is.
  bool Within(std::span<const std::byte> room) const {
    const auto* at = static_cast<const std::byte*>(addr);
    return !room.empty() && at >= room.data() && at < room.data() + room.size();
  }
  Value Get() const;
  // Get(), but a field a narrowed read left unread is the blank it holds
  // (a reader of a buffer as it stands: platform/core/unread.h).
  Value GetAsItStands() const;
  // Get().ToDecimal(), read straight from the bytes of a DECIMAL or
  // PDECIMAL field: totals read their figures record after record.
  Decimal GetDecimal() const;
  // Stores with the runtime's assignment rules: texts cut to size (STRING
  // blank-padded, CSTRING NUL-terminated), decimals rounded to places,
  // integers take the whole part.
  void Set(const Value& v) const;
};

}  // namespace tv
