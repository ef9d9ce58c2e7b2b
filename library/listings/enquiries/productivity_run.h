#pragma once
// The running values of the shop-floor enquiries that group entries by
// department or by operator: direct, indirect and booked hours and the
// productivity (direct hours as a percentage of the hours), each held to
// two places. They restart whenever the department or operator changes, the
// closing group is folded into the run first, and the run's productivity is
// its total direct hours over its total hours, not an average of the
// groups' percentages. No hours give a productivity of 0.
#include <string>
#include <string_view>

#include "library/listings/listing_frame.h"

namespace tv::lib {

class ProductivityRun {
 public:
  enum Measure : std::size_t { kDirect, kIndirect, kHours };

  void Start() {
    run_.Start();
    key_.clear();
    started_ = false;
  }
  // One entry of the group `key`; answers true when it started a new group.
  bool Take(std::string_view key, const Decimal& direct, const Decimal& indirect, const Decimal& hours) {
    const bool fresh = !started_ || key != key_;
    if (fresh && started_) run_.Break();
    started_ = true;
    key_ = std::string(key);
    // The running values are held to two places, as the footer prints them:
    // a run of 1.333333 hours is 1.33, so 1.33 direct hours of it are 100%,
    // not the 99.75% that the places no footer shows would make of them.
    const auto& open = run_.Group().sums;
    run_.Add({Held(open[kDirect], direct), Held(open[kIndirect], indirect), Held(open[kHours], hours)});
    return fresh;
  }
  // The open group's running values.
  const Decimal& Direct() const { return run_.Group().sums[kDirect]; }
  const Decimal& Indirect() const { return run_.Group().sums[kIndirect]; }
  const Decimal& Hours() const { return run_.Group().sums[kHours]; }
  Decimal Productivity() const { return GroupRun::RateOf(run_.Group(), kDirect, kHours); }
  // The whole run so far.
  GroupTotals Total() const { return run_.Run(); }
  static Decimal ProductivityOf(const GroupTotals& t) { return GroupRun::RateOf(t, kDirect, kHours); }

 private:
  // What an entry adds to a running value held to two places.
  static Decimal Held(const Decimal& running, const Decimal& value) {
    return (running + value).Round(2) - running;
  }

  GroupRun run_{3};
  std::string key_;
  bool started_ = false;
};

}  // namespace tv::lib
