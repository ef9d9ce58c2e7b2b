// The estimate outcomes: the lost estimates dated in the range that belong
// to a client, narrowed by client, rep, estimator, job type and the result
// codes tagged in the result list, in one of nine orders, eight of them
// grouped. Each group's footer shows its count, its share of every estimate
// listed, the money sums and their profit rate; the run counts what it will
// list before it prints, so that the first group's share is already right.
#include "library/listings/sales/PrintOutcomes_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/listings/listing_rows.h"
#include "library/listings/sales/estimate_listings.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/shell/select_list.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_outcomes {

namespace dict = tv::dictionary;
using namespace estimate_listings;

// The result codes the user tags in the result list.
constexpr std::int32_t kResultSet = 9;
enum Control : int { kNoResult = kOwnChoice, kResultCodes = 25 };
enum Measure : std::size_t { kPrice, kProfit, kMeasures };

std::vector<SortRow> OutcomeSorts() {
  // Headed by the code and its description.
  std::vector<SortRow> rows = {
      ComposedSort("Result-code", "+UPPER(QTE:Result),+QTE:Number,+UPPER(QTE:Revision)", "QTE:Result",
                   "LOC:ResultLabel", {"QTE:Result", "RES:Description"})};
  // The estimate analyses' orders without the account manager and the
  // status (every estimate listed here is lost).
  for (SortRow& row : Sorts("", true))
    if (row.caption != "A/C Manager" && row.caption != "Status") rows.push_back(std::move(row));
  return rows;
}

// The record test's result code; the figures are column 1's as stored.
const DeclaredReads kReads{"PrintOutcomes", Reads({}, {"QTE:Result", "QTE:SellingPrice1", "QTE:Profit1"})};

ListingSpec OutcomesSpec() {
  ListingSpec l = Spec("PrintOutcomes", "Quote_outcomes", {18, 0, 1, 132, 128, 115}, OutcomeSorts());
  FrameSpec& s = l.frame;
  s.output.pdf_title = "Estimate outcomes";
  s.output.pdf_keywords = "Estimate outcomes";
  l.criteria->fixed_filter = "QTE:Status = 'Lost' AND QTE:ClientID <> 0";
  l.counting_pass = true;
  // The estimate's own result code, for its description.
  s.view.joins.push_back(ViewJoin{"RESULTS", "CodeKey", {"QTE:Result"}}.ToOne());
  l.composed.push_back({"LOC:ResultLabel", {"QTE:Result", "RES:Description"}});
  l.use_files.push_back("RESULTS");
  using V = ListingVariable;
  for (auto v : {V::Byte("LOC:NoResult", "0"), V::Text("LOC:ResultLabel", 101), V::Money("LOC:Proportion", 9),
                 V::Money("LOC:ProfitRate", 15), V::Money("LOC:TotalProfitRate", 15)})
    l.variables.push_back(std::move(v));
  l.frame.record_reads = kReads.Labels();
  return l;
}

class Outcomes final : public EstimateListing {
 public:
  Outcomes() : EstimateListing(OutcomesSpec(), kMeasures, {}) {}

 protected:
  int RecordTest() override {
    const std::string result(Clip(dict::QTE.Result.view()));
    if (result.empty()) return Local("LOC:NoResult").Get().ToLong() != 0 ? 0 : classlib::record::Filtered;
    if (dict::CNTTAG_PTRM(kResultSet) == 0) return 0;
    // A tagged code that is no longer on file selects nothing, and an
    // estimate whose code has no row is left out while codes are tagged.
    dict::RES.Code = result;
    if (dict::Access::RESULTS.TryFetch(dict::RES_CodeKey) != 0) return classlib::record::Filtered;
    return dict::GetTag_PtrM(kResultSet, dict::RES.ResultID) != 0 ? 0 : classlib::record::Filtered;
  }

  void CriteriaButton(int field) override {
    if (field != kResultCodes) return EstimateListing::CriteriaButton(field);
    Window().Update();
    dict::GlobalRequest = classlib::request::Select;
    shell::RunSelectList("VIEWRESULTS");
    dict::GlobalResponse = 0;
    Window().Reset();
  }

  std::vector<Decimal> Figures() override {
    return {Decimal(dict::QTE.SellingPrice1), Decimal(dict::QTE.Profit1)};
  }

  void ShowRates(const GroupTotals& t, bool run) override {
    if (run) {
      Local("LOC:TotalProfitRate").Set(Value(GroupRun::RateOf(t, kProfit, kPrice)));
      return;
    }
    Local("LOC:Proportion").Set(Value(Rate(Decimal::FromInt(t.count), Decimal::FromInt(Counted()))));
    Local("LOC:ProfitRate").Set(Value(GroupRun::RateOf(t, kProfit, kPrice)));
  }
};

}  // namespace print_outcomes

void PrintOutcomes() {
  {
    print_outcomes::Outcomes frame;
    frame.Run();
  }
  // A selection of result codes lasts for one call.
  tv::dictionary::NEWTAG_PTRM(print_outcomes::kResultSet);
}

namespace print_outcomes {
const ListingRows kRows{&OutcomesSpec};
const Registration kRegistration = Exported<&PrintOutcomes>("PrintOutcomes");
}  // namespace print_outcomes

}  // namespace tv::lib
