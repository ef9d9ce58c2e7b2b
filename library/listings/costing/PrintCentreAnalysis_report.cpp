// The cost-centre analysis: the centres on the listing frame, and each
// centre's link walk, entry lines and subtotals printed by its record step.
#include "library/listings/costing/PrintCentreAnalysis_report.h"

#include <set>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_centre_analysis {

namespace dict = tv::dictionary;

// Prints each cost centre as a block of its own: a header, its entry lines, subtotals by code and
// a centre subtotal. CentreSpec tells the frame which centres to read; PrintRecordBands then
// fetches the entries of the current centre within the dates, loads them one by one into the
// shared ENT buffer and adds them to two Sums, one for the centre and one for the current code.
// Figures reach the bands through LOC: variables, so they must be set before the band that shows
// them is printed. The run's totals grow after each centre's subtotal.
enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kSummary,
  kSubtotalCode,
  kList,
  kStart = 30,
};
// Band numbers handed to PrintBand, counting on from 10 to 13.
enum Band : int { kCentreHeader = 10, kDetail, kCodeSubtotal, kCentreSubtotal };

// The centre's fields that are declared as read; PrintRecordBands takes CentreID and Budget
// straight from the record. The labels go to the frame through record_reads.
const DeclaredReads kReads{"PrintCentreAnalysis",
                           {"CTR:CentreID", "CTR:Budget", "CTR:Code", "CTR:Description"}};

ListingSpec CentreSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintCentreAnalysis", "CENTRE", "CTR", "Centre_analysis_report",
                                           {18, 0, 25, 132, 128, 115});
  s.sort_key = "CodeKey";
  CriteriaSpec c;
  c.start_button = kStart;
  c.total_band = 50;
  // The range selects entries, not centres: no range filter on the centres.
  c.calendars = {{kStartingCalendar, kStarting, "LOC:Starting"}, {kEndingCalendar, kEnding, "LOC:Ending"}};
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  l.criteria = std::move(c);
  // The list offers the company's centres only, as the run reads them.
  l.tag_list = TagListSpec{kList,
                           "CENTRE",
                           "CodeKey",
                           "CTR:CentreID",
                           {"CTR:Code", "CTR:Description", "CTR:Budget", "CTR:RunQuantity", "CTR:Type"},
                           tagset::kCostCentres,
                           "CTR:CompanyNo = 0 OR CTR:CompanyNo = GLO:CompanyNo",
                           true};
  // The run tests centres against the same tag set that the window's list marks.
  l.tag_tests = {{tagset::kCostCentres, "CTR:CentreID", 0, "", false, ""}};
  l.relate_files = {"CENTRE", "USERALIAS"};
  l.use_files = {"CENTRELINKS", "ENTRIES", "LABOUR", "MACHINE", "MATERIAL", "OUTWORK", "DEPT"};
  using V = ListingVariable;
  // The summary box is the window's own, outside the criteria's sorting: the
  // listing declares its variable.
  l.variables = {V::Date("LOC:Starting"),     V::Date("LOC:Ending"),
                 V::Byte("LOC:Summary", "0"), V::Byte("LOC:SubtotalCode", "1"),
                 V::Text("LOC:LastCode", 21), V::Text("LOC:LastDescription", 41)};
  // Show and Add put "LOC:" before the names they are given, so a figure set there needs its name
  // in this list.
  for (const char* name : {"Direct",
                           "Indirect",
                           "Quantity",
                           "StandardQty",
                           "OvertimeQty",
                           "RunQuantity",
                           "Cost",
                           "Productivity",
                           "Variance",
                           "VarianceRate",
                           "CodeStandardQty",
                           "CodeOvertimeQty",
                           "CodeRunQuantity",
                           "CodeCost",
                           "CodeStandardAvg",
                           "CodeOvertimeAvg",
                           "CodeCostAvg",
                           "TotalQuantity",
                           "TotalStandardQty",
                           "TotalOvertimeQty",
                           "TotalRunQuantity",
                           "TotalCost",
                           "TotalBudget",
                           "TotalDirect",
                           "TotalIndirect",
                           "TotalVariance",
                           "TotalProductivity",
                           "TotalVarianceRate"})
    l.variables.push_back(V::Money(std::string("LOC:") + name, 15));
  s.record_reads = kReads.Labels();
  return l;
}

