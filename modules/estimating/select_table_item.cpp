/*
 * Builds the item selection group, passes it as raw bytes, and opens the pick list for its type.
 * The shell's table of select lists decides which types are known, both for finding a tag set and
 * for opening a list.
 */
#include "modules/estimating/select_table_item.h"

#include <cstring>

#include "modules/dictionary/globals.h"
#include "modules/shell/select_list.h"
#include "platform/core/strfun.h"

namespace tv::estimating {

TableItemGroup EnquiryTableItems(std::string_view type) {
  TableItemGroup g{};
  g.TYPE = type;
  g.STOCKTYPE = "Material";
  g.ENABLESTOCKTYPE = 1;
  g.ENABLEDEPT = 1;
  g.ENABLEMATERIAL = type == "M" ? 1 : 0;
  g.ENABLELABOUR = type == "L" ? 1 : 0;
  g.ENABLEOUTWORK = type == "O" ? 1 : 0;
  g.ENABLETAGGING = 1;
  return g;
}

std::string TableItemBytes(const TableItemGroup& group) {
  return std::string(reinterpret_cast<const char*>(&group), sizeof group);
}

std::int32_t TableItemTagSet(std::string_view type) {
  for (const auto& l : shell::SelectLists())
    if (l.picker == "SELECTTABLEITEM" && EqualsNoCase(l.variant, Trim(type))) return l.tag_set;
  return 0;
}

void SELECTTABLEITEM(std::string_view group) {
  // Set before the checks, so both early returns below leave the answer at 2.
  dictionary::GlobalResponse = 2;
  // The length must match exactly, because the copy below reads the full size of the group.
  if (group.size() != sizeof(TableItemGroup)) return;
  TableItemGroup g;
  std::memcpy(static_cast<void*>(&g), group.data(), sizeof g);
  const std::string type(Trim(g.TYPE.view()));
  if (TableItemTagSet(type) == 0) return;
  shell::RunSelectList("SELECTTABLEITEM", type);
}

}  // namespace tv::estimating
