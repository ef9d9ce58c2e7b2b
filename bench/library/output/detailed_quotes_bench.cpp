// The printed detailed quotation over 500 tagged estimates, one PDF each,
// from its entry to the last PDF written: documents per second, and the
// same figure for two floors measured in the same run.
//
// - The writer floor: the run's own page files, one page a document,
//   through the document PDF writer alone (what writing a one-page PDF
//   costs without the report around it). `vs_writer` is our time per
//   document over the floor's.
// - The ReportLab yardstick: bench/library/output/invoices_reportlab.py
//   (Debian's python3-reportlab) writing as many comparable one-page
//   documents from memory, as a whole process. `vs_reportlab` is our time
//   per document over its time per document (below 1: faster); it is left
//   out when /usr/bin/python3 or ReportLab is missing.
//
// Also reported: the process's CPU time per document (every thread) and its
// peak resident memory over the measured runs. TOLVAN_BENCH_KEEP=<folder>
// copies the last run's PDFs there, to compare two builds' documents.
// TOLVAN_BENCH_RUNS=<n> measures n runs and reports the fastest.
//
// The estimates are copies of the demo's estimate 1001A (its sections,
// notes, workings in and outside them, specification tabs), alternating
// between a client with a layout-set design of its own and one on the
// standard design, so that the run switches designs as a real batch does.
// The database is built by a child process before the run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/documents/quotes/PrintDetailedQuotes_report.h"
#include "library/framework/output_request.h"
#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/session.h"

extern char** environ;

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kEstimates = 500;
constexpr int kFirstId = 1000;       // the copies' estimate ids: 1001 ...
constexpr int kFirstNumber = 20000;  // and numbers: 20001 ...
constexpr std::int32_t kEstimateTags = 3;

void RegisterStructures() {
  tv::bench::RegisterSourceResources(
      {{"report$PrintDetailedQuotes_report", "library/resources/report$PrintDetailedQuotes_report.json"}});
}

// The demo database with kEstimates copies of estimate 1 and its rows.
void Fill(tv::data::Database& db) {
  // Each copy renumbers the rows of estimate 1: sections by ten times its
  // id, workings by a hundred times.
  std::string sql;
  for (int k = 1; k <= kEstimates; ++k) {
    const std::string id = std::to_string(kFirstId + k);
    const std::string client = k % 2 == 1 ? "1" : "4";  // Acme's own letter, Dune's standard one
    const std::string section = "SectionID+10*" + id, working = "+100*" + id;
    const auto copy = [&](const char* table, const std::string& where, const std::string& set) {
      sql += std::string("DROP TABLE IF EXISTS temp.c;CREATE TEMP TABLE c AS SELECT * FROM ") + table +
             " WHERE " + where + ";UPDATE c SET " + set + ";INSERT INTO " + table + " SELECT * FROM c;";
    };
    copy("QUOTES", "QuoteID=1",
         "QuoteID=" + id + ",Number=" + std::to_string(kFirstNumber + k) + ",Revision='',ClientID=" + client +
             ",ContactID=" + client);
    copy("SECTIONS", "QuoteID=1", "QuoteID=" + id + ",SectionID=" + section);
    copy("NOTES", "ParentType='QTS' AND ParentID IN (SELECT SectionID FROM SECTIONS WHERE QuoteID=1)",
         "NoteID=NoteID+10*" + id + ",ParentID=ParentID+10*" + id + ",SectionID=" + section);
    copy("WORKINGS", "QuoteID=1",
         "QuoteID=" + id + ",WorkingID=WorkingID" + working +
             ",SectionID=CASE WHEN SectionID=0 THEN 0 ELSE " + section +
             " END,ParentID=CASE WHEN ParentID=0 THEN 0 ELSE ParentID" + working + " END");
    copy("TABTEXT", "QuoteID=1", "QuoteID=" + id + ",TabTextID=TabTextID+100000+10*" + id);
    copy("SPECTEXT", "QuoteID=1", "QuoteID=" + id + ",SpecTextID=" + id);
  }
  if (const auto st = db.Exec(sql); !st.ok()) {
    std::fprintf(stderr, "detailed_quotes_bench: %s\n", st.message.c_str());
    std::_Exit(1);
  }
}

