// The material requisition from its criteria window to a PDF written through
// the output selector, over 100,000 material lines of March 2025 (three in
// four on active jobs, the rest on a held job and filtered out), sorted by
// job with subtotals. Reports lines per second and the peak resident memory
// of the run, and reads them against the labour list (the run of
// bench/library/labour_bench.cpp) over as many labour records in the same
// process: `vs_labour_list` is the requisition's wall rate over the labour
// list's (above 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "bench/library/labour_yardstick.h"
#include "library/listings/stock/PrintRequisition_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// `rows` material lines in place of the demo's over the demo's jobs 998
// (active), 999 (held), 1003 (active, company 2) and 1010 (active), and as
// many labour records for the yardstick.
tv::bench::Rows MaterialLines(int rows) {
  return {[](tv::data::Database& db) { tv::dictionary::InstallStandardDesigns(db); },
          [rows](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            db.Exec("DELETE FROM ORDERITEMS");
            db.Exec("DELETE FROM LABOUR");
            auto& items = dict::Access::ORDERITEMS;
            items.Open();
            const std::int32_t jobs[] = {13001, 13002, 13006, 18001};
            const std::int32_t materials[] = {101, 102, 18001};
            const char* codes[] = {"SILK130", "UNC100", "MENUCARD"};
            for (int i = 0; i < rows; ++i) {
              items.Clear();
              const int m = i % 3;
              dict::ORDI.ItemID = i + 1;
              dict::ORDI.OrderItemID = tv::Decimal::FromInt(i + 1);
              dict::ORDI.OrderID = jobs[i % 4];
              dict::ORDI.Type = "M";
              dict::ORDI.MaterialID = materials[m];
              dict::ORDI.Code = codes[m];
              dict::ORDI.Category = m == 2 ? "Product" : "Paper";
              dict::ORDI.Supplier = "PAPERCO";
              dict::ORDI.SupplierID = 13001;
              dict::ORDI.Date = tv::DateFromYmd(2025, 3, 1 + i % 31);
              dict::ORDI.Quantity = tv::Decimal::Parse("250.5");
              items.Insert();
            }
            items.Close();
            tv::bench::InsertLabourRows(rows);
          }};
}

void BM_RequisitionToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources(
      {{"report$PrintRequisition_report", "library/resources/report$PrintRequisition_report.json"},
       {"P1$PROGRESSWINDOW", "library/resources/P1$PROGRESSWINDOW.json"},
       {"P1$REPORT", "library/resources/P1$REPORT.json"}});
  tv::bench::RunDatabase data("requisition_bench", MaterialLines(rows), "requisition.pdf");
  if (tv::bench::LabourListDesign(data) == 0) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  const tv::bench::RunClock clock = tv::bench::TimeListingToPdf(
      state, data, rows,
      "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\n"
      "press 15\nchoose SELECTDATE 2025-12-31\npick 22 3\npress \"&Print\"\n",
      [] { tv::lib::PrintRequisition(); }, "the requisition did not write its PDF");

  tv::bench::CompareWithLabourList(state, data, rows, clock.WallSeconds(), rows);
}

}  // namespace

BENCHMARK(BM_RequisitionToPdf)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
