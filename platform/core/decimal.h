#pragma once
// Exact fixed-point decimals: a 128-bit mantissa with a scale (places).
// At least 31 significant digits (38 fit in the mantissa), at most 30 places;
// results stored into a field with fewer places are rounded half away from
// zero. Sums and differences are exact; products keep every place up to 30;
// quotients carry 20 places (or the operands' places when more), stop early
// when they come out even, and the last place is rounded half away from zero.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tv {

class Decimal {
 public:
  Decimal() = default;
  static Decimal FromInt(std::int64_t v);
  static Decimal FromDouble(double v, int places = 10);
  // Parses "-123.4500", "12", ".5"; a blank text is zero. Returns false on junk.
  static bool TryParse(std::string_view text, Decimal& out);
  static Decimal Parse(std::string_view text);  // junk gives zero

  int Places() const { return scale_; }
  bool IsZero() const { return mant_ == 0; }
  bool IsNegative() const { return mant_ < 0; }

  Decimal Round(int places) const;     // half away from zero
  Decimal Truncate(int places) const;  // toward zero
  std::int64_t ToInt() const;          // fraction dropped (toward zero)
  double ToDouble() const;
  std::string ToString() const;  // plain: "-1234.50", no grouping
  // The plain form written at `out`, which has room for kMaxChars; answers its end.
  static constexpr std::size_t kMaxChars = 64;
  char* ToChars(char* out) const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Division keeps enough places for the runtime's intermediates; a zero divisor gives 0.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  friend Decimal operator%(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b);

  __int128 Mantissa() const { return mant_; }
  static Decimal FromMantissa(__int128 mant, int scale);

 private:
  __int128 mant_ = 0;
  int scale_ = 0;
};

// Packed record form of DECIMAL(digits, places): digits / 2 + 1 bytes.
// Layout: big-endian BCD, two digits a byte; the first nibble is the sign
// (0 positive, 0xF negative when written, any non-zero reads as negative);
// the other nibbles hold the digits at the field's places, right-aligned and
// zero-filled. Packing rounds half away from zero to `places`; digits beyond
// the field's capacity are cut from the top.
std::size_t PackedDecimalSize(int digits);
void PackDecimal(const Decimal& value, int digits, int places, std::span<std::byte> out);
Decimal UnpackDecimal(std::span<const std::byte> in, int digits, int places);
// PDECIMAL: same size, sign in the last nibble (0xC positive, 0xD negative;
// 0xF reads as positive), digits in the nibbles before it.
void PackPDecimal(const Decimal& value, int digits, int places, std::span<std::byte> out);
Decimal UnpackPDecimal(std::span<const std::byte> in, int digits, int places);

}  // namespace tv