// Seconds the ReportLab yardstick takes for `count` documents, as a process
// of its own; negative when it cannot run here.
double ReportLabSeconds(const fs::path& out, int count) {
  std::string script = std::string(TOLVAN_SOURCE_DIR) + "/bench/library/output/invoices_reportlab.py";
  std::string n = std::to_string(count), folder = out.string();
  const char* python = "/usr/bin/python3";
  if (::access(python, X_OK) != 0) return -1;
  std::vector<char*> argv{const_cast<char*>(python), script.data(), n.data(), folder.data(), nullptr};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawn(&pid, python, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  fs::remove_all(out);
  return took.count();
}

// The database the child built, opened for the run as the host opens it:
// company 0, the estimator EST logged in.
struct Database : tv::bench::RunDatabase {
  Database() : RunDatabase("detailed_quotes_bench", {nullptr, Fill}, "unused.pdf", {0, "EST"}) {
    if (!ok) return;
    ok = false;
    dict::GLO::MyDocuments = (dir / "Documents").string();
    auto& users = dict::Access::SSEC::USER;
    if (users.Open() != 0) return;
    dict::SUser_.User = "EST";
    const bool found = users.TryFetch(dict::SUser__UserKey) == 0;
    users.Close();
    if (!found) return;
    dict::GLO::NONTHREADED.LoginUserNo = dict::SUser_.No;
    ok = true;
  }
  fs::path Quotes() const { return dir / "documents" / "quotes"; }
};

// One run of the printed twin over the tagged estimates.
void PrintTagged() {
  for (int k = 1; k <= kEstimates; ++k) dict::SetTag_PtrM(kEstimateTags, kFirstId + k);
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  tv::ui::Session session;
  tv::ui::Session::Scope scope(session);
  tv::lib::PrintDetailedQuotes(request, 0, "", 0, 0, "");
  dict::NEWTAG_PTRM(kEstimateTags);
}

// This thread's time on the CPU and waiting for one (runnable, while other
// processes ran), in seconds, from /proc/thread-self/schedstat; zeros where
// the kernel does not keep them.
std::pair<double, double> ThreadSchedSeconds() {
  std::ifstream in("/proc/thread-self/schedstat");
  double on_cpu = 0, runnable = 0;
  if (!(in >> on_cpu >> runnable)) return {0, 0};
  return {on_cpu / 1e9, runnable / 1e9};
}

int CountPdfs(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".pdf") ++n;
  return n;
}

