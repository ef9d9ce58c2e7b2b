// The press work-to list to a PDF written through the output selector, over
// active jobs with 100,000 sections on six presses (a press no machine has
// among them), by press, required date and section with each press's
// totals. Reports sections per second and the peak resident memory of the
// run; read against the labour list's benchmark and its ReportLab yardstick
// (bench/library/labour_reportlab.py) at the same number of rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/listings/works/PrintWorkToList_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/designer/runtime.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// 2,000 active jobs of company 1, each with `sections / 2000` sections.
tv::bench::Rows Sections(int sections) {
  return {nullptr, [sections](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            db.Exec("DELETE FROM LAYERS");
            db.Exec("DELETE FROM ORDERS");
            auto& jobs = dict::Access::ORDERS;
            auto& layers = dict::Access::LAYERS;
            jobs.Open();
            layers.Open();
            constexpr int kJobs = 2000;
            for (int j = 0; j < kJobs; ++j) {
              jobs.Clear();
              dict::ORD.OrderID = 50000 + j;
              dict::ORD.Number = 50000 + j;
              dict::ORD.CompanyNo = 1;
              dict::ORD.Active = 1;
              dict::ORD.Code = "ACME";
              dict::ORD.Title = "Benchmark job with a title long enough to wrap in its column of the list";
              dict::ORD.Status = "Active";
              dict::ORD.Quantity = "5,000";
              dict::ORD.DateIn = tv::DateFromYmd(2025, 4, 1 + j % 28);
              dict::ORD.Required = tv::DateFromYmd(2025, 5, 1 + j % 28);
              jobs.Insert();
            }
            const char* presses[] = {"SM52", "SM74", "DIGI", "GUIL", "XL106", ""};
            for (int i = 0; i < sections; ++i) {
              layers.Clear();
              dict::LYR.SectionID = 100000 + i;
              dict::LYR.LayerID = 100000 + i;
              dict::LYR.OrderID = 50000 + i % kJobs;
              dict::LYR.Sequence = static_cast<std::int16_t>(1 + i / kJobs);
              dict::LYR.Label = "Section";
              dict::LYR.Press = presses[i % 6];
              dict::LYR.PressTime = tv::Decimal::Parse("1.25");
              dict::LYR.Pages = 16;
              dict::LYR.Face = 4;
              dict::LYR.Reverse = 4;
              dict::LYR.Method = "S";
              dict::LYR.InkColoursFace = "CMYK";
              layers.Insert();
            }
          }};
}

void BM_WorkToListToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources(
      {{"report$PrintWorkToList_report", "library/resources/report$PrintWorkToList_report.json"}});
  tv::bench::RunDatabase data("work_to_list_bench", Sections(rows), "work_to_list.pdf");
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::bench::TimeListingToPdf(
      state, data, rows, "", [] { tv::lib::PrintWorkToList(); }, "the work-to list did not write its PDF");
}

}  // namespace

BENCHMARK(BM_WorkToListToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
