#pragma once
// The stock activity report: the stock lines of a date range, of the kinds
// ticked, in fourteen orders with group subtotals, the items' on-hand and
// balance value, and a summary without the lines.
namespace tv::lib {

void PrintStockActivity();

}  // namespace tv::lib

#include <string_view>

namespace tv::lib {

// The kinds of stock line the user ticked.
struct StockKinds {
  bool orders = false, allocations = false, receipts = true, issues = true, adjustments = true;
};

// Whether a line of `type` (any letter case) is listed: the five kinds as
// ticked, any other type always.
bool StockKindListed(std::string_view type, const StockKinds& ticked);

}  // namespace tv::lib
