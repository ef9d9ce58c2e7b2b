#pragma once
// The design field queue: the names a user design may print, each with a
// typed reference to the field in the calling thread's record buffers and
// globals. A designed report fills it once per call from its catalogue; the
// design loader looks each created control's use-name up in it.
//
// A catalogue is generated from the dictionary's field tables, never written
// field by field: every field of a file that the dictionary marks offered, in
// record order (never a secret). A listing of a file that is already in the
// queue adds nothing.
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/fieldref.h"
#include "platform/core/fstring.h"
#include "platform/core/queue.h"

namespace tv::data {
class Schema;
}

namespace tv::lib {

struct DesignField {
  FString<50> FIELDNAME;  // the label as designs use it, upper-cased
  FieldRef FIELD;
};

// One image control created from a design, with its use-name; its file name
// is set from its field each time the report opens.
struct DesignImage {
  std::int32_t CTRLNO = 0;
  FString<32> CTRLFIELD;  // upper-cased
};

class DesignFieldQueue {
 public:
  Queue<DesignField> q;

  // Clears the buffer, sets the name (already upper-cased by the caller; cut
  // to 50) and the reference, and appends. Entries are never sorted.
  void AddCatalogueField(const FieldRef& ref, std::string_view name);

  // Appends the catalogued fields of one file: the fields the schema marks
  // offered, in record order; groups and dimensioned fields, which no single
  // control can show, are left out. References point into `buffer`, the
  // thread's record buffer of that file. A file listed a second time adds
  // nothing. With `only` given, just the offered fields among those labels
  // (any case), in the order given. Answers the number of entries added.
  std::size_t AddFile(const data::Schema& schema, std::span<std::byte> buffer,
                      std::span<const std::string> only = {});

  // The first entry of that name (any case), into the buffer. False when
  // the name is not in the catalogue.
  bool Find(std::string_view name);
  std::optional<FieldRef> Lookup(std::string_view name);

  std::size_t Records() const { return q.Records(); }
  void Free();

 private:
  std::set<std::string> files_;  // files already listed
  // The first row of each name, made when a look-up finds the queue grown
  // or shrunk since; a row found there is checked before it is taken.
  std::unordered_map<std::string, std::size_t> first_;
  std::size_t indexed_rows_ = 0;
};

}  // namespace tv::lib
