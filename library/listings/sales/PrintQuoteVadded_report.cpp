// The estimate value-added report: estimates of type "Quote" dated in the
// range, of one status or all, in one of nine orders, eight of them grouped;
// each group's footer and the run's total band show the count, the money
// columns' sums and the value-added, contribution and profit rates of those
// sums over the price.
#include "library/listings/sales/PrintQuoteVadded_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/listing_rows.h"
#include "library/listings/sales/estimate_listings.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace print_quote_vadded {

namespace dict = tv::dictionary;
using namespace estimate_listings;

enum Measure : std::size_t { kPrice, kProfit, kVadded, kContrib, kMeasures };

// The figures each estimate is read on its chosen quantity of.
const std::vector<std::string> kChosen = {"QTE:OverallCost", "QTE:VaddedTotal",  "QTE:VaddedRate",
                                          "QTE:ContTotal",   "QTE:ContRate",     "QTE:Profit",
                                          "QTE:ProfitRate",  "QTE:SellingPrice", "QTE:Quantity"};
const DeclaredReads kReads{"PrintQuoteVadded", Reads(kChosen)};

ListingSpec VaddedSpec() {
  ListingSpec l = Spec("PrintQuoteVadded", "Quote_vadded", {18, 0, 1, 132, 128, 115}, Sorts(" order", false));
  FrameSpec& s = l.frame;
  s.output.pdf_title = "Value-added report";
  s.output.pdf_keywords = "Value-added report";
  ListingFilter status;
  status.id = std::string(filter_id::k6IfFilter);
  status.text = "QTE:Status = LOC:Status";
  status.use = "LOC:Status";
  status.unless = "All";
  l.filters = {status};
  l.choices = {{kOwnChoice, {"Pending", "Won", "Lost", "All"}}};
  using V = ListingVariable;
  for (auto v :
       {V::Text("LOC:Status", 21, "All"), V::Money("LOC:VaddedRate", 15), V::Money("LOC:ContribRate", 13),
        V::Money("LOC:ProfitRate", 15), V::Money("LOC:TotalVaddedRate", 15),
        V::Money("LOC:TotalContribRate", 13), V::Money("LOC:TotalProfitRate", 15)})
    l.variables.push_back(std::move(v));
  l.frame.record_reads = kReads.Labels();
  return l;
}

class QuoteVadded final : public EstimateListing {
 public:
  QuoteVadded() : EstimateListing(VaddedSpec(), kMeasures, kChosen) {}

 protected:
  std::vector<Decimal> Figures() override {
    return {Decimal(dict::QTE.SellingPrice1), Decimal(dict::QTE.Profit1), Decimal(dict::QTE.VaddedTotal1),
            Decimal(dict::QTE.ContTotal1)};
  }
  void ShowRates(const GroupTotals& t, bool run) override {
    Local(run ? "LOC:TotalVaddedRate" : "LOC:VaddedRate").Set(Value(GroupRun::RateOf(t, kVadded, kPrice)));
    Local(run ? "LOC:TotalContribRate" : "LOC:ContribRate").Set(Value(GroupRun::RateOf(t, kContrib, kPrice)));
    Local(run ? "LOC:TotalProfitRate" : "LOC:ProfitRate").Set(Value(GroupRun::RateOf(t, kProfit, kPrice)));
  }
};

}  // namespace print_quote_vadded

void PrintQuoteVadded() {
  print_quote_vadded::QuoteVadded frame;
  frame.Run();
}

namespace print_quote_vadded {
const ListingRows kRows{&VaddedSpec};
const Registration kRegistration = Exported<&PrintQuoteVadded>("PrintQuoteVadded");
}  // namespace print_quote_vadded

}  // namespace tv::lib
