#pragma once
// The stock list: the stocked items with their size, supplier, location and
// first cost rate, in seven orders, grouped on request with counts.
namespace tv::lib {

void PrintStockReport();

}  // namespace tv::lib
