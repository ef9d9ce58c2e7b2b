/*
 * Hands the compiled-in design files to the designer's installers, for the whole set or for one
 * report type, and returns their status unchanged.
 */
#include "modules/dictionary/standard_designs.h"

namespace tv::dictionary {

data::Status InstallStandardDesigns(data::Database& db, int* installed) {
  return designer::InstallDesigns(db, StandardDesignFiles(), installed);
}

data::Status InstallStandardDesignOf(data::Database& db, std::string_view type_name, int* installed) {
  return designer::InstallTypeDesigns(db, StandardDesignFiles(), type_name, installed);
}

}  // namespace tv::dictionary
