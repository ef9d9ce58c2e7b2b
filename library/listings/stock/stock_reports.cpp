/*
 * Supplies the building blocks that stock listings put into their specifications, and the window
 * behaviour they inherit. A listing first assembles its specification from the query, filter, sort
 * and entry helpers, then hands it to StockListing with a StockWindow whose control numbers steer
 * the subcategory list. While the window is open, the chosen stock type and category live in LOC:
 * variables, from which the list is rebuilt after each change. ItemValues stands apart: it is
 * started once per run and then fed line by line in group order, so that sums count an item once.
 */
#include "library/listings/stock/stock_reports.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"

namespace tv::lib::stock_reports {

namespace dict = tv::dictionary;

QuerySpec StockQuery(int query_button, int reset_button, bool balances) {
  std::vector<dict::DefinitionFile> files = {
      {"KEYWORDLINKS", {"WOR:MaterialID", "WOR:ClientID"}},
      {"MATERIAL", {"MTL:SupplierID"}},
      {"OWNERS", {"OWN:MaterialID"}},
      {"SUPPLIER", {}},
  };
  // Position 3 puts the balances between OWNERS and SUPPLIER and relies on the three entries
  // listed before it.
  if (balances) files.insert(files.begin() + 3, {"STOCKBALANCE", {"STB:MaterialID"}});
  // The lambda takes the file list over and keeps it, so the definitions can still be built after
  // this function has returned; the local list is spent from here on.
  QuerySpec q = EnquiryQuery(
      "STOCKQUERY", 101, [files = std::move(files)] { return dict::QueryDefinitions(files); }, query_button,
      reset_button);
  // The supplier, owners and keywords of an item are tested through its alias.
  std::vector<ViewJoin> joins = {{"SUPPLIER", "SupplierIDKey", {"MTLA:SupplierID"}},
                                 {"OWNERS", "MaterialIDKey", {"MTLA:MaterialID"}},
                                 {"KEYWORDLINKS", "MaterialIDKey", {"MTLA:MaterialID"}}};
  // The prefixes and the joins belong together: a file whose fields are tested through the child
  // query needs an entry in both lists.
  std::vector<std::string> prefixes = {"SUP", "WOR", "OWN"};
  // A balance's fields belong to the item's balances, never to the item's
  // own row: they are tested through the child query too.
  if (balances) {
    joins.push_back({"STOCKBALANCE", "MaterialIDWarehouseKey", {"MTLA:MaterialID"}});
    prefixes.push_back("STB");
  }
  q.ChildOf("MTL", "MaterialID", "MATERIALALIAS", "MTLA", std::move(prefixes), std::move(joins));
  return q;
}

std::string ActivityQueryDefinitions() {
  // Built at the first call and kept, as the list never varies.
  static const std::vector<dictionary::DefinitionFile> files = {
      {"STOCKACTIVITY", {"STA:MaterialID", "STA:OrderID", "STA:SupplierID", "STA:CompanyNo"}},
      {"ORDERS", {"ORD:CompanyNo", "ORD:ClientID"}},
      {"CLIENT", {}},
  };
  return dictionary::QueryDefinitions(files);
}

std::vector<ViewJoin> ActivityJoins() {
  // Only the item is an inner join. All four joins start from fields of the activity line itself,
  // so none depends on another having found its record.
  return {InnerJoin("MATERIAL", "MaterialIDKey", {"STA:MaterialID"}),
          {"ORDERS", "OrderIDKey", {"STA:OrderID"}},
          {"CLIENT", "ClientIDKey", {"STA:ClientID"}},
          {"SUPPLIER", "SupplierIDKey", {"STA:SupplierID"}}};
}

std::vector<ComposedLabel> ActivityLabels() {
  // The job label is given a blank as its separator; the supplier label leaves it to the default.
  return {{"LOC:SupplierLabel", {"SUP:Code", "SUP:Name"}}, {"LOC:JobLabel", {"STA:Order", "ORD:Title"}, " "}};
}

// The id is only a starting value: a listing that uses k2IfFilter for another condition must
// replace it, as the stock list does.
ListingFilter StockTypeFilter() {
  ListingFilter f;
  f.id = std::string(filter_id::k2IfFilter);
  f.text = "MTL:StockType = LOC:StockType";
  f.use = "LOC:StockType";
  f.unless = "All";
  f.fold = true;
  return f;
}

// Reads along the field-name key from the first option of the field until the name changes. The
// name is compared as given, so it must be passed without padding and in its stored case.
std::vector<std::string> ListOptionRows(std::string_view field, std::string_view parent) {
  std::vector<std::string> rows;
  auto& fm = dict::Access::LISTOPTIONS;
  fm.UseFile();
  fm.Clear();
  dict::LST.FieldName = std::string(field);
  // When the key cannot be set the caller gets an empty list, not an error.
  if (fm.SetKeyFrom(dict::LST_FieldNameKey) != 0) return rows;
  bool blank = false;
  while (fm.Next() == 0 && Trim(dict::LST.FieldName.view()) == field)
    if (parent.empty() || EqualsNoCase(Trim(dict::LST.ParentValue.view()), Trim(parent))) {
      // This is a view into the record buffer, which the next read overwrites; the row added below
      // is a string of its own.
      const std::string_view value = Trim(dict::LST.Selection.view());
      // One blank row offers "none" as well as several would.
      if (value.empty() && std::exchange(blank, true)) continue;
      rows.emplace_back(value);
    }
  return rows;
}

// "Material" with "Paper" reads MTL:Subcategory under the parent Paper, while "Product" reads
// PRD:Subcategory and ignores the category. A blank category narrows nothing, like "All".
std::vector<std::string> SubcategoryRows(std::string_view stock_type, std::string_view category) {
  const std::string type = Upper(Trim(stock_type));
  const std::string_view chosen = Trim(category);
  const std::string_view parent = type == "MATERIAL" && chosen != "All" ? chosen : std::string_view();
  return ListOptionRows(type == "PRODUCT" ? "PRD:Subcategory" : "MTL:Subcategory", parent);
}

// A zero is written once and its bytes are remembered; later zeros are skipped while the variable
// still holds those bytes. A counted value changes them, so the next zero is written again.
void ItemValues::Target::Set(bool counted, const Decimal& value) {
  if (counted) {
    ref.Set(Value(value));
    return;
  }
  const auto* bytes = static_cast<const std::byte*>(ref.addr);
  if (!zero.empty() && ref.addr && std::equal(zero.begin(), zero.end(), bytes)) return;
  ref.Set(Value(Decimal{}));
  // Without an address no bytes can be remembered, and every zero then goes through Set.
  if (ref.addr) zero.assign(bytes, bytes + ref.size);
}

// The remembered zero bytes are dropped with the old references, as they describe the previous
// variables.
void ItemValues::Start(FieldRef on_hand, FieldRef value, FieldRef run_value) {
  on_hand_ = {on_hand, {}};
  value_ = {value, {}};
  run_value_ = {run_value, {}};
  // No group is not the same as a blank group: after the reset even a line with an empty group
  // name opens a new one.
  group_.reset();
  group_items_.clear();
  run_items_.clear();
}

// Lines must arrive sorted by group, because a group that comes back later counts its items again.
// For an item worth 50 with two lines in group A and one in B, the group value is set to 50, 0, 50
// and the run value to 50, 0, 0.
void ItemValues::Take(std::string_view group, std::int32_t item, const Decimal& on_hand,
                      const Decimal& value) {
  if (!group_ || *group_ != group) {
    group_ = std::string(group);
    group_items_.clear();
  }
  // insert reports whether the item was new to the set, so one lookup both tests and records it.
  const bool first_in_group = group_items_.insert(item).second;
  on_hand_.Set(first_in_group, on_hand);
  value_.Set(first_in_group, value);
  run_value_.Set(run_items_.insert(item).second, value);
}

// "MTL:Location" gives the order "+UPPER(MTL:Location),+UPPER(MTL:Code)", so items of one location
// follow each other by code whatever their case.
SortRow ItemSort(std::string caption, const std::string& field, std::string label) {
  return GroupedSort(std::move(caption), "+UPPER(" + field + "),+UPPER(MTL:Code)", field,
                     label.empty() ? field : label);
}

// The report's own sorts are searched first, so one with a shared caption would take its place. A
// caption found in neither table throws, which shows a misspelling as soon as the specification is
// built.
std::vector<SortRow> ItemSorts(std::initializer_list<std::string_view> captions,
                               std::span<const SortRow> own) {
  static const std::vector<SortRow> kShared = {
      UngroupedSort("Stock-code", "+UPPER(MTL:Code)"),
      ItemSort("Supplier", "MTL:Supplier", "SUP:Name"),
      ItemSort("Location", "MTL:Location"),
      ItemSort("Group", "MTL:Group"),
      ItemSort("Stock-type", "MTL:StockType"),
      ItemSort("Category", "MTL:Category"),
      ItemSort("Subcategory", "MTL:SubCategory"),
  };
  std::vector<SortRow> rows;
  for (const std::string_view caption : captions) {
    auto named = [caption](const SortRow& row) { return row.caption == caption; };
    if (auto it = std::find_if(own.begin(), own.end(), named); it != own.end())
      rows.push_back(*it);
    else if (auto shared = std::find_if(kShared.begin(), kShared.end(), named); shared != kShared.end())
      rows.push_back(*shared);
    else
      throw std::invalid_argument("no stock sort \"" + std::string(caption) + "\"");
  }
  return rows;
}

// Everything is appended, so the caller must assign its own lists before this call.
void AddStockTypeEntries(ListingSpec& l, const StockWindow& w) {
  l.list_options.push_back({w.location, w.location_lookup, "LOC:Location", "MTL:Location", "", "", ""});
  l.list_options.push_back(
      {w.group, w.group_lookup, "LOC:Group", "MTL:Group", "LOC:StockType", "Product", "PRD:Group"});
  l.choices.push_back({w.stock_type, {"Material", "Product", "All"}});
  if (w.category != 0)
    l.choices.push_back({w.category, {"Paper", "Studio", "Repro", "Print", "Finishing", "Sundry", "All"}});
  EnablingChoice e{
      w.stock_type, "LOC:StockType", {{w.group, "LOC:Group"}, {w.subcategory, "LOC:Subcategory"}}, {}, {}};
  // Under "All" only the category stays enabled; group and subcategory need a definite stock type,
  // since each type has its own lists.
  std::vector<int> all, product = {w.group, w.group_lookup, w.subcategory},
                        material = {w.group, w.group_lookup};
  // Holds every control that some stock type enables; one added to the lists below must be added
  // here too.
  e.controls = {w.group, w.group_lookup};
  if (w.category != 0) {
    e.controls.push_back(w.category);
    all.push_back(w.category);
    material.push_back(w.category);
  }
  e.controls.push_back(w.subcategory);
  material.push_back(w.subcategory);
  // Such an entry is registered three times: to be blanked on a change of type, to be governed by
  // the type, and to be enabled for products.
  for (const auto& [control, use] : w.product_only) {
    e.entries.emplace_back(control, use);
    e.controls.push_back(control);
    product.push_back(control);
  }
  e.enables = {{"ALL", all}, {"PRODUCT", product}, {"MATERIAL", material}};
  l.enabling.push_back(std::move(e));
  using V = ListingVariable;
  for (auto v :
       {V::Text("LOC:StockType", 21, "Material"), V::Text("LOC:Location", 26), V::Text("LOC:Group", 21),
        V::Text("LOC:Category", 21, "All"), V::Text("LOC:Subcategory", 26)})
    l.variables.push_back(std::move(v));
}

StockListing::StockListing(ListingSpec spec, std::string_view request, StockWindow window)
    : ListingFrame(std::move(spec), request), stock_window_(std::move(window)) {}

// The list is filled here once, as no button event has yet done so when the window opens.
void StockListing::CriteriaReady() {
  // Before the frame tags the item an unattended request names.
  dict::NEWTAG_PTRM(tagset::kMaterials);
  ListingFrame::CriteriaReady();
  Subcategories();
}

// The base class closes first, then the window's tag sets are emptied.
void StockListing::CloseEventOwn() {
  ListingFrame::CloseEventOwn();
  for (const std::int32_t set : stock_window_.closing_sets) dict::NEWTAG_PTRM(set);
}

void StockListing::CriteriaButton(int field) {
  ListingFrame::CriteriaButton(field);
  const StockWindow& w = stock_window_;
  // The test against 0 keeps an absent control from matching a field number of 0.
  if (w.stock_type != 0 && field == w.stock_type) {
    if (w.category != 0) {
      // Only materials have categories of their own.
      if (Upper(Trim(Local("LOC:StockType").Get().ToString())) != "MATERIAL")
        Local("LOC:Category").Set(Value("All"));
      // The variable was changed by code, so the list has to be redrawn to show it.
      if (ProgressWindow()) ProgressWindow()->Display(w.category);
    }
    // Runs after the category has been reset, because the rows are chosen from LOC:Category.
    Subcategories();
  } else if (w.category != 0 && field == w.category) {
    // The new choice must be in the variable before Subcategories reads it there.
    if (ProgressWindow()) ProgressWindow()->Update(w.category);
    Subcategories();
  }
}

// Does nothing without a subcategory list or an open window.
void StockListing::Subcategories() {
  const StockWindow& w = stock_window_;
  if (w.subcategory == 0 || !ProgressWindow()) return;
  // A window without a stock-type list holds products, so their options are offered; without a
  // category list, "All" leaves the options unnarrowed.
  const std::string type =
      w.stock_type != 0 ? Local("LOC:StockType").Get().ToString() : std::string("Product");
  const std::string category = w.category != 0 ? Local("LOC:Category").Get().ToString() : std::string("All");
  ProgressWindow()->SetRows(w.subcategory, SubcategoryRows(type, category));
}

}  // namespace tv::lib::stock_reports
