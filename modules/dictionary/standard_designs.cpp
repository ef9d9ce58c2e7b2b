#include "modules/dictionary/standard_designs.h"

namespace tv::dictionary {

data::Status InstallStandardDesigns(data::Database& db, int* installed) {
  return designer::InstallDesigns(db, StandardDesignFiles(), installed);
}

}  // namespace tv::dictionary
