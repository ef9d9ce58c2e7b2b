// A result of the server's, and the rows the process's results hold.
#include <libpq-fe.h>

#include <atomic>

#include "platform/data/pg/connection.h"
#include "platform/data/pg/connection_internal.h"

namespace tv::data::pg {

namespace {

// The rows the process's results hold now, and the most they held at once.
std::atomic<std::int64_t> rows_held{0}, peak_rows_held{0};
// Adds a result's rows with sign 1 and takes them off with -1. It reads the result, so it must run
// before PQclear.
void Held(pg_result* r, int sign) {
  if (!r) return;
  const std::int64_t now = rows_held += sign * static_cast<std::int64_t>(PQntuples(r));
  std::int64_t peak = peak_rows_held.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a peak as
  // high.
  while (now > peak && !peak_rows_held.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

std::int64_t Result::RowsHeld() { return rows_held.load(); }
std::int64_t Result::PeakRowsHeld() { return peak_rows_held.load(); }
// The peak restarts from the rows still held, not from zero.
void Result::ResetPeakRowsHeld() { peak_rows_held = rows_held.load(); }

Result::Result(pg_result* r) : r_(r) {
  Held(r, 1);
  Received& c = Counted();
  if (!c.on || !r) return;
  const int rows = PQntuples(r), cols = PQnfields(r);
  std::int64_t bytes = 0;
  for (int i = 0; i < rows; ++i) {
    // A row of two values, 3 and 5 bytes long, counts 7 + 8 + 8 = 23.
    bytes += 7 + 4 * static_cast<std::int64_t>(cols);
    for (int k = 0; k < cols; ++k) bytes += PQgetlength(r, i, k);
  }
  c.rows += rows;
  c.bytes += bytes;
}

// The rows taken over stay counted once, as they only change owner.
Result& Result::operator=(Result&& o) noexcept {
  if (this != &o) {
    if (r_) {
      Held(r_, -1);
      PQclear(r_);
    }
    r_ = o.r_;
    o.r_ = nullptr;
  }
  return *this;
}
Result::~Result() {
  if (!r_) return;
  Held(r_, -1);
  PQclear(r_);
}
int Result::Rows() const { return r_ ? PQntuples(r_) : 0; }
int Result::Columns() const { return r_ ? PQnfields(r_) : 0; }
bool Result::IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
// The view points into the result and ends with it. A null reads as empty text, so only IsNull
// tells the two apart.
std::string_view Result::Text(int row, int col) const {
  return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
}

}  // namespace tv::data::pg
