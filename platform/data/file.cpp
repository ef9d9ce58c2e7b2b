#include "platform/data/file.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/cp1252.h"
#include "platform/data/collation.h"

static_assert(std::endian::native == std::endian::little, "record buffers are little-endian");

namespace tv::data {
namespace {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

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

__int128 Pow10(int n) {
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
  if (t.size() < 10 || std::sscanf(std::string(t).c_str(), "%u-%u-%u", &y, &m, &d) != 3) return;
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
  if (std::sscanf(std::string(t).c_str(), "%u:%u:%u.%u", &h, &mi, &s, &c) < 2) return;
  p[0] = static_cast<std::byte>(c);
  p[1] = static_cast<std::byte>(s);
  p[2] = static_cast<std::byte>(mi);
  p[3] = static_cast<std::byte>(h);
}

std::int64_t LoadInteger(FieldType t, const std::byte* p) {
  switch (t) {
    case FieldType::Byte: return static_cast<std::uint8_t>(p[0]);
    case FieldType::Short: return Load<std::int16_t>(p);
    case FieldType::UShort: return Load<std::uint16_t>(p);
    case FieldType::Long: return Load<std::int32_t>(p);
    case FieldType::ULong: return Load<std::uint32_t>(p);
    default: return 0;
  }
}
void StoreInteger(FieldType t, std::byte* p, std::int64_t v) {
  switch (t) {
    case FieldType::Byte: p[0] = static_cast<std::byte>(v); break;
    case FieldType::Short: Store(p, static_cast<std::int16_t>(v)); break;
    case FieldType::UShort: Store(p, static_cast<std::uint16_t>(v)); break;
    case FieldType::Long: Store(p, static_cast<std::int32_t>(v)); break;
    case FieldType::ULong: Store(p, static_cast<std::uint32_t>(v)); break;
    default: break;
  }
}

void BindText(sqlite3_stmt* st, int idx, std::string_view cp1252) {
  // An empty view may have no data pointer, which SQLite would take for NULL.
  if (cp1252.empty()) {
    sqlite3_bind_text(st, idx, "", 0, SQLITE_STATIC);
    return;
  }
  bool ascii = true;
  for (char c : cp1252)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    sqlite3_bind_text(st, idx, cp1252.data(), static_cast<int>(cp1252.size()), SQLITE_TRANSIENT);
  } else {
    std::string u = Utf8FromCp1252(cp1252);
    sqlite3_bind_text(st, idx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
  }
}

std::string_view TrimRight(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
}

// Binds one element of a field from its bytes in the buffer.
void BindElement(sqlite3_stmt* st, int idx, const FieldDef& f, const std::byte* p) {
  std::uint32_t n = f.ElementSize();
  switch (f.storage) {
    case Storage::Integer:
      sqlite3_bind_int64(st, idx, LoadInteger(f.type, p));
      break;
    case Storage::RealNum:
      sqlite3_bind_double(st, idx, f.type == FieldType::SReal ? Load<float>(p) : Load<double>(p));
      break;
    case Storage::ScaledInt: {
      Decimal d = UnpackDecimal({p, n}, f.digits, f.places);
      sqlite3_bind_int64(st, idx, static_cast<std::int64_t>(Scaled(d, f.places)));
      break;
    }
    case Storage::DecimalText: {
      Decimal d = UnpackDecimal({p, n}, f.digits, f.places);
      std::string t = DecimalSortText(Scaled(d, f.places));
      sqlite3_bind_text(st, idx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case Storage::DateText:
    case Storage::TimeText: {
      char buf[32];
      int len = f.storage == Storage::DateText ? DateIso(p, buf) : TimeIso(p, buf);
      sqlite3_bind_text(st, idx, buf, len, SQLITE_TRANSIENT);
      break;
    }
    case Storage::Text: {
      auto text = reinterpret_cast<const char*>(p);
      std::string_view v = f.type == FieldType::CString ? std::string_view(text, ::strnlen(text, n))
                                                         : TrimRight(std::string_view(text, n));
      BindText(st, idx, v);
      break;
    }
    case Storage::Blob:
      sqlite3_bind_blob(st, idx, p, static_cast<int>(n), SQLITE_TRANSIENT);
      break;
    case Storage::None:
      break;
  }
}

// Binds a value given by a caller (a range end, a key value) in the column's form.
void BindValue(sqlite3_stmt* st, int idx, const FieldDef& f, const Value& v) {
  switch (f.storage) {
    case Storage::Integer:
      sqlite3_bind_int64(st, idx, v.ToLong());
      break;
    case Storage::RealNum:
      sqlite3_bind_double(st, idx, v.ToReal());
      break;
    case Storage::ScaledInt:
      sqlite3_bind_int64(st, idx, static_cast<std::int64_t>(Scaled(v.ToDecimal(), f.places)));
      break;
    case Storage::DecimalText: {
      std::string t = DecimalSortText(Scaled(v.ToDecimal(), f.places));
      sqlite3_bind_text(st, idx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      break;
    }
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
      sqlite3_bind_text(st, idx, buf, len, SQLITE_TRANSIENT);
      break;
    }
    case Storage::Text: {
      std::string s = v.ToString();
      std::string_view sv = s;
      if (f.type == FieldType::String) sv = TrimRight(sv);
      if (sv.size() > f.ElementSize()) sv = sv.substr(0, f.ElementSize());
      BindText(st, idx, sv);
      break;
    }
    case Storage::Blob: {
      std::string s = v.ToString();
      sqlite3_bind_blob(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Storage::None:
      sqlite3_bind_null(st, idx);
      break;
  }
}

// A scaled integer (the value times 10^places) into packed DECIMAL bytes,
// exactly as PackDecimal writes it, without the 128-bit arithmetic of a
// Decimal: every DECIMAL column of every row read comes through here.
void PackScaled(std::int64_t m, int digits, std::span<std::byte> out) {
  std::size_t size = std::min(PackedDecimalSize(digits), out.size());
  if (size == 0) return;
  bool negative = m < 0;
  std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
  bool any = false;
  for (std::size_t i = size; i-- > 0;) {
    // Byte 0 keeps its high nibble for the sign; digits beyond the field are cut from the top.
    unsigned lo = static_cast<unsigned>(mag % 10);
    mag /= 10;
    unsigned hi = 0;
    if (i > 0) {
      hi = static_cast<unsigned>(mag % 10);
      mag /= 10;
    }
    any = any || lo != 0 || hi != 0;
    out[i] = static_cast<std::byte>((hi << 4) | lo);
  }
  if (negative && any) out[0] |= std::byte{0xF0};
}

// Why a stored value cannot be loaded into its field; None when it can.
enum class Unfit : std::uint8_t { None, TooWide, NotWhole, NotNumber, NotDate, NotTime };

std::int64_t Pow10i(int n) {
  std::int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

bool IntegerFits(FieldType t, std::int64_t v) {
  switch (t) {
    case FieldType::Byte: return v >= 0 && v <= 0xFF;
    case FieldType::Short: return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::UShort: return v >= 0 && v <= 0xFFFF;
    case FieldType::Long: return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::ULong: return v >= 0 && v <= 0xFFFFFFFFLL;
    default: return false;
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
  char tail = 0;
  int n = std::sscanf(std::string(t).c_str(), "%2u:%2u:%2u.%2u%c", &h, &mi, &sec, &c, &tail);
  return n >= 2 && n <= 4 && h <= 24 && mi < 60 && sec < 60;
}

// Loads one column into one element of a field. A NULL loads as the field's
// empty value. A value the field cannot hold (too wide, a text in a number
// column, a malformed date) loads nothing and answers why: a record never
// shows the low digits of a number it cannot hold.
Unfit LoadElement(sqlite3_stmt* st, int col, const FieldDef& f, std::byte* p) {
  std::uint32_t n = f.ElementSize();
  const int type = sqlite3_column_type(st, col);
  switch (f.storage) {
    case Storage::Integer: {
      if (type == SQLITE_NULL) {
        StoreInteger(f.type, p, 0);
        break;
      }
      if (type == SQLITE_FLOAT) return Unfit::NotWhole;
      if (type != SQLITE_INTEGER) return Unfit::NotNumber;
      std::int64_t v = sqlite3_column_int64(st, col);
      if (!IntegerFits(f.type, v)) return Unfit::TooWide;
      StoreInteger(f.type, p, v);
      break;
    }
    case Storage::RealNum: {
      if (type != SQLITE_NULL && type != SQLITE_INTEGER && type != SQLITE_FLOAT) return Unfit::NotNumber;
      double v = sqlite3_column_double(st, col);  // 0 for NULL
      if (f.type == FieldType::SReal) {
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return Unfit::TooWide;
        Store(p, static_cast<float>(v));
      } else {
        Store(p, v);
      }
      break;
    }
    case Storage::ScaledInt: {
      std::int64_t m = 0;
      if (type == SQLITE_FLOAT) return Unfit::NotWhole;
      if (type != SQLITE_NULL && type != SQLITE_INTEGER) return Unfit::NotNumber;
      if (type == SQLITE_INTEGER) m = sqlite3_column_int64(st, col);
      const std::int64_t limit = Pow10i(std::min<int>(f.digits, 18));
      if (m >= limit || m <= -limit) return Unfit::TooWide;
      PackScaled(m, f.digits, {p, n});
      break;
    }
    case Storage::DecimalText: {
      __int128 m = 0;
      if (type != SQLITE_NULL) {
        if (type != SQLITE_TEXT) return Unfit::NotNumber;
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        std::string_view sv(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
        if (sv.size() != 32 || (sv[0] != 'P' && sv[0] != 'N') || !Digits(sv.substr(1))) return Unfit::NotNumber;
        m = DecimalFromSortText(sv);
        __int128 limit = Pow10(f.digits);
        if (m >= limit || m <= -limit) return Unfit::TooWide;
      }
      PackDecimal(Decimal::FromMantissa(m, f.places), f.digits, f.places, {p, n});
      break;
    }
    case Storage::DateText:
    case Storage::TimeText: {
      if (type != SQLITE_NULL && type != SQLITE_TEXT) return f.storage == Storage::DateText ? Unfit::NotDate : Unfit::NotTime;
      auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      std::string_view sv = t ? std::string_view(t, sqlite3_column_bytes(st, col)) : std::string_view{};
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
      auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      std::size_t len = t ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0;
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
        if (w) std::memcpy(out, t, w);
      } else {
        w = Cp1252Into({t, len}, out, cap);
      }
      std::memset(out + w, f.type == FieldType::CString ? 0 : ' ', n - w);
      break;
    }
    case Storage::Blob: {
      auto b = static_cast<const std::byte*>(sqlite3_column_blob(st, col));
      std::size_t len = b ? std::min<std::size_t>(sqlite3_column_bytes(st, col), n) : 0;
      if (len) std::memcpy(p, b, len);
      std::memset(p + len, 0, n - len);
      break;
    }
    case Storage::None:
      break;
  }
  return Unfit::None;
}

std::string FieldTypeText(const FieldDef& f) {
  if (f.type == FieldType::Decimal) return fmt::format("DECIMAL({},{})", f.digits, f.places);
  if (f.type == FieldType::String || f.type == FieldType::CString)
    return fmt::format("{}({})", FieldTypeName(f.type), f.ElementSize());
  return std::string(FieldTypeName(f.type));
}

// The one-line error for a value a field cannot hold: the file, the field,
// the record and what was stored, never a value made of it.
Status UnfitStatus(const Schema& s, const FieldDef& f, int element, std::int64_t row, sqlite3_stmt* st, int col,
                   Unfit why) {
  std::string label = f.label.empty() ? fmt::format("bytes {}..{}", f.offset, f.offset + f.size - 1) : f.label;
  if (f.Elements() > 1) label += fmt::format("[{}]", element + 1);
  std::string stored;
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_BLOB: stored = fmt::format("{} bytes", sqlite3_column_bytes(st, col)); break;
    default: {
      auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      stored = t ? std::string(t, std::min(sqlite3_column_bytes(st, col), 40)) : std::string();
      for (auto& c : stored)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
      break;
    }
  }
  std::string_view why_text;
  switch (why) {
    case Unfit::TooWide: why_text = "is too wide for"; break;
    case Unfit::NotWhole: why_text = "is not a whole number for"; break;
    case Unfit::NotNumber: why_text = "is not a number for"; break;
    case Unfit::NotDate: why_text = "is not a date for"; break;
    case Unfit::NotTime: why_text = "is not a time for"; break;
    case Unfit::None: break;
  }
  return Status::Of(Err::BadValue, fmt::format("{}: record {}: the stored value '{}' of {} {} {}", s.file, row, stored,
                                               label, why_text, FieldTypeText(f)));
}

std::string ColumnExpr(const Schema& s, const KeyComponent& c) {
  std::string e = QuoteIdent(s.fields[c.field].columns[0]);
  if (c.nocase) e += " COLLATE NOCASE";
  return e;
}

std::string OrderBy(const Schema& s, const std::vector<KeyComponent>& comps, bool backward) {
  std::string o;
  for (const auto& c : comps) {
    o += ColumnExpr(s, c);
    o += (c.descending != backward) ? " DESC, " : ", ";
  }
  o += backward ? "rowid DESC" : "rowid";
  return o;
}

bool WholeNumberColumn(const Schema& s, std::uint16_t field) {
  return field < s.fields.size() && s.fields[field].storage == Storage::Integer && s.fields[field].Elements() == 1 &&
         s.fields[field].columns.size() == 1;
}

// A joined file's field as a sort expression over the scanned table's row:
// the joined record's column, or the blank record's value when no record
// matches. Empty when the join or the field cannot be sorted in SQL.
std::string SortJoinColumn(const Schema& scanned, const ScanSpec::SortJoin& join, std::uint16_t field,
                           const FieldDef*& def) {
  if (!join.schema || join.link.empty() || join.link.size() != join.key.size()) return {};
  const Schema& js = *join.schema;
  if (field >= js.fields.size() || !ScanSpec::SortsInSql(js.fields[field])) return {};
  const FieldDef& f = js.fields[field];
  const char* blank = nullptr;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt: blank = "0"; break;
    case Storage::Text:
    case Storage::DateText:
    case Storage::TimeText: blank = "''"; break;
    default: return {};
  }
  std::string where;
  for (std::size_t i = 0; i < join.link.size(); ++i) {
    if (!WholeNumberColumn(scanned, join.link[i]) || !WholeNumberColumn(js, join.key[i])) return {};
    where += fmt::format("{}j.{} = {}.{}", i ? " AND " : "", QuoteIdent(js.fields[join.key[i]].columns[0]),
                         QuoteIdent(scanned.table), QuoteIdent(scanned.fields[join.link[i]].columns[0]));
  }
  def = &f;
  return fmt::format("COALESCE((SELECT j.{} FROM {} AS j WHERE {} LIMIT 1), {})", QuoteIdent(f.columns[0]),
                     QuoteIdent(js.table), where, blank);
}

}  // namespace

class ReadSet {
 public:
  std::vector<std::uint16_t> fields;  // stored fields that load, in schema order
  std::vector<std::uint16_t> unread;  // stored fields left blank
  std::string select;                 // "rowid, col, ..." of `fields`
  std::uint64_t serial = 0;           // tells read sets apart in statement caches
};

namespace {

bool IsBlank(const FieldDef& f, const std::byte* p) {
  const std::byte fill = f.type == FieldType::String ? std::byte{' '} : std::byte{0};
  for (std::uint32_t i = 0; i < f.size; ++i)
    if (p[i] != fill) return false;
  return true;
}

void Blank(const FieldDef& f, std::byte* p) { std::memset(p, f.type == FieldType::String ? ' ' : 0, f.size); }

}  // namespace

// Scan statements by their text, prepared once per connection: a child view
// opens its scans again for every parent row, and preparing costs more than
// the few rows each such scan reads. A statement is lent to one scan at a
// time; a file closed in between (a new generation) takes none back.
struct ScanStatements {
  static constexpr std::size_t kIdlePerText = 4;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;
  std::uint64_t generation = 0;
  ScanStatements() = default;
  ScanStatements(const ScanStatements&) = delete;
  ScanStatements& operator=(const ScanStatements&) = delete;
  ~ScanStatements() { Clear(); }
  void Clear() {
    for (auto& [sql, list] : idle)
      for (auto* st : list) sqlite3_finalize(st);
    idle.clear();
  }
};

struct File::StmtCache {
  std::unordered_map<std::string, StmtPtr> map;
  std::shared_ptr<ScanStatements> scans = std::make_shared<ScanStatements>();
  // Fetches by read set, key and number of bound components: a join fetches
  // once per row, so its statement is found without building its text again.
  std::unordered_map<std::uint64_t, StmtPtr> fetch;
  std::string insert_sql, update_sql;  // built on first use
  // The blank record, made on the first Clear: an outer join clears its
  // buffer for every row that has no match.
  std::vector<std::byte> blank;

  void Clear() {
    map.clear();
    fetch.clear();
    scans->Clear();
    ++scans->generation;
  }

  // The statement for `sql`, prepared once and kept, reset for a new run;
  // nullptr with the SQLite code in `rc` when it does not prepare.
  sqlite3_stmt* Get(sqlite3* db, const std::string& sql, int& rc) {
    rc = SQLITE_OK;
    auto& slot = map[sql];
    if (!slot) {
      sqlite3_stmt* raw = nullptr;
      rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
      if (rc != SQLITE_OK) {
        map.erase(sql);
        return nullptr;
      }
      slot.reset(raw);
    }
    sqlite3_reset(slot.get());
    return slot.get();
  }
};

namespace {

// Binds every stored element of the record buffer from parameter 1 on, in
// schema order; answers the next free parameter number.
int BindRecord(sqlite3_stmt* st, const Schema& schema, const std::byte* buffer) {
  int idx = 1;
  for (const auto& f : schema.fields) {
    if (f.storage == Storage::None) continue;
    for (int e = 0; e < f.Elements(); ++e) BindElement(st, idx++, f, buffer + f.offset + f.ElementSize() * e);
  }
  return idx;
}

}  // namespace

// A key walk: its statement and the position of the row last read, kept as
// the row's own column values so that a change to the buffer between two
// calls does not move the walk.
struct File::Walk {
  int key = 0;
  bool backward = false;
  bool started = false;  // the statement has been stepped from the position
  StmtPtr stmt;
  std::vector<sqlite3_value*> pos;  // key column values of the position
  std::int64_t pos_row = 0;
  bool inclusive = false;  // the position itself belongs to the walk (SetFrom)
  bool has_pos = false;    // false: from the start of the order
  ~Walk() {
    for (auto* v : pos) sqlite3_value_free(v);
  }
  void ClearPos() {
    for (auto* v : pos) sqlite3_value_free(v);
    pos.clear();
  }
};

ScanSpec ScanSpec::ByKey(const KeyDef& key) {
  ScanSpec s;
  s.order = key.components;
  return s;
}

// Integers and scaled decimals sort as numbers in SQLite, wide decimals are
// kept as text that sorts as the number, and texts sort with the record
// collations. A DATE's '' (no date) or a REAL's NaN would not sort as their
// values do, so those stay with the caller. This assumes the columns hold
// what the driver wrote: whole numbers within the field's width, texts within
// its length and, for a CSTRING, without a NUL.
bool ScanSpec::SortsInSql(const FieldDef& f) {
  if (f.Elements() != 1 || f.columns.size() != 1) return false;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return true;
    case Storage::Text:
      return f.type == FieldType::String || f.type == FieldType::CString;
    case Storage::DateText:
    case Storage::TimeText:
      return f.type == FieldType::Date || f.type == FieldType::Time;
    default:
      return false;
  }
}

File::File(std::shared_ptr<const Schema> schema, std::span<std::byte> buffer)
    : schema_(std::move(schema)), buffer_(buffer), cache_(std::make_unique<StmtCache>()) {
  select_list_ = "rowid";
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns) select_list_ += ", " + QuoteIdent(c);
}

File::~File() { Close(); }

void File::Recall(std::span<const std::byte> image, std::int64_t row, std::shared_ptr<const ReadSet> read) {
  std::memcpy(buffer_.data(), image.data(), std::min<std::size_t>(image.size(), schema_->size));
  current_row_ = row;
  partial_ = std::move(read);
  Done({});
}

std::shared_ptr<const ReadSet> File::ReadSetFor(std::span<const FieldRef> used) const {
  static std::atomic<std::uint64_t> serials{0};
  std::vector<bool> wanted(schema_->fields.size(), false);
  for (const auto& c : schema_->PrimaryKey().components) wanted[c.field] = true;
  const std::byte* base = buffer_.data();
  for (const auto& r : used) {
    auto p = static_cast<const std::byte*>(r.addr);
    if (!r.valid() || p < base || p >= base + schema_->size) continue;
    const std::size_t from = static_cast<std::size_t>(p - base), to = from + std::max<std::uint32_t>(r.size, 1);
    for (std::size_t i = 0; i < schema_->fields.size(); ++i) {
      const auto& f = schema_->fields[i];
      if (f.offset < to && from < f.offset + f.size) wanted[i] = true;
    }
  }
  auto set = std::make_shared<ReadSet>();
  set->serial = ++serials;
  set->select = "rowid";
  for (std::size_t i = 0; i < schema_->fields.size(); ++i) {
    const auto& f = schema_->fields[i];
    if (f.storage == Storage::None) continue;
    (wanted[i] ? set->fields : set->unread).push_back(static_cast<std::uint16_t>(i));
    if (wanted[i])
      for (const auto& c : f.columns) set->select += ", " + QuoteIdent(c);
  }
  return set;
}

void File::BlankUnread(const ReadSet& read) {
  for (auto i : read.unread) {
    const auto& f = schema_->fields[i];
    Blank(f, buffer_.data() + f.offset);
  }
}

Status File::Complete() {
  if (!partial_) return {};
  if (!db_) return Status::Of(Err::NotOpen, schema_->file);
  std::shared_ptr<const ReadSet> read = partial_;
  if (read->unread.empty() || current_row_ == 0) {
    partial_.reset();
    return {};
  }
  std::string sql = "SELECT rowid";
  for (auto i : read->unread)
    for (const auto& c : schema_->fields[i].columns) sql += ", " + QuoteIdent(c);
  sql += fmt::format(" FROM {} WHERE rowid = ?1", QuoteIdent(schema_->table));
  int prepared = SQLITE_OK;
  sqlite3_stmt* st = cache_->Get(db_->handle(), sql, prepared);
  if (!st) return db_->FromSqlite(prepared, schema_->file);
  sqlite3_bind_int64(st, 1, current_row_);
  int rc = sqlite3_step(st);
  Status result;
  if (rc == SQLITE_ROW) {
    // Loaded beside the buffer, so that a field set since the read keeps its value.
    std::vector<std::byte> row(buffer_.begin(), buffer_.begin() + schema_->size);
    int col = 1;
    for (auto i : read->unread) {
      const auto& f = schema_->fields[i];
      for (int e = 0; e < f.Elements() && result.ok(); ++e, ++col) {
        Unfit why = LoadElement(st, col, f, row.data() + f.offset + f.ElementSize() * e);
        if (why != Unfit::None) result = UnfitStatus(*schema_, f, e, current_row_, st, col, why);
      }
      if (!result.ok()) break;
    }
    if (result.ok()) {
      for (auto i : read->unread) {
        const auto& f = schema_->fields[i];
        if (IsBlank(f, buffer_.data() + f.offset))
          std::memcpy(buffer_.data() + f.offset, row.data() + f.offset, f.size);
      }
      partial_.reset();
    }
  } else if (rc == SQLITE_DONE) {
    result = Status::Of(Err::NotAvailable, fmt::format("{}: the record was deleted by another user", schema_->file));
  } else {
    result = db_->FromSqlite(rc, schema_->file);
  }
  sqlite3_reset(st);
  return result;
}

Status File::Done(Status s) {
  last_ = s;
  return s;
}

FieldRef File::Field(int index, int element) const {
  FieldRef r;
  if (index < 0 || index >= static_cast<int>(schema_->fields.size())) return r;
  const auto& f = schema_->fields[index];
  if (element < 0 || element >= f.Elements()) return r;
  std::uint32_t off = f.offset + f.ElementSize() * static_cast<std::uint32_t>(element);
  if (off + f.ElementSize() > buffer_.size()) return r;
  r.addr = buffer_.data() + off;
  r.kind = KindOf(f.type);
  r.places = f.places;
  r.digits = f.digits;
  r.size = f.ElementSize();
  return r;
}

FieldRef File::Field(std::string_view label, int element) const { return Field(FindField(label), element); }

Status File::Open(std::shared_ptr<Database> db) {
  if (!db) return Done(Status::Of(Err::NotOpen, fmt::format("{}: no database", schema_->file)));
  if (buffer_.size() < schema_->size)
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: the record buffer has {} bytes, the file needs {}",
                                                       schema_->file, buffer_.size(), schema_->size)));
  if (db_.get() == db.get()) return Done({});
  Close();
  auto st = db->EnsureTable(*schema_);
  if (!st.ok()) return Done(st);
  db_ = std::move(db);
  return Done({});
}

