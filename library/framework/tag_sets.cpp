#include "library/framework/tag_sets.h"

#include <limits>
#include <string>

#include "library/framework/batch_transaction.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_filters.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/view_manager.h"
#include "platform/ui/session.h"

namespace tv::lib::tagset {

namespace dict = tv::dictionary;

std::int32_t CopyTaggedDocuments(const TaggedCopy& rule, classlib::ViewManager& process) {
  // The user's old rows go and the new ones come in one transaction: one
  // commit for the whole selection instead of one per row, and a copy that
  // fails leaves no half selection behind.
  BatchTransaction copy({"TAGFILE_"}, std::string(rule.procedure), LibraryErrors(),
                        std::numeric_limits<int>::max());
  copy.Init();
  copy.Begin();
  dict::NEWTAG_(rule.disk_set);
  std::int32_t count = 0;
  for (std::int32_t id = dict::FstTag_PtrM(rule.memory_set); id != 0; id = dict::NXTTAG_PTRM(rule.memory_set)) {
    ++count;
    // A long selection must not freeze the other windows.
    if (count % 10 == 0) ui::Session::Current().Yield();
    dict::SetTag_(rule.disk_set, id, 0, dict::TF_.Text.view());
  }
  copy.End();
  if (copy.Failed()) count = 0;  // reported; the memory set stays for another try
  else if (rule.empty_memory_set) dict::NEWTAG_PTRM(rule.memory_set);
  process.SetFilter(TagRangeFilter(dict::ST::GETTAGUSR(), rule.disk_set), filter_id::k2TagRange);
  process.SetFilter(TagOrphanFilter(rule.orphan_field), filter_id::k5TagOrphan);
  return count;
}

void ReleaseTaggedDocuments(const TaggedCopy& rule) {
  if (!rule.keep_disk_rows) dict::NEWTAG_(rule.disk_set);
}

}  // namespace tv::lib::tagset
