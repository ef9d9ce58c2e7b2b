#pragma once
// The job labels: for every job tagged in set 4 a set of identical labels,
// or a set for each of its sections, through a remembered "Production
// labels" design, on label sheets whose first sheet may start at any
// position. The answer (1 completed, 2 cancelled or nothing printed) is left
// in GlobalResponse.
#include <cstdint>
#include <string>

namespace tv::lib {

void PrintJobLabels(std::int16_t labels_per_set, std::string label_text, std::int32_t first_position,
                    std::uint8_t per_section);

}  // namespace tv::lib
