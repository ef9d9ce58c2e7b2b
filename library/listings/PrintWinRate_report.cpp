// The win-rate analysis: estimates of type "Quote" dated in the range, in one
// of ten orders, nine of them grouped. A won estimate counts only with the
// job made from it (without one it is not listed); a pending or lost one is
// listed only without a revision letter. Each group's footer and the run's
// total band show the count, the won, pending and lost rates, the money
// columns' sums and the profit rate of those sums.
#include "library/listings/PrintWinRate_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/chosen_column.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"

namespace tv::lib {

// Works out which estimates belong in the analysis, totals them by group and over the run, and
// turns the totals into rates. The table functions feed one specification to the listing frame,
// whose overrides here do the rest. BuildReport clears the state of the previous run. For an
// estimate, RecordTest first brings its job into the ORD buffer and accepts or drops it;
// RecordStep then relies on that same buffer to decide whether it counts as won. Group and run
// rates pass through WinRatesOf, so both are reckoned alike.
WinRates WinRatesOf(std::int64_t estimates, std::int64_t won, std::int64_t pending, std::int64_t lost,
                    const Decimal& price, const Decimal& profit) {
  // Each of the three shares is taken of all estimates counted, not of won, pending and lost
  // together. With 10 estimates, 4 won, 3 pending and 2 lost, the shares are 4, 3 and 2 of 10, and
  // the tenth, of another status, shows only in the count.
  const Decimal all = Decimal::FromInt(estimates);
  return {Rate(Decimal::FromInt(won), all), Rate(Decimal::FromInt(pending), all), Rate(Decimal::FromInt(lost), all),
          Rate(profit, price)};
}

namespace print_win_rate {

namespace dict = tv::dictionary;

// Control numbers of the criteria window. Unvalued names count on from 10, so kWonOnly is 22 and
// kSubtotals 24; a name inserted in the middle would shift those after it away from their
// controls.
enum Feq : int {
  kStarting = 10, kStartingCalendar, kEnding, kEndingCalendar, kClient, kClientLookup, kRep, kRepLookup, kEst,
  kEstLookup, kJobType, kJobTypeLookup, kWonOnly, kSortList, kSubtotals, kStart = 30,
};

// Measures of the group run: won, pending, lost, price, profit.
enum Measure : std::size_t { kWon, kPending, kLost, kPrice, kProfit, kMeasures };

// The group field must also lead its order: were estimates sorted otherwise, one value could come
// back later and open a second group. The field shown may differ from the one compared, as clients
// group by code but are headed by name. Result-date sorts by date and time yet groups by the date
// alone, so two results of one day share a group.
std::vector<SortRow> Sorts() {
  return {
      SortRow{"Client", "+UPPER(QTE:Code),+QTE:Number", "QTE:Code", "QTE:Name"},
      SortRow{"Number", "+QTE:Number,+UPPER(QTE:Revision)", "", "", "", false},
      SortRow{"Date", "+QTE:Date,+QTE:Number,+UPPER(QTE:Revision)", "QTE:Date", "QTE:Date", "@D17"},
      SortRow{"Rep", "+UPPER(QTE:Rep),+QTE:Number,+UPPER(QTE:Revision)", "QTE:Rep", "QTE:Rep"},
      SortRow{"A/C Manager", "+UPPER(CLI:Manager),+QTE:Number,+UPPER(QTE:Revision)", "CLI:Manager", "CLI:Manager"},
      SortRow{"Estimator", "+UPPER(QTE:Estimator),+QTE:Number", "QTE:Estimator", "QTE:Estimator"},
      SortRow{"Job-type", "+UPPER(QTE:JobType),+QTE:Number", "QTE:JobType", "QTE:JobType"},
      SortRow{"Title", "+UPPER(QTE:Title),+QTE:Number", "QTE:Title", "QTE:Title"},
      SortRow{"Status", "+UPPER(QTE:Status),+QTE:Number,+UPPER(QTE:Revision)", "QTE:Status", "QTE:Status"},
      SortRow{"Result-date", "+QTE:ResultDate,+QTE:ResultTime,+QTE:Number,+UPPER(QTE:Revision)", "QTE:ResultDate",
              "QTE:ResultDate", "@D18"},
  };
}

// Sets the members by name, so those it does not mention keep their defaults.
ListingFilter Named(filter_id::Id id, const char* text, const char* use, const char* when = "") {
  ListingFilter f;
  f.id = std::string(id);
  f.text = text;
  f.use = use;
  f.when = when;
  return f;
}

ListingSpec WinRateSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryFrame("PrintWinRate", "QUOTES", "QTE", "Winrate_analysis", {18, 0, 1, 132, 128, 115});
  s.sort_key.clear();
  s.previewer.report_title = "PrintHitRate";
  s.output.pdf_title = "Estimate win-rate";
  s.output.pdf_author = "Tolvan";
  s.output.pdf_keywords = "Estimate win-rate";
  // The account manager is held on the client, so the "A/C Manager" order and its groups need this
  // join.
  s.view.joins = {{"CLIENT", "ClientIDKey", {"QTE:ClientID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "QTE:Date");
  // Applies whatever the user picks, beside the date range and the lookups.
  c.fixed_filter = "QTE:QuoteType = 'Quote' AND QTE:Status <> 'Incomplete'";
  // Typed codes are compared as the variables they are, never as filter text.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, std::string(filter_id::k2Clientfilter), "QTE:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", std::string(filter_id::k2RepFilter), "QTE:Rep = LOC:Rep"),
      UserLookup(2, kEst, kEstLookup, "LOC:Est", std::string(filter_id::k2EstFilter), "QTE:Estimator = LOC:Est"),
      {4, kJobType, kJobTypeLookup, "LOC:JobType", "SELECTJOBTYPE", "JOBTYPE", "JobTypeKey", "TYP:JobType",
       std::string(filter_id::k2JobTypeFilter), "QTE:JobType = LOC:JobType"},
  };
  s.criteria = std::move(c);
  // Narrows the listing to won estimates when the box holds 1. RecordTest still applies, so a won
  // estimate without its job stays out even then.
  l.filters = {Named(filter_id::k2StatusFilter, "QTE:Status = 'Won'", "LOC:WonOnly", "1")};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"JOBTYPE", "ORDERS"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),          V::Date("LOC:Ending"),
                 V::Text("LOC:Client", 11),        V::Text("LOC:Rep", 4),
                 V::Text("LOC:Est", 4),            V::Text("LOC:JobType", 21),
                 V::Byte("LOC:WonOnly", "0"),      V::Padded("LOC:SortBy", 21),
                 V::Byte("LOC:Subtotal", "1"),     V::Text("LOC:GroupHeader", 101),
                 V::Text("LOC:Number", 13),        V::Money("LOC:WinRate", 9),
                 V::Money("LOC:PendingRate", 9),   V::Money("LOC:LostRate", 9),
                 V::Money("LOC:ProfitRate", 15),   V::Money("LOC:WinRateTotal", 9),
                 V::Money("LOC:PendingRateTotal", 9), V::Money("LOC:LostRateTotal", 9),
                 V::Money("LOC:TotalProfitRate", 15), V::Date("LOC:PrintDate"),
                 V::Time("LOC:PrintTime")};
  return l;
}

class WinRate final : public ListingFrame {
 public:
  WinRate() : ListingFrame(WinRateSpec(), {}) {}

