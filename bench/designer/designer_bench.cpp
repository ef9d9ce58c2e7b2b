// A stored design read into a report shell, as a report opens it: the rows
// read from the database, checked, and each control created in its band.
// Over 2,000 and 20,000 controls the time per control must stay the same:
// loading is linear in the number of controls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/data/database.h"
#include "platform/designer/report_shell.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/report/structure.h"

namespace {

using namespace tv;
using namespace tv::designer;

// Stores a generated design in a scratch database, then times building a report from this shell
// and reading every stored control into it. Each iteration makes a new Report, starts the design
// with RDREPORTSTART, calls RDREADTOREPORT for a band until it returns false, goes on to the next
// band, and closes with RDREPORTEND. The numbers 1 to 4 given to the controls here are the ones
// the loading loop passes for form, header, footer and detail, so they must stay in step.
constexpr const char* kShell =
    R"({"kind": "report", "units": "thousandths", "paper": 9, "at": [500, 1000, 7200, 9500],
  "controls": [{"no": 1, "type": "form", "at": [0, 0, 8000, 11000]},
               {"no": 2, "type": "header", "at": [500, 400, 7200, 400]},
               {"no": 3, "type": "footer", "at": [500, 10800, 7200, 300]},
               {"no": 4, "type": "detail", "at": [0, 0, 7200, 150]}]})";

// Every third control goes to the header and the rest to detail 1: 667 and 1,333 of 2,000. The
// detail number is 0 outside the detail band, as in the calls that read them back. The controls
// share 50 field names, F:Field0 to F:Field49.
Design Wide(int controls) {
  Design d;
  d.type_name = "Bench";
  d.name = "Wide";
  for (int i = 0; i < controls; ++i) {
    Control c;
    c.band = i % 3 == 0 ? band::Header : band::Detail;
    c.detail = c.band == band::Detail ? 1 : 0;
    c.x = (i * 37) % 7000;
    c.width = 150;
    c.height = 150;
    c.use = "F:Field" + std::to_string(i % 50);
    d.controls.push_back(std::move(c));
  }
  return d;
}

void BM_LoadDesignIntoShell(benchmark::State& state) {
  const int controls = static_cast<int>(state.range(0));
  const auto path =
      std::filesystem::temp_directory_path() / ("designer_bench_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  data::Status st;
  auto db = data::Database::Open(path, data::Database::Mode::Create, st);
  SaveOptions options;
  options.create_type = true;
  // The order matters: the handle is tested before it is used, and the tables must exist before
  // the design is saved.
  if (!db || !EnsureDesignTables(*db).ok() || !SaveDesign(*db, Wide(controls), options).ok()) {
    state.SkipWithError("the design could not be stored");
    return;
  }
  // The RD calls below name a design but no database, so the scope is held open around the whole
  // loop.
  DatabaseScope scope(*db);
  for (auto _ : state) {
    report::Report report = report::Report::FromJson(kShell);
    ReportShell shell(report);
    RDREPORTSTART("Bench", "Wide");
    std::int32_t created = 0;
    std::string use;
    RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
    int made = 0;
    // Wide puts nothing in the form or the footer, so those two loops add nothing to `made`.
    for (auto [kind, feq] :
         {std::pair{band::Form, 1}, std::pair{band::Header, 2}, std::pair{band::Footer, 3}})
      while (RDREADTOREPORT(shell, kind, 0, feq, created, use)) ++made;
    while (RDREADTOREPORT(shell, band::Detail, 1, 4, created, use)) ++made;
    // What a loader does with each control it binds.
    for (int no = report.FirstControl(); no <= report.LastControl(); ++no)
      benchmark::DoNotOptimize(report.Find(no));
    RDREPORTEND();
    if (made != controls) state.SkipWithError("not every control was made");
  }
  // The rate is controls x iterations / time, and kInvert turns it into seconds per control: 2,000
  // controls in 10 ms give 0.000005, shown with a unit prefix. Equal figures for the two sizes
  // mean linear loading.
  state.counters["us_per_control"] =
      benchmark::Counter(static_cast<double>(controls),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
  db.reset();
  // The database may leave two side files next to its own, so all three names are removed once the
  // handle is released.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(BM_LoadDesignIntoShell)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
