#include "platform/data/pg/table.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "platform/core/cp1252.h"
#include "platform/core/decimal.h"
#include "platform/data/collation.h"
#include "platform/data/pg/ddl.h"

namespace tv::data::pg {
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

bool StoreInteger(FieldType t, std::byte* p, std::int64_t v) {
  auto fits = [v](auto lo, auto hi) { return v >= static_cast<std::int64_t>(lo) && v <= static_cast<std::int64_t>(hi); };
  switch (t) {
    case FieldType::Byte:
      if (!fits(0, 255)) return false;
      p[0] = static_cast<std::byte>(v);
      return true;
    case FieldType::Short:
      if (!fits(-32768, 32767)) return false;
      Store(p, static_cast<std::int16_t>(v));
      return true;
    case FieldType::UShort:
      if (!fits(0, 65535)) return false;
      Store(p, static_cast<std::uint16_t>(v));
      return true;
    case FieldType::Long:
      if (!fits(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())) return false;
      Store(p, static_cast<std::int32_t>(v));
      return true;
    case FieldType::ULong:
      if (!fits(0, std::numeric_limits<std::uint32_t>::max())) return false;
      Store(p, static_cast<std::uint32_t>(v));
      return true;
    default:
      return false;
  }
}

// Packed DATE bytes (day, month, year) and TIME bytes (hundredths, seconds,
// minutes, hours) as the embedded database keeps them.
std::string DateIso(const std::byte* p) {
  auto day = static_cast<unsigned>(p[0]), month = static_cast<unsigned>(p[1]);
  unsigned year = Load<std::uint16_t>(p + 2);
  if (day == 0 && month == 0 && year == 0) return {};
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}
std::string TimeIso(const std::byte* p) {
  auto h = static_cast<unsigned>(p[3]), mi = static_cast<unsigned>(p[2]), s = static_cast<unsigned>(p[1]),
       c = static_cast<unsigned>(p[0]);
  if (h == 0 && mi == 0 && s == 0 && c == 0) return {};
  return fmt::format("{:02}:{:02}:{:02}.{:02}", h, mi, s, c);
}

bool Number(std::string_view t, unsigned& out) {
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool DateFromIso(std::string_view t, std::byte* p) {
  std::memset(p, 0, 4);
  if (t.empty()) return true;
  unsigned y, m, d;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !Number(t.substr(0, 4), y) || !Number(t.substr(5, 2), m) ||
      !Number(t.substr(8, 2), d) || m > 12 || d > 31)
    return false;
  p[0] = static_cast<std::byte>(d);
  p[1] = static_cast<std::byte>(m);
  Store<std::uint16_t>(p + 2, static_cast<std::uint16_t>(y));
  return true;
}

bool TimeFromIso(std::string_view t, std::byte* p) {
  std::memset(p, 0, 4);
  if (t.empty()) return true;
  unsigned h = 0, mi = 0, s = 0, c = 0;
  if (t.size() < 5 || t[2] != ':' || !Number(t.substr(0, 2), h) || !Number(t.substr(3, 2), mi)) return false;
  if (t.size() >= 8 && (t[5] != ':' || !Number(t.substr(6, 2), s))) return false;
  if (t.size() >= 11 && (t[8] != '.' || !Number(t.substr(9, 2), c))) return false;
  if (t.size() != 5 && t.size() != 8 && t.size() != 11) return false;
  if (h > 24 || mi > 59 || s > 59) return false;
  p[0] = static_cast<std::byte>(c);
  p[1] = static_cast<std::byte>(s);
  p[2] = static_cast<std::byte>(mi);
  p[3] = static_cast<std::byte>(h);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimRight(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
}

// Digits left of the point in a decimal's text.
int WholeDigits(std::string_view t) {
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  auto dot = t.find('.');
  std::string_view whole = t.substr(0, dot);
  while (!whole.empty() && whole[0] == '0') whole.remove_prefix(1);
  return static_cast<int>(whole.size());
}

}  // namespace

Param EncodeElement(const FieldDef& f, const std::byte* p) {
  const std::uint32_t n = f.ElementSize();
  switch (f.storage) {
    case Storage::Integer:
      return {fmt::format("{}", LoadInteger(f.type, p))};
    case Storage::RealNum: {
      double v = f.type == FieldType::SReal ? static_cast<double>(Load<float>(p)) : Load<double>(p);
      if (std::isnan(v)) return {"NaN"};
      if (std::isinf(v)) return {v > 0 ? "Infinity" : "-Infinity"};
      return {fmt::format("{}", v)};
    }
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return {UnpackDecimal({p, n}, f.digits, f.places).Round(f.places).ToString()};
    case Storage::DateText:
      return {DateIso(p)};
    case Storage::TimeText:
      return {TimeIso(p)};
    case Storage::Text: {
      auto text = reinterpret_cast<const char*>(p);
      std::string_view v = f.type == FieldType::CString ? std::string_view(text, ::strnlen(text, n))
                                                         : TrimRight(std::string_view(text, n));
      std::string u = Utf8FromCp1252(v);
      // A text column holds no NUL; a record's NUL reads back as a blank.
      for (auto& c : u)
        if (c == '\0') c = ' ';
      return {std::move(u)};
    }
    case Storage::Blob: {
      std::string hex = "\\x";
      static constexpr char kHex[] = "0123456789abcdef";
      for (std::uint32_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned>(p[i]);
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
      }
      return {std::move(hex)};
    }
    case Storage::None:
      break;
  }
  return {{}, true};
}

std::string DecodeElement(const FieldDef& f, std::string_view t, bool null, std::byte* p) {
  const std::uint32_t n = f.ElementSize();
  switch (f.storage) {
    case Storage::Integer: {
      std::int64_t v = 0;
      if (!null) {
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc::result_out_of_range) return "is too wide for";
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return "is not a whole number for";
      }
      if (!StoreInteger(f.type, p, v)) return "is too wide for";
      return {};
    }
    case Storage::RealNum: {
      double v = 0;
      if (!null) {
        std::string s(t);
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size()) return "is not a number for";
      }
      if (f.type == FieldType::SReal) {
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return "is too wide for";
        Store(p, static_cast<float>(v));
      } else {
        Store(p, v);
      }
      return {};
    }
    case Storage::ScaledInt:
    case Storage::DecimalText: {
      Decimal d;
      if (!null) {
        if (!Decimal::TryParse(t, d) || t.empty()) return "is not a number for";
        if (WholeDigits(t) > f.digits - f.places) return "is too wide for";
      }
      PackDecimal(d, f.digits, f.places, {p, n});
      return {};
    }
    case Storage::DateText:
      return DateFromIso(null ? std::string_view{} : t, p) ? std::string{} : "is not a date for";
    case Storage::TimeText:
      return TimeFromIso(null ? std::string_view{} : t, p) ? std::string{} : "is not a time for";
    case Storage::Text: {
      auto out = reinterpret_cast<char*>(p);
      std::size_t cap = f.type == FieldType::CString ? (n > 0 ? n - 1 : 0) : n;
      std::size_t w = null ? 0 : Cp1252Into(t, out, cap);
      std::memset(out + w, f.type == FieldType::CString ? 0 : ' ', n - w);
      return {};
    }
    case Storage::Blob: {
      std::size_t len = 0;
      if (!null) {
        if (!t.starts_with("\\x") || t.size() % 2) return "is not a byte string for";
        for (std::size_t i = 2; i + 1 < t.size() && len < n; i += 2) {
          int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
          if (hi < 0 || lo < 0) return "is not a byte string for";
          p[len++] = static_cast<std::byte>(hi * 16 + lo);
        }
      }
      std::memset(p + len, 0, n - len);
      return {};
    }
    case Storage::None:
      break;
  }
  return {};
}

