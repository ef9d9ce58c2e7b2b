#pragma once
// What the stock listings share: the stock query over the stock items, their
// supplier, owners, keywords (and, where a report lists them, warehouse
// balances), reached from a child query over the items' alias; the stock-type
// filter; the Stock button's item list; the criteria window's steps.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/framework/query_step.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"

namespace tv::lib::stock_reports {

// The query "STOCKQUERY": items, suppliers, the four owner fields, the
// keyword and, with `balances`, the warehouse balances' fields.
QuerySpec StockQuery(int query_button, int reset_button, bool balances);

// The query fields of the stock lines' reports: the lines, their jobs and
// the jobs' clients.
std::string ActivityQueryDefinitions();

// The view of the stock activity and allocations reports: each line with its
// item (a line without one is not listed), its job, client and supplier.
std::vector<ViewJoin> ActivityJoins();
// The group headers their sorts compose: the supplier's code and name, the
// job's number and title.
std::vector<ComposedLabel> ActivityLabels();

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
  // A window variable the lines set; most lines set it to zero (their item
  // counted already), which is written only where it does not hold a zero.
  struct Target {
    FieldRef ref;
    std::vector<std::byte> zero;  // the variable's bytes holding zero, once seen
    void Set(bool counted, const Decimal& value);
  };
  Target on_hand_, value_, run_value_;
  std::optional<std::string> group_;
  std::set<std::int32_t> group_items_, run_items_;
};

// A sort of the stock items on a text field, then their code; grouped on the
// field, headed by `label` (the field itself when empty).
SortRow ItemSort(std::string caption, const std::string& field, std::string label = {});

// The stock items' sorts named by `captions`, in that order: "Stock-code"
// (ungrouped), or "Supplier", "Location", "Group", "Stock-type", "Category"
// or "Subcategory" (that field, then the code). A caption of the report's
// own is taken from `own`.
std::vector<SortRow> ItemSorts(std::initializer_list<std::string_view> captions,
                               std::span<const SortRow> own = {});

// The criteria window of a stock listing: which of its controls steer the
// subcategory list and which tag sets it leaves empty when it closes.
struct StockWindow {
  // Emptied when the window closes; the items' set is among them, so that
  // no pick outlives the call.
  std::vector<std::int32_t> closing_sets = {tagset::kMaterials};
  int stock_type = 0;   // the stock-type list; 0: the items are products
  int category = 0;     // the category list narrowing them; 0: every category
  int subcategory = 0;  // the subcategory list; 0: none offered
  // The location and group entries and their list buttons (0: none).
  int location = 0, location_lookup = 0, group = 0, group_lookup = 0;
  // Entries of products alone, with their variables.
  std::vector<std::pair<int, std::string>> product_only = {};
};

// The stock-type entries' tables of a window with a stock-type list, a
// location and a group: the location and group lists (a product's group
// from the products' list), the stock type's and category's choices, and
// the entries the stock type enables. A group or subcategory of one type
// names nothing of another: a change of type blanks them. Declares the
// variables they bind (LOC:StockType, LOC:Location, LOC:Group, LOC:Category,
// LOC:Subcategory) after those the listing declared.
void AddStockTypeEntries(ListingSpec& l, const StockWindow& w);

// A stock listing's window steps: each call starts with no item picked,
// and the subcategories offered are those of the stock type and category
// chosen, kept in step as either changes. A category belongs to materials
// only: another stock type sets it back to "All".
class StockListing : public ListingFrame {
 protected:
  StockListing(ListingSpec spec, std::string_view request, StockWindow window);

  void CriteriaReady() override;
  void CloseEventOwn() override;
  void CriteriaButton(int field) override;

 private:
  void Subcategories();

  StockWindow stock_window_;
};

}  // namespace tv::lib::stock_reports
