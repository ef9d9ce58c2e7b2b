#pragma once
// What the label designs can show: each label procedure's leading rows and
// the job records' blocks the work sheet binds too, in the same order.
#include "library/framework/record_catalogue.h"

namespace tv::lib {

// The job labels: the session, the label text, the job's image, logo,
// signature, tab columns and the section's note, then the job, the user,
// the specification texts, the delivery point, the packaging and the section.
const CatalogueSpec& JobLabelsCatalogue();

// The parcel labels: the series' own values, the logo, the job's image, the
// signature and the session, then the delivery item, the job, the
// configuration, the user, the delivery header, the specification texts and
// the packaging.
const CatalogueSpec& ParcelLabelsCatalogue();

// The stock labels: the user's code, then the material, the balance, its
// warehouse, the material's supplier and its selling packaging.
const CatalogueSpec& StockLabelsCatalogue();

// The stock-batch labels: the user's code, then the material, its supplier,
// the balance, the stock transaction, its job and the packaging.
const CatalogueSpec& StockBatchLabelsCatalogue();

}  // namespace tv::lib
