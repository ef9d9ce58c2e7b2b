#pragma once
// The tag copy: how a procedure that walks a disk tag set copies its
// selection there from memory (its rule), and the copy itself. The sets'
// numbers are tag_sets.h's.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::lib::tagset {

// How a procedure that walks a disk tag set copies its selection from memory.
struct TaggedCopy {
  std::string_view procedure;
  std::int32_t memory_set;
  std::int32_t disk_set;
  std::string_view orphan_field;  // the tagged file's id field, tested by "5 TagOrphan"
  bool empty_memory_set;          // the in-memory set is emptied once copied
  bool keep_disk_rows = false;    // rows stay after Kill until the next run clears them
};

// A family whose procedures' rules are derived from its own rows (the
// document kinds') contributes them at load, one static TaggedCopySource:
// `rules` is called once, the first time the rules are asked for.
struct TaggedCopySource {
  explicit TaggedCopySource(std::vector<TaggedCopy> (*rules)());
};

// Every procedure's rule: those of the procedures that are not twins of a
// document kind (tagged_copy.cpp) and every contributed family's.
std::span<const TaggedCopy> TaggedCopies();

// What names nothing in a rule (its id field), as one sentence naming the
// procedure and the name; empty: it resolves. Every rule is held to it as
// the library loads.
std::string TaggedCopyNamesFault(const TaggedCopy& rule);

// The copy rule of a procedure (its name as it names itself), case-insensitive.
std::optional<TaggedCopy> FindTaggedCopy(std::string_view procedure);

}  // namespace tv::lib::tagset

namespace tv::classlib {
class ViewManager;
}

namespace tv::lib::tagset {

// What a run asks of the copy beyond its procedure's rule.
struct TagCopyRun {
  // Whether a tagged id is copied; the document is not in any buffer yet.
  // Null: every tagged id.
  std::function<bool(std::int32_t id)> qualifies;
  // The run empties the in-memory set itself once it started (a run that
  // never starts keeps the tags); else the rule says.
  bool run_empties_memory_set = false;
  std::string row_text;  // the text of every disk row
  // The ids to copy in place of the in-memory set's (rows a caller put on
  // disk itself); null: the in-memory set's.
  const std::vector<std::int32_t>* ids = nullptr;
};

// The copy alone: the user's old disk rows of the set go and every tagged id
// that qualifies becomes a disk row, in one transaction (yielding to the
// event loop every tenth row). Answers the rows copied, or nullopt when the
// commit failed (reported with the procedure's name; the in-memory set stays
// for another try).
std::optional<std::int32_t> CopyTaggedIds(const TaggedCopy& rule, const TagCopyRun& run);

// The tagged-document copy, in a window's Init before the window opens: the
// user's old disk rows of the set go, every id of the in-memory set becomes a
// disk row (yielding to the event loop every tenth row), the in-memory set is
// emptied where the rule says so, and the process walks exactly the user's
// rows through "2 TagRange" and "5 TagOrphan". Answers the rows copied.
std::int32_t CopyTaggedDocuments(const TaggedCopy& rule, classlib::ViewManager& process);

// In Kill: the disk rows go, except for the procedures that keep them until
// their next run.
void ReleaseTaggedDocuments(const TaggedCopy& rule);

}  // namespace tv::lib::tagset
