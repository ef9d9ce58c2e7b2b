// Demo rows for the delivery punctuality and purchase-order status reports:
// April 2025, ids from 15401. The listings' jobs (13001-13007), due in May,
// gain their delivery dates: delivered early, on the day, late, and not yet.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

bool DeliveredJobs(Writer& w) {
  struct Job {
    int id;
    int month, day;  // delivered; 0: not yet
  };
  // Due on 1, 3, 8, 15, 22, 10 and 28 May: 998 two days early, 999 on the
  // day, 1000 four days late, 1001 three weeks early, 1002 not delivered,
  // company 2's 1003 three days late and 1004 two days late.
  const Job jobs[] = {{13001, 4, 29}, {13002, 5, 3}, {13003, 5, 12}, {13004, 4, 24},
                      {13005, 0, 0},  {13006, 5, 13}, {13007, 5, 30}};
  for (const auto& j : jobs)
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{j.id}),
                  {{"Delivered", j.month ? Day(2025, j.month, j.day) : Value(std::int64_t{0})}}))
      return false;
  return true;
}

}  // namespace

bool FillPunctuality(Writer& w, const std::filesystem::path& /*folder*/) { return DeliveredJobs(w); }

}  // namespace tv::dictionary::demo
