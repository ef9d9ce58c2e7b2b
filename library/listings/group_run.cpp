/*
 * Keeps two sets of totals, the open group's and the closed groups'. Add changes only the first,
 * Break moves it into the second, and Run adds both in a copy, so asking for the run's totals
 * never closes a group.
 */
#include "library/listings/group_run.h"

#include <utility>

namespace tv::lib {

// GroupRun

Decimal Rate(const Decimal& part, const Decimal& whole) {
  if (whole.IsZero()) return Decimal{};
  // One rounding, at the end: 2 of 3 gives 66.67.
  return (part * Decimal::FromInt(100) / whole).Round(2);
}

GroupRun::GroupRun(std::size_t measures) : measures_(measures) { Start(); }

void GroupRun::Start() {
  group_ = GroupTotals{0, std::vector<Decimal>(measures_)};
  run_ = group_;
}

void GroupRun::Add(std::span<const Decimal> values) {
  ++group_.count;
  // Values beyond the number of measures are ignored.
  for (std::size_t i = 0; i < measures_ && i < values.size(); ++i)
    group_.sums[i] = group_.sums[i] + values[i];
}

GroupTotals GroupRun::Break() {
  GroupTotals closing = group_;
  run_.count += closing.count;
  for (std::size_t i = 0; i < measures_; ++i) run_.sums[i] = run_.sums[i] + closing.sums[i];
  group_ = GroupTotals{0, std::vector<Decimal>(measures_)};
  return closing;
}

GroupTotals GroupRun::Run() const {
  GroupTotals t = run_;
  t.count += group_.count;
  for (std::size_t i = 0; i < measures_; ++i) t.sums[i] = t.sums[i] + group_.sums[i];
  return t;
}

Decimal GroupRun::RateOf(const GroupTotals& t, std::size_t part, std::size_t whole) {
  // An index outside the sums answers 0 instead of reading past them.
  if (part >= t.sums.size() || whole >= t.sums.size()) return Decimal{};
  return Rate(t.sums[part], t.sums[whole]);
}

}  // namespace tv::lib
