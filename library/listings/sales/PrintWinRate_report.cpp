// The win-rate analysis: estimates of type "Quote" dated in the range, in one
// of ten orders, nine of them grouped. A won estimate counts only with the
// job made from it (without one it is not listed); a pending or lost one is
// listed only without a revision letter. Each group's footer and the run's
// total band show the count, the won, pending and lost rates, the money
// columns' sums and the profit rate of those sums.
#include "library/listings/sales/PrintWinRate_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/listing_rows.h"
#include "library/listings/sales/estimate_listings.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"

namespace tv::lib {

WinRates WinRatesOf(std::int64_t estimates, std::int64_t won, std::int64_t pending, std::int64_t lost,
                    const Decimal& price, const Decimal& profit) {
  const Decimal all = Decimal::FromInt(estimates);
  return {Rate(Decimal::FromInt(won), all), Rate(Decimal::FromInt(pending), all),
          Rate(Decimal::FromInt(lost), all), Rate(profit, price)};
}

namespace print_win_rate {

namespace dict = tv::dictionary;
using namespace estimate_listings;

// Measures of the group run: won, pending, lost, price, profit.
enum Measure : std::size_t { kWon, kPending, kLost, kPrice, kProfit, kMeasures };

// The figures each estimate is read on its chosen quantity of; the record
// test's job and status.
const std::vector<std::string> kChosen = {"QTE:OverallCost", "QTE:Profit", "QTE:ProfitRate",
                                          "QTE:SellingPrice", "QTE:Quantity"};
const DeclaredReads kReads{"PrintWinRate", Reads(kChosen, {"QTE:OrderID", "QTE:QuoteID", "QTE:Status"})};

ListingSpec WinRateSpec() {
  ListingSpec l = Spec("PrintWinRate", "Winrate_analysis", {18, 0, 1, 132, 128, 115}, Sorts("", true));
  FrameSpec& s = l.frame;
  s.previewer.report_title = "PrintHitRate";
  s.output.pdf_title = "Estimate win-rate";
  s.output.pdf_keywords = "Estimate win-rate";
  l.criteria->fixed_filter = "QTE:QuoteType = 'Quote' AND QTE:Status <> 'Incomplete'";
  ListingFilter won;
  won.id = std::string(filter_id::k2StatusFilter);
  won.text = "QTE:Status = 'Won'";
  won.use = "LOC:WonOnly";
  won.when = "1";
  l.filters = {won};
  using V = ListingVariable;
  for (auto v : {V::Byte("LOC:WonOnly", "0"), V::Money("LOC:WinRate", 9), V::Money("LOC:PendingRate", 9),
                 V::Money("LOC:LostRate", 9), V::Money("LOC:ProfitRate", 15), V::Money("LOC:WinRateTotal", 9),
                 V::Money("LOC:PendingRateTotal", 9), V::Money("LOC:LostRateTotal", 9),
                 V::Money("LOC:TotalProfitRate", 15)})
    l.variables.push_back(std::move(v));
  l.frame.record_reads = kReads.Labels();
  return l;
}

class WinRate final : public EstimateListing {
 public:
  WinRate() : EstimateListing(WinRateSpec(), kMeasures, kChosen) {}

 protected:
  int RecordTest() override {
    // The job made from the estimate, unless it is in hand already.
    if (dict::QTE.OrderID == 0) {
      dict::Access::ORDERS.Clear();
    } else if (dict::ORD.OrderID != dict::QTE.OrderID) {
      dict::Access::ORDERS.Clear();
      dict::ORD.QuoteID = dict::QTE.QuoteID;
      if (dict::Access::ORDERS.TryFetch(dict::ORD_QuoteIDKey) != 0) dict::Access::ORDERS.Clear();
    }
    if (Upper(Clip(dict::QTE.Status.view())) == "WON")
      return dict::QTE.OrderID != 0 && dict::ORD.OrderID != 0 ? 0 : classlib::record::Filtered;
    return Clip(dict::QTE.Revision.view()).empty() ? 0 : classlib::record::Filtered;
  }

  std::vector<Decimal> Figures() override {
    const std::string status(Clip(dict::QTE.Status.view()));
    const bool no_revision = Clip(dict::QTE.Revision.view()).empty();
    const Decimal one = Decimal::FromInt(1), none{};
    return {status == "Won" && dict::ORD.QuoteID == dict::QTE.QuoteID ? one : none,
            status == "Pending" && no_revision ? one : none, status == "Lost" && no_revision ? one : none,
            Decimal(dict::QTE.SellingPrice1), Decimal(dict::QTE.Profit1)};
  }

  void ShowRates(const GroupTotals& t, bool run) override {
    auto n = [&](Measure m) { return t.sums[m].ToInt(); };
    const WinRates r = WinRatesOf(t.count, n(kWon), n(kPending), n(kLost), t.sums[kPrice], t.sums[kProfit]);
    Local(run ? "LOC:WinRateTotal" : "LOC:WinRate").Set(Value(r.won));
    Local(run ? "LOC:PendingRateTotal" : "LOC:PendingRate").Set(Value(r.pending));
    Local(run ? "LOC:LostRateTotal" : "LOC:LostRate").Set(Value(r.lost));
    Local(run ? "LOC:TotalProfitRate" : "LOC:ProfitRate").Set(Value(r.profit));
  }
};

}  // namespace print_win_rate

void PrintWinRate() {
  print_win_rate::WinRate frame;
  frame.Run();
}

namespace print_win_rate {
const ListingRows kRows{&WinRateSpec};
const Registration kRegistration = Exported<&PrintWinRate>("PrintWinRate");
}  // namespace print_win_rate

}  // namespace tv::lib
