#pragma once
// What the estimate analyses share (the win rate, the value added): one
// criteria window over the estimates of a date range narrowed by client,
// rep, estimator and job type; one set of orders and groups; each estimate
// read on the quantity its customer chose; and one group run whose rates
// the group footer and the total band show, each of its own figures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/listings/listing_frame.h"
#include "library/listings/sales/chosen_column.h"

namespace tv::lib::estimate_listings {

// Control numbers of the analyses' windows.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kEst,
  kEstLookup,
  kJobType,
  kJobTypeLookup,
  kOwnChoice,
  kSortList,
  kSubtotals,
  kStart = 30,
};

// The orders: by client, number (no groups), date, rep, account manager,
// estimator, job type, title, status and, with `result_date`, result date.
// `suffix` follows every caption but the account manager's (" order").
std::vector<SortRow> Sorts(const std::string& suffix, bool result_date);

// What every analysis's record step reads of the estimate (its chosen
// column of `chosen`, its number), then `own`: the analysis's own reads.
std::vector<std::string> Reads(const std::vector<std::string>& chosen, std::vector<std::string> own = {});

// The listing every analysis starts from: its frame, window, range, look-ups,
// sorts and the variables they share.
ListingSpec Spec(const std::string& procedure, const std::string& spreadsheet_stem,
                 std::array<std::uint8_t, 6> previewer_options, std::vector<SortRow> sorts);

}  // namespace tv::lib::estimate_listings

namespace tv::lib {

// An estimate analysis: each estimate on its chosen column, its figures
// added to the open group (which starts afresh where the group's field
// changes, while subtotals are on) and to the run, whose rates go to the
// window variables the footer and the total band print.
class EstimateListing : public ListingFrame {
 protected:
  EstimateListing(ListingSpec spec, std::size_t measures, std::vector<std::string> chosen_fields);

  void RunBegins() override;
  void RecordStep() final;

  // The figures one estimate adds, one per measure.
  virtual std::vector<Decimal> Figures() = 0;
  // The rates of a group's (`run` false) or the run's totals into the
  // variables the bands print.
  virtual void ShowRates(const GroupTotals& totals, bool run) = 0;

 private:
  ChosenColumn chosen_;
  GroupRun run_;
  bool subtotals_ = false, started_ = false;
  FieldRef group_field_;
  std::string previous_;
};

}  // namespace tv::lib
