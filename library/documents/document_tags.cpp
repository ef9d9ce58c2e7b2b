// The document frame's tag copy: the user's tagged documents that qualify
// become the run's own disk tag set, which the view reads.
#include "library/documents/document_tags.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "library/documents/document_fields.h"
#include "library/documents/document_frame.h"
#include "library/framework/SwitchLayout_report.h"
#include "library/framework/batch_transaction.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_filters.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tagged_copy.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/row_cache.h"
#include "platform/data/view.h"
#include "platform/designer/runtime.h"
#include "platform/os/kept_files.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace lvl = tv::level;

bool DocumentFrame::CopyTags() {
  // A caller that tagged the documents on disk itself keeps its rows: the
  // run copies them before it has rows of its own.
  DocumentTagCopy::Reads reads{.fetch = [this](std::int32_t id) { return FetchDocument(id); },
                               .qualifies = [this] { return Qualifies(); },
                               .failure = [this](std::int32_t id) { return ReadFailure(id); },
                               .callers = {},
                               .ahead =
                                   [this](const std::vector<std::int32_t>& ids) {
                                     ahead_.Set(ids);
                                     // A batch's pages are short-lived: each is read
                                     // back once for its document's PDF.
                                     Window().KeepPagesInMemory(ids.size());
                                   }};
  if (CallerTaggedOnDisk()) reads.callers = dictionary::TaggedIds_(doc_.tag_set);
  std::string failure;
  const bool copied = tags_.Copy(doc_, Spec().procedure, *DocumentFile(), std::move(reads), failure);
  if (!failure.empty()) Errors().Throw(lvl::Program, Spec().procedure + ": " + failure);
  return copied;
}

bool DocumentTagCopy::Copy(const DocumentSpec& doc, const std::string& procedure, classlib::FileManager& fm,
                           Reads reads, std::string& failure) {
  // The user's tagged documents of this kind's style go into the run's own
  // disk tag set, which the view reads; other tags, and another run's copy,
  // stay as they are.
  if (!run_tags_) run_tags_.emplace();
  // Without a claim of its own the run would copy onto the user's rows,
  // which another run of the user may empty or fill meanwhile: it would
  // print that run's documents, or none, and say it completed.
  if (!run_tags_->Claimed()) {
    failure = "the tagged documents could not be set apart for this run: " + dictionary::TagError();
    return false;
  }
  // A kind that names what Qualifies reads has only that read of each
  // tagged document, not a record of hundreds of fields.
  std::shared_ptr<const data::ReadSet> read_set;
  if (!doc.qualify_reads.empty()) {
    std::vector<FieldRef> used{document_frame::Field(doc.id_field)};
    for (std::string_view label : doc.qualify_reads) used.push_back(document_frame::Field(label));
    read_set = fm.File().ReadSetFor(used);
  }
  const tagset::TaggedCopy rule{procedure, doc.tag_set, doc.tag_set, doc.id_field,
                                doc.kind_row.empty_memory_set};
  tagset::TagCopyRun run;
  // A tagged document that is there but cannot be read is no document that
  // does not qualify: the run fails with its line.
  // The tagged documents, read ahead a window at a time on a server.
  std::vector<std::int32_t> tagged_ids;
  if (reads.callers) {
    tagged_ids = *reads.callers;
  } else {
    for (std::int32_t id = dictionary::FstTag_PtrM(doc.tag_set); id != 0;
         id = dictionary::NXTTAG_PTRM(doc.tag_set))
      tagged_ids.push_back(id);
  }
  rows_hold_.Hold(fm, tagged_ids.size());
  if (reads.ahead) reads.ahead(tagged_ids);
  DocumentsAhead qualify_ahead;
  if (read_set) qualify_ahead.Set(tagged_ids);
  const int id_key = fm.Schema().FindKey(doc.id_key);
  run.qualifies = [&](std::int32_t id) {
    bool read = true;
    if (read_set) {
      qualify_ahead.Before(fm, id_key, id, read_set);
      fm.Clear();
      const Value key{std::int64_t{id}};
      read = fm.TryFetch(document_frame::KeyOf(fm, doc.id_key), {&key, 1}, read_set) == lvl::Benign;
    } else {
      read = reads.fetch(id);
    }
    if (!read && failure.empty()) failure = reads.failure(id);
    return read && reads.qualifies();
  };
  run.run_empties_memory_set = true;
  tagged_ = 0;
  for (std::int32_t id = dictionary::FstTag_PtrM(doc.tag_set); id != 0;
       id = dictionary::NXTTAG_PTRM(doc.tag_set))
    ++tagged_;
  if (reads.callers) run.ids = &*reads.callers;
  const std::optional<std::int32_t> copied = tagset::CopyTaggedIds(rule, run);
  if (!failure.empty()) return false;
  if (!copied) return false;
  return true;
}

}  // namespace tv::lib
