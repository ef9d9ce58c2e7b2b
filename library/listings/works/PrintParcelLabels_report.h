#pragma once
// The parcel labels: for every delivery item tagged in set 26 its pallet
// labels, then its box labels, each series in the client's own pallet or box
// design, on label sheets whose first sheet may start at any position; also
// as an editable document. The answer (1 completed, 2 cancelled or nothing
// printed) is left in GlobalResponse.
#include <cstdint>
#include <string>

namespace tv::lib {

void PrintParcelLabels(std::string request, std::string label_text, std::int32_t first_position,
                       std::uint8_t box_labels, std::uint8_t pallet_labels);

}  // namespace tv::lib
