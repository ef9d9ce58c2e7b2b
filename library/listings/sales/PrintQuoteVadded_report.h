#pragma once
// The estimate value-added report: the estimates of a date range with the
// cost, value added, contribution, profit and price of the quantity the
// customer chose, and the rates of their sums per group and for the run.
namespace tv::lib {

void PrintQuoteVadded();

}  // namespace tv::lib
