#pragma once
// The job cost analysis: for each tagged job its particulars, its posted and
// valid labour entries by cost category (Studio, Repro, Print, Finishing,
// Sundry, Outwork), its material and outwork entries, each group with its
// subtotal, and its costing figures. Every job of a run whose output
// completed is marked as analysed.
#include <cstdint>

namespace tv::lib {

// `keep_tags` 0: the user's job selection is emptied; otherwise it stays.
void PrintCostAnalyses(std::uint8_t keep_tags);

}  // namespace tv::lib
