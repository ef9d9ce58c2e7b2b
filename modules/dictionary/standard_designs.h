#pragma once
// The standard designs the system ships (demo/designs), compiled into the
// dictionary and handed to the designer, which keeps no system's designs.
#include <vector>

#include "platform/data/database.h"
#include "platform/designer/store.h"

namespace tv::dictionary {

// The shipped designs as text, by file name ("labour_list.json").
std::vector<designer::DesignFile> StandardDesignFiles();

// The report types of the system with their standard designs
// (designer::InstallDesigns over StandardDesignFiles()).
data::Status InstallStandardDesigns(data::Database& db, int* installed = nullptr);

}  // namespace tv::dictionary