void File::Close() {
  walk_.reset();
  cache_->Clear();
  db_.reset();
  current_row_ = 0;
  partial_.reset();
}

void File::Clear() {
  partial_.reset();
  auto& blank = cache_->blank;
  if (blank.size() != schema_->size) {
    blank.assign(schema_->size, std::byte{0});
    for (const auto& f : schema_->fields)
      if (f.type == FieldType::String) std::memset(blank.data() + f.offset, ' ', f.size);
  }
  std::memcpy(buffer_.data(), blank.data(), schema_->size);
}

Status File::LoadRow(sqlite3_stmt* st, const std::shared_ptr<const ReadSet>& read) {
  const std::int64_t row = sqlite3_column_int64(st, 0);
  int col = 1;
  auto load = [&](const FieldDef& f) -> Status {
    std::byte* p = buffer_.data() + f.offset;
    for (int e = 0; e < f.Elements(); ++e, ++col) {
      Unfit why = LoadElement(st, col, f, p + f.ElementSize() * e);
      if (why != Unfit::None) return UnfitStatus(*schema_, f, e, row, st, col, why);
    }
    return {};
  };
  Status result;
  if (read) {
    // The unread fields are blanked once; narrowed reads never touch them after.
    if (partial_ != read) BlankUnread(*read);
    for (auto i : read->fields)
      if (result = load(schema_->fields[i]); !result.ok()) break;
  } else {
    for (const auto& f : schema_->fields) {
      if (f.storage == Storage::None) continue;
      if (result = load(f); !result.ok()) break;
    }
  }
  current_row_ = row;
  partial_ = read;
  // A row that could not be loaded whole is not the current row: nothing may
  // write it back, and the buffer is left blank rather than half-loaded.
  if (!result.ok()) {
    Clear();
    current_row_ = 0;
  }
  return result;
}

