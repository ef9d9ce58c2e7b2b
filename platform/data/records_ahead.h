#pragma once
// The records of a one-to-many key (a job's entries, an item's balances) for
// the rows a view walks, on a server: read for a batch of the walk's rows in
// one statement (File::FetchAllWithLeading), and the batch after asked of
// the server at once, so that it reads them while the run works through the
// batch it has. A row the batches did not take reads its records afresh; what
// is held stands by the rule of pg/read_mark.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/data/file.h"

namespace tv::data {

class View;

class RecordsAhead {
 public:
  // Records of up to `batch` walk rows a statement.
  explicit RecordsAhead(std::size_t batch) : batch_(batch) {}
  ~RecordsAhead();
  RecordsAhead(const RecordsAhead&) = delete;
  RecordsAhead& operator=(const RecordsAhead&) = delete;

  // The records whose key `key` of `file` leads with `value` (the walk's
  // row in hand), through `read`, those every condition of `where` holds
  // for, in the key's order, each packed as FetchAllWithLeading gives it;
  // the rows `view` has read ahead share the statement. False, with nothing
  // read, where one statement does not serve (the database file): the
  // caller walks the key. `status` holds a failed read. `file`, `key`,
  // `read` and `where` are the same at every call.
  bool Take(File& file, int key, std::int64_t value, const View* view,
            const std::shared_ptr<const ReadSet>& read, std::span<const ScanSpec::Condition> where,
            std::vector<File::Fetched>& out, Status& status);
  // What is held and asked for is let go.
  void Clear();

 private:
  // Into held_, `rows` by their leading value, each of `values` holding
  // at least none.
  void Hold(File& file, int key, std::span<const Value> values, std::vector<File::Fetched>& rows);

  std::size_t batch_;
  bool unserved_ = false;
  File* file_ = nullptr;
  pg::ReadMark mark_;  // of the file's table, standing since held_ was read
  std::unordered_map<std::int64_t, std::vector<File::Fetched>> held_;
  // The batch asked for ahead (under mark_, when held_ was last read): its
  // values and what was asked.
  std::vector<Value> asked_values_;
  std::unordered_set<std::int64_t> asked_set_;
  File::ManyAhead asked_;
  bool asking_ = false;
  std::vector<std::byte> unpacked_;
};

}  // namespace tv::data
