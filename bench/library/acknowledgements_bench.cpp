// Job acknowledgements to PDF over 500 approved service jobs of the demo's
// first client: 500 calls of PDFAcknowledgements in one process (one job
// each, as the batch dispatcher calls it), against one PrintAcknowledgements
// run over the same 500 jobs tagged. Reports jobs per second for both and
// their ratio (the per-call rate over the printed run's per-job rate), and
// the peak resident memory of each, as the other report benchmarks do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/documents/acknowledgements/PrintAcknowledgements_report.h"
#include "library/framework/output_request.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kJobs = 500;
constexpr int kFirstJob = 100001;

using tv::bench::PeakMiB;
using tv::bench::ResetPeak;

// The structures from the source tree (the benchmark links the library's
// archive, not its embedded data).
void RegisterStructures() {
  tv::bench::RegisterSourceResources({{"report$PrintAcknowledgements_report",
                                       "library/resources/report$PrintAcknowledgements_report.json"}});
}

// The demo database with the service job 5001 copied kJobs times, tabs and all.
void Fill(tv::data::Database& db) {
  db.Exec("CREATE TEMP TABLE one_job AS SELECT * FROM ORDERS WHERE OrderID = 5001");
  db.Exec("CREATE TEMP TABLE one_tab AS SELECT * FROM TABTEXT WHERE OrderID = 5001");
  for (int n = 0; n < kJobs; ++n) {
    const std::string id = std::to_string(kFirstJob + n);
    db.Exec("UPDATE one_job SET OrderID = " + id + ", Number = " + id + ", ActivityID = 0");
    db.Exec("INSERT INTO ORDERS SELECT * FROM one_job");
    db.Exec("UPDATE one_tab SET OrderID = " + id + ", TabTextID = TabTextID + 100000");
    db.Exec("INSERT INTO TABTEXT SELECT * FROM one_tab");
  }
}

// The built database, opened for the runs, the documents in its own folder.
struct Database : tv::bench::RunDatabase {
  Database() : RunDatabase("acknowledgements_bench", {nullptr, Fill}, "unused.pdf") {
    dict::INI.DocumentsFolder = (dir / "documents").string();
  }
  fs::path Pdf(int job) const { return dir / "documents" / "orders" / (std::to_string(job) + ".pdf"); }
};

tv::lib::OutputRequest PdfRequest() {
  tv::lib::OutputRequest r{};
  r.OUTPUTTO = "PDF";
  r.OVERWRITE = 1;
  return r;
}

bool AllWritten(const Database& data) {
  for (int n = 0; n < kJobs; ++n)
    if (!fs::exists(data.Pdf(kFirstJob + n))) return false;
  return true;
}

void RemovePdfs(const Database& data) { fs::remove_all(data.dir / "documents" / "orders"); }

using Clock = std::chrono::steady_clock;

// One call per job, the job in the buffer as the dispatcher leaves it.
double CallEach(const Database&) {
  const auto request = PdfRequest();
  const auto start = Clock::now();
  for (int n = 0; n < kJobs; ++n) {
    tv::ui::Session session;
    tv::ui::Session::Scope in(session);
    dict::ORD.OrderID = kFirstJob + n;
    tv::lib::PDFAcknowledgements(request);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run over all the jobs, tagged.
double PrintTagged() {
  const auto request = PdfRequest();
  dict::NEWTAG_PTRM(4);
  for (int n = 0; n < kJobs; ++n) dict::SetTag_PtrM(4, kFirstJob + n);
  const auto start = Clock::now();
  {
    tv::ui::Session session;
    tv::ui::Session::Scope in(session);
    tv::lib::PrintAcknowledgements(request);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_AcknowledgementsToPdf(benchmark::State& state) {
  RegisterStructures();
  Database data;
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  double calls_s = 0, printed_s = 0, calls_peak = 0, printed_peak = 0;
  for (auto _ : state) {
    RemovePdfs(data);
    ResetPeak();
    calls_s = CallEach(data);
    calls_peak = PeakMiB();
    if (!AllWritten(data)) state.SkipWithError("a call did not write its PDF");
    RemovePdfs(data);
    ResetPeak();
    printed_s = PrintTagged();
    printed_peak = PeakMiB();
    if (!AllWritten(data)) state.SkipWithError("the printed run did not write every PDF");
  }
  const double calls_rate = calls_s > 0 ? kJobs / calls_s : 0;
  const double printed_rate = printed_s > 0 ? kJobs / printed_s : 0;
  state.counters["calls_per_s"] = calls_rate;
  state.counters["printed_jobs_per_s"] = printed_rate;
  state.counters["calls_to_printed"] = printed_rate > 0 ? calls_rate / printed_rate : 0;
  state.counters["calls_peak_MiB"] = calls_peak;
  state.counters["printed_peak_MiB"] = printed_peak;
}

}  // namespace

BENCHMARK(BM_AcknowledgementsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
