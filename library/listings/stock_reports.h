#pragma once
// What the stock listings share: the stock query over the stock items, their
// supplier, owners, keywords (and, where a report lists them, warehouse
// balances), reached from a child query over the items' alias; the stock-type
// filter; the Stock button's item list.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/query_step.h"
#include "library/listings/listing_frame.h"

namespace tv::lib::stock_reports {

// The query "STOCKQUERY": items, suppliers, the four owner fields, the
// keyword and, with `balances`, the warehouse balances' fields.
QuerySpec StockQuery(int query_button, int reset_button, bool balances);

// The query fields of the stock lines' reports: the lines, their jobs and
// the jobs' clients.
std::string ActivityQueryDefinitions();

// "MTL:StockType = LOC:StockType" unless the type is "All".
ListingFilter StockTypeFilter();

// The options of a list-option field ("MTL:Subcategory") in their order,
// those of one parent value only when `parent` is given.
std::vector<std::string> ListOptionRows(std::string_view field, std::string_view parent = {});

// The subcategory list of a stock type's items: the products' options, or
// the materials' (of the category only, when one is chosen); every option
// for "All".
std::vector<std::string> SubcategoryRows(std::string_view stock_type, std::string_view category);

// An item's on-hand and value belong to the item, not to its lines: a
// group adds them once however many of its lines it holds, and the run adds
// each item listed once whatever groups its lines fall in.
class ItemValues {
 public:
  // A new run over the window variables the footers and the total band add.
  void Start(FieldRef on_hand, FieldRef value, FieldRef run_value);
  // One line of `item` in the group `group` (one group for an ungrouped run).
  void Take(std::string_view group, std::int32_t item, const Decimal& on_hand, const Decimal& value);

 private:
  FieldRef on_hand_, value_, run_value_;
  std::optional<std::string> group_;
  std::set<std::int32_t> group_items_, run_items_;
};

// A sort of the stock items on a text field, then their code; grouped on the
// field, headed by `label` (the field itself when empty).
SortRow ItemSort(std::string caption, const std::string& field, std::string label = {});

}  // namespace tv::lib::stock_reports
