#pragma once
// Designs kept in the database beside the report types and the design list,
// in tables of their own, so that they travel with a copy of the data and
// can be read and edited with any SQL tool:
//
//   R_DESIGNRPT   one row per design: units, paper, landscape, margins, font
//   R_DESIGNBAND  the height of a band of a design (band kind, detail number)
//   R_DESIGNCTRL  one row per control: band kind (4 form, 5 header, 6 footer,
//                 7 detail), detail number, sequence within the band, kind
//                 (2 string, 3 image, 5 line, 6 box, 10 text),
//                 position and size, font, colours, alignment, text, picture,
//                 use-name, special ("page" for the page number) and
//                 whether it is hidden (1: kept in the design, never printed)
//
// Every statement binds its values; nothing a design or a user gives is
// spliced into SQL text.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/database.h"
#include "platform/designer/design.h"

namespace tv::designer {

struct ReportType {
  int number = 0;
  std::string name;
  int standard_design = 0;  // R_T:StandardDesign
  int details = 0;          // R_T:NumberOfDetails
};

struct DesignRecord {
  int number = 0;
  int type_number = 0;
  std::string name;
};

// Creates the design tables, and the report-type, design and standard-design
// files when the database has none yet (a fresh test database), with the
// columns the file driver gives them.
data::Status EnsureDesignTables(data::Database& db);
// The designs' own tables (pages, bands, controls), which no data file of
// the dictionary describes.
inline constexpr const char* kDesignContentTables[] = {"R_DESIGNRPT", "R_DESIGNBAND", "R_DESIGNCTRL"};
// Copies the designs' own tables from one database to another, replacing
// them there.
data::Status CopyDesignContent(data::Database& from, data::Database& to);

// Report types are found by name without regard to case: procedures ask for
// "Change Orders" and "Change orders" and mean one type.
std::optional<ReportType> FindType(data::Database& db, std::string_view name, data::Status* status = nullptr);
std::optional<ReportType> FindTypeNumber(data::Database& db, int number, data::Status* status = nullptr);
std::optional<DesignRecord> FindDesign(data::Database& db, int number, data::Status* status = nullptr);
// A design of the type by name: an exact match first, then one that differs
// only in case; the lowest number wins among equals.
std::optional<DesignRecord> FindDesignByName(data::Database& db, int type_number, std::string_view name,
                                             data::Status* status = nullptr);
// The standard design of a type (R_S:), 0 when the type has no row.
std::optional<int> StandardDesignOf(data::Database& db, int type_number, data::Status* status = nullptr);
// The designs of a type, by name.
std::vector<DesignRecord> DesignsOfType(data::Database& db, int type_number, data::Status* status = nullptr);

// Reads the whole content of a design. NotFound when the number has no
// R_DESIGN row; a design row without content reads as an empty design.
data::Status LoadDesign(data::Database& db, int design_number, Design& out);

struct SaveOptions {
  bool replace = false;        // an existing design of that type and name takes the new content
  bool create_type = false;    // a type the database lacks is created
  bool make_standard = false;  // the design becomes its type's standard design
  int details = 0;             // the type's number of detail bands when it is created (0: from the design)
};

// Stores a design under its type and name in one transaction (or one
// savepoint when the caller has a transaction open). Refuses an invalid
// design, an unknown type (unless create_type) and a second design of the
// same name in a type (unless replace); a refusal changes nothing.
data::Status SaveDesign(data::Database& db, const Design& d, const SaveOptions& options,
                        int* design_number = nullptr);

// Deletes a design's row and content; a standard design that pointed at it
// is cleared.
data::Status DeleteDesign(data::Database& db, int design_number);

// Export: the design as a JSON file (written beside and renamed into place,
// so a failed write leaves no half file under the name).
data::Status ExportDesign(data::Database& db, int design_number, const std::filesystem::path& file);
data::Status ExportDesign(data::Database& db, std::string_view type_name, std::string_view design_name,
                          const std::filesystem::path& file);
// Import: a JSON file into the database, as SaveDesign does; a file that is
// not a design is refused whole with the reason.
data::Status ImportDesign(data::Database& db, const std::filesystem::path& file, const SaveOptions& options,
                          int* design_number = nullptr);

// A design file as text, by its file name ("labour_list.json").
struct DesignFile {
  std::string_view name;
  std::string_view text;
};

// Standard designs (a system's own hand them over): the report type of each
// is created when missing and its design installed as the type's standard
// design unless the type already has a design of that name. Answers the
// number of designs installed through *installed.
data::Status InstallDesigns(data::Database& db, std::span<const DesignFile> files, int* installed = nullptr);
// The designs of one report type among `files` (its name without regard to
// case), installed as InstallDesigns does, but only while the database lacks
// the type: a type the system gained after the database was made reaches it,
// and a type the database has is left as its users keep it (*installed 0).
// NotFound, "Report type not found: <type>", when no file is of that type; a
// user who may not write the design tables gets the database's refusal and
// nothing changes.
data::Status InstallTypeDesigns(data::Database& db, std::span<const DesignFile> files,
                                std::string_view type_name, int* installed = nullptr);
// The same from a folder of design files (*.json), for designs kept outside.
data::Status InstallDesignsFrom(data::Database& db, const std::filesystem::path& folder,
                                int* installed = nullptr);

}  // namespace tv::designer
