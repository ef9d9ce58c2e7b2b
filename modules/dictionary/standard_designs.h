#pragma once
// The standard designs the system ships (demo/designs), compiled into the
// dictionary and handed to the designer, which keeps no system's designs.
#include <string_view>
#include <vector>

#include "platform/data/database.h"
#include "platform/designer/store.h"

namespace tv::dictionary {

// The shipped designs as text, by file name ("labour_list.json").
std::vector<designer::DesignFile> StandardDesignFiles();

// The report types of the system with their standard designs
// (designer::InstallDesigns over StandardDesignFiles()).
data::Status InstallStandardDesigns(data::Database& db, int* installed = nullptr);
// The standard design of one report type the system ships, installed when
// the database lacks the type (designer::InstallTypeDesigns): a database
// made before the type was added gets it.
data::Status InstallStandardDesignOf(data::Database& db, std::string_view type_name,
                                     int* installed = nullptr);

}  // namespace tv::dictionary