// The first row in key order whose first `n` key components equal what
// `bind` puts into parameters 1..n.
template <typename Binder>
Status File::FetchWith(int key, std::size_t n, const std::shared_ptr<const ReadSet>& read, Binder bind) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such key", schema_->file)));
  const auto& k = schema_->keys[key];
  n = std::min(n, k.components.size());
  auto& slot = cache_->fetch[(read ? read->serial : 0) << 32 | static_cast<std::uint64_t>(key) << 16 |
                             static_cast<std::uint64_t>(n)];
  if (!slot) {
    std::string sql = fmt::format("SELECT {} FROM {}", read ? read->select : select_list_, QuoteIdent(schema_->table));
    for (std::size_t i = 0; i < n; ++i)
      sql += fmt::format("{} {} = ?{}", i ? " AND" : " WHERE", ColumnExpr(*schema_, k.components[i]), i + 1);
    sql += " ORDER BY " + OrderBy(*schema_, k.components, false) + " LIMIT 1";
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_->handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
    slot.reset(raw);
  }
  sqlite3_stmt* st = slot.get();
  sqlite3_reset(st);
  for (std::size_t i = 0; i < n; ++i) bind(st, static_cast<int>(i + 1), schema_->fields[k.components[i].field], i);
  int rc = sqlite3_step(st);
  Status result;
  if (rc == SQLITE_ROW)
    result = LoadRow(st, read);
  else if (rc == SQLITE_DONE)
    result = Status::Of(Err::NotFound, fmt::format("{}: no record with that {}", schema_->file, k.label));
  else
    result = db_->FromSqlite(rc, schema_->file);
  sqlite3_reset(st);
  return Done(result);
}

