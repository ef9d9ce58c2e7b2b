// Demo rows for the sales recovery reports: jobs invoiced at the end of
// April 2025, ids from 14021, with their cost, sell and markup per recovery
// category; one without an actual cost and one invoiced in May, which the
// April reports leave out.
#include <string>
#include <string_view>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillSalesRecovery(Writer& w, const std::filesystem::path& /*folder*/) {
  struct Job {
    int id, month, day;
    const char* invoice;
    const char* actual;
    const char* price;
    const char* profit;
    const char* rate;
    // Sell and cost of material, studio, repro, print, finishing, sundry, outwork.
    const char* sells[7];
    const char* costs[7];
  };
  const Job jobs[] = {
      // The totals are the job's own: its actual cost is not the sum of the categories'.
      {14021,
       4,
       26,
       "9021",
       "575.00",
       "1000.00",
       "200.00",
       "20.00",
       {"100.00", "50.00", "0", "0", "200.00", "10.00", "300.00"},
       {"60.00", "80.00", "0", "25.00", "150.00", "5.00", "250.00"}},
      {14022,
       4,
       30,
       "9022",
       "400.00",
       "500.00",
       "100.00",
       "20.00",
       {"120.00", "0", "80.00", "300.00", "0", "0", "0"},
       {"100.00", "0", "60.00", "240.00", "0", "0", "0"}},
      {14023,
       4,
       28,
       "9023",
       "0",
       "300.00",
       "300.00",
       "100.00",
       {"300.00", "0", "0", "0", "0", "0", "0"},
       {"0", "0", "0", "0", "0", "0", "0"}},
      {14024,
       5,
       1,
       "9024",
       "90.00",
       "100.00",
       "10.00",
       "10.00",
       {"100.00", "0", "0", "0", "0", "0", "0"},
       {"90.00", "0", "0", "0", "0", "0", "0"}},
  };
  for (const auto& j : jobs) {
    // A category with a cost carries the markup its sell was priced at.
    auto markup = [&](int c) { return Dec(std::string_view(j.costs[c]) == "0" ? "0" : "20.00"); };
    if (!w.Row("ORDERS", {{"OrderID", j.id},
                          {"Number", j.id},
                          {"QuoteID", 14003},
                          {"Quote", 14003},
                          {"ClientID", 3},
                          {"CompanyNo", 1},
                          {"Code", "CAFE"},
                          {"Name", "Caf\xE9 Lumi\xE8re"},
                          {"Status", "Invoiced"},
                          {"Title", std::string("Recovered job ") + std::to_string(j.id)},
                          {"Rep", "JSR"},
                          {"JobType", "LEAFLET"},
                          {"JobTypeID", JobTypeId("LEAFLET")},
                          {"Spec", "A4 leaflet, 4/4 on 170gsm silk, folded to DL"},
                          {"InvoicedFlag", 1},
                          {"InvoiceNo", j.invoice},
                          {"InvoiceDate", Day(2025, j.month, j.day)},
                          {"ActualCost", Dec(j.actual)},
                          {"SellingPrice", Dec(j.price)},
                          {"Profit", Dec(j.profit)},
                          {"ProfitRate", Dec(j.rate)},
                          {"OverallMarkup", Dec("25.00")},
                          {"PaperSell", Dec(j.sells[0])},
                          {"PaperCost", Dec(j.costs[0])},
                          {"PaperMarkup", markup(0)},
                          {"StudioSell", Dec(j.sells[1])},
                          {"StudioCost", Dec(j.costs[1])},
                          {"StudioMarkup", markup(1)},
                          {"ReproSell", Dec(j.sells[2])},
                          {"ReproCost", Dec(j.costs[2])},
                          {"ReproMarkup", markup(2)},
                          {"PrintSell", Dec(j.sells[3])},
                          {"PrintCost", Dec(j.costs[3])},
                          {"PrintMarkup", markup(3)},
                          {"FinishSell", Dec(j.sells[4])},
                          {"FinishCost", Dec(j.costs[4])},
                          {"FinishMarkup", markup(4)},
                          {"SundrySell", Dec(j.sells[5])},
                          {"SundryCost", Dec(j.costs[5])},
                          {"SundryMarkup", markup(5)},
                          {"OutworkSell", Dec(j.sells[6])},
                          {"OutworkCost", Dec(j.costs[6])},
                          {"OutworkMarkup", markup(6)}}))
      return false;
  }
  return true;
}

}  // namespace tv::dictionary::demo
