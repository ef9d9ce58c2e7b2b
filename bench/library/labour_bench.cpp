// The labour list from its entry to a PDF written through the output
// selector, over 10,000, 100,000 and 200,000 labour records (and 1,000,000
// with --long). Reports records per second and the peak resident memory of
// the run: the peak must stay flat as the rows grow, since rows stream from
// the database in order, pages go to disk as they finish and the PDF writer
// streams. The rate grows with the records (the run's fixed cost spreads
// thinner), so the labour enquiry's 200,000 entries are read against the
// 200,000 run. `records_per_s` counts the main thread's CPU time only;
// `process_records_per_s` the whole process's (the page and PDF threads too)
// and `wall_records_per_s` the wall time.
//
// What is measured is the run alone (bench/library/bench_run.h). Two-thirds
// of the records belong to the current company and print; the others are
// read and filtered out.
//
// The yardstick: the same listing drawn with ReportLab (Debian's
// python3-reportlab) from the same database, bench/library/labour_yardstick.py,
// run as a whole process right after the run. The `vs_yardstick` counter is
// our run's time over the yardstick's (below 1: faster); it is left out when
// /usr/bin/python3 or ReportLab is missing.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// Seconds the yardstick takes over the database, as a process of its own;
// negative when it cannot run here.
double YardstickSeconds(const std::filesystem::path& dir) {
  std::string script = std::string(TOLVAN_SOURCE_DIR) + "/bench/library/labour_yardstick.py";
  std::string db = (dir / "tolvan.db").string(), out = (dir / "yardstick.pdf").string();
  const char* python = "/usr/bin/python3";
  if (::access(python, X_OK) != 0) return -1;
  std::vector<char*> argv{const_cast<char*>(python), script.data(), db.data(), out.data(), nullptr};
  std::fflush(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawn(&pid, python, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::filesystem::remove(out);
  return took.count();
}

void BM_LabourListToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  tv::bench::RegisterSourceResources({{"P1$PROGRESSWINDOW", "library/resources/P1$PROGRESSWINDOW.json"},
                                      {"P1$REPORT", "library/resources/P1$REPORT.json"}});
  tv::bench::RunDatabase data("labour_bench", tv::bench::LabourItems(rows), "labour.pdf");
  auto type = data.ok ? tv::designer::FindType(*data.db, "Labour list") : std::nullopt;
  auto design = type ? tv::designer::FindDesignByName(*data.db, type->number, "Standard") : std::nullopt;
  if (!design) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::bench::ResetPeak();
  double ours = 0;
  tv::bench::RunClock clock;
  for (auto _ : state) {
    clock.Start();
    auto start = std::chrono::steady_clock::now();
    tv::ui::Script script;
    script.Choose("SELECTDESIGN", std::to_string(design->number));
    script.Choose("RPM_REPORTPREVIEW", "save PDF");
    script.Choose("RPM_REPORTPREVIEW", "close");
    tv::ui::Session session(std::move(script));
    tv::ui::Session::Scope scope(session);
    tv::lib::PrintLabour();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.output))
      state.SkipWithError("the labour list did not write its PDF");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    clock.Stop();
  }
  clock.Report(state, rows);
  const double peak = tv::bench::PeakMiB();
  if (double yardstick = YardstickSeconds(data.dir); yardstick > 0) {
    state.counters["yardstick_s"] = yardstick;
    state.counters["vs_yardstick"] = ours / static_cast<double>(state.iterations()) / yardstick;
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak;
  state.counters["pdf_KiB"] = static_cast<double>(std::filesystem::file_size(data.output)) / 1024.0;
}
}  // namespace

int main(int argc, char** argv) {
  // --long adds the 1,000,000-record run (a minute or so, most of it building the database).
  bool long_run = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--long") == 0)
      long_run = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  std::vector<int> sizes{10000, 100000, 200000};
  if (long_run) sizes.push_back(1000000);
  for (int rows : sizes)
    benchmark::RegisterBenchmark("BM_LabourListToPdf", BM_LabourListToPdf)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return tv::bench::RunRegistered(argc, argv);
}
