#pragma once
// A listing's running counts and sums: the open group's and the run's, and
// the rates of their totals.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/core/decimal.h"

namespace tv::lib {

// Counts and sums of a run and of its open group, exact to the last digit.

struct GroupTotals {
  std::int64_t count = 0;
  std::vector<Decimal> sums;
};

// part / whole * 100, half away from zero to two places; 0 for a zero whole.
Decimal Rate(const Decimal& part, const Decimal& whole);

class GroupRun {
 public:
  explicit GroupRun(std::size_t measures = 1);

  // A new run: everything to zero.
  void Start();
  // One record into the open group: one value per measure (missing ones add 0).
  void Add(std::span<const Decimal> values);
  void Add(std::initializer_list<Decimal> values) {
    Add(std::span<const Decimal>(values.begin(), values.size()));
  }
  // A group change: the closing group is folded into the run first, then
  // handed back as what its footer shows; the next group starts at zero.
  GroupTotals Break();
  // The open group.
  const GroupTotals& Group() const { return group_; }
  // The run so far, the open group included.
  GroupTotals Run() const;
  // Rates of a group's or of the run's totals: sums[part] over sums[whole].
  static Decimal RateOf(const GroupTotals& t, std::size_t part, std::size_t whole);

 private:
  std::size_t measures_;
  GroupTotals group_, run_;
};

}  // namespace tv::lib