 protected:
  void BuildReport() override {
    run_.Start();
    // The chosen sort may be null, and the "Number" order has no group field; either one switches
    // subtotals off even when the box is ticked.
    const SortRow* sort = ChosenSort();
    subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0 && sort && !sort->group_field.empty();
    group_field_ = subtotals_ ? dict::FindFieldRef(sort->group_field) : FieldRef{};
    started_ = false;
    previous_.clear();
  }

  int RecordTest() override {
    // The job made from the estimate, unless it is in hand already.
    if (dict::QTE.OrderID == 0) {
      dict::Access::ORDERS.Clear();
    } else if (dict::ORD.OrderID != dict::QTE.OrderID) {
      // Clearing before the fetch, and again when it fails, keeps an earlier estimate's job from
      // being taken for this one's. The job is looked up by the estimate's QuoteID, while the
      // OrderID only tells whether a fetch is needed.
      dict::Access::ORDERS.Clear();
      dict::ORD.QuoteID = dict::QTE.QuoteID;
      if (dict::Access::ORDERS.TryFetch(dict::ORD_QuoteIDKey) != 0) dict::Access::ORDERS.Clear();
    }
    if (Upper(Clip(dict::QTE.Status.view())) == "WON")
      return dict::QTE.OrderID != 0 && dict::ORD.OrderID != 0 ? 0 : classlib::record::Filtered;
    return Clip(dict::QTE.Revision.view()).empty() ? 0 : classlib::record::Filtered;
  }