// What a centre's or a code's lines add up.
struct Sums {
  Decimal direct, indirect, quantity, standard, overtime, run, cost;
  // Standard and overtime have line counts of their own, because their averages leave out lines
  // where the quantity is zero.
  std::int64_t lines = 0, standard_lines = 0, overtime_lines = 0;
  void Add() {
    direct = direct + Decimal(dict::ENT.Direct.get());
    indirect = indirect + Decimal(dict::ENT.Indirect.get());
    quantity = quantity + Decimal(dict::ENT.Quantity.get());
    standard = standard + Decimal(dict::ENT.StandardQty.get());
    overtime = overtime + Decimal(dict::ENT.OvertimeQty.get());
    run = run + Decimal(dict::ENT.RunQuantity.get());
    cost = cost + Decimal(dict::ENT.Cost.get());
    ++lines;
    // Standard quantities of 8, 0 and 4 make three lines but two standard lines, so the average is
    // 12 / 2 = 6, not 4.
    if (!Decimal(dict::ENT.StandardQty.get()).IsZero()) ++standard_lines;
    if (!Decimal(dict::ENT.OvertimeQty.get()).IsZero()) ++overtime_lines;
  }
};

// A count of zero gives zero instead of a division; otherwise the result is rounded to two places,
// so 10 over 3 gives 3.33.
Decimal Average(const Decimal& sum, std::int64_t count) {
  return count == 0 ? Decimal{} : (sum / Decimal::FromInt(count)).Round(2);
}

class CentreAnalysis final : public ListingFrame {
 public:
  CentreAnalysis() : ListingFrame(CentreSpec(), {}) {}

