#pragma once
// The stock labels: for every material tagged in set 2 a run of labels, or,
// when stock balances are tagged in set 94, a run for each of its tagged
// balances with the balance's warehouse, through a "Stock labels" design,
// from the criteria window's start position and labels per item. The answer
// (1 completed, 2 cancelled or nothing printed) is left in GlobalResponse.
namespace tv::lib {

void PrintStockLabels();

}  // namespace tv::lib