void BM_PrintDetailedQuotes(benchmark::State& state) {
  RegisterStructures();
  Database data;
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  // A first run keeps its page files for the writer floor (and warms up).
  const fs::path pages = data.dir / "pages";
  tv::previewer::KeepPagesIn(pages.string());
  PrintTagged();
  tv::previewer::KeepPagesIn("");
  const int written = CountPdfs(data.Quotes());
  if (written != kEstimates) {
    state.SkipWithError(("the run wrote " + std::to_string(written) + " PDFs").c_str());
    return;
  }
  std::vector<std::string> page_files;
  for (const auto& e : fs::directory_iterator(pages)) page_files.push_back(e.path().string());
  std::sort(page_files.begin(), page_files.end());

  double ours = 0;
  // Where the wall time goes besides this thread's CPU: the process's CPU
  // (the page and PDF worker threads too), and how often this thread waited
  // (voluntary switches) or was put off the CPU by other work (involuntary).
  double process_cpu = 0, runnable = 0, on_cpu = 0;
  long waits = 0, preempted = 0;
  auto cpu_seconds = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  tv::bench::ResetPeak();
  // More than one run: for comparing two builds on a machine whose load
  // comes and goes.
  const int runs =
      std::max(1, std::getenv("TOLVAN_BENCH_RUNS") ? std::atoi(std::getenv("TOLVAN_BENCH_RUNS")) : 1);
  for (auto _ : state) {
    double best = 0, best_cpu = 0;
    for (int run = 0; run < runs; ++run) {
      fs::remove_all(data.Quotes());
      rusage self0{}, thread0{}, self1{}, thread1{};
      ::getrusage(RUSAGE_SELF, &self0);
      ::getrusage(RUSAGE_THREAD, &thread0);
      const auto sched0 = ThreadSchedSeconds();
      const auto start = std::chrono::steady_clock::now();
      PrintTagged();
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto sched1 = ThreadSchedSeconds();
      ::getrusage(RUSAGE_SELF, &self1);
      ::getrusage(RUSAGE_THREAD, &thread1);
      const double cpu = cpu_seconds(self1) - cpu_seconds(self0);
      if (CountPdfs(data.Quotes()) != kEstimates) state.SkipWithError("a run did not write every PDF");
      if (run > 0 && took >= best) continue;
      best = took;
      best_cpu = cpu;
      on_cpu = sched1.first - sched0.first;
      runnable = sched1.second - sched0.second;
      waits = thread1.ru_nvcsw - thread0.ru_nvcsw;
      preempted = thread1.ru_nivcsw - thread0.ru_nivcsw;
    }
    ours += best;
    process_cpu += best_cpu;
  }
  const double per_document = ours / static_cast<double>(state.iterations()) / kEstimates;
  const double peak = tv::bench::PeakMiB();
  // TOLVAN_BENCH_KEEP names a folder that receives the last run's PDFs, to
  // compare the documents of two builds.
  if (const char* keep = std::getenv("TOLVAN_BENCH_KEEP"); keep && *keep) {
    std::error_code ec;
    fs::create_directories(keep, ec);
    fs::copy(data.Quotes(), keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec) std::fprintf(stderr, "detailed_quotes_bench: %s: %s\n", keep, ec.message().c_str());
  }

  // The writer floor: kEstimates one-page documents from the run's pages.
  const fs::path floor_dir = data.dir / "floor";
  fs::create_directories(floor_dir);
  const auto start = std::chrono::steady_clock::now();
  for (int d = 0; d < kEstimates; ++d) {
    tv::lib::output::ReportPdfWriter writer;
    std::string name = "f";
    name += std::to_string(d);
    writer.MakeDocumentPDF(false, floor_dir.string() + "/", name);
    writer.ApplyDocumentPreset({"Quotation", "Estimate", {}});
    const std::vector<std::string> one{page_files[static_cast<std::size_t>(d) % page_files.size()]};
    if (writer.GeneratePDF(one, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
    writer.Reset();
  }
  const double floor =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kEstimates;

  state.counters["documents_per_s"] = 1.0 / per_document;
  state.counters["process_cpu_per_wall"] = process_cpu / ours;
  state.counters["cpu_ms_per_document"] =
      process_cpu * 1000.0 / static_cast<double>(state.iterations()) / kEstimates;
  state.counters["peak_MiB"] = peak;
  // The run's wall time split: this thread on the CPU, waiting for a CPU
  // (machine load), and the rest, asleep (its own waits: I/O, workers).
  state.counters["wall_on_cpu"] = on_cpu / ours;
  state.counters["wall_runnable"] = runnable / ours;
  state.counters["wall_asleep"] = std::max(0.0, 1.0 - (on_cpu + runnable) / ours);
  state.counters["waits_per_document"] = static_cast<double>(waits) / state.iterations() / kEstimates;
  state.counters["preempted_per_document"] = static_cast<double>(preempted) / state.iterations() / kEstimates;
  state.counters["pages_per_document"] = static_cast<double>(page_files.size()) / kEstimates;
  state.counters["writer_documents_per_s"] = 1.0 / floor;
  state.counters["vs_writer"] = per_document / floor;
  if (const double reportlab = ReportLabSeconds(data.dir / "reportlab", kEstimates); reportlab > 0) {
    state.counters["reportlab_documents_per_s"] = kEstimates / reportlab;
    state.counters["vs_reportlab"] = per_document / (reportlab / kEstimates);
  }
}

BENCHMARK(BM_PrintDetailedQuotes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
