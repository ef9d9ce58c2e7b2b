// Reading and writing a field through its typed reference.
#include "platform/core/fieldref.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/numtext.h"
#include "platform/core/unread.h"

namespace tv {
namespace {

// Copies the bytes out instead of casting the pointer, because a field can start at any offset in
// a record and a direct read through a T pointer would need T's alignment.
template <typename T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the host is little-endian, as the records are
  return v;
}

// The number of bytes written comes from T, not from the reference's size, so each case in Set has
// to pick the type that matches its kind's width.
template <typename T>
void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// For example, a packed field of 4 bytes without digits gives 7, and PackedDecimalSize turns 7
// back into 4 bytes. Size 0 is answered apart, so that the subtraction cannot go below zero.
std::size_t DigitsOf(const FieldRef& f) {
  // A reference without digits takes the most its size holds.
  return f.digits ? f.digits : (f.size ? f.size * 2 - 1 : 0);
}

}  // namespace

Value FieldRef::Get() const {
  if (!valid()) return Value{};
  // Comes before the switch so that it covers every kind, ahead of the first byte being read.
  CheckReadOf(addr, size);
  const auto* p = static_cast<const unsigned char*>(addr);
  switch (kind) {
    case Kind::Byte:
      return Value(std::int64_t{p[0]});
    case Kind::Short:
      return Value(std::int64_t{Load<std::int16_t>(p)});
    case Kind::UShort:
      return Value(std::int64_t{Load<std::uint16_t>(p)});
    case Kind::Long:
      return Value(std::int64_t{Load<std::int32_t>(p)});
    case Kind::ULong:
      // Widened from the unsigned type, so four 0xFF bytes read as 4294967295 and not as -1.
      return Value(std::int64_t{Load<std::uint32_t>(p)});
    case Kind::SReal:
      return Value(static_cast<double>(Load<float>(p)));
    case Kind::Real:
      return Value(Load<double>(p));
    case Kind::Date:
      // A date leaves as its plain day number: 1 January 1801 gives 4, and all-zero bytes give 0,
      // no date.
      return Value(std::int64_t{UnpackDate(Load<std::uint32_t>(p))});
    case Kind::Time:
      return Value(std::int64_t{UnpackTime(Load<std::uint32_t>(p))});
    case Kind::Decimal:
      return Value(UnpackDecimal({static_cast<const std::byte*>(addr), size},
                                 static_cast<int>(DigitsOf(*this)), places));
    case Kind::PDecimal:
      return Value(UnpackPDecimal({static_cast<const std::byte*>(addr), size},
                                  static_cast<int>(DigitsOf(*this)), places));
    case Kind::String:
    case Kind::Group:
      // The full size is taken, trailing blanks and zero bytes included.
      return Value(std::string(reinterpret_cast<const char*>(p), size));
    case Kind::CString:
      // The search for the terminator stops at size, so a field filled to its last byte reads
      // whole and not beyond its end.
      return Value(
          std::string(reinterpret_cast<const char*>(p), ::strnlen(reinterpret_cast<const char*>(p), size)));
    case Kind::PString: {
      // The count byte is held to the room behind it: a count of 200 in an 11-byte field reads 10
      // characters.
      std::size_t n = size ? std::min<std::size_t>(p[0], size - 1) : 0;
      return Value(std::string(reinterpret_cast<const char*>(p) + 1, n));
    }
    case Kind::None:
      break;
  }
  return Value{};
}

// For an unread field, points a copy of the reference at a blank buffer and lets Get decode that,
// so Get's read check sees the buffer's address and not the field's. Spaces are used for String
// alone; a Group comes back as zero bytes.
Value FieldRef::GetAsItStands() const {
  if (valid() && IsUnread(addr, size)) {
    FieldRef blank = *this;
    std::vector<std::byte> bytes(size, kind == Kind::String ? std::byte{' '} : std::byte{0});
    blank.addr = bytes.data();
    return blank.Get();
  }
  return Get();
}

// Packed kinds are decoded straight to a Decimal without passing through a Value; the other kinds,
// and an invalid reference, go through Get.
Decimal FieldRef::GetDecimal() const {
  if (valid()) CheckReadOf(addr, size);
  if (valid() && kind == Kind::Decimal)
    return UnpackDecimal({static_cast<const std::byte*>(addr), size}, static_cast<int>(DigitsOf(*this)),
                         places);
  if (valid() && kind == Kind::PDecimal)
    return UnpackPDecimal({static_cast<const std::byte*>(addr), size}, static_cast<int>(DigitsOf(*this)),
                          places);
  return Get().ToDecimal();
}

// Const because the reference itself stays as it is; only the bytes it points at change.
void FieldRef::Set(const Value& v) const {
  if (!valid()) return;
  auto* p = static_cast<unsigned char*>(addr);
  switch (kind) {
    case Kind::Byte:
      // Narrowing keeps the low bits: 300 is stored as 44.
      p[0] = static_cast<unsigned char>(v.ToLong());
      return;
    case Kind::Short:
      Store(p, static_cast<std::int16_t>(v.ToLong()));
      return;
    case Kind::UShort:
      Store(p, static_cast<std::uint16_t>(v.ToLong()));
      return;
    case Kind::Long:
      Store(p, static_cast<std::int32_t>(v.ToLong()));
      return;
    case Kind::ULong:
      Store(p, static_cast<std::uint32_t>(v.ToLong()));
      return;
    case Kind::SReal:
      Store(p, static_cast<float>(v.ToReal()));
      return;
    case Kind::Real:
      Store(p, v.ToReal());
      return;
    case Kind::Date:
      Store(p, PackDate(static_cast<DayNumber>(v.ToLong())));
      return;
    case Kind::Time:
      Store(p, PackTime(static_cast<TimeNumber>(v.ToLong())));
      return;
    case Kind::Decimal:
      // Rounds to the field's places and drops digits from the top: 12345 into 3 digits with 0
      // places stores 345.
      PackDecimal(v.ToDecimal(), static_cast<int>(DigitsOf(*this)), places,
                  {static_cast<std::byte*>(addr), size});
      return;
    case Kind::PDecimal:
      PackPDecimal(v.ToDecimal(), static_cast<int>(DigitsOf(*this)), places,
                   {static_cast<std::byte*>(addr), size});
      return;
    case Kind::String:
    case Kind::Group: {
      std::string s = v.ToString();
      std::size_t n = std::min<std::size_t>(s.size(), size);
      std::memcpy(p, s.data(), n);
      // Blanks the rest, so a shorter text leaves nothing of the previous one behind.
      std::memset(p + n, ' ', size - n);
      return;
    }
    case Kind::CString: {
      if (size == 0) return;
      std::string s = v.ToString();
      // One byte is kept back, so the fill below always writes at least one terminating zero.
      std::size_t n = std::min<std::size_t>(s.size(), size - 1);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, 0, size - n);
      return;
    }
    case Kind::PString: {
      if (size == 0) return;
      std::string s = v.ToString();
      // Three limits apply: the text, the room after the count byte, and 255, the most that byte
      // can hold.
      std::size_t n = std::min<std::size_t>({s.size(), std::size_t{size} - 1, std::size_t{255}});
      p[0] = static_cast<unsigned char>(n);
      std::memcpy(p + 1, s.data(), n);
      std::memset(p + 1 + n, ' ', size - 1 - n);
      return;
    }
    case Kind::None:
      return;
  }
}

}  // namespace tv
