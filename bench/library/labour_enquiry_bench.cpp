// The labour enquiry from its criteria window to a PDF written through the
// output selector, over 200,000 shop-floor entries (two in three labour
// entries of the current company, the rest filtered out), grouped by code
// with subtotals. Reports entries per second and the peak resident memory of
// the run, which must stay flat as the entries grow; read against the labour
// list's benchmark (bench/library/labour_bench.cpp) at the same number of
// records. `records_per_s` counts the main thread's CPU time only;
// `process_records_per_s` the whole process's (the page and PDF threads too)
// and `wall_records_per_s` the wall time: compare those.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/listings/enquiries/PrintLabourEnquiry_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/designer/runtime.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// `rows` labour entries of April 2025 in place of the demo's, two in three of company 1.
tv::bench::Rows ShopFloorEntries(int rows) {
  return {nullptr, [rows](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            db.Exec("DELETE FROM ENTRIES");
            auto& fm = dict::Access::ENTRIES;
            fm.Open();
            const char* codes[] = {"ART", "PROOF", "PLATE", "SM52", "SM74", "GUIL", "PACK", "LAM"};
            const std::int32_t labour[] = {1, 2, 3, 4, 5, 8, 11, 12};
            for (int i = 0; i < rows; ++i) {
              fm.Clear();
              const int k = i % 8;
              dict::ENT.EntryID = i + 1;
              dict::ENT.CompanyNo = static_cast<std::uint8_t>(i % 3 == 2 ? 2 : 1);
              dict::ENT.Type = "L";
              dict::ENT.Operator = i % 2 ? "OPR" : "EST";
              dict::ENT.LabourID = labour[k];
              dict::ENT.Code = codes[k];
              dict::ENT.Description = "Labour entry of the benchmark";
              dict::ENT.Method = i % 2 ? "VIZ" : "TS";
              dict::ENT.Order = 998 + i % 7;
              dict::ENT.OrderID = 13001 + i % 7;
              dict::ENT.DeptID = 1 + i % 6;
              const auto day = tv::DateFromYmd(2025, 4, 1 + i % 30);
              dict::ENT.Date = day;
              dict::ENT.StartDate = day;
              dict::ENT.EndDate = day;
              dict::ENT.Quantity = tv::Decimal::Parse("1.333333");
              dict::ENT.StandardQty = tv::Decimal::Parse("1.333333");
              dict::ENT.StandardRate = tv::Decimal::Parse("45.0000");
              dict::ENT.Cost = tv::Decimal::Parse("60.00");
              fm.Insert();
            }
          }};
}

void BM_LabourEnquiryToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources(
      {{"report$PrintLabourEnquiry_report", "library/resources/report$PrintLabourEnquiry_report.json"}});
  tv::bench::RunDatabase data("labour_enquiry_bench", ShopFloorEntries(rows), "labour_enquiry.pdf");
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::bench::TimeListingToPdf(
      state, data, rows, "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress Print\n",
      [] { tv::lib::PrintLabourEnquiry(); }, "the labour enquiry did not write its PDF");
}

}  // namespace

BENCHMARK(BM_LabourEnquiryToPdf)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
