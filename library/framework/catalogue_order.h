#pragma once
// The catalogue order of the records whose design-catalogue block is not
// their offered fields in record order: the names (without the prefix) the
// block offers, in order, as one comma-separated text.
#include <string_view>
#include <vector>

namespace tv::lib {

struct CatalogueOrder {
  std::string_view file;   // "PACKAGING"
  std::string_view names;  // "CarrierID,Notes,PackType,..."
};

const std::vector<CatalogueOrder>& CatalogueOrders();

}  // namespace tv::lib
