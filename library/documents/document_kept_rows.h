#pragma once
// The document frame's kept rows: the rows of a document that a walk read,
// kept as read, so that its bands put each back rather than fetching it again
// (a walk ends before any band prints: a group's roll-up walks the file
// itself). The walks load only the fields the run's design prints and the
// kind's own steps read, not every field of every row.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "library/documents/QuoteLineItems_report.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/fieldref.h"

namespace tv::lib {

class KeptRows {
 public:
  using Row = QuoteWorkingRows::Row;
  using Kept = const Row*;

  // The row in the file's buffer as read (`read`: the fields it holds; null: all).
  static Row Keep(classlib::FileManager& fm, std::shared_ptr<const data::ReadSet> read = nullptr);
  // A kept row back in the file's buffer.
  static void Recall(classlib::FileManager& fm, const Row& kept);

  // A new document: the rows read for the last one are forgotten.
  void Forget() { read_.clear(); }

  // What a walk of `fm` loads under the design in the design buffer: the
  // fields the run's design prints (`printed`, asked once a design) and the
  // kind's `own`. One set a file and design: a run that switches designs
  // reuses each design's, and with it the statements made for it.
  std::shared_ptr<const data::ReadSet> Reads(classlib::FileManager& fm,
                                             const std::function<std::vector<FieldRef>()>& printed,
                                             std::initializer_list<std::string_view> own);

  // The rows of `fm` whose `field` holds `value`, in the order of `key`. The
  // walk reads the field alone: a row `walked` holds is put back as walked,
  // any other is read whole and kept here. Nothing of the row after the
  // last stays in the buffer.
  std::vector<Kept> WithValue(classlib::FileManager& fm, classlib::KeyRef key, std::string_view field,
                              std::int32_t value, const std::vector<Row>* walked);

  // An estimate's rows of `fm` in the order of `key` (the estimate's id,
  // then a sequence): as `walked` kept them for `quote` (the buffer put back
  // as that walk left it), else walked here and kept.
  std::vector<Kept> OfEstimate(classlib::FileManager& fm, classlib::KeyRef key, std::int32_t quote,
                               const QuoteWorkingRows& walked);

 private:
  Kept KeepRead(classlib::FileManager& fm) { return &read_.emplace_back(Keep(fm)); }

  struct DesignReads {
    std::shared_ptr<const data::Schema> schema;
    std::map<std::int32_t, std::shared_ptr<const data::ReadSet>> by_design;
  };
  std::map<const classlib::FileManager*, DesignReads> reads_;
  struct FieldReads {
    std::shared_ptr<const data::Schema> schema;
    std::shared_ptr<const data::ReadSet> read;
  };
  std::map<const classlib::FileManager*, FieldReads> field_reads_;  // a walk's key field alone
  std::deque<Row> read_;  // rows read and kept here, for the current document
};

}  // namespace tv::lib
