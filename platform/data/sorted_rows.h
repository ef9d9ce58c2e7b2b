#pragma once
// Rows sorted within a fixed memory budget, as a view sorts the rows of an
// order its scan cannot give: each row a key, compared by the caller's
// function, and a payload of bytes that goes with it (what finds the row's
// records again).
//
// Rows are held in memory while they fit the budget. Past it the held rows
// are sorted and written to a temporary file as one sorted run, and the runs
// are merged as the rows are handed out (sixteen at a time; more runs are
// first merged into longer ones), so a sort of ten years' rows holds no more
// than a sort of one. The order is stable either way: rows whose keys compare
// equal come out in the order they were added, and the same rows come out in
// the same order whether runs were written or not.
//
// The temporary file is made in the temporary folder (TMPDIR) and removed
// from it at once: nothing is left behind, however the run ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace tv::data {

class SortedRows {
 public:
  // <0, 0, >0 as the first key sorts before, with or after the second.
  using Compare = std::function<int(const std::vector<Value>&, const std::vector<Value>&)>;
  static constexpr std::size_t kDefaultBudget = std::size_t{1} << 20;

  explicit SortedRows(Compare compare, std::size_t budget = kDefaultBudget);
  ~SortedRows();
  SortedRows(const SortedRows&) = delete;
  SortedRows& operator=(const SortedRows&) = delete;

  // A row. False when a run cannot be written (error() says why).
  bool Add(std::vector<Value> key, std::string_view payload);
  // No more rows: the last held rows are sorted. False on a failure.
  bool Finish();
  // The next row's payload, in order. False at the end and on a failure
  // (error() then says why).
  bool Next(std::string& payload);

  std::int64_t Rows() const { return rows_; }
  // Sorted runs written to the temporary file (0: the rows stayed in memory).
  int RunsWritten() const { return runs_written_; }
  const std::string& Error() const { return error_; }

 private:
  struct Held {
    std::vector<Value> key;
    std::string payload;
  };
  struct Run {
    std::int64_t offset = 0, bytes = 0;
  };
  class Spill;
  class Reader;
  class Merge;

  void SortHeld();
  // The held rows, sorted, as a run of the temporary file.
  bool WriteRun();
  bool Fail(std::string why);

  Compare compare_;
  std::size_t budget_;
  std::vector<Held> held_;
  std::vector<std::uint32_t> order_;  // the held rows' sorted sequence
  std::size_t held_bytes_ = 0;
  std::size_t replay_ = 0;
  std::int64_t rows_ = 0;
  int runs_written_ = 0;
  bool finished_ = false;
  std::unique_ptr<Spill> spill_;
  std::vector<Run> runs_;
  std::unique_ptr<Merge> merge_;  // the last merge, as the rows are handed out
  std::string error_;
};

// Values as bytes and back, exactly (a number's type kept, a real's bits, a
// decimal's places): a run on disk compares as the values it was made of.
void EncodeValues(const std::vector<Value>& values, std::string& out);
// Takes the values from the front of `in`. False on bytes not so written.
bool DecodeValues(std::string_view& in, std::vector<Value>& out);

}  // namespace tv::data
