// The job reports' department entry and part-delivered rule.
#include "library/listings/status/job_criteria.h"

#include <cstdint>
#include <string_view>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace {

// The numeric value of a quantity held as text ("1,000" is 1000).
std::int64_t QuantityValue(std::string_view text) {
  std::int64_t n = 0;
  for (char ch : text) {
    if (ch == ',' || ch == ' ') continue;
    // The first character that is not a digit, comma or blank ends the number, so "1,250.75" gives
    // 1250, and "-5" or an empty text gives 0.
    if (ch < '0' || ch > '9') break;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Both variables are added before the base listing is built from the spec, because the look-up row
// and its filter name them.
ListingSpec WithDepartment(ListingSpec spec) {
  spec.variables.push_back(ListingVariable::Text("LOC:Dept", 21));
  spec.variables.push_back(ListingVariable::Long("LOC:DeptID"));
  return spec;
}

LookupRow DepartmentRow(const CriteriaSpec* criteria) {
  // The row is found by its variable, so a listing without criteria or without this row gets an
  // empty one.
  if (criteria)
    for (const auto& row : criteria->lookups)
      if (row.use == "LOC:Dept") return row;
  return {};
}

}  // namespace

LookupRow DepartmentLookup(int number, int entry, int button, std::string filter_id) {
  // Codes are bound names, never values written into the filter text.
  return LookupRow{number, entry,         button,         "LOC:Dept",           "VIEWDEPTS",
                   "DEPT", "CategoryKey", "DPT:Category", std::move(filter_id), "ORD:DeptID = LOC:DeptID"};
}

bool PartDelivered() {
  const std::int64_t follow = dict::ORD.ToFollow;
  // With 40 to follow of 100 the job is part-delivered; with 100 of 100, or 0, it is not.
  return follow != 0 && follow < QuantityValue(Trim(dict::ORD.Quantity.view()));
}

DepartmentListing::DepartmentListing(ListingSpec spec, std::string caption)
    : ListingFrame(WithDepartment(std::move(spec)), {}),
      row_(DepartmentRow(Criteria())),
      caption_(std::move(caption)) {}

void DepartmentListing::CriteriaButton(int field) {
  ListingFrame::CriteriaButton(field);
  // A look-up that ended without a choice does not get here: the id stays
  // what it was, and the start checks it against the category.
  if (field != 0 && (field == row_.entry || field == row_.button)) {
    // The picked record's id goes in first, so that ResolveDept tries that very record before it
    // searches by category.
    Local("LOC:DeptID").Set(Value(std::int64_t{dict::DPT.DeptID}));
    ResolveDept();
  }
}

bool DepartmentListing::StartRefused() {
  const std::string typed(Trim(Local("LOC:Dept").Get().ToString()));
  if (typed.empty()) {
    // A blank entry is no error, but an id left from an earlier choice must not stay behind it.
    Local("LOC:DeptID").Set(Value(std::int64_t{0}));
    return false;
  }
  if (ResolveDept()) return false;
  ui::Message(Spec().procedure + ": no department has the category " + typed +
                  "; pick one from the list or clear the entry",
              caption_);
  if (ProgressWindow() && row_.entry) ProgressWindow()->Select(row_.entry);
  return true;
}

bool DepartmentListing::ResolveDept() {
  const std::string typed(Trim(Local("LOC:Dept").Get().ToString()));
  FieldRef id = Local("LOC:DeptID");
  bool found = false;
  // The id counts only while its record still carries the typed category; text changed after a
  // pick falls through to the search by category.
  if (!typed.empty() && id.Get().ToLong() != 0) {
    dict::DPT.DeptID = static_cast<std::int32_t>(id.Get().ToLong());
    found = dict::Access::DEPT.TryFetch(dict::DPT_DeptIDKey) == 0 && Trim(dict::DPT.Category.view()) == typed;
  }
  if (!found && !typed.empty()) {
    dict::DPT.Category = typed;
    found =
        dict::Access::DEPT.TryFetch(dict::DPT_CategoryKey) == 0 && Trim(dict::DPT.Category.view()) == typed;
  }
  // Failure stores 0, so no earlier department's id survives beside a category it does not belong
  // to.
  id.Set(Value(std::int64_t{found ? static_cast<std::int64_t>(dict::DPT.DeptID) : 0}));
  return found;
}

}  // namespace tv::lib
