#pragma once
// One part of the document frame: the run's tag copy.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/documents/document_row_cache.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"

namespace tv::lib {

struct DocumentSpec;

// The run's tag copy (document_tags.cpp): the user's tagged documents that
// qualify become the run's own disk tag set, which the view reads.
class DocumentTagCopy {
 public:
  // What the copy asks of the kind, by a tagged document's id.
  struct Reads {
    std::function<bool(std::int32_t)> fetch;           // the document whole, into its buffer
    std::function<bool()> qualifies;                   // the kind's rule, on the buffer
    std::function<std::string(std::int32_t)> failure;  // why a read that failed failed; blank: not there
    std::optional<std::vector<std::int32_t>> callers;  // the caller's rows on disk, copied first
    // Told the tagged documents' ids before any is read, to read them ahead.
    std::function<void(const std::vector<std::int32_t>&)> ahead;
  };
  // Copies the set `doc` names for `procedure` out of `fm`; false when the
  // run cannot go on, `failure` then the line to say (blank: said already).
  bool Copy(const DocumentSpec& doc, const std::string& procedure, classlib::FileManager& fm, Reads reads,
            std::string& failure);
  // The documents tagged, of the last copy.
  std::int32_t Tagged() const { return tagged_; }
  // The row cache's room back, then the run's own rows given up.
  void ReleaseRows() { rows_hold_.Release(); }
  void ReleaseSet() { run_tags_.reset(); }

 private:
  std::int32_t tagged_ = 0;
  // The run's documents kept in the row cache between printing and stamping.
  RowCacheHold rows_hold_;
  // The run's own disk tag rows, apart from another run of the same user.
  std::optional<dictionary::RunTagRows> run_tags_;
};

}  // namespace tv::lib
