#pragma once
// The profit summary: the jobs invoiced in a range, each with its
// contribution, cost, profit, quoted price and value; groups and the run
// print the contribution and profit rates of their totals.
namespace tv::lib {

void PrintProfitSummary();

}  // namespace tv::lib
