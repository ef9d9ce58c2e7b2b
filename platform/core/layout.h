#pragma once
// Fixed-layout groups: packed structs whose bytes cross a boundary (a group
// passed as a string, a record buffer, a file format). Every field type here
// has alignment 1, so a struct built from them has no padding and its offsets
// are the sums of the sizes before them; the macros check them against the
// stated layouts at compile time. Numbers are little-endian, as in the records.
//
//   struct WebTask {
//     tv::LeLong task_id;          // 0
//     tv::FString<20> code;        // 4
//     tv::DateField when;          // 24
//     tv::DecimalField<11, 2> amt; // 28
//   };
//   TV_ASSERT_SIZE(WebTask, 34);
//   TV_ASSERT_OFFSET(WebTask, when, 24);
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/fieldref.h"
#include "platform/core/fstring.h"

static_assert(std::endian::native == std::endian::little,
              "records are little-endian; so is every supported host");

#define TV_ASSERT_SIZE(Type, bytes)                                          \
  static_assert(sizeof(Type) == (bytes), #Type " must be " #bytes " bytes"); \
  static_assert(alignof(Type) == 1, #Type " must be packed (alignment 1)");  \
  static_assert(std::is_standard_layout_v<Type>, #Type " must be standard layout")
#define TV_ASSERT_OFFSET(Type, member, offset) \
  static_assert(offsetof(Type, member) == (offset), #Type "." #member " must be at offset " #offset)

namespace tv {

// A little-endian number of type T in sizeof(T) unaligned bytes.
template <typename T>
struct Le {
  static_assert(std::is_arithmetic_v<T>);
  std::array<unsigned char, sizeof(T)> bytes{};
  Le() = default;
  Le(T v) { set(v); }
  Le& operator=(T v) {
    set(v);
    return *this;
  }
  T get() const {
    T v;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
  }
  void set(T v) { std::memcpy(bytes.data(), &v, sizeof v); }
  operator T() const { return get(); }
};

using LeShort = Le<std::int16_t>;
using LeUShort = Le<std::uint16_t>;
using LeLong = Le<std::int32_t>;
using LeULong = Le<std::uint32_t>;
using LeSReal = Le<float>;
using LeReal = Le<double>;
static_assert(sizeof(LeLong) == 4 && alignof(LeLong) == 1);

// DATE in its packed record form; reads and writes day numbers.
struct DateField {
  std::array<unsigned char, 4> bytes{};
  DayNumber get() const { return UnpackDate(Raw()); }
  void set(DayNumber d) {
    std::uint32_t p = PackDate(d);
    std::memcpy(bytes.data(), &p, 4);
  }
  DateField& operator=(DayNumber d) {
    set(d);
    return *this;
  }
  operator DayNumber() const { return get(); }
  std::uint32_t Raw() const {
    std::uint32_t p;
    std::memcpy(&p, bytes.data(), 4);
    return p;
  }
};

// TIME in its packed record form; reads and writes time numbers.
struct TimeField {
  std::array<unsigned char, 4> bytes{};
  TimeNumber get() const {
    std::uint32_t p;
    std::memcpy(&p, bytes.data(), 4);
    return UnpackTime(p);
  }
  void set(TimeNumber t) {
    std::uint32_t p = PackTime(t);
    std::memcpy(bytes.data(), &p, 4);
  }
  TimeField& operator=(TimeNumber t) {
    set(t);
    return *this;
  }
  operator TimeNumber() const { return get(); }
};

// DECIMAL(Digits, Places) packed in Digits / 2 + 1 bytes (decimal.h layout).
template <int Digits, int Places>
struct DecimalField {
  static_assert(Digits >= 1 && Digits <= 31 && Places >= 0 && Places <= Digits);
  static constexpr int kDigits = Digits, kPlaces = Places;
  std::array<std::byte, Digits / 2 + 1> bytes{};
  Decimal get() const { return UnpackDecimal(bytes, Digits, Places); }
  void set(const Decimal& d) { PackDecimal(d, Digits, Places, bytes); }
  DecimalField& operator=(const Decimal& d) {
    set(d);
    return *this;
  }
  operator Decimal() const { return get(); }
};

// PDECIMAL(Digits, Places): same size, sign in the last nibble.
template <int Digits, int Places>
struct PDecimalField {
  static constexpr int kDigits = Digits, kPlaces = Places;
  std::array<std::byte, Digits / 2 + 1> bytes{};
  Decimal get() const { return UnpackPDecimal(bytes, Digits, Places); }
  void set(const Decimal& d) { PackPDecimal(d, Digits, Places, bytes); }
  PDecimalField& operator=(const Decimal& d) {
    set(d);
    return *this;
  }
  operator Decimal() const { return get(); }
};

// Typed references to the fields of a group (for queues of field
// references, SetControlUse, bound names).
inline FieldRef RefOf(std::uint8_t& v) { return {&v, Kind::Byte, 0, 0, 1}; }
inline FieldRef RefOf(LeShort& v) { return {&v, Kind::Short, 0, 0, 2}; }
inline FieldRef RefOf(LeUShort& v) { return {&v, Kind::UShort, 0, 0, 2}; }
inline FieldRef RefOf(LeLong& v) { return {&v, Kind::Long, 0, 0, 4}; }
inline FieldRef RefOf(LeULong& v) { return {&v, Kind::ULong, 0, 0, 4}; }
inline FieldRef RefOf(LeSReal& v) { return {&v, Kind::SReal, 0, 0, 4}; }
inline FieldRef RefOf(LeReal& v) { return {&v, Kind::Real, 0, 0, 8}; }
inline FieldRef RefOf(DateField& v) { return {&v, Kind::Date, 0, 0, 4}; }
inline FieldRef RefOf(TimeField& v) { return {&v, Kind::Time, 0, 0, 4}; }
template <int D, int P>
FieldRef RefOf(DecimalField<D, P>& v) {
  return {&v, Kind::Decimal, P, D, static_cast<std::uint32_t>(sizeof v)};
}
template <int D, int P>
FieldRef RefOf(PDecimalField<D, P>& v) {
  return {&v, Kind::PDecimal, P, D, static_cast<std::uint32_t>(sizeof v)};
}
template <std::size_t N>
FieldRef RefOf(FString<N>& v) {
  return {&v, Kind::String, 0, 0, static_cast<std::uint32_t>(N)};
}
template <std::size_t N>
FieldRef RefOf(CString<N>& v) {
  return {&v, Kind::CString, 0, 0, static_cast<std::uint32_t>(N)};
}
// Plain (host-aligned) variables of a procedure.
inline FieldRef RefOf(std::int32_t& v) { return {&v, Kind::Long, 0, 0, 4}; }
inline FieldRef RefOf(std::uint32_t& v) { return {&v, Kind::ULong, 0, 0, 4}; }
inline FieldRef RefOf(std::int16_t& v) { return {&v, Kind::Short, 0, 0, 2}; }
inline FieldRef RefOf(std::uint16_t& v) { return {&v, Kind::UShort, 0, 0, 2}; }
inline FieldRef RefOf(double& v) { return {&v, Kind::Real, 0, 0, 8}; }
inline FieldRef RefOf(float& v) { return {&v, Kind::SReal, 0, 0, 4}; }
// A whole group as a STRING of its size.
template <typename G>
FieldRef GroupRef(G& g) {
  return {&g, Kind::Group, 0, 0, static_cast<std::uint32_t>(sizeof g)};
}

// A group passed by value: a string of exactly its size. The callee works
// on its own copy, so its writes never reach the caller.
template <typename G>
std::string GroupToString(const G& g) {
  static_assert(std::is_trivially_copyable_v<G>);
  return std::string(reinterpret_cast<const char*>(&g), sizeof g);
}

// Assigning a text to a group: the bytes are copied, a shorter text is
// blank-padded (the group behaves as a STRING of its size), a longer one cut.
template <typename G>
void GroupFromString(G& g, std::string_view s) {
  static_assert(std::is_trivially_copyable_v<G>);
  auto* p = reinterpret_cast<char*>(&g);
  std::size_t n = std::min(s.size(), sizeof g);
  std::memcpy(p, s.data(), n);
  std::memset(p + n, ' ', sizeof g - n);
}

template <typename G>
G GroupFrom(std::string_view s) {
  G g{};
  GroupFromString(g, s);
  return g;
}

// CLEAR(group): numbers to zero, STRINGs to blanks, CSTRINGs to empty.
// Every field type above starts that way, so a fresh value is a cleared one.
template <typename G>
void ClearGroup(G& g) {
  g = G{};
}

}  // namespace tv
