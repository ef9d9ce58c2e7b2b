#pragma once
// The columns of the quote letters' merge table ("Merge11.dbf"): one row of
// resources/MERGE11.tsv per column (name, width, source field, how the source
// is taken, format, merge field, placeholder), read by one loop. The formats
// are named functions; a column's text is its format applied to its source.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/office/dbf.h"

namespace tv::output {

// Text of a value for a column of `width` characters.
using MergeFormat = std::string (*)(const Value& value, int width);

struct MergeColumn {
  std::string column;  // dBase field name
  int width = 0;
  std::string source;       // field label, e.g. "QTE:Spec"
  std::string taken_as;     // "", "number", "decimal" or "whole": how a text source is read
  std::string format_name;  // "text", "2 dec, blank 0" ...
  MergeFormat format = nullptr;
  std::string merge_field;  // "Spec"
  std::string placeholder;  // "<Spec>" unless the table names another
};

// The named formats: text, whole, rounded, "2 dec", "2 dec, blank 0",
// grouped, "short date", "short time", pairs. nullptr for another name.
MergeFormat FindMergeFormat(std::string_view name);

// The 122 columns in table order (parsed once from the embedded table).
const std::vector<MergeColumn>& MergeColumns();
// Parses a column table; nullopt and a one-line `error` for a bad row.
std::optional<std::vector<MergeColumn>> ParseMergeColumns(std::string_view tsv, std::string* error);

// The dBase field list of the columns.
std::vector<dbf::Field> MergeFields(const std::vector<MergeColumn>& columns);

// One row: `source` answers a field label with its value (a missing field
// gives an empty value); the result holds one Windows-1252 text per column.
template <class Source>
std::vector<std::string> MergeRow(const std::vector<MergeColumn>& columns, Source&& source);

// How a column's source value is taken before formatting.
Value TakeMergeSource(const MergeColumn& column, const Value& raw);

template <class Source>
std::vector<std::string> MergeRow(const std::vector<MergeColumn>& columns, Source&& source) {
  std::vector<std::string> row;
  row.reserve(columns.size());
  for (const MergeColumn& c : columns) row.push_back(c.format(TakeMergeSource(c, source(c.source)), c.width));
  return row;
}

}  // namespace tv::output
