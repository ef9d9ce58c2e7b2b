#include "library/wizards/wizard_rows.h"

#include "library/framework/exports.h"
#include "library/framework/row_names.h"
#include "library/wizards/wizard_tables.h"
#include "platform/core/resource.h"

namespace tv::lib {

namespace {

std::vector<std::function<WizardSpec()>>& Sources() {
  static std::vector<std::function<WizardSpec()>> sources;
  return sources;
}

// Whether every cell of the column `column` of the table `resource` is
// empty or a field of the dictionary, read straight from the table's text
// (its lines split as every table's are) without making its rows. False as
// well when the table is missing, has no such column or a line too short.
bool ColumnKnown(const std::string& resource, std::string_view column) {
  const std::string_view text = FindResourceText(resource);
  if (text.empty()) return false;
  std::size_t at = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // The cell `at` of the line (the header's: the column's place).
    std::size_t index = 0, start = 0;
    std::string_view cell;
    bool found = false;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      cell = line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
      if (at == std::string_view::npos ? cell == column : index == at) {
        found = true;
        break;
      }
      if (tab == std::string_view::npos) break;
      start = tab + 1;
      ++index;
    }
    if (!found) return false;
    if (at == std::string_view::npos) {
      at = index;
      continue;
    }
    if (!cell.empty() && !KnownField(cell)) return false;
  }
  return at != std::string_view::npos;
}

// Whether every field the wizard's tables name is the dictionary's: the
// check of a sound library, made without reading the tables' rows. When it
// cannot say so, the tables are read as a run reads them, and what is said
// is said of those.
bool TableNamesKnown(std::string_view wizard) {
  if (!ColumnKnown(wizards::ControlsResource(wizard), "DESC")) return false;
  std::string error;
  const auto catalogues = wizards::CatalogueResources(wizard, error);
  if (!error.empty()) return false;
  for (const auto& resource : catalogues)
    if (!ColumnKnown(resource, "NAME")) return false;
  return ColumnKnown(wizards::QueryResource(wizard), "NAME");
}

}  // namespace

std::string WizardNamesFault(const WizardSpec& w) {
  const std::string procedure = "The procedure " + w.frame.procedure;
  RowNames names(procedure);
  FrameNames(names, w.frame);
  if (w.tables.empty() || !names.Fault().empty() || TableNamesKnown(w.tables)) return names.Fault();
  // Tables that cannot be read (not carried by a program that links only
  // part of the library) are the run's to refuse, naming the table.
  std::string error;
  const wizards::WizardTables tables = wizards::LoadWizardTables(w.tables, error);
  if (!error.empty()) return names.Fault();
  for (const auto& c : tables.controls) names.Field("a detail control's field", c.desc);
  for (const auto& c : tables.catalogue) names.Field("a column of its catalogue", c.name);
  const auto query = wizards::LoadQueryFields(w.tables, error);
  if (error.empty())
    for (const auto& q : query) names.Field("a query field", q.name);
  return names.Fault();
}

WizardRows::WizardRows(std::function<WizardSpec()> spec) {
  Sources().push_back(spec);
  CheckAtLoad([spec = std::move(spec)] { return WizardNamesFault(spec()); });
}

std::vector<WizardSpec> CheckedWizardSpecs() {
  std::vector<WizardSpec> specs;
  for (const auto& source : Sources()) specs.push_back(source());
  return specs;
}

}  // namespace tv::lib
