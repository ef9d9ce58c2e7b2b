#pragma once
// The speed devices a run may be told to go without, for measuring what each
// buys: TOLVAN_OFF names them, comma-separated ("memo,copy"). None changes
// what a run prints; each one switched off takes the way a database file's
// run takes (no memo, no read ahead, one session). README.md's devices table
// gives each one's gain, measured with these.
#include <string_view>

namespace tv::data {

enum class Device {
  kRowCache,      // "row-cache": the file's rows kept decoded (row_cache.h)
  kMemo,          // "memo": the server's fetch memo (fetch_memo.h)
  kPrefetch,      // "prefetch": a window's fetches and walks asked at once (prefetch.cpp)
  kViewAhead,     // "view-ahead": a view's joins read in batches ahead (view_ahead.cpp)
  kCopy,          // "copy": a large walk copied over a second session (pg/copy_out.cpp)
  kAskAhead,      // "ask-ahead": the login's and the run's tables asked and planned ahead (pg/table.cpp)
  kRecordsAhead,  // "records-ahead": a one-to-many key's records for a batch of rows (records_ahead.h)
  kMadeAhead,     // "made-ahead": the database opened, or the server logged into, beside the start
                  // (made_ahead.h)
  kPushdown,      // "pushdown": a view's filters decided in its scan's SQL (view_filter.cpp)
  kTotals,        // "totals": a view's progress total estimated or carried by its walk (view_total.cpp)
  kKeptUpdates,   // "kept-updates": a transaction's updates kept to go in together (kept_updates.cpp)
  kManyInserts,   // "many-inserts": many rows inserted by one statement on a server (File::InsertMany)
  kWalkPlans,     // "walk-plans": a server's walk planned for every row it reads (pg/cursor.cpp,
                  // view_filter.cpp)
};

// Whether TOLVAN_OFF names `device`. Read once; a name it does not know is
// said once on standard error, with the names it knows.
bool SwitchedOff(Device device);

}  // namespace tv::data
