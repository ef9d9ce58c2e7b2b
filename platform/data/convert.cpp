#include "platform/data/convert.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/core/cp1252.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/data/collation.h"

static_assert(std::endian::native == std::endian::little, "record buffers are little-endian");

namespace tv::data {
namespace {

template <typename T>
T Load(const std::byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Store(std::byte* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Every decimal a row loads or stores scales by a power of ten: a table,
// not a loop of wide multiplications each time.
constexpr auto kPowers10 = [] {
  std::array<__int128, 39> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

__int128 Pow10(int n) {
  if (n >= 0 && n < static_cast<int>(kPowers10.size())) return kPowers10[static_cast<std::size_t>(n)];
  __int128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// The value times 10^places, rounded to places.
__int128 Scaled(const Decimal& d, int places) {
  Decimal r = d.Round(places);
  __int128 m = r.Mantissa();
  int s = r.Places();
  if (s < places) m *= Pow10(places - s);
  if (s > places) m /= Pow10(s - places);
  return m;
}

// Wide decimals as text that sorts as the number: 'N' or 'P', then 31 digits;
// a negative number stores the nines' complement of its magnitude so that
// larger magnitudes sort first.
std::string DecimalSortText(__int128 m) {
  bool neg = m < 0;
  __int128 mag = neg ? -m : m;
  if (neg) mag = Pow10(31) - 1 - mag;
  std::string digits(31, '0');
  for (int i = 30; i >= 0 && mag > 0; --i) {
    digits[i] = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  }
  return (neg ? "N" : "P") + digits;
}

__int128 DecimalFromSortText(std::string_view t) {
  if (t.size() < 2) return 0;
  __int128 mag = 0;
  for (char c : t.substr(1))
    if (c >= '0' && c <= '9') mag = mag * 10 + (c - '0');
  return t[0] == 'N' ? -(Pow10(31) - 1 - mag) : mag;
}

// Whether `t` has the shape of `shape`, where 'd' is any digit and any other
// character stands for itself.
bool IsoShape(std::string_view t, std::string_view shape) {
  if (t.size() != shape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (shape[i] == 'd' ? t[i] < '0' || t[i] > '9' : t[i] != shape[i]) return false;
  return true;
}
unsigned IsoNumber(std::string_view digits) {
  unsigned v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}
// "HH:MM", "HH:MM:SS" or "HH:MM:SS.hh" in digits, the way times are stored;
// false for anything else, which the general parser reads.
bool CanonicalTime(std::string_view t, unsigned& h, unsigned& mi, unsigned& s, unsigned& c) {
  if (!IsoShape(t, std::string_view("dd:dd:dd.dd").substr(0, t.size())) ||
      (t.size() != 5 && t.size() != 8 && t.size() != 11))
    return false;
  h = IsoNumber(t.substr(0, 2));
  mi = IsoNumber(t.substr(3, 2));
  s = t.size() > 5 ? IsoNumber(t.substr(6, 2)) : 0;
  c = t.size() > 8 ? IsoNumber(t.substr(9, 2)) : 0;
  return true;
}

// Packed DATE bytes (day, month, year) straight to ISO and back, so that a
// stored date is exactly the bytes of the record.
int DateIso(const std::byte* p, char* out) {
  auto day = static_cast<unsigned>(p[0]), month = static_cast<unsigned>(p[1]);
  unsigned year = Load<std::uint16_t>(p + 2);
  if (day == 0 && month == 0 && year == 0) return 0;
  return fmt::format_to(out, "{:04}-{:02}-{:02}", year, month, day) - out;
}
void DateFromIsoBytes(std::string_view t, std::byte* p) {
  std::memset(p, 0, 4);
  unsigned y = 0, m = 0, d = 0;
  if (t.size() < 10) return;
  if (IsoShape(t, "dddd-dd-dd")) {
    // What a stored date always is: read it without the general parser.
    y = IsoNumber(t.substr(0, 4));
    m = IsoNumber(t.substr(5, 2));
    d = IsoNumber(t.substr(8, 2));
  } else if (std::sscanf(std::string(t).c_str(), "%u-%u-%u", &y, &m, &d) != 3) {
    return;
  }
  p[0] = static_cast<std::byte>(d);
  p[1] = static_cast<std::byte>(m);
  Store<std::uint16_t>(p + 2, static_cast<std::uint16_t>(y));
}
// Packed TIME bytes (hundredths, seconds, minutes, hours).
int TimeIso(const std::byte* p, char* out) {
  auto h = static_cast<unsigned>(p[3]), mi = static_cast<unsigned>(p[2]), s = static_cast<unsigned>(p[1]),
       c = static_cast<unsigned>(p[0]);
  if (h == 0 && mi == 0 && s == 0 && c == 0) return 0;
  return fmt::format_to(out, "{:02}:{:02}:{:02}.{:02}", h, mi, s, c) - out;
}
void TimeFromIsoBytes(std::string_view t, std::byte* p) {
  std::memset(p, 0, 4);
  unsigned h = 0, mi = 0, s = 0, c = 0;
  if (t.empty()) return;
  if (!CanonicalTime(t, h, mi, s, c) &&
      std::sscanf(std::string(t).c_str(), "%u:%u:%u.%u", &h, &mi, &s, &c) < 2)
    return;
  p[0] = static_cast<std::byte>(c);
  p[1] = static_cast<std::byte>(s);
  p[2] = static_cast<std::byte>(mi);
  p[3] = static_cast<std::byte>(h);
}
}  // namespace

std::int64_t LoadInteger(FieldType t, const std::byte* p) {
  switch (t) {
    case FieldType::Byte:
      return static_cast<std::uint8_t>(p[0]);
    case FieldType::Short:
      return Load<std::int16_t>(p);
    case FieldType::UShort:
      return Load<std::uint16_t>(p);
    case FieldType::Long:
      return Load<std::int32_t>(p);
    case FieldType::ULong:
      return Load<std::uint32_t>(p);
    default:
      return 0;
  }
}
void StoreInteger(FieldType t, std::byte* p, std::int64_t v) {
  switch (t) {
    case FieldType::Byte:
      p[0] = static_cast<std::byte>(v);
      break;
    case FieldType::Short:
      Store(p, static_cast<std::int16_t>(v));
      break;
    case FieldType::UShort:
      Store(p, static_cast<std::uint16_t>(v));
      break;
    case FieldType::Long:
      Store(p, static_cast<std::int32_t>(v));
      break;
    case FieldType::ULong:
      Store(p, static_cast<std::uint32_t>(v));
      break;
    default:
      break;
  }
}

namespace {

std::string_view TrimRight(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
}

// A scaled integer (the value times 10^places) into packed DECIMAL bytes,
// exactly as PackDecimal writes it, without the 128-bit arithmetic of a
// Decimal: every DECIMAL column of every row read comes through here.
void PackScaled(std::int64_t m, int digits, std::span<std::byte> out) {
  const std::size_t size = std::min(PackedDecimalSize(digits), out.size());
  if (size == 0) return;
  const bool negative = m < 0;
  std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
  bool any = false;
  // Two digits a byte from the last byte up; once the digits run out the
  // bytes left are zero (most stored amounts are small, many are nought).
  std::size_t i = size;
  while (i > 1) {
    if (mag == 0) {
      std::memset(out.data() + 1, 0, i - 1);
      break;
    }
    const auto two = static_cast<unsigned>(mag % 100);
    mag /= 100;
    out[--i] = static_cast<std::byte>(((two / 10) << 4) | (two % 10));
    any = any || two != 0;
  }
  // Byte 0 keeps its high nibble for the sign; digits beyond the field are cut from the top.
  const auto lo = static_cast<unsigned>(mag % 10);
  any = any || lo != 0;
  out[0] = static_cast<std::byte>(lo);
  if (negative && any) out[0] |= std::byte{0xF0};
}

// Why a stored value cannot be loaded into its field; None when it can.

std::int64_t Pow10i(int n) {
  if (n >= 0 && n < 19) return static_cast<std::int64_t>(kPowers10[static_cast<std::size_t>(n)]);
  std::int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

bool IntegerFits(FieldType t, std::int64_t v) {
  switch (t) {
    case FieldType::Byte:
      return v >= 0 && v <= 0xFF;
    case FieldType::Short:
      return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::UShort:
      return v >= 0 && v <= 0xFFFF;
    case FieldType::Long:
      return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::ULong:
      return v >= 0 && v <= 0xFFFFFFFFLL;
    default:
      return false;
  }
}

bool Digits(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return !t.empty();
}

// "YYYY-MM-DD" with a month and a day that can be, '' for no date.
bool DateTextValid(std::string_view t) {
  if (t.empty()) return true;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  if (!Digits(t.substr(0, 4)) || !Digits(t.substr(5, 2)) || !Digits(t.substr(8, 2))) return false;
  int m = (t[5] - '0') * 10 + (t[6] - '0'), d = (t[8] - '0') * 10 + (t[9] - '0');
  return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// "HH:MM[:SS[.hh]]", '' for no time.
bool TimeTextValid(std::string_view t) {
  if (t.empty()) return true;
  if (t.size() < 5 || t.size() > 11 || t[2] != ':') return false;
  unsigned h = 0, mi = 0, sec = 0, c = 0;
  if (t.size() <= 11 && CanonicalTime(t, h, mi, sec, c)) return h <= 24 && mi < 60 && sec < 60;
  char tail = 0;
  int n = std::sscanf(std::string(t).c_str(), "%2u:%2u:%2u.%2u%c", &h, &mi, &sec, &c, &tail);
  return n >= 2 && n <= 4 && h <= 24 && mi < 60 && sec < 60;
}

// Loads one column into one element of a field. A NULL loads as the field's
// empty value. A value the field cannot hold (too wide, a text in a number
// column, a malformed date) loads nothing and answers why: a record never

// Digits left of the point in a decimal's text.
int WholeDigits(std::string_view t) {
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  auto dot = t.find('.');
  std::string_view whole = t.substr(0, dot);
  while (!whole.empty() && whole[0] == '0') whole.remove_prefix(1);
  return static_cast<int>(whole.size());
}

// A decimal's plain text ("-123.45": digits, and a point with digits after
// it) as the value times 10^places, where it has no more places than
// `places` and the result no more than eighteen digits: the value exactly,
// with no rounding. False for any other text (read as a Decimal then).
bool ScaledOfText(std::string_view t, int places, std::int64_t& m) {
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  const std::size_t dot = t.find('.');
  const std::string_view whole = t.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  if (whole.empty() || (dot != std::string_view::npos && fraction.empty()) || places < 0 ||
      static_cast<int>(fraction.size()) > places || whole.size() + static_cast<std::size_t>(places) > 18)
    return false;
  std::uint64_t mag = 0;
  for (const std::string_view part : {whole, fraction})
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
      mag = mag * 10 + static_cast<unsigned>(c - '0');
    }
  for (std::size_t k = fraction.size(); k < static_cast<std::size_t>(places); ++k) mag *= 10;
  m = negative ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
  return true;
}

Cell TextCell(std::string_view cp1252) {
  Cell c{ColumnKind::Text, 0, 0, {}};
  bool ascii = true;
  for (char ch : cp1252)
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  c.s = ascii ? std::string(cp1252) : Utf8FromCp1252(cp1252);
  return c;
}

Cell DecimalCell(const Decimal& d, const FieldDef& f, bool numeric) {
  if (numeric) return Cell{ColumnKind::Numeric, 0, 0, d.Round(f.places).ToString()};
  if (f.storage == Storage::ScaledInt)
    return Cell{ColumnKind::Int, static_cast<std::int64_t>(Scaled(d, f.places)), 0, {}};
  return Cell{ColumnKind::Text, 0, 0, DecimalSortText(Scaled(d, f.places))};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FieldTypeText(const FieldDef& f) {
  if (f.type == FieldType::Decimal) return fmt::format("DECIMAL({},{})", f.digits, f.places);
  if (f.type == FieldType::String || f.type == FieldType::CString)
    return fmt::format("{}({})", FieldTypeName(f.type), f.ElementSize());
  return std::string(FieldTypeName(f.type));
}

}  // namespace

Cell EncodeElement(const FieldDef& f, const std::byte* p, bool numeric) {
  std::uint32_t n = f.ElementSize();
  switch (f.storage) {
    case Storage::Integer:
      return Cell{ColumnKind::Int, LoadInteger(f.type, p), 0, {}};
    case Storage::RealNum:
      return Cell{ColumnKind::Real, 0, f.type == FieldType::SReal ? Load<float>(p) : Load<double>(p), {}};
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return DecimalCell(UnpackDecimal({p, n}, f.digits, f.places), f, numeric);
    case Storage::DateText:
    case Storage::TimeText: {
      char buf[32];
      int len = f.storage == Storage::DateText ? DateIso(p, buf) : TimeIso(p, buf);
      return Cell{ColumnKind::Text, 0, 0, std::string(buf, static_cast<std::size_t>(len))};
    }
    case Storage::Text: {
      auto text = reinterpret_cast<const char*>(p);
      std::string_view v = f.type == FieldType::CString ? std::string_view(text, ::strnlen(text, n))
                                                        : TrimRight(std::string_view(text, n));
      return TextCell(v);
    }
    case Storage::Blob:
      return Cell{ColumnKind::Blob, 0, 0, std::string(reinterpret_cast<const char*>(p), n)};
    case Storage::None:
      break;
  }
  return Cell{};
}

Cell EncodeValue(const FieldDef& f, const Value& v, bool numeric) {
  switch (f.storage) {
    case Storage::Integer:
      return Cell{ColumnKind::Int, v.ToLong(), 0, {}};
    case Storage::RealNum:
      return Cell{ColumnKind::Real, 0, v.ToReal(), {}};
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return DecimalCell(v.ToDecimal(), f, numeric);
    case Storage::DateText:
    case Storage::TimeText: {
      std::byte b[4];
      char buf[32];
      int len;
      if (f.storage == Storage::DateText) {
        Store(b, PackDate(static_cast<DayNumber>(v.ToLong())));
        len = DateIso(b, buf);
      } else {
        Store(b, PackTime(static_cast<TimeNumber>(v.ToLong())));
        len = TimeIso(b, buf);
      }
      return Cell{ColumnKind::Text, 0, 0, std::string(buf, static_cast<std::size_t>(len))};
    }
    case Storage::Text: {
      std::string s = v.ToString();
      std::string_view sv = s;
      if (f.type == FieldType::String) sv = TrimRight(sv);
      if (sv.size() > f.ElementSize()) sv = sv.substr(0, f.ElementSize());
      return TextCell(sv);
    }
    case Storage::Blob:
      return Cell{ColumnKind::Blob, 0, 0, v.ToString()};
    case Storage::None:
      break;
  }
  return Cell{};
}

Unfit DecodeElement(const FieldDef& f, const ColumnView& v, std::byte* p) {
  std::uint32_t n = f.ElementSize();
  const ColumnKind type = v.kind;
  switch (f.storage) {
    case Storage::Integer: {
      if (type == ColumnKind::Null) {
        StoreInteger(f.type, p, 0);
        break;
      }
      if (type == ColumnKind::Real) return Unfit::NotWhole;
      if (type != ColumnKind::Int) return Unfit::NotNumber;
      if (!IntegerFits(f.type, v.i)) return Unfit::TooWide;
      StoreInteger(f.type, p, v.i);
      break;
    }
    case Storage::RealNum: {
      if (type != ColumnKind::Null && type != ColumnKind::Int && type != ColumnKind::Real)
        return Unfit::NotNumber;
      double d = type == ColumnKind::Real ? v.d : type == ColumnKind::Int ? static_cast<double>(v.i) : 0.0;
      if (f.type == FieldType::SReal) {
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return Unfit::TooWide;
        Store(p, static_cast<float>(d));
      } else {
        Store(p, d);
      }
      break;
    }
    case Storage::ScaledInt:
    case Storage::DecimalText: {
      if (type == ColumnKind::Numeric) {
        // The server's exact decimal, in its text form: most amounts as the
        // field's scaled integer, the bytes PackDecimal writes of them.
        if (std::int64_t m = 0; ScaledOfText(v.s, f.places, m)) {
          if (WholeDigits(v.s) > f.digits - f.places) return Unfit::TooWide;
          PackScaled(m, f.digits, {p, n});
          break;
        }
        Decimal d;
        if (v.s.empty() || !Decimal::TryParse(v.s, d)) return Unfit::NotNumber;
        if (WholeDigits(v.s) > f.digits - f.places) return Unfit::TooWide;
        PackDecimal(d, f.digits, f.places, {p, n});
        break;
      }
      if (f.storage == Storage::ScaledInt) {
        std::int64_t m = 0;
        if (type == ColumnKind::Real) return Unfit::NotWhole;
        if (type != ColumnKind::Null && type != ColumnKind::Int) return Unfit::NotNumber;
        if (type == ColumnKind::Int) m = v.i;
        const std::int64_t limit = Pow10i(std::min<int>(f.digits, 18));
        if (m >= limit || m <= -limit) return Unfit::TooWide;
        PackScaled(m, f.digits, {p, n});
        break;
      }
      __int128 m = 0;
      if (type != ColumnKind::Null) {
        if (type != ColumnKind::Text) return Unfit::NotNumber;
        std::string_view sv = v.s;
        if (sv.size() != 32 || (sv[0] != 'P' && sv[0] != 'N') || !Digits(sv.substr(1)))
          return Unfit::NotNumber;
        m = DecimalFromSortText(sv);
        __int128 limit = Pow10(f.digits);
        if (m >= limit || m <= -limit) return Unfit::TooWide;
      }
      PackDecimal(Decimal::FromMantissa(m, f.places), f.digits, f.places, {p, n});
      break;
    }
    case Storage::DateText:
    case Storage::TimeText: {
      if (type != ColumnKind::Null && type != ColumnKind::Text)
        return f.storage == Storage::DateText ? Unfit::NotDate : Unfit::NotTime;
      std::string_view sv = type == ColumnKind::Text ? v.s : std::string_view{};
      if (f.storage == Storage::DateText) {
        if (!DateTextValid(sv)) return Unfit::NotDate;
        DateFromIsoBytes(sv, p);
      } else {
        if (!TimeTextValid(sv)) return Unfit::NotTime;
        TimeFromIsoBytes(sv, p);
      }
      break;
    }
    case Storage::Text: {
      // Whatever the column holds, as text (a number stored in a text column reads as its digits).
      std::string scratch;
      std::string_view t = v.s;
      if (type == ColumnKind::Int) t = scratch = fmt::format("{}", v.i);
      if (type == ColumnKind::Real) t = scratch = fmt::format("{}", v.d);
      std::size_t len = type == ColumnKind::Null ? 0 : t.size();
      auto out = reinterpret_cast<char*>(p);
      std::size_t cap = f.type == FieldType::CString ? (n > 0 ? n - 1 : 0) : n;
      bool ascii = true;
      for (std::size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(t[i]) >= 0x80) {
          ascii = false;
          break;
        }
      std::size_t w;
      if (ascii) {
        w = std::min(len, cap);
        if (w) std::memcpy(out, t.data(), w);
      } else {
        w = Cp1252Into({t.data(), len}, out, cap);
      }
      std::memset(out + w, f.type == FieldType::CString ? 0 : ' ', n - w);
      break;
    }
    case Storage::Blob: {
      std::size_t len =
          type == ColumnKind::Blob || type == ColumnKind::Text ? std::min<std::size_t>(v.s.size(), n) : 0;
      if (len) std::memcpy(p, v.s.data(), len);
      std::memset(p + len, 0, n - len);
      break;
    }
    case Storage::None:
      break;
  }
  return Unfit::None;
}

ColumnView ServerColumn(ColumnKind kind, std::string_view t, bool null, std::string& scratch) {
  ColumnView v;
  if (null) return v;
  v.kind = kind;
  v.s = t;
  switch (kind) {
    case ColumnKind::Int: {
      auto r = std::from_chars(t.data(), t.data() + t.size(), v.i);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) v.kind = ColumnKind::Text;
      break;
    }
    case ColumnKind::Real: {
      if (t == "NaN") {
        v.d = std::numeric_limits<double>::quiet_NaN();
      } else if (t == "Infinity" || t == "-Infinity") {
        v.d =
            t[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      } else {
        scratch.assign(t);
        char* end = nullptr;
        v.d = std::strtod(scratch.c_str(), &end);
        if (end != scratch.c_str() + scratch.size()) v.kind = ColumnKind::Text;
      }
      break;
    }
    case ColumnKind::Blob: {
      // bytea's text form: \x and two hex digits a byte.
      if (!t.starts_with("\\x") || t.size() % 2) {
        v.kind = ColumnKind::Text;
        break;
      }
      scratch.clear();
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
        if (hi < 0 || lo < 0) {
          v.kind = ColumnKind::Text;
          return v;
        }
        scratch.push_back(static_cast<char>(hi * 16 + lo));
      }
      v.s = scratch;
      break;
    }
    default:
      break;
  }
  return v;
}

Status UnfitStatus(const Schema& s, const FieldDef& f, int element, std::int64_t row, const ColumnView& v,
                   Unfit why) {
  std::string label =
      f.label.empty() ? fmt::format("bytes {}..{}", f.offset, f.offset + f.size - 1) : f.label;
  if (f.Elements() > 1) label += fmt::format("[{}]", element + 1);
  std::string stored;
  switch (v.kind) {
    case ColumnKind::Blob:
      stored = fmt::format("{} bytes", v.s.size());
      break;
    case ColumnKind::Int:
      stored = fmt::format("{}", v.i);
      break;
    case ColumnKind::Real:
      stored = fmt::format("{}", v.d);
      break;
    case ColumnKind::Null:
      break;
    default: {
      stored = std::string(v.s.substr(0, 40));
      for (auto& c : stored)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
      break;
    }
  }
  std::string_view why_text;
  switch (why) {
    case Unfit::TooWide:
      why_text = "is too wide for";
      break;
    case Unfit::NotWhole:
      why_text = "is not a whole number for";
      break;
    case Unfit::NotNumber:
      why_text = "is not a number for";
      break;
    case Unfit::NotDate:
      why_text = "is not a date for";
      break;
    case Unfit::NotTime:
      why_text = "is not a time for";
      break;
    case Unfit::NotBytes:
      why_text = "is not a byte string for";
      break;
    case Unfit::None:
      break;
  }
  return Status::Of(Err::BadValue, fmt::format("{}: record {}: the stored value '{}' of {} {} {}", s.file,
                                               row, stored, label, why_text, FieldTypeText(f)));
}

}  // namespace tv::data