Status File::Fetch(int key, std::span<const Value> values, const std::shared_ptr<const ReadSet>& read) {
  return FetchWith(key, values.size(), read, [&](sqlite3_stmt* st, int idx, const FieldDef& f, std::size_t i) {
    BindValue(st, idx, f, values[i]);
  });
}

Status File::Fetch(int key) {
  // The key's values come from the buffer: a narrowed row is completed first.
  if (auto st = Complete(); !st.ok()) return Done(st);
  // Bound straight from the record's bytes: no conversion through a value.
  return FetchWith(key, std::numeric_limits<std::size_t>::max(), nullptr,
                   [&](sqlite3_stmt* st, int idx, const FieldDef& f, std::size_t) {
                     BindElement(st, idx, f, buffer_.data() + f.offset);
                   });
}

Status File::StartWalk(int key, bool from_buffer, bool backward) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such key", schema_->file)));
  if (from_buffer)
    if (auto st = Complete(); !st.ok()) return Done(st);
  walk_ = std::make_unique<Walk>();
  walk_->key = key;
  walk_->backward = backward;
  if (from_buffer) {
    // The position is the key's values as they stand in the buffer, made into
    // column values by binding them to a one-row SELECT.
    std::string sql = "SELECT ";
    const auto& comps = schema_->keys[key].components;
    for (std::size_t i = 0; i < comps.size(); ++i) sql += fmt::format("{}?{}", i ? ", " : "", i + 1);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
    StmtPtr st(raw);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const auto& f = schema_->fields[comps[i].field];
      BindElement(raw, static_cast<int>(i + 1), f, buffer_.data() + f.offset);
    }
    if (sqlite3_step(raw) != SQLITE_ROW) return Done(db_->FromSqlite(sqlite3_errcode(db_->handle()), schema_->file));
    for (std::size_t i = 0; i < comps.size(); ++i) walk_->pos.push_back(sqlite3_value_dup(sqlite3_column_value(raw, static_cast<int>(i))));
    walk_->has_pos = true;
    walk_->inclusive = true;
  }
  return Done({});
}

