#include "library/framework/tagged_copy.h"

#include <array>
#include <limits>
#include <string>

#include "library/framework/batch_transaction.h"
#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_filters.h"
#include "library/framework/row_names.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/view_manager.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::lib::tagset {

namespace dict = tv::dictionary;

// The rules of the procedures that are not twins of a document kind; the
// document kinds' rules are derived from their rows (document_kind_rows.h).
constexpr auto kOtherTaggedCopies = std::to_array<TaggedCopy>({
    {"PrintAnalyses", kEstimates, kEstimates, "QTE:QuoteID", false, true},
    {"PrintCostAnalyses", kJobs, kJobs, "ORD:OrderID", true},
    {"PrintJobLabels", kJobs, kJobs, "ORD:OrderID", true, true},
    {"PrintLibrary", kLibraryEstimates, kLibraryEstimates, "QTE:QuoteID", true, true},
    {"PrintParcelLabels", kDeliveryItems, kDeliveryItems, "ITM:ItemID", false},
    {"PrintSheetBatches", kSheetBatches, kSheetBatches, "HDR:HeaderID", true},
    {"PrintStockBatchLabels", kStockTransactions, kStockBatchLabels, "STA:StockActivityID", false},
    {"PrintStockBatchReport", kStockTransactions, kStockTransactions, "STA:StockActivityID", false, true},
    {"PrintStockLabels", kMaterials, kMaterials, "MTL:MaterialID", true},
    {"PrintTimeSheets", kUsers, kUsers, "USRA:No", false},
});

namespace {

std::vector<std::vector<TaggedCopy> (*)()>& Sources() {
  static std::vector<std::vector<TaggedCopy> (*)()> sources;
  return sources;
}

}  // namespace

TaggedCopySource::TaggedCopySource(std::vector<TaggedCopy> (*rules)()) { Sources().push_back(rules); }

std::span<const TaggedCopy> TaggedCopies() {
  static const std::vector<TaggedCopy> rules = [] {
    std::vector<TaggedCopy> all;
    for (const auto source : Sources()) {
      const std::vector<TaggedCopy> some = source();
      all.insert(all.end(), some.begin(), some.end());
    }
    all.insert(all.end(), kOtherTaggedCopies.begin(), kOtherTaggedCopies.end());
    return all;
  }();
  return rules;
}

std::optional<TaggedCopy> FindTaggedCopy(std::string_view procedure) {
  for (const auto& c : TaggedCopies())
    if (Upper(c.procedure) == Upper(procedure)) return c;
  return std::nullopt;
}

std::string TaggedCopyNamesFault(const TaggedCopy& rule) {
  return RowNames("The procedure " + std::string(rule.procedure))
      .Field("its tag copy's id field", rule.orphan_field)
      .Fault();
}

namespace {

// Every procedure's rule held to the dictionary as the library loads.
const bool kNamesChecked = [] {
  CheckAtLoad([] {
    for (const TaggedCopy& rule : TaggedCopies())
      if (std::string fault = TaggedCopyNamesFault(rule); !fault.empty()) return fault;
    return std::string();
  });
  return true;
}();

}  // namespace

std::optional<std::int32_t> CopyTaggedIds(const TaggedCopy& rule, const TagCopyRun& run) {
  // The ids that qualify are chosen first; the user's old rows go and the
  // new ones come in one transaction: one commit for the whole selection
  // instead of one per row, and a copy that fails leaves no half selection
  // behind. A transaction the server ended for a deadlock is run again.
  std::vector<std::int32_t> chosen;
  std::int32_t seen = 0;
  const auto copy_one = [&](std::int32_t id) {
    // A long selection must not freeze the other windows.
    if (++seen % 10 == 0) ui::Session::Current().Yield();
    if (run.qualifies && !run.qualifies(id)) return;
    chosen.push_back(id);
  };
  if (run.ids) {
    for (const std::int32_t id : *run.ids) copy_one(id);
  } else {
    for (std::int32_t id = dict::FstTag_PtrM(rule.memory_set); id != 0;
         id = dict::NXTTAG_PTRM(rule.memory_set))
      copy_one(id);
  }
  BatchTransaction copy({"TAGFILE_"}, std::string(rule.procedure), LibraryErrors(),
                        std::numeric_limits<int>::max());
  copy.OnServerToo();
  copy.RunsAgain();
  copy.Init();
  bool lost = false;
  std::string why;
  for (;;) {
    copy.Begin();
    // A write that did not go in (the database locked past the wait, when
    // the copy could not have its transaction) would leave the run printing
    // fewer records than were tagged while saying it completed. The rows go
    // in together: on a server, a few statements for the whole selection
    // rather than a round trip a row.
    lost = !dict::NEWTAG_(rule.disk_set) || !dict::SetTags_(rule.disk_set, chosen, run.row_text);
    why = lost ? dict::TagError() : std::string();
    copy.End();
    if (!copy.Conflicted()) break;
    copy.Again();
  }
  // A failed commit was said with its cause.
  if (copy.Failed()) return std::nullopt;
  if (lost) {
    if (ErrorClass* errors = LibraryErrors())
      errors->Throw(level::Program, std::string(rule.procedure) +
                                        ": the tagged records could not be copied for the run: " + why);
    return std::nullopt;
  }
  if (rule.empty_memory_set && !run.run_empties_memory_set && !run.ids) dict::NEWTAG_PTRM(rule.memory_set);
  return static_cast<std::int32_t>(chosen.size());
}

std::int32_t CopyTaggedDocuments(const TaggedCopy& rule, classlib::ViewManager& process) {
  TagCopyRun run;
  // The text the caller left in the tag file's buffer, as it stands.
  run.row_text = std::string(dict::FindFieldRef("TF_:Text").GetAsItStands().ToString());
  const std::optional<std::int32_t> count = CopyTaggedIds(rule, run);
  process.SetFilter(TagRangeFilter(dict::ST::GETTAGUSR(), rule.disk_set), filter_id::k2TagRange);
  process.SetFilter(TagOrphanFilter(rule.orphan_field), filter_id::k5TagOrphan);
  return count.value_or(0);
}

void ReleaseTaggedDocuments(const TaggedCopy& rule) {
  if (!rule.keep_disk_rows) dict::NEWTAG_(rule.disk_set);
}

}  // namespace tv::lib::tagset
