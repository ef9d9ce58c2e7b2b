#pragma once
// The stock-batch labels: for every stock transaction tagged in set 72 its
// labels, with the transaction's balance, material, job, supplier and
// packaging, through a "Stock labels" design, from the criteria window's
// start position and labels per item. The answer (1 completed, 2 cancelled
// or nothing printed) is left in GlobalResponse.
namespace tv::lib {

void PrintStockBatchLabels();

}  // namespace tv::lib
