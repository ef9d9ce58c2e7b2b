#pragma once
// Field types of generated record buffers. Buffers are packed: a LONG may sit
// at an odd offset, so elements of arrays and the packed DECIMAL, DATE and
// TIME forms are byte arrays read and written through these wrappers, never
// through a misaligned reference.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/fstring.h"
#include "platform/core/unread.h"

namespace tv::data {

template <typename T>
struct Unaligned {
  std::array<std::byte, sizeof(T)> bytes{};
  operator T() const {
    CheckReadOf(bytes.data(), sizeof(T));
    T v;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
  }
  Unaligned& operator=(T v) {
    std::memcpy(bytes.data(), &v, sizeof v);
    return *this;
  }
};

// DECIMAL(Digits, Places) in its packed record form.
template <int Digits, int Places>
struct PDecimal {
  static constexpr std::size_t kSize = Digits / 2 + 1;
  std::array<std::byte, kSize> bytes{};
  Decimal get() const {
    CheckReadOf(bytes.data(), kSize);
    return UnpackDecimal(bytes, Digits, Places);
  }
  operator Decimal() const { return get(); }
  PDecimal& operator=(const Decimal& v) {
    PackDecimal(v, Digits, Places, bytes);
    return *this;
  }
};

// DATE: day, month, year; arithmetic on day numbers.
struct PDate {
  std::array<std::byte, 4> bytes{};
  DayNumber get() const {
    CheckReadOf(bytes.data(), 4);
    std::uint32_t v;
    std::memcpy(&v, bytes.data(), 4);
    return UnpackDate(v);
  }
  operator DayNumber() const { return get(); }
  PDate& operator=(DayNumber d) {
    std::uint32_t v = PackDate(d);
    std::memcpy(bytes.data(), &v, 4);
    return *this;
  }
};

// TIME: hundredths, seconds, minutes, hours; arithmetic on time numbers.
struct PTime {
  std::array<std::byte, 4> bytes{};
  TimeNumber get() const {
    CheckReadOf(bytes.data(), 4);
    std::uint32_t v;
    std::memcpy(&v, bytes.data(), 4);
    return UnpackTime(v);
  }
  operator TimeNumber() const { return get(); }
  PTime& operator=(TimeNumber t) {
    std::uint32_t v = PackTime(t);
    std::memcpy(bytes.data(), &v, 4);
    return *this;
  }
};

// The bytes of a record buffer, for the file object.
template <typename Record>
std::span<std::byte> BytesOf(Record& r) {
  return {reinterpret_cast<std::byte*>(&r), sizeof(Record)};
}

}  // namespace tv::data
