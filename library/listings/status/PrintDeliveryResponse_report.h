#pragma once
// The delivery punctuality report: the jobs delivered in a range, each rated
// early, on time or late against its required date with the difference in
// days, counted and averaged per group and for the run. The window's answer
// (1 completed, 2 cancelled or nothing printed) is left in GlobalResponse.
#include <cstdint>
#include <optional>
#include <string>

namespace tv::lib {

void PrintDeliveryResponse();

namespace print_delivery_response {

// A job's delivery against its required date (day numbers, 0 for none).
// A job missing either date has nothing to be rated against: no rating.
enum class Punctuality { Early, OnTime, Late };
struct Rating {
  Punctuality punctuality = Punctuality::OnTime;
  std::int32_t days = 0;  // the difference, whichever way
};
std::optional<Rating> Rate(std::int32_t required, std::int32_t delivered);

// The counts of one group or of the run, and their whole-day averages.
struct Tally {
  std::int64_t early = 0, early_days = 0, on_time = 0, late = 0, late_days = 0;
  void Add(const Rating& r);
  // Days over count, to the nearest whole day; 0 without any.
  std::int64_t EarlyAverage() const;
  std::int64_t LateAverage() const;
};

// The query fields the wizard offers: the job, its client and its job type.
std::string ResponseQueryDefinitions();

}  // namespace print_delivery_response
}  // namespace tv::lib