Status File::Set(int key) { return StartWalk(key, false, false); }
Status File::SetFrom(int key) { return StartWalk(key, true, false); }

// Prepares the walk's statement from its position in its direction.
Status File::Step(bool backward) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (!walk_) return Done(Status::Of(Err::NotAvailable, fmt::format("{}: no key walk was set", schema_->file)));
  Walk& w = *walk_;
  if (w.started && w.backward != backward) {
    // Turning round: go on from the row last read, excluding it.
    w.stmt.reset();
    w.started = false;
    w.inclusive = false;
  }
  w.backward = backward;
  if (!w.started) {
    const auto& comps = schema_->keys[w.key].components;
    std::string sql = fmt::format("SELECT {} FROM {}", select_list_, QuoteIdent(schema_->table));
    if (w.has_pos) {
      // Rows after the position in walk order: the key compared component by
      // component, rowid breaking ties. The first component's bound on its own
      // lets SQLite seek in the index instead of reading from its start.
      auto after = [&](const KeyComponent& c) { return (c.descending != backward) ? "<" : ">"; };
      std::string where = fmt::format("{} {}= ?1 AND (", ColumnExpr(*schema_, comps[0]), after(comps[0]));
      std::string eq;
      for (std::size_t i = 0; i < comps.size(); ++i) {
        where += fmt::format("({}{} {} ?{}) OR ", eq, ColumnExpr(*schema_, comps[i]), after(comps[i]), i + 1);
        eq += fmt::format("{} = ?{} AND ", ColumnExpr(*schema_, comps[i]), i + 1);
      }
      where += fmt::format("({}rowid {}{} ?{}))", eq, backward ? "<" : ">", w.inclusive ? "=" : "", comps.size() + 1);
      sql += " WHERE " + where;
    }
    sql += " ORDER BY " + OrderBy(*schema_, comps, backward);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
    w.stmt.reset(raw);
    if (w.has_pos) {
      for (std::size_t i = 0; i < w.pos.size(); ++i) sqlite3_bind_value(raw, static_cast<int>(i + 1), w.pos[i]);
      std::int64_t row = w.pos_row;
      if (w.inclusive) row = backward ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
      sqlite3_bind_int64(raw, static_cast<int>(w.pos.size() + 1), row);
    }
    w.started = true;
  }
  int rc = sqlite3_step(w.stmt.get());
  if (rc == SQLITE_DONE) {
    // Stay at the end: another Next is again past the end, a Previous turns round.
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
  }
  if (rc != SQLITE_ROW) {
    auto st = db_->FromSqlite(rc, schema_->file);
    w.stmt.reset();
    w.started = false;
    return Done(st);
  }
  if (auto st = LoadRow(w.stmt.get(), nullptr); !st.ok()) {
    w.stmt.reset();
    w.started = false;
    return Done(st);
  }
  // Remember where we are, as column values.
  const auto& comps = schema_->keys[w.key].components;
  w.ClearPos();
  for (const auto& c : comps) {
    int col = 1;
    for (std::size_t i = 0; i < c.field; ++i) col += static_cast<int>(schema_->fields[i].columns.size());
    w.pos.push_back(sqlite3_value_dup(sqlite3_column_value(w.stmt.get(), col)));
  }
  w.pos_row = current_row_;
  w.has_pos = true;
  return Done({});
}

