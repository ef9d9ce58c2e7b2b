#pragma once
// The labour list. The caller may tag labour items in tag set 7 and reads
// the answer (1 completed, 2 cancelled) from GlobalResponse.
#include "library/framework/record_catalogue.h"
#include "library/listings/listing_frame.h"

namespace tv::lib {

void PrintLabour();

// What a "Labour list" design may print: the session's date, time and user
// and the user's signature, then the labour, settings, user, department and
// currency records.
const CatalogueSpec& LabourCatalogue();

// What the labour list states: its view, order, tag set, catalogue and outputs.
ListingSpec LabourSpec();

}  // namespace tv::lib
