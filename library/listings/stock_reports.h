#pragma once
// What the stock listings share: the stock query over the stock items, their
// supplier, owners, keywords (and, where a report lists them, warehouse
// balances), reached from a child query over the items' alias; the stock-type
// filter; the Stock button's item list.
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/query_step.h"
#include "library/listings/listing_frame.h"

namespace tv::lib::stock_reports {

// The query "STOCKQUERY": items, suppliers, the four owner fields, the
// keyword and, with `balances`, the warehouse balances' fields.
QuerySpec StockQuery(int query_button, int reset_button, bool balances);

// "MTL:StockType = LOC:StockType" unless the type is "All".
ListingFilter StockTypeFilter();

// The options of a list-option field ("MTL:Subcategory") in their order,
// those of one parent value only when `parent` is given.
std::vector<std::string> ListOptionRows(std::string_view field, std::string_view parent = {});

// A sort of the stock items on a text field, then their code; grouped on the
// field, headed by `label` (the field itself when empty).
SortRow ItemSort(std::string caption, const std::string& field, std::string label = {});

}  // namespace tv::lib::stock_reports
