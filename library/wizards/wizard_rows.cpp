#include "library/wizards/wizard_rows.h"

#include "library/framework/exports.h"
#include "library/framework/row_names.h"
#include "library/wizards/wizard_tables.h"

namespace tv::lib {

namespace {

std::vector<std::function<WizardSpec()>>& Sources() {
  static std::vector<std::function<WizardSpec()>> sources;
  return sources;
}

}  // namespace

std::string WizardNamesFault(const WizardSpec& w) {
  const std::string procedure = "The procedure " + w.frame.procedure;
  RowNames names(procedure);
  FrameNames(names, w.frame);
  if (w.tables.empty() || !names.Fault().empty()) return names.Fault();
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
