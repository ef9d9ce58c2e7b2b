#pragma once
// The stock valuation: each stock item's quantities, rate and stored value,
// its warehouse balances under it, in groups on request, with a total.
namespace tv::lib {

void PrintStockValuation();

}  // namespace tv::lib
