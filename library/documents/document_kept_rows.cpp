/*
 * Copies rows out of a file's buffer, puts them back later, and settles which fields a walk loads.
 * The lists returned hold pointers, either into the caller's own walked rows or into read_, a
 * deque whose growth at the end leaves earlier elements in place. They stay valid only until
 * Forget clears read_ or the caller's rows are moved or destroyed.
 */
#include "library/documents/document_kept_rows.h"

#include "library/documents/document_fields.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

KeptRows::Row KeptRows::Keep(classlib::FileManager& fm, std::shared_ptr<const data::ReadSet> read) {
  const auto buffer = fm.Buffer();
  return {fm.File().CurrentRow(), {buffer.begin(), buffer.end()}, std::move(read)};
}

void KeptRows::Recall(classlib::FileManager& fm, const Row& kept) {
  fm.File().Recall(kept.image, kept.row, kept.read);
}

std::shared_ptr<const data::ReadSet> KeptRows::Reads(classlib::FileManager& fm,
                                                     const std::function<std::vector<FieldRef>()>& printed,
                                                     std::initializer_list<std::string_view> own) {
  DesignReads& made = reads_[&fm];
  // A changed schema pointer drops the sets of all designs for this file, as they were built from
  // the old schema.
  if (made.schema != fm.File().schema_ptr()) made = {fm.File().schema_ptr(), {}};
  auto& read = made.by_design[dict::R_D.DesignNumber];
  if (!read) {
    std::vector<FieldRef> used = printed();
    for (std::string_view label : own) used.push_back(dict::FindFieldRef(label));
    read = fm.File().ReadSetFor(used);
  }
  return read;
}

std::vector<KeptRows::Kept> KeptRows::WithValue(classlib::FileManager& fm, classlib::KeyRef key,
                                                std::string_view field, std::int32_t value,
                                                const std::vector<Row>* walked) {
  const FieldRef f = document_frame::Field(field);
  FieldReads& reads = field_reads_[&fm];
  if (!reads.read || reads.schema != fm.File().schema_ptr()) {
    const FieldRef only[] = {f};
    reads = {fm.File().schema_ptr(), fm.File().ReadSetFor(only)};
  }
  const auto find = [&](std::int64_t row) -> Kept {
    if (walked)
      for (const Row& r : *walked)
        if (r.row == row) return &r;
    return nullptr;
  };
  std::vector<Kept> kept;
  fm.Clear();
  f.Set(Value(std::int64_t{value}));
  // With value 7 and rows 7, 7, 9 in key order, two are kept and the 9 ends the walk, so the key
  // must keep equal values together.
  if (fm.SetKeyFrom(key, reads.read) == lvl::Benign)
    while (fm.Next() == lvl::Benign && f.Get().ToLong() == value) {
      // Just the one field is loaded here, so a row not among the walked ones needs Complete
      // before its buffer is copied.
      if (Kept row = find(fm.File().CurrentRow()))
        kept.push_back(row);
      else if (fm.File().Complete().ok())
        kept.push_back(KeepRead(fm));
    }
  fm.Clear();
  return kept;
}

std::vector<KeptRows::Kept> KeptRows::OfEstimate(classlib::FileManager& fm, classlib::KeyRef key,
                                                 std::int32_t quote, const QuoteWorkingRows& walked) {
  std::vector<Kept> kept;
  // A finished walk of this quote that found no rows counts too: the list is empty and the file is
  // not walked again.
  if (walked.walked && walked.quote == quote) {
    for (const Row& r : walked.rows) kept.push_back(&r);
    fm.File().Recall(walked.end.image, walked.end.row);
    return kept;
  }
  fm.Clear();
  for (auto rows = EstimateRows(fm, key, quote); rows.Next();) kept.push_back(KeepRead(fm));
  return kept;
}

}  // namespace tv::lib
