// Counts of a file's rows: exact (Count, Records) and estimated from a
// sample of the table (EstimatedCount, WideRangeEstimate).
#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "platform/data/file.h"
#include "platform/data/file_internal.h"

namespace tv::data {

std::int64_t File::Count(const ScanSpec& range, Status* status) {
  Status st;
  std::int64_t n = 0;
  if (!db_) {
    st = Status::Of(Err::NotOpen, schema_->file);
  } else {
    std::string sql = fmt::format("SELECT count(*) FROM {}", Ident(schema_->table));
    std::vector<const Cell*> where_values;
    std::unique_ptr<Stmt> stmt;
    if (!ScanWhere(range.order, range, sql, where_values))
      st = Status::Of(Err::BadSchema, "a condition SQL cannot test");
    else
      stmt = db_->Prepare(sql, st);
    if (stmt) {
      BindScan(*stmt, range.order, range, where_values);
      if (stmt->Step(st))
        n = stmt->Int(0);
      else if (st.ok())
        st = Status::Of(Err::Driver, fmt::format("{}: no count", schema_->file));
    }
    st = In(*schema_, st);
  }
  if (status) *status = st;
  Done(st);
  return n;
}

bool File::Sample(std::string& from, std::string& share, int pages, int seed) const {
  const std::string t = Ident(schema_->table);
  if (db_->IsServer()) {
    // About `pages` pages (all of a smaller table), the share taken from the
    // table's size as the statement runs: no row is read beyond the sample.
    share = fmt::format(
        "LEAST(100, {}.0 / GREATEST(1, pg_relation_size('{}'::regclass) / "
        "current_setting('block_size')::bigint))::float8",
        pages * 100, t);
    from = fmt::format("{} TABLESAMPLE SYSTEM ({}) REPEATABLE ({})", t, share, seed);
    return true;
  }
  Status st;
  // Each by itself, which the table's own order answers at once (asked
  // together, they would be looked for in every row).
  auto span =
      db_->Prepare(fmt::format("SELECT (SELECT min(rowid) FROM {0}), (SELECT max(rowid) FROM {0})", t), st);
  if (!span || !span->Step(st)) return false;
  from = t;
  share = "100.0";
  if (span->Column(0).kind != ColumnKind::Int || span->Column(1).kind != ColumnKind::Int) return true;
  const std::int64_t first = span->Int(0), last = span->Int(1);
  // Runs of kRun neighbouring rows, spread evenly over the row numbers,
  // about kRuns of them: each run found by the table's own order.
  constexpr std::int64_t kRuns = 64, kRun = 16;
  if (last - first + 1 <= kRuns * kRun) return true;
  const std::int64_t step = (last - first + 1) / kRuns;
  const std::int64_t runs = (last - first) / step + 1;
  from = fmt::format(
      "(WITH RECURSIVE tv_runs(tv_first) AS (SELECT {0} UNION ALL SELECT tv_first + {1} FROM tv_runs WHERE "
      "tv_first + {1} <= {2}) SELECT tv_first FROM tv_runs) AS tv_runs CROSS JOIN {3} ON {3}.rowid >= "
      "tv_runs.tv_first AND {3}.rowid < tv_runs.tv_first + {4}",
      first, step, last, t, kRun);
  share = fmt::format("{:.9f}", std::min(100.0, 100.0 * static_cast<double>(runs * kRun) /
                                                    static_cast<double>(last - first + 1)));
  return true;
}

std::int64_t File::EstimatedCount(const ScanSpec& range) {
  std::string from, share;
  if (!db_ || !Sample(from, share, kSamplePages, 0)) return -1;
  // The sample's rows tested by the count's own conditions, scaled to the
  // whole.
  std::string sql = fmt::format("SELECT count(*), {} FROM {}", share, from);
  std::vector<const Cell*> where_values;
  if (!ScanWhere(range.order, range, sql, where_values)) return -1;
  Status st;
  std::unique_ptr<Stmt> stmt = db_->Prepare(sql, st);
  if (!stmt) return -1;
  BindScan(*stmt, range.order, range, where_values);
  if (!stmt->Step(st)) return -1;
  const double percent = stmt->Column(1).d;
  if (percent <= 0.0) return -1;
  return static_cast<std::int64_t>(static_cast<double>(stmt->Int(0)) * 100.0 / percent + 0.5);
}

std::int64_t File::WideRangeEstimate(const ScanSpec& range, std::int64_t* narrow) {
  if (!db_) return -1;
  std::string where;
  std::vector<const Cell*> where_values;
  if (!ScanWhere(range.order, range, where, where_values)) return -1;
  static constexpr std::string_view kWhere = " WHERE ";
  if (where.compare(0, kWhere.size(), kWhere) != 0) return -1;
  // The rows the range and bounds alone take (the part an index serves),
  // their parameters numbered as in the whole condition.
  const std::string ranged = RangeWhere(range.order, range);
  if (ranged.compare(0, kWhere.size(), kWhere) != 0) return -1;
  // On a server a quarter of the sample tells a narrow range (a month of
  // years) first; a range found wide has the rest of the sample read, the
  // two parts (of seeds of their own) taken together for its estimate.
  struct Part {
    int pages, seed;
  };
  static constexpr Part kServer[] = {{kSamplePages / 4, 0}, {kSamplePages - kSamplePages / 4, 1}};
  static constexpr Part kFile[] = {{kSamplePages, 0}};
  const std::span<const Part> parts =
      db_->IsServer() ? std::span<const Part>(kServer) : std::span<const Part>(kFile);
  std::int64_t taken = 0, in_range = 0, sampled = 0;
  double share_of = 0.0;
  for (const Part& part : parts) {
    std::string from, share;
    if (!Sample(from, share, part.pages, part.seed)) return -1;
    const std::string sql =
        fmt::format("SELECT count(*) FILTER (WHERE {}), count(*) FILTER (WHERE {}), count(*), {} FROM {}",
                    where.substr(kWhere.size()), ranged.substr(kWhere.size()), share, from);
    Status st;
    std::unique_ptr<Stmt> stmt = db_->Prepare(sql, st);
    if (!stmt) return -1;
    BindScan(*stmt, range.order, range, where_values);
    if (!stmt->Step(st)) return -1;
    // A part that reads the whole table counts it.
    if (stmt->Column(3).d >= 100.0) return stmt->Int(0);
    taken += stmt->Int(0);
    in_range += stmt->Int(1);
    sampled += stmt->Int(2);
    share_of += stmt->Column(3).d;
    // A range of less than an eighth of the rows: the walk's rows are few.
    if (share_of <= 0.0) return -1;
    if (in_range * 8 < sampled) {
      if (narrow) *narrow = static_cast<std::int64_t>(static_cast<double>(taken) * 100.0 / share_of + 0.5);
      return -1;
    }
  }
  return static_cast<std::int64_t>(static_cast<double>(taken) * 100.0 / share_of + 0.5);
}

std::int64_t File::Records(Status* status) {
  // The whole file is the range with no bounds.
  return Count(ScanSpec{}, status);
}

}  // namespace tv::data
