#pragma once
// The estimate analysis: for each tagged estimate its sections with the
// figures the estimating calculation produced (material, trimming, inks,
// printing, plates, the imposition picture and the section's notes), each
// section's and the estimate's own calculation lines by labour, materials and
// outwork, and the summary of costs, markups and profit per quantity break;
// one page run per estimate. Every estimate of a run whose output completed
// is marked as analysed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/decimal.h"

namespace tv::lib {

// `summary_only` 0: sections, calculation lines and summary; otherwise the
// summary alone.
void PrintAnalyses(std::uint8_t summary_only);

namespace print_analyses {

// A quantity break's profit and its rate of the selling price, exact to the
// penny; a break without a quantity shows neither, a break without a price
// has no rate.
struct BreakProfit {
  Decimal profit, margin;
};
BreakProfit ProfitOf(std::int64_t quantity, const Decimal& selling, const Decimal& cost);

// The label of a section's length column and of its unit column, by the
// print type, the stock material's cost unit and whether units are metric.
std::string_view LengthLabel(std::string_view print_type, bool metric);
std::string_view UnitLabel(std::string_view cost_unit, bool metric);

// The section's imposition picture: "<number><revision>_imposition_<section>.jpg"
// in attachments/quotes of the documents folder. None when the revision
// holds anything but letters and digits (it would name another file), or
// when the file is no regular file inside the documents folder.
std::optional<std::string> ImpositionPicture(std::string_view documents, std::int32_t number,
                                             std::string_view revision, std::int32_t section);

}  // namespace print_analyses
}  // namespace tv::lib
