#pragma once
// What the two sales recovery reports share: the jobs invoiced in a date
// range that carry an actual cost, in invoice-date order, and the seven
// recovery categories each job's cost and sell are stored under.
#include <array>
#include <string>
#include <utility>

#include "library/listings/listing_frame.h"

namespace tv::lib::sales_recovery {

// One recovery category: its label and the job's fields, and the window
// variables its profit and rate are shown in.
struct Category {
  const char* label;
  const char* sell;
  const char* cost;
  const char* markup;
  const char* profit;
  const char* rate;
};
// Material (the job's paper fields), studio, repro, print, finishing,
// sundry, outwork, in print order.
extern const std::array<Category, 7> kCategories;

// The listing both reports start from: their window, selection and outputs.
ListingSpec Spec(const std::string& procedure);

}  // namespace tv::lib::sales_recovery

namespace tv::lib {

// A sales recovery report: the invoice number, held as text, shows as the
// number it is; then the report's own step for the job.
class SalesRecoveryListing : public ListingFrame {
 protected:
  explicit SalesRecoveryListing(ListingSpec spec) : ListingFrame(std::move(spec), {}) {}
  void RecordStep() final;
  virtual void JobStep() = 0;
};

}  // namespace tv::lib
