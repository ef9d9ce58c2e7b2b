// The job-item wizard report from its entry to a PDF over 10,000 and 100,000
// job items: eight columns, grouped by the item's type with a count and totals
// (a group on the item's own field streams in the key's order; one on a
// joined field, such as the job number, is sorted in memory by the view). Reports
// records per second and the peak resident memory of the run, to be read
// against the labour list's benchmark (bench/library/labour_bench.cpp). And
// the stock report over 50,000 materials, a keyword condition (the child
// query) against a condition the view decides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/wizards/PrintOrderitemWizard_report.h"
#include "library/wizards/PrintStockWizard_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/decimal.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}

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

// `rows` stock materials of company 1, in place of the demo's, each with one
// keyword of ten ("k0" ... "k9") and a description naming the same digit, so
// that a keyword condition and a description condition keep the same tenth.
tv::bench::Rows StockMaterials(int rows) {
  return {nullptr, [rows](tv::data::Database& db) {
            db.Exec("DELETE FROM KEYWORDLINKS");
            db.Exec("DELETE FROM OWNERS");
            db.Exec("DELETE FROM MATERIAL");
            auto& materials = dict::Access::MATERIAL;
            auto& keywords = dict::Access::KEYWORDLINKS;
            materials.Open();
            keywords.Open();
            for (int i = 0; i < rows; ++i) {
              materials.Clear();
              dict::MTL.MaterialID = i + 1;
              dict::MTL.CompanyNo = 1;
              dict::MTL.Stock = 1;
              dict::MTL.SupplierID = 73;
              dict::MTL.DeptID = 3;
              dict::MTL.Code = Numbered("BM", 100000 + i);
              dict::MTL.Description = Numbered("Benchmark ", i % 10);
              dict::MTL.OnHand = tv::Decimal::FromInt(i % 1000);
              dict::MTL.AverageCost = tv::Decimal::FromInt(1 + i % 9);
              materials.Insert();
              keywords.Clear();
              dict::WOR.KeywordLinkID = i + 1;
              dict::WOR.MaterialID = i + 1;
              dict::WOR.Keyword = Numbered("k", i % 10);
              keywords.Insert();
            }
          }};
}

// The stock report over 50,000 materials to PDF, once with a condition the
// view decides (the description) and once with one on the materials'
// keywords, which the child query asks of each material in turn. Both print
// the same 5,000 materials; the counters are materials read per second and
// the child query's rate as a share of the view's.
void BM_StockWizardChildQuery(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources({
      {"report$WizardFrame", "library/resources/report$WizardFrame.json"},
      {"WIZ_STOCK_CONTROLS", "library/wizards/data/WIZ_STOCK_CONTROLS.tsv"},
      {"WIZ_STOCK_CATALOGUE", "library/wizards/data/WIZ_STOCK_CATALOGUE.tsv"},
      {"WIZ_STOCK_SORTS", "library/wizards/data/WIZ_STOCK_SORTS.tsv"},
      {"WIZ_STOCK_QUERY", "library/wizards/data/WIZ_STOCK_QUERY.tsv"},
      {"WIZ_CATALOGUE_PARTS", "library/wizards/data/WIZ_CATALOGUE_PARTS.tsv"},
  });
  tv::bench::RunDatabase data("stock_wizard_bench", StockMaterials(rows), "stock.pdf");
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  auto run = [&](const char* condition) {
    std::error_code ec;
    std::filesystem::remove(data.output, ec);
    auto script = tv::ui::Script::Parse(
        std::string("choose URBROWSE \"columns MTL:CODE,MTL:DESCRIPTION,SUP:NAME,MTL:ONHAND,MTL:AVERAGECOST; "
                    "sort #1\"\nchoose TC_QWIZARD \"") +
        condition + "\"\nchoose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n");
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope in(session);
    const auto start = std::chrono::steady_clock::now();
    tv::lib::PrintStockWizard();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.output)) {
      for (const auto& line : session.GetTranscript().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
      state.SkipWithError("the wizard did not write its PDF");
    }
    return seconds;
  };
  double view_s = 0, child_s = 0;
  tv::bench::ResetPeak();
  for (auto _ : state) {
    view_s += run("MTL:Description = 'Benchmark 3'");
    child_s += run("WOR:Keyword = 'k3'");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["view_rows_per_s"] = rows * n / view_s;
  state.counters["child_rows_per_s"] = rows * n / child_s;
  state.counters["child_share"] = view_s / child_s;
  state.counters["peak_MiB"] = tv::bench::PeakMiB();
}

}  // namespace

BENCHMARK(BM_StockWizardChildQuery)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JobItemWizardToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
