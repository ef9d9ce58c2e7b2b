// Change orders to PDF: PrintChangeOrders over 1,000 tagged change orders of
// three items each (two printed, one with a material's picture), every one
// its own PDF under the documents folder and stamped; against the same
// pages written as one PDF by the document writer. Reports documents per
// second for the run, pages per second for the one PDF, their ratio, and the
// peak resident memory of each.
//
// The run keeps its page files (as the host's --keep-pages does), so that
// the one PDF is made of exactly the pages the run cut into its documents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/documents/changes/PrintChangeOrders_report.h"
#include "library/framework/output_request.h"
#include "library/framework/tag_sets.h"
#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kOrders = 1000;
constexpr int kFirstOrder = 300001;

using tv::bench::PeakMiB;
using tv::bench::ResetPeak;

void RegisterStructures() {
  tv::bench::RegisterSourceResources(
      {{"report$PrintChangeOrders_report", "library/resources/report$PrintChangeOrders_report.json"}});
}

// The demo database with change order 5001 copied kOrders times, its items
// with it.
void Fill(tv::data::Database& db) {
  db.Exec("CREATE TEMP TABLE one_header AS SELECT * FROM HEADER WHERE HeaderID = 401");
  db.Exec("CREATE TEMP TABLE one_items AS SELECT * FROM ITEMS WHERE HeaderID = 401");
  for (int n = 0; n < kOrders; ++n) {
    const std::string id = std::to_string(kFirstOrder + n);
    db.Exec("UPDATE one_header SET HeaderID = " + id + ", Reference = '" + id + "'");
    db.Exec("INSERT INTO HEADER SELECT * FROM one_header");
    db.Exec("UPDATE one_items SET HeaderID = " + id + ", ItemID = ItemID + 10000");
    db.Exec("INSERT INTO ITEMS SELECT * FROM one_items");
  }
}

struct Database : tv::bench::RunDatabase {
  Database() : RunDatabase("change_orders_bench", {nullptr, Fill}, "unused.pdf") {
    dict::INI.DocumentsFolder = (dir / "documents").string();
  }
  fs::path Changes() const { return dir / "documents" / "changes"; }
  fs::path Pages() const { return dir / "pages"; }
};

using Clock = std::chrono::steady_clock;

void BM_ChangeOrdersToPdfs(benchmark::State& state) {
  RegisterStructures();
  Database data;
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  double run_s = 0, one_s = 0, run_peak = 0, one_peak = 0;
  std::size_t pages = 0;
  for (auto _ : state) {
    fs::remove_all(data.Changes());
    fs::remove_all(data.Pages());
    fs::create_directories(data.Pages());
    dict::NEWTAG_PTRM(tv::lib::tagset::kChangeOrders);
    for (int n = 0; n < kOrders; ++n) dict::SetTag_PtrM(tv::lib::tagset::kChangeOrders, kFirstOrder + n);
    tv::previewer::KeepPagesIn(data.Pages().string());
    ResetPeak();
    auto start = Clock::now();
    {
      tv::ui::Session session;
      tv::ui::Session::Scope in(session);
      tv::lib::PrintChangeOrders(request);
    }
    run_s = std::chrono::duration<double>(Clock::now() - start).count();
    run_peak = PeakMiB();
    tv::previewer::KeepPagesIn({});
    if (!fs::is_regular_file(data.Changes() / (std::to_string(kFirstOrder + kOrders - 1) + ".pdf")))
      state.SkipWithError("the last change order's PDF was not written");

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(data.Pages())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    pages = files.size();
    ResetPeak();
    start = Clock::now();
    {
      tv::lib::output::ReportPdfWriter writer;
      writer.MakeDocumentPDF(false, data.dir.string() + "/", "all");
      writer.ApplyDocumentPreset({"Change order", "Change orders", {}});
      if (writer.GeneratePDF(files, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
      writer.Reset();
    }
    one_s = std::chrono::duration<double>(Clock::now() - start).count();
    one_peak = PeakMiB();
  }
  const double docs_rate = run_s > 0 ? kOrders / run_s : 0;
  const double pages_rate = one_s > 0 ? static_cast<double>(pages) / one_s : 0;
  state.counters["documents_per_s"] = docs_rate;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["one_pdf_pages_per_s"] = pages_rate;
  state.counters["documents_to_one_pdf_pages"] = pages_rate > 0 ? docs_rate / pages_rate : 0;
  state.counters["run_peak_MiB"] = run_peak;
  state.counters["one_pdf_peak_MiB"] = one_peak;
}

}  // namespace

BENCHMARK(BM_ChangeOrdersToPdfs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