Status File::Next() { return Step(false); }
Status File::Previous() { return Step(true); }

Scan File::OpenScan(const ScanSpec& spec) {
  Scan scan;
  scan.file_ = this;
  if (!db_) {
    scan.status_ = Done(Status::Of(Err::NotOpen, schema_->file));
    return scan;
  }
  std::vector<KeyComponent> order = spec.order.empty() ? schema_->PrimaryKey().components : spec.order;
  for (const auto& c : order)
    if (c.field >= schema_->fields.size() || schema_->fields[c.field].columns.empty()) {
      scan.status_ = Done(Status::Of(Err::BadSchema, fmt::format("{}: a field that cannot order", schema_->file)));
      return scan;
    }
  std::string sql = fmt::format("SELECT {} FROM {}", spec.read ? spec.read->select : select_list_,
                                QuoteIdent(schema_->table));
  sql += RangeWhere(order, spec);
  sql += " ORDER BY ";
  for (const auto& t : spec.sort) {
    // Column names come from the schema, never from the caller's text.
    std::string column;
    const FieldDef* fd = nullptr;
    if (t.join < 0) {
      if (t.field < schema_->fields.size() && ScanSpec::SortsInSql(schema_->fields[t.field])) {
        fd = &schema_->fields[t.field];
        column = QuoteIdent(fd->columns[0]);
      }
    } else if (static_cast<std::size_t>(t.join) < spec.joins.size()) {
      column = SortJoinColumn(*schema_, spec.joins[static_cast<std::size_t>(t.join)], t.field, fd);
    }
    if (column.empty()) {
      scan.status_ = Done(Status::Of(Err::BadSchema, fmt::format("{}: a field SQL cannot sort", schema_->file)));
      return scan;
    }
    const FieldDef& f = *fd;
    sql += column;
    if (f.storage == Storage::Text)
      sql += fmt::format(" COLLATE {}", t.upper ? kRecordUpperCollation : kRecordTextCollation);
    else if (f.storage == Storage::DateText)
      sql += fmt::format(" COLLATE {}", kRecordDateCollation);
    else if (f.storage == Storage::TimeText)
      sql += fmt::format(" COLLATE {}", kRecordTimeCollation);
    sql += t.descending ? " DESC, " : ", ";
  }
  sql += OrderBy(*schema_, order, spec.reverse);
  sqlite3_stmt* raw = nullptr;
  auto& pool = *cache_->scans;
  if (auto it = pool.idle.find(sql); it != pool.idle.end() && !it->second.empty()) {
    raw = it->second.back();
    it->second.pop_back();
  } else {
    int rc = sqlite3_prepare_v3(db_->handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) {
      scan.status_ = Done(db_->FromSqlite(rc, schema_->file));
      return scan;
    }
  }
  BindRange(raw, order, spec);
  scan.stmt_ = raw;
  scan.read_ = spec.read;
  scan.sql_ = std::move(sql);
  scan.generation_ = pool.generation;
  scan.pool_ = cache_->scans;
  return scan;
}

