// Exact decimals on a 128-bit mantissa.
//
// Precision: a mantissa holds 38 significant digits; scales run from 0 to
// kMaxScale (30) places, so every DECIMAL(31,d) field value is exact.
// Products keep all places up to kMaxScale and are rounded there (half away
// from zero); when a product's mantissa would not fit, low places are
// rounded off until it does. Quotients carry kDivPlaces (20) places, or the
// larger places of the operands, whichever is more, and stop early when the
// division comes out even. A zero divisor gives 0.
#include "platform/core/decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/core/numtext.h"

namespace tv {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr int kMaxScale = 30;
constexpr int kDivPlaces = 20;
constexpr i128 kI128Max = static_cast<i128>(~u128{0} >> 1);

u128 Pow10(int n) {
  static const auto table = [] {
    std::array<u128, 39> t{};
    t[0] = 1;
    for (int i = 1; i < 39; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table[static_cast<std::size_t>(n)];
}

u128 Abs(i128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

// 256-bit unsigned scratch for products and comparisons: eight 32-bit limbs,
// least significant first.
struct U256 {
  std::uint32_t limb[8] = {};

  static U256 From(u128 v) {
    U256 r;
    for (int i = 0; i < 4; ++i) r.limb[i] = static_cast<std::uint32_t>(v >> (32 * i));
    return r;
  }
  static U256 Mul(u128 a, u128 b) {
    std::uint32_t x[4], y[4];
    for (int i = 0; i < 4; ++i) {
      x[i] = static_cast<std::uint32_t>(a >> (32 * i));
      y[i] = static_cast<std::uint32_t>(b >> (32 * i));
    }
    U256 r;
    for (int i = 0; i < 4; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < 4; ++j) {
        std::uint64_t t = std::uint64_t{x[i]} * y[j] + r.limb[i + j] + carry;
        r.limb[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      int k = i + 4;
      while (carry && k < 8) {
        std::uint64_t t = std::uint64_t{r.limb[k]} + carry;
        r.limb[k] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
        ++k;
      }
    }
    return r;
  }
  // Divides in place by a small divisor, returns the remainder.
  std::uint32_t DivSmall(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (int i = 7; i >= 0; --i) {
      std::uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<std::uint32_t>(rem);
  }
  bool FitsI128() const {
    for (int i = 4; i < 8; ++i)
      if (limb[i]) return false;
    return (limb[3] & 0x80000000u) == 0;
  }
  u128 Low() const {
    u128 r = 0;
    for (int i = 3; i >= 0; --i) r = (r << 32) | limb[i];
    return r;
  }
  int Compare(const U256& o) const {
    for (int i = 7; i >= 0; --i)
      if (limb[i] != o.limb[i]) return limb[i] < o.limb[i] ? -1 : 1;
    return 0;
  }
  bool IsZero() const {
    for (auto l : limb)
      if (l) return false;
    return true;
  }
  void AddOne() {
    for (int i = 0; i < 8; ++i)
      if (++limb[i] != 0) break;
  }
};

// Drops `n` low digits of a magnitude, rounding half away from zero.
U256 DropDigits(U256 v, int n) {
  if (n <= 0) return v;
  for (int i = 0; i < n - 1; ++i) v.DivSmall(10);
  if (v.DivSmall(10) >= 5) v.AddOne();
  return v;
}

u128 DropDigits(u128 v, int n) {
  if (n <= 0) return v;
  if (n > 38) return 0;
  u128 p = Pow10(n - 1);
  u128 q = v / p;
  u128 last = q % 10;
  q /= 10;
  if (last >= 5) ++q;
  return q;
}

// Brings a magnitude at `scale` to `target` places: exact upward when it
// fits, rounded downward.
bool Rescale(u128 mag, int scale, int target, u128& out) {
  if (target >= scale) {
    int k = target - scale;
    if (k > 38) return mag == 0 ? (out = 0, true) : false;
    if (mag != 0 && mag > (static_cast<u128>(kI128Max)) / Pow10(k)) return false;
    out = mag * Pow10(k);
    return true;
  }
  out = DropDigits(mag, scale - target);
  return true;
}

Decimal Make(bool negative, u128 mag, int scale) {
  i128 m = static_cast<i128>(mag);
  return Decimal::FromMantissa(negative ? -m : m, scale);
}

// Sum of two decimals: aligned to the larger scale, or when the aligned
// mantissa would overflow, to the largest scale at which both fit.
Decimal AddImpl(const Decimal& a, const Decimal& b, bool negate_b) {
  i128 am = a.Mantissa(), bm = negate_b ? -b.Mantissa() : b.Mantissa();
  int sa = a.Places(), sb = b.Places();
  if (sa == sb) {
    i128 r;
    if (!__builtin_add_overflow(am, bm, &r)) return Decimal::FromMantissa(r, sa);
  }
  int s = std::max(sa, sb);
  for (; s >= 0; --s) {
    u128 ma, mb;
    if (!Rescale(Abs(am), sa, s, ma) || !Rescale(Abs(bm), sb, s, mb)) continue;
    i128 x = am < 0 ? -static_cast<i128>(ma) : static_cast<i128>(ma);
    i128 y = bm < 0 ? -static_cast<i128>(mb) : static_cast<i128>(mb);
    i128 r;
    if (__builtin_add_overflow(x, y, &r)) continue;
    return Decimal::FromMantissa(r, s);
  }
  return Decimal{};
}

}  // namespace

Decimal Decimal::FromMantissa(__int128 mant, int scale) {
  Decimal d;
  if (scale < 0) {
    // A negative scale means whole tens; bring it to 0 places.
    u128 mag = Abs(mant);
    u128 out = 0;
    Rescale(mag, scale < -38 ? -38 : scale, 0, out);  // may saturate to 0 on overflow
    d.mant_ = mant < 0 ? -static_cast<i128>(out) : static_cast<i128>(out);
    d.scale_ = 0;
    return d;
  }
  if (scale > kMaxScale) {
    u128 mag = DropDigits(Abs(mant), scale - kMaxScale);
    d.mant_ = mant < 0 ? -static_cast<i128>(mag) : static_cast<i128>(mag);
    d.scale_ = kMaxScale;
    return d;
  }
  d.mant_ = mant;
  d.scale_ = scale;
  return d;
}

Decimal Decimal::FromInt(std::int64_t v) { return FromMantissa(v, 0); }

Decimal Decimal::FromDouble(double v, int places) {
  if (!std::isfinite(v)) return Decimal{};
  if (places < 0) places = 0;
  if (places > kMaxScale) places = kMaxScale;
  // Through the REAL's 15-digit text, so that 2.675 (held as 2.67499999...)
  // rounds as the 2.675 it was written as.
  Decimal d = RealToDecimal(v).Round(places);
  // Trailing zero places carry no information from a double.
  while (d.scale_ > 0 && d.mant_ % 10 == 0) {
    d.mant_ /= 10;
    --d.scale_;
  }
  return d;
}

bool Decimal::TryParse(std::string_view text, Decimal& out) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\0')) --n;
  out = Decimal{};
  if (i == n) return true;
  bool neg = false;
  if (text[i] == '-' || text[i] == '+') {
    neg = text[i] == '-';
    ++i;
  }
  u128 mag = 0;
  int scale = 0, digits = 0;
  bool dot = false, overflow_int = false;
  int round_digit = -1;  // first digit that did not fit in the fraction
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.') {
      if (dot) return false;
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (dot && (scale >= kMaxScale || mag > (static_cast<u128>(kI128Max) - 9) / 10)) {
      if (round_digit < 0) round_digit = c - '0';
      continue;
    }
    if (!dot && mag > (static_cast<u128>(kI128Max) - 9) / 10) {
      overflow_int = true;
      continue;
    }
    mag = mag * 10 + static_cast<unsigned>(c - '0');
    if (dot) ++scale;
  }
  if (digits == 0 || overflow_int) return false;
  if (round_digit >= 5) ++mag;
  out = Make(neg, mag, scale);
  return true;
}

Decimal Decimal::Parse(std::string_view text) {
  Decimal d;
  if (!TryParse(text, d)) return Decimal{};
  return d;
}

Decimal Decimal::Round(int places) const {
  if (places < 0) places = 0;
  if (places >= scale_) return *this;
  return Make(mant_ < 0, DropDigits(Abs(mant_), scale_ - places), places);
}

Decimal Decimal::Truncate(int places) const {
  if (places < 0) places = 0;
  if (places >= scale_) return *this;
  return Make(mant_ < 0, Abs(mant_) / Pow10(scale_ - places), places);
}

std::int64_t Decimal::ToInt() const {
  u128 whole = Abs(mant_) / Pow10(scale_);
  // Out of range wraps to the low 64 bits, as a LONG store would.
  auto low = static_cast<std::uint64_t>(whole);
  return mant_ < 0 ? -static_cast<std::int64_t>(low) : static_cast<std::int64_t>(low);
}

double Decimal::ToDouble() const {
  // Through text, so that 0.1 reads back as the nearest double to 0.1.
  return std::strtod(ToString().c_str(), nullptr);
}

char* Decimal::ToChars(char* out) const {
  u128 mag = Abs(mant_);
  char digits[48];
  int nd = 0;
  // Money and quantities fit 64 bits; dividing those by ten needs no
  // 128-bit division routine, which costs a call a digit.
  if (mag <= ~std::uint64_t{0}) {
    auto small = static_cast<std::uint64_t>(mag);
    do {
      digits[nd++] = static_cast<char>('0' + static_cast<int>(small % 10));
      small /= 10;
    } while (small);
  } else {
    do {
      digits[nd++] = static_cast<char>('0' + static_cast<int>(mag % 10));
      mag /= 10;
    } while (mag);
  }
  while (nd <= scale_) digits[nd++] = '0';
  char* p = out;
  if (mant_ < 0) *p++ = '-';
  for (int i = nd - 1; i >= 0; --i) {
    *p++ = digits[i];
    if (i == scale_ && scale_ > 0) *p++ = '.';
  }
  return p;
}

std::string Decimal::ToString() const {
  char buf[kMaxChars];
  return std::string(buf, ToChars(buf));
}

Decimal Decimal::operator-() const { return FromMantissa(-mant_, scale_); }

Decimal operator+(const Decimal& a, const Decimal& b) { return AddImpl(a, b, false); }
Decimal operator-(const Decimal& a, const Decimal& b) { return AddImpl(a, b, true); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  bool neg = (a.mant_ < 0) != (b.mant_ < 0);
  U256 p = U256::Mul(Abs(a.mant_), Abs(b.mant_));
  int scale = a.scale_ + b.scale_;
  if (scale > kMaxScale) {
    p = DropDigits(p, scale - kMaxScale);
    scale = kMaxScale;
  }
  while (!p.FitsI128() && scale > 0) {
    p = DropDigits(p, 1);
    --scale;
  }
  if (!p.FitsI128()) return Decimal{};  // beyond 38 whole digits
  if (p.IsZero()) neg = false;
  return Make(neg, p.Low(), scale);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.mant_ == 0 || a.mant_ == 0) return Decimal{};
  bool neg = (a.mant_ < 0) != (b.mant_ < 0);
  u128 num = Abs(a.mant_), den = Abs(b.mant_);
  // value = num / den * 10^(sb - sa). Start with whole quotient at scale
  // (sa - sb), then produce one digit per step.
  int scale = a.scale_ - b.scale_;
  u128 q = num / den, r = num % den;
  int target = std::max({kDivPlaces, a.scale_, b.scale_});
  // Bring scale up to 0 at least (multiplying in the digits), then on to target.
  // Produce one extra digit to round on.
  const u128 limit = static_cast<u128>(kI128Max) / 10;
  int extra = -1;
  while (scale < target + 1) {
    if (scale >= 0 && r == 0) break;
    if (q > limit) {
      if (scale < 0) return Decimal{};  // too large to hold
      break;
    }
    // r < den; r * 10 may overflow when den is near the top of the range.
    if (r > (~u128{0}) / 10) {
      den /= 10;
      r /= 10;
      if (den == 0) break;
    }
    r *= 10;
    u128 digit = r / den;
    r %= den;
    if (scale == target) {
      extra = static_cast<int>(digit);
      break;
    }
    q = q * 10 + digit;
    ++scale;
  }
  if (extra >= 5) ++q;
  Decimal d = Make(neg && q != 0, q, scale);
  // Trailing zeros down to the operands' places are noise of the division.
  int floor_places = std::max(a.scale_, b.scale_);
  while (d.scale_ > floor_places && d.mant_ % 10 == 0) {
    d.mant_ /= 10;
    --d.scale_;
  }
  return d;
}

Decimal operator%(const Decimal& a, const Decimal& b) {
  if (b.mant_ == 0) return Decimal{};
  int s = std::max(a.scale_, b.scale_);
  u128 ma, mb;
  if (Rescale(Abs(a.mant_), a.scale_, s, ma) && Rescale(Abs(b.mant_), b.scale_, s, mb)) {
    // Sign follows the dividend, as C's % and the runtime's do.
    return Make(a.mant_ < 0, ma % mb, s);
  }
  Decimal q = (a / b).Truncate(0);
  return a - q * b;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  bool an = a.mant_ < 0, bn = b.mant_ < 0;
  if (a.mant_ == 0 && b.mant_ == 0) return std::strong_ordering::equal;
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  if (a.mant_ == 0) return bn ? std::strong_ordering::greater : std::strong_ordering::less;
  if (b.mant_ == 0) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  if (a.scale_ == b.scale_) return a.mant_ <=> b.mant_;
  int s = std::max(a.scale_, b.scale_);
  U256 x = U256::Mul(Abs(a.mant_), Pow10(s - a.scale_));
  U256 y = U256::Mul(Abs(b.mant_), Pow10(s - b.scale_));
  int c = x.Compare(y);
  if (an) c = -c;
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == std::strong_ordering::equal; }

// ---------------------------------------------------------------------------
// Packed forms.
//
// DECIMAL(p,d) occupies p/2+1 bytes = 2*(p/2)+2 nibbles, read most significant
// first (big-endian BCD). The first nibble is the sign: 0 for positive, 0xF
// for negative when written; any non-zero sign nibble reads as negative. The
// remaining nibbles hold the magnitude's digits at the field's places,
// right-aligned and zero-filled (for an even p one leading digit nibble is
// always 0). A value is rounded half away from zero to d places on packing;
// digits beyond the field's capacity are cut from the top, as an overflowing
// store into the runtime's field keeps its low digits.
//
// PDECIMAL(p,d) uses the same size with the sign in the last nibble instead
// (0xC positive, 0xD negative; 0xF also reads as positive), the layout of
// the packed-decimal data files.
// ---------------------------------------------------------------------------

std::size_t PackedDecimalSize(int digits) {
  return static_cast<std::size_t>(digits < 0 ? 0 : digits) / 2 + 1;
}

namespace {

void PackNibbles(u128 mag, std::span<std::byte> out, std::size_t first, std::size_t count) {
  // Writes `count` digit nibbles ending at nibble (first+count-1). A 128-bit
  // division is a library call: the digits come off in 64 bits, eighteen at
  // a time while the magnitude needs more than 64 bits, then all the rest.
  constexpr std::uint64_t kChunk = 1000000000000000000ull;
  std::size_t k = 0;
  while (k < count) {
    std::uint64_t part;
    std::size_t end = count;
    if (mag >> 64) {
      part = static_cast<std::uint64_t>(mag % kChunk);
      mag /= kChunk;
      end = std::min(count, k + 18);
    } else {
      part = static_cast<std::uint64_t>(mag);
    }
    for (; k < end; ++k) {
      std::size_t pos = first + count - 1 - k;
      auto digit = static_cast<unsigned>(part % 10);
      part /= 10;
      auto& b = out[pos / 2];
      auto v = std::to_integer<unsigned>(b);
      if (pos % 2 == 0)
        v = (v & 0x0F) | (digit << 4);
      else
        v = (v & 0xF0) | digit;
      b = std::byte(static_cast<unsigned char>(v));
    }
  }
}

u128 UnpackNibbles(std::span<const std::byte> in, std::size_t first, std::size_t count) {
  // Eighteen digits at a time in 64 bits, then into the 128-bit magnitude.
  static constexpr std::uint64_t kScale[] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull,
                                             100000000000000000ull,
                                             1000000000000000000ull};
  u128 mag = 0;
  std::uint64_t part = 0;
  // Whole bytes give two digits at once; a damaged nibble reads as 0.
  static constexpr auto kPair = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned hi = b >> 4, lo = b & 0x0F;
      t[b] = static_cast<std::uint8_t>((hi > 9 ? 0 : hi) * 10 + (lo > 9 ? 0 : lo));
    }
    return t;
  }();
  std::size_t in_part = 0;
  auto flush = [&] {
    mag = mag * kScale[in_part] + part;
    part = 0;
    in_part = 0;
  };
  std::size_t pos = first;
  const std::size_t end = first + count;
  if (pos < end && pos % 2 == 1) {
    const unsigned digit = std::to_integer<unsigned>(in[pos / 2]) & 0x0F;
    part = digit > 9 ? 0 : digit;
    in_part = 1;
    ++pos;
  }
  for (; pos + 1 < end; pos += 2) {
    if (in_part > 16) flush();
    part = part * 100 + kPair[std::to_integer<unsigned>(in[pos / 2])];
    in_part += 2;
  }
  if (pos < end) {
    if (in_part > 17) flush();
    const unsigned digit = std::to_integer<unsigned>(in[pos / 2]) >> 4;
    part = part * 10 + (digit > 9 ? 0 : digit);
    ++in_part;
  }
  return in_part ? mag * kScale[in_part] + part : mag;
}

}  // namespace

