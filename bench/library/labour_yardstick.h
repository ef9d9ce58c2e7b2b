#pragma once
// The listings' yardstick: the labour list, run once to PDF over as many
// labour records as the listing under test prints lines, in the same
// database. A listing's benchmark reports its rows per second over the
// labour list's (`vs_labour_list`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::bench {

// The labour list's standard design in the run's database, or 0.
inline std::int32_t LabourListDesign(const RunDatabase& data) {
  if (!data.ok) return 0;
  auto type = tv::designer::FindType(*data.db, "Labour list");
  auto design = type ? tv::designer::FindDesignByName(*data.db, type->number, "Standard") : std::nullopt;
  return design ? design->number : 0;
}

// Runs the labour list once into the run's output file and sets
// `vs_labour_list`: `rows` lines per `wall_s` of the listing over the labour
// list's `labour_rows` records per second; given the listing's process CPU
// time `cpu_s`, `vs_labour_list_process` too, the same ratio by CPU time
// (the page and PDF threads count there, not in the wall time). Nothing is
// set when it fails.
inline void CompareWithLabourList(benchmark::State& state, const RunDatabase& data, double rows,
                                  double wall_s, double labour_rows, double cpu_s = 0) {
  namespace dict = tv::dictionary;
  const std::int32_t design = LabourListDesign(data);
  if (design == 0 || wall_s <= 0) return;
  std::filesystem::remove(data.output);
  tv::ui::Script labour;
  labour.Choose("SELECTDESIGN", std::to_string(design));
  labour.Choose("RPM_REPORTPREVIEW", "save PDF");
  labour.Choose("RPM_REPORTPREVIEW", "close");
  tv::ui::Session session(std::move(labour));
  tv::ui::Session::Scope scope(session);
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = RunClock::ProcessCpuSeconds();
  tv::lib::PrintLabour();
  const double labour_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double labour_cpu_s = RunClock::ProcessCpuSeconds() - cpu_start;
  if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.output) || labour_s <= 0) return;
  const double runs = static_cast<double>(state.iterations());
  state.counters["vs_labour_list"] = (rows * runs / wall_s) / (labour_rows / labour_s);
  if (cpu_s > 0 && labour_cpu_s > 0)
    state.counters["vs_labour_list_process"] = (rows * runs / cpu_s) / (labour_rows / labour_cpu_s);
}

}  // namespace tv::bench