std::string File::RangeWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  std::string where;
  int param = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    auto col = ColumnExpr(*schema_, order[i]);
    if (lo) where += fmt::format("{}{} >= ?{}", where.empty() ? "" : " AND ", col, ++param);
    if (hi) where += fmt::format("{}{} <= ?{}", where.empty() ? "" : " AND ", col, ++param);
  }
  return where.empty() ? where : " WHERE " + where;
}

void File::BindRange(sqlite3_stmt* st, const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  int param = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    const auto& f = schema_->fields[order[i].field];
    if (lo) BindValue(st, ++param, f, spec.low[i]);
    if (hi) BindValue(st, ++param, f, spec.high[i]);
  }
}

std::int64_t File::Count(const ScanSpec& range, Status* status) {
  Status st;
  std::int64_t n = 0;
  if (!db_) {
    st = Status::Of(Err::NotOpen, schema_->file);
  } else {
    std::string sql = fmt::format("SELECT count(*) FROM {}", QuoteIdent(schema_->table)) + RangeWhere(range.order, range);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
      st = db_->FromSqlite(rc, schema_->file);
    } else {
      StmtPtr h(raw);
      BindRange(raw, range.order, range);
      rc = sqlite3_step(raw);
      if (rc == SQLITE_ROW)
        n = sqlite3_column_int64(raw, 0);
      else
        st = db_->FromSqlite(rc, schema_->file);
    }
  }
  if (status) *status = st;
  Done(st);
  return n;
}

Status File::DeleteRange(const ScanSpec& range) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  std::string sql = fmt::format("DELETE FROM {}", QuoteIdent(schema_->table)) + RangeWhere(range.order, range);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
  if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
  StmtPtr h(raw);
  BindRange(raw, range.order, range);
  rc = sqlite3_step(raw);
  if (rc != SQLITE_DONE) return Done(db_->FromSqlite(rc, schema_->file));
  current_row_ = 0;
  return Done({});
}

Scan::Scan(Scan&& o) noexcept
    : file_(o.file_),
      stmt_(o.stmt_),
      read_(std::move(o.read_)),
      status_(std::move(o.status_)),
      sql_(std::move(o.sql_)),
      generation_(o.generation_),
      pool_(std::move(o.pool_)) {
  o.stmt_ = nullptr;
  o.file_ = nullptr;
}
Scan& Scan::operator=(Scan&& o) noexcept {
  if (this != &o) {
    Release();
    file_ = o.file_;
    stmt_ = o.stmt_;
    read_ = std::move(o.read_);
    status_ = std::move(o.status_);
    sql_ = std::move(o.sql_);
    generation_ = o.generation_;
    pool_ = std::move(o.pool_);
    o.stmt_ = nullptr;
    o.file_ = nullptr;
  }
  return *this;
}
Scan::~Scan() { Release(); }