namespace {

// Packs the value, rounded to the field's places, into the field's digit
// nibbles from nibble `first` on, and answers whether the stored value is
// negative: a negative that rounds away to zero is stored as plain zero.
bool PackMagnitude(const Decimal& value, int places, std::span<std::byte> field, std::size_t first) {
  std::memset(field.data(), 0, field.size());
  Decimal r = value.Round(places);
  u128 mag;
  if (!Rescale(Abs(r.Mantissa()), r.Places(), places, mag)) mag = 0;
  const std::size_t count = field.size() * 2 - 1;
  PackNibbles(mag, field, first, count);
  return r.IsNegative() && UnpackNibbles(field, first, count) != 0;
}

}  // namespace

void PackDecimal(const Decimal& value, int digits, int places, std::span<std::byte> out) {
  std::size_t size = std::min(PackedDecimalSize(digits), out.size());
  if (size == 0) return;
  if (PackMagnitude(value, places, out.first(size), 1)) out[0] |= std::byte{0xF0};
}

Decimal UnpackDecimal(std::span<const std::byte> in, int digits, int places) {
  std::size_t size = std::min(PackedDecimalSize(digits), in.size());
  if (size == 0) return Decimal{};
  u128 mag = UnpackNibbles(in, 1, size * 2 - 1);
  bool neg = (std::to_integer<unsigned>(in[0]) >> 4) != 0;
  return Make(neg && mag != 0, mag, places);
}

void PackPDecimal(const Decimal& value, int digits, int places, std::span<std::byte> out) {
  std::size_t size = std::min(PackedDecimalSize(digits), out.size());
  if (size == 0) return;
  const bool neg = PackMagnitude(value, places, out.first(size), 0);
  out[size - 1] |= std::byte(neg ? 0x0D : 0x0C);
}

Decimal UnpackPDecimal(std::span<const std::byte> in, int digits, int places) {
  std::size_t size = std::min(PackedDecimalSize(digits), in.size());
  if (size == 0) return Decimal{};
  u128 mag = UnpackNibbles(in, 0, size * 2 - 1);
  unsigned sign = std::to_integer<unsigned>(in[size - 1]) & 0x0F;
  bool neg = sign == 0x0D || sign == 0x0B;
  return Make(neg && mag != 0, mag, places);
}

}  // namespace tv
