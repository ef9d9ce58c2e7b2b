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
  int equate = 0;    // the control number (FLDEQUATE)
  std::string desc;  // the field name as written, "ORD:Number"
  std::string name;  // upper-cased, "ORD:NUMBER"
  int total = 0;     // -1 for a numeric field, 0 for text, dates and times
};

// A row of the report-wizard column catalogue.
struct CatalogueRow {
  std::string desc;  // the heading
  std::string name;  // upper-cased field name, unique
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

// A record of a wizard's query-wizard field definitions: a field a condition
// may name, with the cells the query wizard shows and takes it by.
struct QueryFieldRow {
  std::string name;     // the label as written, "QTE:Status"; also the description
  std::string picture;  // "@s20", "@n12.2B", "@d17"
  int size = 0;         // characters of a text, digits of a decimal, bytes otherwise
  int type = 1;         // 1 text or group, 2 number, 4 date, 5 time
  int control = 1;      // 1 entry field, 2 check box, 3 drop list
  std::string options;  // a check box's caption or the choices joined by "|"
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

// A wizard's query-wizard field definitions, in the order offered.
std::vector<QueryFieldRow> LoadQueryFields(std::string_view wizard, std::string& error);
// The definitions as the query wizard takes them: per record ten cells
// (description, "0", label, picture, size, type, control, lookup, options and
// an empty last cell) separated by 0xA6, each record ended by 0xAB.
std::string QueryDefinitionsText(const std::vector<QueryFieldRow>& rows);
// Both in one: the text of a wizard's definitions data file.
std::string LoadQueryDefinitions(std::string_view wizard, std::string& error);

// The resource names of a wizard's three tables.
std::string ControlsResource(std::string_view wizard);
std::string CatalogueResource(std::string_view wizard);
std::string SortsResource(std::string_view wizard);
std::string QueryResource(std::string_view wizard);
// The tables a wizard's catalogue is made of, in order: its own, unless the
// catalogue parts table names others (a list of rows two wizards share is
// carried once).
std::vector<std::string> CatalogueResources(std::string_view wizard, std::string& error);

}  // namespace tv::wizards