void Scan::Release() {
  if (!stmt_) return;
  // Reset at once either way: a statement left mid-walk would hold its read snapshot.
  sqlite3_reset(stmt_);
  auto pool = pool_.lock();
  if (pool && pool->generation == generation_) {
    auto& idle = pool->idle[sql_];
    if (idle.size() < ScanStatements::kIdlePerText) {
      sqlite3_clear_bindings(stmt_);
      idle.emplace_back(stmt_);
      stmt_ = nullptr;
      return;
    }
  }
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

bool Scan::Next() {
  if (!stmt_ || !file_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    status_ = file_->LoadRow(stmt_, read_);
    if (status_.ok()) return true;
    file_->Done(status_);
  } else if (rc != SQLITE_DONE) {
    status_ = file_->database()->FromSqlite(rc, file_->schema().file);
  }
  Release();
  return false;
}

Status File::PrimeAutoNumber() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (auto st = Complete(); !st.ok()) return Done(st);
  for (const auto& k : schema_->keys) {
    if (!k.autonumber) continue;
    // Numbered within the leading components' values, when the key has any.
    const auto& last = schema_->fields[k.components.back().field];
    std::string sql = fmt::format("SELECT COALESCE(MAX({}), 0) + 1 FROM {}", QuoteIdent(last.columns[0]),
                                  QuoteIdent(schema_->table));
    for (std::size_t i = 0; i + 1 < k.components.size(); ++i)
      sql += fmt::format("{} {} = ?{}", i ? " AND" : " WHERE", ColumnExpr(*schema_, k.components[i]), i + 1);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
    StmtPtr st(raw);
    for (std::size_t i = 0; i + 1 < k.components.size(); ++i) {
      const auto& f = schema_->fields[k.components[i].field];
      BindElement(raw, static_cast<int>(i + 1), f, buffer_.data() + f.offset);
    }
    rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) return Done(db_->FromSqlite(rc, schema_->file));
    StoreInteger(last.type, buffer_.data() + last.offset, sqlite3_column_int64(raw, 0));
  }
  return Done({});
}

Status File::Insert() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  // The autonumber and the row go in under one write lock, so two writers
  // never take the same number.
  bool own_tx = !db_->InTransaction();
  if (own_tx) {
    auto st = db_->Begin(db_->BusyTimeout());
    if (!st.ok()) return Done(st);
  }
  auto fail = [&](Status st) {
    if (own_tx) db_->Rollback();
    return Done(st);
  };
  // A narrowed row used as the new record's model is whole first.
  if (auto st = Complete(); !st.ok()) return fail(st);
  for (const auto& k : schema_->keys) {
    if (!k.autonumber) continue;
    const auto& last = schema_->fields[k.components.back().field];
    if (LoadInteger(last.type, buffer_.data() + last.offset) != 0) continue;
    auto st = PrimeAutoNumber();
    if (!st.ok()) return fail(st);
    break;
  }
  std::string& sql = cache_->insert_sql;
  if (sql.empty()) {
    std::string cols, params;
    int n = 0;
    for (const auto& f : schema_->fields)
      for (const auto& c : f.columns) {
        cols += (n ? ", " : "") + QuoteIdent(c);
        params += fmt::format("{}?{}", n ? ", " : "", n + 1);
        ++n;
      }
    sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", QuoteIdent(schema_->table), cols, params);
  }
  int prepared = SQLITE_OK;
  sqlite3_stmt* st = cache_->Get(db_->handle(), sql, prepared);
  if (!st) return fail(db_->FromSqlite(prepared, schema_->file));
  BindRecord(st, *schema_, buffer_.data());
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return fail(db_->FromSqlite(rc, schema_->file));
  current_row_ = sqlite3_last_insert_rowid(db_->handle());
  if (own_tx) {
    auto c = db_->Commit();
    if (!c.ok()) return Done(c);
  }
  return Done({});
}

Status File::Update() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (current_row_ == 0)
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: no record was fetched to update", schema_->file)));
  // What a narrowed read left out is loaded first, so the row is written back as it was fetched.
  if (auto st = Complete(); !st.ok()) return Done(st);
  std::string& sql = cache_->update_sql;
  if (sql.empty()) {
    std::string sets;
    int n = 0;
    for (const auto& f : schema_->fields)
      for (const auto& c : f.columns) {
        sets += fmt::format("{}{} = ?{}", n ? ", " : "", QuoteIdent(c), n + 1);
        ++n;
      }
    sql = fmt::format("UPDATE {} SET {} WHERE rowid = ?{}", QuoteIdent(schema_->table), sets, n + 1);
  }
  int prepared = SQLITE_OK;
  sqlite3_stmt* st = cache_->Get(db_->handle(), sql, prepared);
  if (!st) return Done(db_->FromSqlite(prepared, schema_->file));
  int idx = BindRecord(st, *schema_, buffer_.data());
  sqlite3_bind_int64(st, idx, current_row_);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return Done(db_->FromSqlite(rc, schema_->file));
  if (sqlite3_changes(db_->handle()) == 0)
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: the record was deleted by another user", schema_->file)));
  return Done({});
}

Status File::Delete() {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (current_row_ == 0)
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: no record was fetched to delete", schema_->file)));
  std::string sql = fmt::format("DELETE FROM {} WHERE rowid = ?1", QuoteIdent(schema_->table));
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &raw, nullptr);
  if (rc != SQLITE_OK) return Done(db_->FromSqlite(rc, schema_->file));
  StmtPtr st(raw);
  sqlite3_bind_int64(raw, 1, current_row_);
  rc = sqlite3_step(raw);
  if (rc != SQLITE_DONE) return Done(db_->FromSqlite(rc, schema_->file));
  current_row_ = 0;
  return Done({});
}

std::int64_t File::Records(Status* status) {
  // The whole file is the range with no bounds.
  return Count(ScanSpec{}, status);
}

}  // namespace tv::data
