#pragma once
// The tables of a wizard report: the numbered field list (one row per detail
// control), the report-wizard column catalogue and the sort choices. They are
// data files carried inside the library ("WIZ_ORDER_CONTROLS" ...), read once
// per run of a wizard procedure.
#include <string>
#include <string_view>
#include <vector>

namespace tv::wizards {

// A detail control of the wizard's report structure and the field it shows.
struct ControlRow {
  int equate = 0;     // the control number (FLDEQUATE)
  std::string desc;   // the field name as written, "ORD:Number"
  std::string name;   // upper-cased, "ORD:NUMBER"
  int total = 0;      // -1 for a numeric field, 0 for text, dates and times
};

// A row of the report-wizard column catalogue.
struct CatalogueRow {
  std::string desc;     // the heading
  std::string name;     // upper-cased field name, unique
  bool is_string = false;
  std::string picture;
};

// A predefined sort order: its caption and the expression, upper-cased.
struct SortChoice {
  std::string caption;
  std::string expression;
};

struct WizardTables {
  std::vector<ControlRow> controls;     // in control order
  std::vector<CatalogueRow> catalogue;  // sorted on name; secrets withheld
  std::vector<SortChoice> sorts;        // in the order offered
  std::vector<std::string> withheld;    // names of catalogue rows never offered
};

// One tab-separated data file: header line first. Cells of each row.
struct DataTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};
// Empty `error` on success; a row with the wrong number of cells is an error.
DataTable ParseDataTable(std::string_view text, std::string& error);

// The tables of the wizard with this data name ("ORDER", "ORDERPOINT",
// "ORDERITEM"). On failure the answer is empty and `error` names the file and
// the reason.
WizardTables LoadWizardTables(std::string_view wizard, std::string& error);

// A wizard's numbered field list alone, in control order.
std::vector<ControlRow> LoadControls(std::string_view wizard, std::string& error);
// A wizard's column catalogue alone: the offered rows sorted on name, the
// withheld names in `withheld`.
std::vector<CatalogueRow> LoadCatalogue(std::string_view wizard, std::vector<std::string>& withheld,
                                        std::string& error);

// A wizard's sort choices alone.
std::vector<SortChoice> LoadSortChoices(std::string_view wizard, std::string& error);

// The resource names of a wizard's three tables.
std::string ControlsResource(std::string_view wizard);
std::string CatalogueResource(std::string_view wizard);
std::string SortsResource(std::string_view wizard);
// The tables a wizard's catalogue is made of, in order: its own, unless the
// catalogue parts table names others (a list of rows two wizards share is
// carried once).
std::vector<std::string> CatalogueResources(std::string_view wizard, std::string& error);

}  // namespace tv::wizards
