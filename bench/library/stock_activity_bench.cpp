// The stock activity report from its criteria window to a PDF written
// through the output selector, over 200,000 stock lines of April 2025 (two
// in three of the current company, the rest filtered out) of sixty stocked
// materials from twenty suppliers, sorted by supplier with subtotals; and,
// in the same process, the labour list over as many labour records, the
// yardstick its rate is read against. Reports lines per second, their ratio
// to the labour list's (`vs_labour_list`, wall time and process CPU time)
// and the peak resident memory of the run, which must stay flat as the lines
// grow (20,000 against 200,000).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "bench/library/labour_yardstick.h"
#include "library/listings/stock/PrintStockActivity_report.h"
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

// Both reports' structures, registered at once: the registration takes
// only its first call's files.
void Resources() {
  tv::bench::RegisterSourceResources(
      {{"P1$PROGRESSWINDOW", "library/resources/P1$PROGRESSWINDOW.json"},
       {"P1$REPORT", "library/resources/P1$REPORT.json"},
       {"report$PrintStockActivity_report", "library/resources/report$PrintStockActivity_report.json"}});
}

// `rows` stock lines in place of the demo's, over twenty suppliers' sixty
// stocked materials, and as many labour records for the yardstick.
tv::bench::Rows StockLines(int rows) {
  return {[](tv::data::Database& db) { tv::dictionary::InstallStandardDesigns(db); },
          [rows](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            db.Exec("DELETE FROM STOCKACTIVITY");
            db.Exec("DELETE FROM LABOUR");
            auto& sup = dict::Access::SUPPLIER;
            sup.Open();
            for (int s = 0; s < 20; ++s) {
              sup.Clear();
              dict::SUP.SupplierID = 900001 + s;
              char code[16];
              std::snprintf(code, sizeof code, "BS%02d", s + 1);
              dict::SUP.Code = code;
              dict::SUP.Name = "Benchmark supplier";
              sup.Insert();
            }
            sup.Close();
            auto& mtl = dict::Access::MATERIAL;
            mtl.Open();
            for (int m = 0; m < 60; ++m) {
              mtl.Clear();
              dict::MTL.MaterialID = 900001 + m;
              dict::MTL.CompanyNo = 1;
              dict::MTL.Stock = 1;
              dict::MTL.StockType = "Material";
              char code[16];
              std::snprintf(code, sizeof code, "BM%03d", m + 1);
              dict::MTL.Code = code;
              dict::MTL.Description = "Benchmark stock item";
              dict::MTL.SupplierID = 900001 + m % 20;
              dict::MTL.OnHand = tv::Decimal::Parse("100");
              dict::MTL.BalanceCost = tv::Decimal::Parse("250.0000");
              mtl.Insert();
            }
            mtl.Close();
            auto& fm = dict::Access::STOCKACTIVITY;
            fm.Open();
            const char* types[] = {"SR", "SI", "SJ"};
            for (int i = 0; i < rows; ++i) {
              fm.Clear();
              const int m = i % 60;
              dict::STA.StockActivityID = i + 1;
              dict::STA.CompanyNo = static_cast<std::uint8_t>(i % 3 == 2 ? 2 : 1);
              dict::STA.MaterialID = 900001 + m;
              dict::STA.SupplierID = 900001 + m % 20;
              dict::STA.Date = tv::DateFromYmd(2025, 4, 1 + i % 30);
              dict::STA.Time = 100 * 3600 * 9 + i % 1000;
              dict::STA.Type = types[i % 3 == 2 ? 0 : i % 2];
              dict::STA.User = "JSR";
              dict::STA.Operator = "OPR";
              dict::STA.Reference = std::to_string(5000 + i % 100);
              dict::STA.ItemRef = "B900";
              dict::STA.Warehouse = "MAIN";
              dict::STA.Location = "SHELF-A";
              dict::STA.Description = "Stock line of the benchmark";
              dict::STA.InQty = tv::Decimal::Parse(i % 2 ? "0" : "12");
              dict::STA.OutQty = tv::Decimal::Parse(i % 2 ? "5" : "0");
              dict::STA.CostRate = tv::Decimal::Parse("2.5000");
              dict::STA.CostPer = tv::Decimal::Parse("1");
              dict::STA.Cost = tv::Decimal::Parse(i % 2 ? "12.50" : "30.00");
              fm.Insert();
            }
            fm.Close();
            tv::bench::InsertLabourRows(rows);
          }};
}

void BM_StockActivityToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Resources();
  tv::bench::RunDatabase data("stock_activity_bench", StockLines(rows), "stock_activity.pdf");
  if (tv::bench::LabourListDesign(data) == 0) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  // "Supplier" is the second sort; choosing it ticks the subtotals.
  const tv::bench::RunClock clock = tv::bench::TimeListingToPdf(
      state, data, rows,
      "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy 2\ncheck LOC:Subtotal\n"
      "press \"&Print\"\n",
      [] { tv::lib::PrintStockActivity(); }, "the stock activity report did not write its PDF");

  tv::bench::CompareWithLabourList(state, data, rows, clock.WallSeconds(), rows, clock.CpuSeconds());
}

}  // namespace

BENCHMARK(BM_StockActivityToPdf)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
