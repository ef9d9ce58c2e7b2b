/*
 * Turns a tab-separated column table into MergeColumn records and supplies the functions that
 * shape each column's text. ParseMergeColumns resolves a format name to a function pointer once,
 * so building a row needs no name lookup. For each cell, MergeRow in the header calls
 * TakeMergeSource, which settles how the raw value is read, and then the column's format with its
 * width. MergeColumns keeps the parsed built-in table for the life of the process.
 */
#include "library/output/merge_columns.h"

#include <cstdlib>

#include "library/framework/tsv_table.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/regional.h"
#include "platform/core/resource.h"

namespace tv::output {
namespace {

// A number right-aligned in the width; one that does not fit is shown as
// '#'s rather than cut to a different number.
std::string RightAligned(std::string text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  // "12.50" in width 8 gets three leading spaces; "12345" in width 4 becomes "####". This test
  // must come first: the subtraction below is unsigned and would wrap for a longer text.
  if (text.size() > w) return std::string(w, '#');
  return std::string(w - text.size(), ' ') + text;
}

std::string Places(const Decimal& d, int places) {
  // Round to the places, then show exactly that many.
  std::string s = d.Round(places).ToString();
  std::size_t dot = s.find('.');
  if (places == 0) return dot == std::string::npos ? s : s.substr(0, dot);
  if (dot == std::string::npos) {
    s += '.';
    // "12" becomes "12." with dot at 2, so no decimals are counted and two zeros follow: "12.00".
    // "3.5" has one decimal and gets one zero.
    dot = s.size() - 1;
  }
  std::size_t have = s.size() - dot - 1;
  if (have < static_cast<std::size_t>(places)) s.append(static_cast<std::size_t>(places) - have, '0');
  if (s == "-0.00" || s == "-0") s.erase(0, 1);
  return s;
}

std::string FormatText(const Value& v, int width) {
  std::string s = v.ToString();
  if (s.size() > static_cast<std::size_t>(width)) s.resize(static_cast<std::size_t>(width));
  return s;
}

std::string FormatWhole(const Value& v, int width) {
  return RightAligned(std::to_string(v.ToDecimal().ToInt()), width);
}

std::string FormatRounded(const Value& v, int width) { return RightAligned(Places(v.ToDecimal(), 0), width); }

std::string FormatTwoPlaces(const Value& v, int width) {
  return RightAligned(Places(v.ToDecimal(), 2), width);
}

std::string FormatTwoPlacesBlankZero(const Value& v, int width) {
  Decimal d = v.ToDecimal();
  // The rounded value is tested, so 0.004 gives an empty text too, not "0.00".
  if (d.Round(2).IsZero()) return {};
  return RightAligned(Places(d, 2), width);
}

std::string FormatGrouped(const Value& v, int) {
  std::string digits = Places(v.ToDecimal(), 0);
  // The sign is set aside while grouping; counted as a digit it would turn "-123456" into
  // "-,123,456".
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: for 1234567 at i = 1
    // and i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return RightAligned((negative ? "-" : "") + grouped, 12);
}

std::string FormatShortDate(const Value& v, int width) {
  const auto day = static_cast<int>(v.ToDecimal().ToInt());
  // A day number of zero or less counts as no date and gives an empty text.
  if (day <= 0) return {};
  return FormatText(Value(FormatDatePattern(day, GetRegional().short_date)), width);
}

std::string FormatShortTime(const Value& v, int width) {
  const auto time = static_cast<int>(v.ToDecimal().ToInt());
  if (time <= 0) return {};
  return FormatText(Value(FormatTimePattern(time, GetRegional().short_time, GetRegional())), width);
}

std::string FormatPairs(const Value& v, int) {
  // Drops the sign and keeps the last six digits: -1234567 becomes 234567 and prints as
  // "23-45-67".
  long long n = std::llabs(static_cast<long long>(v.ToDecimal().Round(0).ToInt())) % 1000000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld-%02lld-%02lld", n / 10000, n / 100 % 100, n % 100);
  return buf;
}

struct NamedFormat {
  std::string_view name;
  MergeFormat format;
};
constexpr NamedFormat kFormats[] = {
    {"text", FormatText},
    {"whole", FormatWhole},
    {"rounded", FormatRounded},
    {"2 dec", FormatTwoPlaces},
    {"2 dec, blank 0", FormatTwoPlacesBlankZero},
    {"grouped", FormatGrouped},
    {"short date", FormatShortDate},
    {"short time", FormatShortTime},
    {"pairs", FormatPairs},
};

}  // namespace

MergeFormat FindMergeFormat(std::string_view name) {
  for (const NamedFormat& f : kFormats)
    if (f.name == name) return f.format;
  return nullptr;
}

Value TakeMergeSource(const MergeColumn& column, const Value& raw) {
  if (column.taken_as.empty()) return raw;
  Decimal d;
  if (raw.type() == Value::Type::String)
    Decimal::TryParse(raw.Str(), d);
  else
    d = raw.ToDecimal();
  // "number" stays a Decimal; the two other readings give strings, which a numeric format turns
  // back through ToDecimal.
  if (column.taken_as == "number") return d;
  if (column.taken_as == "whole") return Value(std::to_string(d.ToInt()));
  return Value(d.ToString());  // "decimal": plain text, no grouping
}

std::optional<std::vector<MergeColumn>> ParseMergeColumns(std::string_view tsv, std::string* error) {
  std::vector<MergeColumn> columns;
  int number = 0;
  // Reports through the captured number, so the loop sets that before its first check. One bad row
  // gives up the whole table.
  auto fail = [&](const std::string& why) {
    if (error) *error = "Merge column table, line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  for (const lib::TsvLine& line : lib::ReadTsv(tsv)) {
    number = line.number;
    const std::vector<std::string>& p = line.cells;
    if (p.size() != 7) return fail("7 tab-separated values expected");
    MergeColumn c;
    c.column = p[0];
    // Text that is no number gives 0 here, which the range check below refuses.
    c.width = std::atoi(p[1].c_str());
    c.source = p[2];
    c.taken_as = p[3];
    c.format_name = p[4];
    c.format = FindMergeFormat(p[4]);
    c.merge_field = p[5];
    c.placeholder = p[6].empty() ? "<" + p[5] + ">" : p[6];
    if (!c.format) return fail("unknown format \"" + p[4] + "\"");
    if (c.width < 1 || c.width > dbf::kMaxWidth) return fail("width out of range");
    if (c.taken_as != "" && c.taken_as != "number" && c.taken_as != "decimal" && c.taken_as != "whole")
      return fail("unknown source reading \"" + c.taken_as + "\"");
    columns.push_back(std::move(c));
  }
  return columns;
}

const std::vector<MergeColumn>& MergeColumns() {
  // Built on the first call only, also when threads race for it. A table that does not parse gives
  // an empty list.
  static const std::vector<MergeColumn> columns = [] {
    std::string error;
    auto parsed = ParseMergeColumns(FindResourceText("MERGE11"), &error);
    return parsed ? *parsed : std::vector<MergeColumn>{};
  }();
  return columns;
}

// Keeps the table's order, as MergeRow does, so the nth field describes the nth text of a row.
std::vector<dbf::Field> MergeFields(const std::vector<MergeColumn>& columns) {
  std::vector<dbf::Field> fields;
  fields.reserve(columns.size());
  for (const MergeColumn& c : columns) fields.push_back({c.column, c.width});
  return fields;
}

}  // namespace tv::output
