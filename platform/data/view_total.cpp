// A view's progress total: the rows it will hand out, counted, estimated
// from a sample, or carried by the walk's own statement.
#include <cstdint>

#include "platform/data/database.h"
#include "platform/data/switched_off.h"
#include "platform/data/view.h"
#include "platform/data/view_internal.h"

namespace tv::data {

std::int64_t View::ProgressTotal() {
  if (!open_ || failed_) return -1;
  const std::int64_t n = EstimatedTotal();
  // The walk is to read about as many rows (a server sends very many over a
  // session of their own); one counted as it reads knows it already.
  if (n >= 0 && !started_ && rows_read_ == 0) compiled_->primary_scan.ExpectRows(n);
  return n;
}

std::int64_t View::EstimatedTotal() {
  if (compiled_->sorted || SwitchedOff(Device::kTotals)) return Selected();
  std::int64_t narrow = -1;
  if (const std::int64_t n = SampledTotal(&narrow); n >= 0) return n;
  // A narrower range: its rows counted as the walk reads them, rather than
  // by a count reading the same rows before it. On the database file only
  // where the sample finds them few: its engine holds every row of a walk
  // that carries their number before it hands out the first (in a table of
  // its own, up to two megabytes of them in memory whatever the cache). A
  // range of very many rows there takes the sample's estimate, as a whole
  // period does: a count of its own would read the range before the walk
  // reads it again (a sixth of the sales report's run over ten years). A
  // server counts such a range on one session while the walk's rows come
  // over the other (Stmt::CountApart).
  const ScanSpec& count = compiled_->count;
  const File& pf = *members_[0]->file;
  const bool carried = pf.database()->IsServer() || narrow < kMostCarriedOnFile;
  if (!carried) return narrow;
  if (!count.low.empty() || !count.high.empty() || !count.bounds.empty())
    if (const std::int64_t n = TotalFromWalk(narrow); n >= 0) return n;
  return Selected();
}

std::int64_t View::SampledTotal(std::int64_t* narrow) {
  const ScanSpec& count = compiled_->count;
  File& pf = *members_[0]->file;
  const bool narrowed = !count.low.empty() || !count.high.empty() || !count.bounds.empty();
  // Conditions no index serves, over the whole table: estimated from a
  // sample, as their count would test every record.
  if (!count.where.empty() && !narrowed) return pf.EstimatedCount(count);
  // A range or bounds that take most of a large table (a whole period) are
  // estimated from the same sample: their count would read most of it.
  if (narrowed) return pf.WideRangeEstimate(count, narrow);
  return -1;
}

std::int64_t View::TotalFromWalk(std::int64_t expected) {
  Compiled& c = *compiled_;
  if (!c.walk || started_ || rows_read_ > 0) return -1;
  ScanSpec spec = *c.walk;
  spec.total = true;
  Scan scan = members_[0]->file->OpenScan(spec);
  // Of very many rows by the sample that found the range narrow (a share of
  // a very large table), the walk streams on a server as another would.
  scan.ExpectRows(expected);
  // Not to be had (the statement refused): the walk as it was opened, counted apart.
  if (!scan.status().ok()) return -1;
  const std::int64_t n = scan.Total();
  if (n < 0) return -1;
  c.primary_scan = std::move(scan);
  c.walk.reset();
  return n;
}

}  // namespace tv::data