 protected:
  // The centre's lines and subtotals; a centre whose links reach no entry
  // prints nothing and adds nothing to the run.
  void PrintRecordBands() override {
    // The entries as the walk read them: none is read twice.
    records_.clear();
    costing::CentreEntries(dict::CTR.CentreID,
                           static_cast<std::int32_t>(Local("LOC:Starting").Get().ToLong()),
                           static_cast<std::int32_t>(Local("LOC:Ending").Get().ToLong()), &records_);
    // Leaving before the header also keeps this centre's budget out of the run's budget and
    // variance.
    if (records_.empty()) return;
    const bool summary = Local("LOC:Summary").Get().ToLong() != 0;
    const bool by_code = Local("LOC:SubtotalCode").Get().ToLong() != 0;
    const Decimal budget = dict::CTR.Budget.get();
    PrintBand(kCentreHeader);
    Sums centre, code;
    std::string last_code;
    bool first = true;
    for (const auto& record : records_) {
      // Sums::Add reads the ENT buffer, not the loop's record, so the entry has to be loaded
      // before anything else is done with it.
      dict::ENT = record;
      const std::string entry_code(Clip(dict::ENT.Code.view()));
      // Closes the old code before the new entry is added and while LOC:LastCode still holds the
      // old code. With codes A, A, B the subtotal for A prints at the third entry with two lines.
      // Only neighbours are compared, so a code that came back later would get a second subtotal.
      if (by_code && !first && entry_code != last_code) {
        CodeSubtotal(code);
        code = {};
      }
      // The test for the first entry matters when its code is empty: it equals the empty
      // last_code, and the previous centre's code would otherwise stay in place.
      if (first || entry_code != last_code) {
        Local("LOC:LastCode").Set(Value(entry_code));
        Local("LOC:LastDescription")
            .Set(Value(std::string(Clip(dict::ENT.Description.view())).substr(0, 40)));
      }
      first = false;
      last_code = entry_code;
      centre.Add();
      code.Add();
      // A summary leaves out the detail lines only; the entries are added up all the same.
      if (!summary) PrintBand(kDetail);
    }
    // No change of code follows the last entry, so its subtotal is printed here.
    if (by_code) CodeSubtotal(code);
    // The centre's figures, and its rates as rates of its totals.
    const Decimal variance = centre.direct - budget;
    Show("Direct", centre.direct);
    Show("Indirect", centre.indirect);
    Show("StandardQty", centre.standard);
    Show("OvertimeQty", centre.overtime);
    // The quantity shown is standard plus overtime, whereas productivity is measured against the
    // entries' own Quantity.
    Show("Quantity", centre.standard + centre.overtime);
    Show("RunQuantity", centre.run);
    Show("Cost", centre.cost);
    Show("Productivity", Rate(centre.direct, centre.quantity));
    Show("Variance", variance);
    Show("VarianceRate", Rate(variance, budget));
    PrintBand(kCentreSubtotal);
    run_direct_ = run_direct_ + centre.direct;
    run_entry_quantity_ = run_entry_quantity_ + centre.quantity;
    run_budget_ = run_budget_ + budget;
    Add("TotalDirect", centre.direct);
    Add("TotalIndirect", centre.indirect);
    Add("TotalStandardQty", centre.standard);
    Add("TotalOvertimeQty", centre.overtime);
    Add("TotalQuantity", centre.standard + centre.overtime);
    Add("TotalRunQuantity", centre.run);
    Add("TotalCost", centre.cost);
    Add("TotalBudget", budget);
    Add("TotalVariance", variance);
    // Worked out afresh from the running sums after each centre, not averaged over the centres.
    // Budgets of 1000 and 1000 with direct figures of 1200 and 300 give a variance of -500 over
    // 2000.
    Show("TotalProductivity", Rate(run_direct_, run_entry_quantity_));
    Show("TotalVarianceRate", Rate(run_direct_ - run_budget_, run_budget_));
  }

 private:
  void Show(const char* name, const Decimal& value) { Local(std::string("LOC:") + name).Set(Value(value)); }
  // Adds to what the variable already holds, so a total builds up from centre to centre.
  void Add(const char* name, const Decimal& value) {
    FieldRef f = Local(std::string("LOC:") + name);
    f.Set(Value(f.Get().ToDecimal() + value));
  }
  // The cost average divides by every line of the code, unlike the two quantity averages.
  void CodeSubtotal(const Sums& code) {
    if (code.lines == 0) return;
    Show("CodeStandardQty", code.standard);
    Show("CodeOvertimeQty", code.overtime);
    Show("CodeRunQuantity", code.run);
    Show("CodeCost", code.cost);
    Show("CodeStandardAvg", Average(code.standard, code.standard_lines));
    Show("CodeOvertimeAvg", Average(code.overtime, code.overtime_lines));
    Show("CodeCostAvg", Average(code.cost, code.lines));
    PrintBand(kCodeSubtotal);
  }

  // Kept beside the LOC: totals for the run's rates; the entry quantity has no such total, since
  // TotalQuantity holds standard plus overtime.
  Decimal run_direct_, run_entry_quantity_, run_budget_;
  std::vector<dict::ENTRIES_Record> records_;  // one centre's at a time
};

}  // namespace print_centre_analysis

void PrintCentreAnalysis() {
  // A new frame for each call starts these running sums from nothing.
  print_centre_analysis::CentreAnalysis frame;
  frame.Run();
}

namespace print_centre_analysis {
const ListingRows kRows{&CentreSpec};
const Registration kRegistration = Exported<&PrintCentreAnalysis>("PrintCentreAnalysis");
}  // namespace print_centre_analysis

}  // namespace tv::lib
