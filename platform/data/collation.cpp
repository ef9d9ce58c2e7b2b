#include "platform/data/collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/cp1252.h"
#include "platform/core/datetime.h"
#include "platform/core/fstring.h"
#include "platform/expr/compare.h"
#include "platform/expr/text.h"

namespace tv::data {

std::size_t Cp1252Into(std::string_view in, char* out, std::size_t cap) {
  std::size_t n = 0, i = 0;
  while (i < in.size() && n < cap) {
    auto c = static_cast<unsigned char>(in[i]);
    std::size_t len = c < 0x80             ? 1
                      : (c & 0xE0) == 0xC0 ? 2
                      : (c & 0xF0) == 0xE0 ? 3
                      : (c & 0xF8) == 0xF0 ? 4
                                           : 0;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : len == 4 ? (c & 0x07) : c;
    bool ok = len != 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out[n++] = static_cast<char>(c);
      ++i;
      continue;
    }
    int b = Cp1252OfCodePoint(cp);
    out[n++] = b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  return n;
}

namespace {

bool Ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The record's bytes of a column's text. ASCII is the same in both, so the
// common case borrows the column's own bytes.
std::string_view RecordBytes(std::string_view utf8, std::string& scratch) {
  if (Ascii(utf8)) return utf8;
  scratch.resize(utf8.size());
  scratch.resize(Cp1252Into(utf8, scratch.data(), scratch.size()));
  return scratch;
}

// UPPER(a) against UPPER(b), clipped, while both are plain ASCII: what the
// record's bytes and the runtime's upper case give without converting or
// calling out per byte. Nullopt at the first byte of the upper half either
// holds before the texts differ.
std::optional<int> CompareAsciiUpper(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) return std::nullopt;
    if (x - 'a' < 26u) x -= 32;
    if (y - 'a' < 26u) y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  // What is left of the longer is at least one character in any encoding.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareRecordTexts(void* upper, int na, const void* pa, int nb, const void* pb) {
  // The same bytes are the same text, upper-cased or not; sorting on a field
  // with few values meets that most of the time.
  if (na == nb && std::memcmp(pa, pb, static_cast<std::size_t>(na)) == 0) return 0;
  if (upper)
    if (const auto quick = CompareAsciiUpper({static_cast<const char*>(pa), static_cast<std::size_t>(na)},
                                             {static_cast<const char*>(pb), static_cast<std::size_t>(nb)}))
      return *quick;
  std::string sa, sb;
  std::string_view a = RecordBytes({static_cast<const char*>(pa), static_cast<std::size_t>(na)}, sa);
  std::string_view b = RecordBytes({static_cast<const char*>(pb), static_cast<std::size_t>(nb)}, sb);
  if (!upper) return expr::CompareTexts(a, b);
  // UPPER then compare, as an order term UPPER(field) does, without building
  // the upper-cased texts.
  a = Clip(a);
  b = Clip(b);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(expr::UpperChar(a[i])),
         y = static_cast<unsigned char>(expr::UpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Up to `width` digits of `t` from `at`; false when there are none.
bool Number(std::string_view t, std::size_t& at, std::size_t width, unsigned& out) {
  out = 0;
  std::size_t start = at;
  while (at < t.size() && at - start < width && t[at] >= '0' && t[at] <= '9')
    out = out * 10 + unsigned(t[at++] - '0');
  return at > start;
}

// A stored date's day number as the record's field gives it, read the way
// a row is loaded; 0 for none or a text no record would hold.
std::int64_t StoredDay(std::string_view t) {
  std::size_t at = 0;
  unsigned y = 0, m = 0, d = 0;
  if (t.size() < 10 || !Number(t, at, 4, y) || at >= t.size() || t[at++] != '-' || !Number(t, at, 2, m) ||
      at >= t.size() || t[at++] != '-' || !Number(t, at, 2, d))
    return 0;
  return UnpackDate((y << 16) | ((m & 0xFF) << 8) | (d & 0xFF));
}

// A stored time's time number as the record's field gives it (midnight,
// stored as 24:00, is 1); 0 for none.
std::int64_t StoredTime(std::string_view t) {
  std::size_t at = 0;
  unsigned h = 0, mi = 0, s = 0, c = 0;
  if (!Number(t, at, 2, h) || at >= t.size() || t[at++] != ':' || !Number(t, at, 2, mi)) return 0;
  if (at < t.size() && t[at] == ':') {
    ++at;
    Number(t, at, 2, s);
    if (at < t.size() && t[at] == '.') {
      ++at;
      Number(t, at, 2, c);
    }
  }
  return UnpackTime(((h & 0xFF) << 24) | ((mi & 0xFF) << 16) | ((s & 0xFF) << 8) | (c & 0xFF));
}

// A stored date that is surely a day of the calendar the runtime keeps
// ("YYYY-MM-DD", 1801 to 9999, a day every month has): two such dates are in
// the order of their texts.
bool PlainDay(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  // Unsigned: a byte below '0' wraps round to a value above 9 as well.
  const auto digit = [&t](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(t[i])) - '0';
  };
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
  if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9) return false;
  const unsigned y = y0 * 1000 + y1 * 100 + y2 * 10 + y3, m = m0 * 10 + m1, d = d0 * 10 + d1;
  return y >= 1801 && m >= 1 && m <= 12 && d >= 1 && d <= 28;
}

template <std::int64_t (*Of)(std::string_view)>
int CompareStored(void*, int na, const void* pa, int nb, const void* pb) {
  // The same text is the same day or time; sorting meets that often.
  if (na == nb && std::memcmp(pa, pb, static_cast<std::size_t>(na)) == 0) return 0;
  if constexpr (Of == StoredDay) {
    const std::string_view a(static_cast<const char*>(pa), static_cast<std::size_t>(na));
    const std::string_view b(static_cast<const char*>(pb), static_cast<std::size_t>(nb));
    if (PlainDay(a) && PlainDay(b)) return a < b ? -1 : 1;
  }
  std::int64_t a = Of({static_cast<const char*>(pa), static_cast<std::size_t>(na)});
  std::int64_t b = Of({static_cast<const char*>(pb), static_cast<std::size_t>(nb)});
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int RegisterRecordCollations(sqlite3* db) {
  static int upper_tag = 1;
  int rc = sqlite3_create_collation_v2(db, kRecordTextCollation, SQLITE_UTF8, nullptr, CompareRecordTexts,
                                       nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation_v2(db, kRecordUpperCollation, SQLITE_UTF8, &upper_tag, CompareRecordTexts,
                                     nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation_v2(db, kRecordDateCollation, SQLITE_UTF8, nullptr, CompareStored<StoredDay>,
                                     nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation_v2(db, kRecordTimeCollation, SQLITE_UTF8, nullptr,
                                     CompareStored<StoredTime>, nullptr);
  return rc;
}

}  // namespace tv::data
