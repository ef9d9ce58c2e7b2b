#pragma once
// What the designs of the master-data listings may print: one catalogue per
// report type, as data. Each is its leading rows (the session's date, time
// and user, the image fields a design shows ahead of the blocks, the
// procedure's own values) and then its record blocks in order; the fields of
// each block are the ones the dictionary marks offered, in record order.
#include "library/framework/record_catalogue.h"

namespace tv::lib {

const CatalogueSpec& ClientReportsCatalogue();    // "Client reports"
const CatalogueSpec& CostCentreListCatalogue();   // "Cost centre list"
const CatalogueSpec& EstimateReportsCatalogue();  // "Estimate reports"
const CatalogueSpec& MachineListCatalogue();      // "Machine list"
const CatalogueSpec& MaterialListCatalogue();     // "Material list"
const CatalogueSpec& SupplierReportsCatalogue();  // "Supplier reports"

}  // namespace tv::lib
