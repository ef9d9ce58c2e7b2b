#pragma once
// The variance report: the costed jobs approved in a range, each with its
// estimated and actual cost, variance and profit and their rates, its quoted
// price, extras and value; a threshold keeps only the jobs whose variance
// rate is at least that far from zero. Groups and the run print the rates of
// their totals.
#include <cstdint>

namespace tv::lib {

// A start date of 0 opens the window with the current month and no
// threshold; otherwise the three preset the window. The run always starts
// from the window's button.
void PrintVarianceReport(std::int32_t start, std::int32_t end, double threshold);

}  // namespace tv::lib
