/*
 * Gathers the file, key and field names a listing's specification uses into one RowNames, whose
 * Fault is the answer. A static ListingRows beside each listing hands in the function that builds
 * its specification; that function is kept in a shared list, from which the specifications are
 * built anew on request, and is also registered for the check at load.
 */
#include "library/listings/listing_rows.h"

#include "library/framework/exports.h"
#include "library/framework/row_names.h"

namespace tv::lib {

namespace {

// The bare prefix "LOC:" has four characters and does not count: "LOC:GroupMonth" skips the
// dictionary check, "CLI:Rep" does not.
bool IsWindowVariable(std::string_view label) { return label.size() > 4 && label.substr(0, 4) == "LOC:"; }

// The list is made at the first call, so static ListingRows objects can add to it whatever order
// their source files are initialised in.
std::vector<std::function<ListingSpec()>>& Sources() {
  static std::vector<std::function<ListingSpec()>> sources;
  return sources;
}

}  // namespace

std::string ListingNamesFault(const ListingSpec& l) {
  const FrameSpec& s = l.frame;
  RowNames names("The procedure " + s.procedure);
  FrameNames(names, s);
  names.Files("a file of its relate_files", l.relate_files).Files("a file of its use_files", l.use_files);
  for (const TagTest& t : l.tag_tests)
    names.Field("a tag test's id field", t.id_field).File("a tag test's pick file", t.pick_file);
  if (l.tag_list)
    names.File("its tag list's file", l.tag_list->file)
        .Key("its tag list's key", l.tag_list->file, l.tag_list->key)
        .Field("its tag list's id field", l.tag_list->id_field);
  if (l.unattended)
    for (const RequestTag& t : l.unattended->tags)
      names.File("an unattended tag's file", t.file)
          .Key("an unattended tag's key", t.file, t.key)
          .Field("an unattended tag's code", t.code)
          .Field("an unattended tag's id", t.id);
  if (const auto& c = l.criteria) {
    names.Field("its option field", c->option_field).Field("its job-type field", c->job_type_field);
    names.Field("its date range's field", c->range_field);
    for (const SortRow& sort : c->sorts) {
      // A group the procedure composes per record is a window variable.
      if (!IsWindowVariable(sort.group_field)) names.Field("a sort's group field", sort.group_field);
      names.Fields("a sort's label reads", sort.label_reads);
    }
    for (const LookupRow& row : c->lookups)
      names.File("a look-up's file", row.file)
          .Key("a look-up's key", row.file, row.key)
          .Field("a look-up's code", row.code);
  }
  return names.Fault();
}

ListingRows::ListingRows(std::function<ListingSpec()> spec) {
  // The copy comes before the move below; the other way round an empty function would be listed.
  Sources().push_back(spec);
  CheckAtLoad([spec = std::move(spec)] { return ListingNamesFault(spec()); });
}

std::vector<ListingSpec> CheckedListingSpecs() {
  std::vector<ListingSpec> specs;
  for (const auto& source : Sources()) specs.push_back(source());
  return specs;
}

}  // namespace tv::lib
