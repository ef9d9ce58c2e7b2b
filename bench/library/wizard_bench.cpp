// The job-item wizard report from its entry to a PDF over 10,000 and 100,000
// job items: eight columns, grouped by the item's type with a count and totals
// (a group on the item's own field streams in the key's order; one on a
// joined field, such as the job number, is sorted in memory by the view). Reports
// records per second and the peak resident memory of the run, to be read
// against the labour list's benchmark (bench/library/labour_bench.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>

#include <cstdint>
#include <filesystem>

#include "bench/library/bench_run.h"
#include "library/wizards/PrintOrderitemWizard_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/decimal.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// `rows` job items over 1,000 jobs of company 1, in place of the demo's.
tv::bench::Rows JobItems(int rows) {
  return {nullptr, [rows](tv::data::Database& db) {
            db.Exec("DELETE FROM ORDERITEMS");
            db.Exec("DELETE FROM ORDERS");
            auto& jobs = dict::Access::ORDERS;
            auto& items = dict::Access::ORDERITEMS;
            jobs.Open();
            items.Open();
            const char* statuses[] = {"Active", "Held", "Complete", "Invoiced"};
            for (int j = 0; j < 1000; ++j) {
              jobs.Clear();
              dict::ORD.OrderID = j + 1;
              dict::ORD.Number = 20000 + j;
              dict::ORD.CompanyNo = 1;
              dict::ORD.ClientID = 1 + j % 4;
              dict::ORD.Title = "Job for the benchmark listing";
              dict::ORD.Status = statuses[j % 4];
              jobs.Insert();
            }
            for (int i = 0; i < rows; ++i) {
              items.Clear();
              dict::ORDI.OrderItemID = tv::Decimal::FromInt(i + 1);
              dict::ORDI.OrderID = 1 + i % 1000;
              dict::ORDI.ItemNo = static_cast<std::uint16_t>(i / 1000 + 1);
              dict::ORDI.Type = i % 2 ? "Labour" : "Material";
              dict::ORDI.Code = i % 2 ? "PRINT" : "SILK130";
              dict::ORDI.Description = "An item of the benchmark job";
              dict::ORDI.Quantity = tv::Decimal::FromInt(1 + i % 500);
              dict::ORDI.Cost = tv::Decimal::FromInt(10 + i % 90);
              items.Insert();
            }
          }};
}

void BM_JobItemWizardToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources({
      {"report$WizardFrame", "library/resources/report$WizardFrame.json"},
      {"WIZ_ORDERITEM_CONTROLS", "library/wizards/data/WIZ_ORDERITEM_CONTROLS.tsv"},
      {"WIZ_ORDERITEM_CATALOGUE", "library/wizards/data/WIZ_ORDERITEM_CATALOGUE.tsv"},
      {"WIZ_ORDERITEM_SORTS", "library/wizards/data/WIZ_ORDERITEM_SORTS.tsv"},
      {"WIZ_CATALOGUE_PARTS", "library/wizards/data/WIZ_CATALOGUE_PARTS.tsv"},
  });
  tv::bench::RunDatabase data("wizard_bench", JobItems(rows), "items.pdf");
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::bench::ResetPeak();
  for (auto _ : state) {
    auto script = tv::ui::Script::Parse(
        "choose URBROWSE \"columns ORD:NUMBER,ORD:STATUS,ORDI:TYPE,ORDI:CODE,ORDI:DESCRIPTION,ORD:TITLE,"
        "ORDI:QUANTITY,ORDI:COST; group ORDI:TYPE footer count; total ORDI:QUANTITY,ORDI:COST; "
        "grand count\"\n"
        "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n");
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope in(session);
    tv::lib::PrintOrderitemWizard();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.output)) {
      for (const auto& line : session.GetTranscript().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
      state.SkipWithError("the wizard did not write its PDF");
    }
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = tv::bench::PeakMiB();
}

}  // namespace

BENCHMARK(BM_JobItemWizardToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