Table::Table(Connection& conn, std::shared_ptr<const Schema> schema)
    : conn_(conn), schema_(std::move(schema)), name_(TableName(*schema_)) {
  select_list_ = "rowid";
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns) {
      select_list_ += ", " + Ident(c);
      ++columns_;
    }
}

Status Table::Create() {
  if (auto st = conn_.Exec(TableDdl(*schema_)); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  for (std::size_t k = 0; k < schema_->keys.size(); ++k)
    if (auto st = conn_.Exec(IndexDdl(*schema_, static_cast<int>(k))); !st.ok())
      return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

Status Table::Check() {
  Status st;
  auto have = conn_.TableColumns(name_, st);
  if (!st.ok()) return st;
  if (have.empty())
    return Status::Of(Err::NoFile, fmt::format("{}: the database has no table {}", schema_->file, name_));
  std::set<std::string> cols(have.begin(), have.end());
  for (const auto& f : schema_->fields)
    for (const auto& c : f.columns)
      if (!cols.count(Name(c)))
        return Status::Of(Err::BadSchema, fmt::format("{}: the table {} has no column {}", schema_->file, name_, Name(c)));
  for (std::size_t k = 0; k < schema_->keys.size(); ++k) {
    std::string index = IndexName(*schema_, static_cast<int>(k));
    bool has = conn_.HasIndex(index, st);
    if (!st.ok()) return st;
    if (!has)
      return Status::Of(Err::BadSchema,
                        fmt::format("{}: the table {} has no index {} for the key {}", schema_->file, name_, index,
                                    schema_->keys[k].name));
  }
  return {};
}

Status Table::Insert(std::span<const std::byte> record, std::int64_t rowid) {
  std::string& stmt = rowid > 0 ? insert_with_id_ : insert_;
  if (stmt.empty()) {
    std::string cols, marks;
    int i = 0;
    if (rowid > 0) {
      cols = "rowid";
      marks = "$1";
      i = 1;
    }
    for (const auto& f : schema_->fields)
      for (const auto& c : f.columns) {
        if (i) {
          cols += ", ";
          marks += ", ";
        }
        cols += Ident(c);
        marks += fmt::format("${}", ++i);
      }
    std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", Ident(schema_->table), cols, marks);
    if (auto st = conn_.Prepare(sql, i, stmt); !st.ok()) {
      stmt.clear();
      return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
    }
  }
  std::vector<Param> params;
  params.reserve(columns_ + 1);
  if (rowid > 0) params.push_back({fmt::format("{}", rowid)});
  for (const auto& f : schema_->fields)
    for (std::size_t e = 0; e < f.columns.size(); ++e)
      params.push_back(EncodeElement(f, record.data() + f.offset + e * f.ElementSize()));
  Result r;
  if (auto st = conn_.RunPrepared(stmt, params, r); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

Status Table::ContinueRowIds() {
  Result r;
  Param p{Ident(schema_->table)};
  return conn_.Query(fmt::format("SELECT setval(pg_get_serial_sequence($1, 'rowid'), COALESCE(MAX(rowid), 0) + 1, "
                                 "false) FROM {}",
                                 Ident(schema_->table)),
                     {&p, 1}, r);
}

Status Table::LoadRow(const Result& r, int row, std::span<std::byte> buffer, std::int64_t* rowid) const {
  std::int64_t id = 0;
  auto idt = r.Text(row, 0);
  std::from_chars(idt.data(), idt.data() + idt.size(), id);
  if (rowid) *rowid = id;
  int col = 1;
  for (const auto& f : schema_->fields)
    for (std::size_t e = 0; e < f.columns.size(); ++e, ++col) {
      std::string why = DecodeElement(f, r.Text(row, col), r.IsNull(row, col),
                                      buffer.data() + f.offset + e * f.ElementSize());
      if (!why.empty()) {
        std::string label = f.label.empty() ? fmt::format("bytes {}..{}", f.offset, f.offset + f.size - 1) : f.label;
        if (f.Elements() > 1) label += fmt::format("[{}]", e + 1);
        std::string stored(r.Text(row, col).substr(0, 40));
        for (auto& c : stored)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        return Status::Of(Err::BadSchema, fmt::format("{}: record {}: the stored value '{}' of {} {} {}",
                                                      schema_->file, id, stored, label, why, FieldTypeName(f.type)));
      }
    }
  return {};
}

Status Table::Walk(int key, bool backward, std::span<std::byte> buffer, const RowFn& fn) {
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Status::Of(Err::Driver, fmt::format("{}: no key {}", schema_->file, key));
  std::string sql = fmt::format("SELECT {} FROM {} ORDER BY {}", select_list_, Ident(schema_->table),
                                OrderBy(*schema_, schema_->keys[key].components, backward));
  if (auto st = conn_.StartRows(sql, {}); !st.ok())
    return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  Result row;
  Status st;
  while (conn_.NextRow(row, st)) {
    std::int64_t id = 0;
    if (auto ls = LoadRow(row, 0, buffer, &id); !ls.ok()) {
      conn_.DropRows();
      return ls;
    }
    if (!fn(id)) {
      conn_.DropRows();
      return {};
    }
  }
  if (!st.ok()) return Status::Of(st.code, fmt::format("{}: {}", schema_->file, st.message));
  return {};
}

}  // namespace tv::data::pg
