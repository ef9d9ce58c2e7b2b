/*
 * Turns the tab-separated resources behind a wizard into typed rows, and its query fields also
 * into one delimited text. A wizard's name, upper-cased, selects its resources; each loader parses
 * one, demands its exact header and then checks the cells. Callers share one convention: a loader
 * clears `error` on entry, and a non-empty `error` afterwards means the result is empty and the
 * table refused whole. LoadWizardTables gathers controls, catalogue and sort choices, while the
 * query fields are loaded separately.
 */
#include "library/wizards/wizard_tables.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "library/framework/tsv_table.h"
#include "platform/core/cp1252.h"
#include "platform/core/resource.h"

namespace tv::wizards {

namespace {

// The cast to unsigned char matters because cells hold Windows-1252 bytes: a negative char passed
// to toupper is undefined behaviour.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// True only when the whole cell is one number that fits an int: "12" and "-1" pass, while "",
// "+1", "12 " and an overflowing value fail.
bool ToInt(std::string_view s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Loads a resource as a table with the expected header.
bool LoadTable(const std::string& resource, const std::vector<std::string>& header, DataTable& table,
               std::string& error) {
  auto text = FindResourceText(resource);
  if (text.empty()) {
    error = "The wizard table " + resource + " is missing";
    return false;
  }
  table = ParseDataTable(text, error);
  if (!error.empty()) {
    error = resource + ": " + error;
    return false;
  }
  // Names and order must both match. As ParseDataTable gives every row as many cells as the
  // header, the loaders may then index r[0], r[1] and so on without checking sizes.
  if (table.header != header) {
    error = resource + ": unexpected columns";
    return false;
  }
  return true;
}

}  // namespace

// The first row read becomes the header and keeps its UTF-8 bytes; only the rows after it are
// converted. One bad row discards the whole table, so no caller sees part of it.
DataTable ParseDataTable(std::string_view text, std::string& error) {
  error.clear();
  DataTable table;
  for (auto& [line_no, cells] : lib::ReadTsv(text, {.comments = false})) {
    if (table.header.empty()) {
      table.header = std::move(cells);
      continue;
    }
    if (cells.size() != table.header.size()) {
      error = "line " + std::to_string(line_no) + " has " + std::to_string(cells.size()) + " cells, not " +
              std::to_string(table.header.size());
      return {};
    }
    // The data files are written in UTF-8 (a currency text such as the pound
    // sign in a picture); the report and the query wizard hold their texts
    // in Windows-1252. A character the code page has no form for would print
    // as another: the table is refused.
    for (auto& cell : cells) {
      std::string offending;
      auto held = Cp1252ExactlyFromUtf8(cell, &offending);
      if (!held) {
        error = "line " + std::to_string(line_no) + " holds " +
                (offending.empty() ? std::string("bytes that are not UTF-8") : "\"" + offending + "\"") +
                ", which a report cannot print";
        return {};
      }
      cell = std::move(*held);
    }
    table.rows.push_back(std::move(cells));
  }
  return table;
}

std::string ControlsResource(std::string_view wizard) { return "WIZ_" + Upper(wizard) + "_CONTROLS"; }
std::string CatalogueResource(std::string_view wizard) { return "WIZ_" + Upper(wizard) + "_CATALOGUE"; }
std::string SortsResource(std::string_view wizard) { return "WIZ_" + Upper(wizard) + "_SORTS"; }
std::string QueryResource(std::string_view wizard) { return "WIZ_" + Upper(wizard) + "_QUERY"; }

// The first row for the wizard in the shared parts table decides: a PARTS cell "A,B" yields
// WIZ_A_CATALOGUE and WIZ_B_CATALOGUE, in that order. A wizard without a row there has the single
// catalogue under its own name.
std::vector<std::string> CatalogueResources(std::string_view wizard, std::string& error) {
  error.clear();
  DataTable parts;
  if (!LoadTable("WIZ_CATALOGUE_PARTS", {"WIZARD", "PARTS"}, parts, error)) return {};
  const auto want = Upper(wizard);
  for (const auto& r : parts.rows) {
    if (Upper(r[0]) != want) continue;
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
      auto comma = r[1].find(',', start);
      // After the last comma `comma` is npos, which as a length takes the rest of the cell.
      out.push_back(
          CatalogueResource(r[1].substr(start, comma == std::string::npos ? comma : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return out;
  }
  return {CatalogueResource(wizard)};
}

std::vector<ControlRow> LoadControls(std::string_view wizard, std::string& error) {
  error.clear();
  DataTable t;
  if (!LoadTable(ControlsResource(wizard), {"FLDEQUATE", "DESC", "TOTAL"}, t, error)) return {};
  std::vector<ControlRow> out;
  out.reserve(t.rows.size());
  for (auto& r : t.rows) {
    ControlRow row;
    // A total is either 0 or -1; any other number refuses the table like an unreadable one.
    if (!ToInt(r[0], row.equate) || !ToInt(r[2], row.total) || (row.total != 0 && row.total != -1)) {
      error = ControlsResource(wizard) + ": a damaged row for " + r[1];
      return {};
    }
    // `desc` keeps the spelling of the table, while `name` is upper-cased as the catalogue's names
    // are, so the two can be compared exactly.
    row.desc = r[1];
    row.name = Upper(r[1]);
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<CatalogueRow> LoadCatalogue(std::string_view wizard, std::vector<std::string>& withheld,
                                        std::string& error) {
  error.clear();
  withheld.clear();
  DataTable t;
  std::vector<CatalogueRow> out;
  std::set<std::string> names;
  for (const auto& resource : CatalogueResources(wizard, error)) {
    if (!LoadTable(resource, {"DESC", "NAME", "ISSTRING", "PICTURE", "SECRET"}, t, error)) return {};
    for (auto& r : t.rows) {
      auto name = Upper(r[1]);
      // The set spans all the parts and is filled before the SECRET test, so a name repeated in
      // another part, or once withheld and once offered, is refused too.
      if (!names.insert(name).second) {
        error = resource + ": " + r[1] + " appears twice";
        return {};
      }
      if (r[4] == "1") {
        withheld.push_back(name);
        continue;
      }
      out.push_back({r[0], name, r[2] == "1", r[3]});
    }
  }
  // A failure in CatalogueResources yields no resources, so the loop never runs and its error is
  // caught only here.
  if (!error.empty()) return {};
  std::sort(out.begin(), out.end(),
            [](const CatalogueRow& a, const CatalogueRow& b) { return a.name < b.name; });
  return out;
}

// Each loader clears `error`, so it must be tested after each call: a later success would
// otherwise wipe out an earlier failure.
WizardTables LoadWizardTables(std::string_view wizard, std::string& error) {
  WizardTables out;
  out.controls = LoadControls(wizard, error);
  if (!error.empty()) return {};
  out.catalogue = LoadCatalogue(wizard, out.withheld, error);
  if (!error.empty()) return {};
  out.sorts = LoadSortChoices(wizard, error);
  if (!error.empty()) return {};
  return out;
}

std::vector<SortChoice> LoadSortChoices(std::string_view wizard, std::string& error) {
  error.clear();
  DataTable t;
  if (!LoadTable(SortsResource(wizard), {"KEYDESC", "KEYSORT"}, t, error)) return {};
  std::vector<SortChoice> out;
  for (auto& r : t.rows) {
    if (r[1].empty()) {
      error = SortsResource(wizard) + ": the sort order " + r[0] + " has no expression";
      return {};
    }
    out.push_back({r[0], Upper(r[1])});
  }
  return out;
}

namespace {
constexpr char kRecordEnd = '\xAB';
constexpr char kCellSeparator = '\xA6';
}  // namespace

std::vector<QueryFieldRow> LoadQueryFields(std::string_view wizard, std::string& error) {
  error.clear();
  DataTable t;
  const auto resource = QueryResource(wizard);
  if (!LoadTable(resource, {"NAME", "PICTURE", "SIZE", "TYPE", "CONTROL", "OPTIONS"}, t, error)) return {};
  std::vector<QueryFieldRow> out;
  out.reserve(t.rows.size());
  for (auto& r : t.rows) {
    QueryFieldRow row;
    // QueryDefinitionsText writes cells without escaping, so a cell holding either delimiter would
    // shift every cell after it.
    const bool cells_ok = std::none_of(r.begin(), r.end(), [](const std::string& c) {
      return c.find(kRecordEnd) != std::string::npos || c.find(kCellSeparator) != std::string::npos;
    });
    // Control 1 must come without options, and controls 2 and 3 must have them: control 2 with an
    // empty OPTIONS cell is refused, as is control 1 with a filled one. A size of 0 is accepted.
    if (!cells_ok || r[0].find(':') == std::string::npos || r[1].empty() || !ToInt(r[2], row.size) ||
        row.size < 0 || !ToInt(r[3], row.type) || !ToInt(r[4], row.control) ||
        (row.type != 1 && row.type != 2 && row.type != 4 && row.type != 5) || row.control < 1 ||
        row.control > 3 || (row.control == 1) != r[5].empty()) {
      error = resource + ": a damaged row for " + r[0];
      return {};
    }
    row.name = std::move(r[0]);
    row.picture = std::move(r[1]);
    row.options = std::move(r[5]);
    out.push_back(std::move(row));
  }
  return out;
}

std::string QueryDefinitionsText(const std::vector<QueryFieldRow>& rows) {
  std::string out;
  for (const auto& r : rows) {
    const std::string cells[] = {r.name,
                                 "0",
                                 r.name,
                                 r.picture,
                                 std::to_string(r.size),
                                 std::to_string(r.type),
                                 std::to_string(r.control),
                                 "",
                                 r.options,
                                 ""};
    // Nine separators and one record end close the ten cells, empty ones included. Name ORD:X,
    // picture @n3, size 3, type 1, control 1 gives ORD:X¦0¦ORD:X¦@n3¦3¦1¦1¦¦¦«, each delimiter a
    // single byte.
    for (int k = 0; k < 10; ++k) {
      out += cells[k];
      out += k < 9 ? kCellSeparator : kRecordEnd;
    }
  }
  return out;
}

// An empty text is also what a table with a header and no rows gives, so only `error` tells
// failure apart.
std::string LoadQueryDefinitions(std::string_view wizard, std::string& error) {
  auto rows = LoadQueryFields(wizard, error);
  return error.empty() ? QueryDefinitionsText(rows) : std::string();
}

}  // namespace tv::wizards