  void RecordStep() override {
    chosen_.Apply();
    Local("LOC:Number")
        .Set(Value(std::to_string(+dict::QTE.Number) + std::string(Clip(dict::QTE.Revision.view()))));
    const std::string status(Clip(dict::QTE.Status.view()));
    const bool no_revision = Clip(dict::QTE.Revision.view()).empty();
    const Decimal one = Decimal::FromInt(1), none{};
    // At most one of the three is 1, so their sums are counts. An estimate of any other status
    // adds nothing to them but is still added to the run.
    const Decimal won = status == "Won" && dict::ORD.QuoteID == dict::QTE.QuoteID ? one : none;
    const Decimal pending = status == "Pending" && no_revision ? one : none;
    const Decimal lost = status == "Lost" && no_revision ? one : none;
    // A new group starts at zero; the footer closing the old one has
    // printed by now, with the old group's figures.
    const std::string value = group_field_.valid() ? group_field_.Get().ToString() : std::string();
    // The break must come before Add, or the new group's first estimate would be wiped with the
    // old figures. For clients A, A, B it falls on the third estimate: the group then holds B
    // alone, the run all three. started_ keeps the first estimate from breaking against the empty
    // previous_.
    if (started_ && subtotals_ && value != previous_) run_.Break();
    // The values go in the order of Measure, by which Show picks them out again.
    run_.Add({won, pending, lost, Decimal(dict::QTE.SellingPrice1), Decimal(dict::QTE.Profit1)});
    ShowGroup();
    Show(run_.Run(), "LOC:WinRateTotal", "LOC:PendingRateTotal", "LOC:LostRateTotal", "LOC:TotalProfitRate");
    previous_ = value;
    started_ = true;
  }

 private:
  void ShowGroup() { Show(run_.Group(), "LOC:WinRate", "LOC:PendingRate", "LOC:LostRate", "LOC:ProfitRate"); }
  void Show(const GroupTotals& t, const char* won, const char* pending, const char* lost, const char* profit) {
    // Counts are sums of ones, so cutting the decimals loses nothing.
    auto n = [&](Measure m) { return t.sums[m].Truncate(0).ToInt(); };
    const WinRates r = WinRatesOf(t.count, n(kWon), n(kPending), n(kLost), t.sums[kPrice], t.sums[kProfit]);
    Local(won).Set(Value(r.won));
    Local(pending).Set(Value(r.pending));
    Local(lost).Set(Value(r.lost));
    Local(profit).Set(Value(r.profit));
  }

  // Applied at the head of RecordStep, before the price and profit are added to the sums.
  ChosenColumn chosen_{"QTE:JobIndex", {"QTE:OverallCost", "QTE:Profit", "QTE:ProfitRate", "QTE:SellingPrice",
                                        "QTE:Quantity"}};
  GroupRun run_{kMeasures};
  bool subtotals_ = false, started_ = false;
  FieldRef group_field_;
  std::string previous_;
};

}  // namespace print_win_rate

void PrintWinRate() {
  print_win_rate::WinRate frame;
  frame.Run();
}

namespace print_win_rate {
const Registration kRegistration = Exported<&PrintWinRate>("PrintWinRate");
}  // namespace print_win_rate

}  // namespace tv::lib
