#pragma once
// What a "Delivery notes" design may print. Both twins lead with the tab
// columns, the session's date and time and the image fields; the PDF twin
// then lists the header, item, job, client, contact and user records, the
// printed twin names nine contact fields among its leading rows instead of a
// contact block, lists the records in its own order and adds the currency.
#include "library/framework/record_catalogue.h"

namespace tv::lib {

const CatalogueSpec& PdfDeliveryNoteCatalogue();
const CatalogueSpec& PrintedDeliveryNoteCatalogue();

}  // namespace tv::lib
