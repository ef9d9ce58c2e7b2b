#pragma once
// The stock allocations report: the allocations of stocked items to jobs
// with what was issued and what is outstanding, in seven orders with group
// and run sums, or a summary without the lines.
namespace tv::lib {

void PrintStockAllocations();

}  // namespace tv::lib
