// Delivery notes to PDF: PrintDeliveryNotes over 1,000 tagged notes of three
// lines each, every note its own PDF under the documents folder, stamped as
// printed; and PDFDeliveryNotes called for one note at a time, as the batch
// dispatcher calls it. Reports notes (PDFs) and lines per second.
//
// The yardstick is the labour list of the same database (5,000 labour
// records, one PDF of many pages): `vs_labour_pages` is the printed run's
// PDFs per second over the labour list's pages per second (pdfinfo counts
// the pages; the counter is left out without it). The one-note call reports
// what share of it the catalogue's fill and the design's load take
// (`catalogue_share`, `design_load_share`): what every dispatched note pays
// again.
//
// The database is built by a child process (fork), so that its inserts do
// not count; the tags live in this process's memory and are set here.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/documents/deliveries/PrintDeliveryNotes_report.h"
#include "library/documents/deliveries/delivery_catalogues.h"
#include "library/framework/design_catalogue.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/tag_sets.h"
#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kNotes = 1000;
constexpr int kLinesPerNote = 3;
constexpr int kFirstNote = 200000;
constexpr int kLabourRows = 5000;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}

// The demo database with 1,000 more delivery notes for Acme, each with three
// printed delivery lines over the demo's two delivery jobs.
void Fill(tv::data::Database&) {
  auto& headers = dict::Access::HEADER;
  auto& items = dict::Access::ITEMS;
  headers.Open();
  items.Open();
  for (int n = 0; n < kNotes; ++n) {
    const int id = kFirstNote + n;
    headers.Clear();
    dict::HDR.HeaderID = id;
    dict::HDR.Reference = std::to_string(id);
    dict::HDR.Type = "DN";
    dict::HDR.ClientID = 1;
    dict::HDR.Code = "ACME";
    dict::HDR.CompanyNo = 1;
    dict::HDR.User = "JSR";
    dict::HDR.DType = "Client";
    dict::HDR.DCode = "ACME";
    dict::HDR.DName = "Acme Widgets Ltd";
    dict::HDR.DTown = "Northgate";
    dict::HDR.DContactID = 71;
    dict::HDR.Status = "Pending";
    headers.Insert();
    for (int l = 0; l < kLinesPerNote; ++l) {
      items.Clear();
      dict::ITM.ItemID = id * 10 + l;
      dict::ITM.HeaderID = id;
      dict::ITM.ItemNo = static_cast<decltype(dict::ITM.ItemNo)>(l + 1);
      dict::ITM.Type = "DN";
      dict::ITM.PrintLine = 1;
      dict::ITM.OrderID = l % 2 ? 7102 : 7101;
      dict::ITM.Description = "Delivered item of the benchmark note";
      dict::ITM.Quantity = tv::Decimal::FromInt(1 + l);
      dict::ITM.TaxCode = "S";
      items.Insert();
    }
  }
  auto& labour = dict::Access::LABOUR;
  labour.Open();
  for (int i = 0; i < kLabourRows; ++i) {
    labour.Clear();
    dict::LBR.LabourID = 100000 + i;
    dict::LBR.CompanyNo = 1;
    dict::LBR.DeptID = 1 + i % 6;
    dict::LBR.Sequence = i + 1;
    dict::LBR.Code = Numbered("B", 100000 + i);
    dict::LBR.Description = "Labour operation for the yardstick listing";
    dict::LBR.Method = "Hourly";
    labour.Insert();
  }
  labour.Close();
  items.Close();
  headers.Close();
}

// The built database, opened for the runs as company 0's user JSR.
struct Database : tv::bench::RunDatabase {
  Database()
      : RunDatabase((tv::bench::RegisterLibraryResources(), "delivery_notes_bench"), {nullptr, Fill},
                    "labour.pdf", {0, "JSR"}) {}
  fs::path Notes() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "deliveries"; }
};

// Made in main and gone before the library's own statics are: the thread's
// database must close while its files still exist.
Database* g_data = nullptr;

// The database when it was built, else null with the benchmark skipped.
Database* Ready(benchmark::State& state) {
  if (g_data && g_data->ok) return g_data;
  state.SkipWithError("the benchmark database could not be built");
  return nullptr;
}

// The benchmark's notes, tagged by the user as the printed run reads them.
void TagAllNotes() {
  dict::NEWTAG_(tv::lib::tagset::kDeliveryNotes);
  for (int n = 0; n < kNotes; ++n) dict::SetTag_PtrM(tv::lib::tagset::kDeliveryNotes, kFirstNote + n);
}

// The pages of a PDF as pdfinfo counts them; 0 when it cannot.
int PdfPages(const fs::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return 0;
  int pages = 0;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (std::string_view(line).rfind("Pages:", 0) == 0) pages = std::atoi(line + 6);
  ::pclose(p);
  return pages;
}

// The labour list of the same database to a PDF: pages per second, 0 when
// it could not be measured.
double LabourPagesPerSecond(const Database& data) {
  auto type = tv::designer::FindType(*data.db, "Labour list");
  auto design = type ? tv::designer::FindDesignByName(*data.db, type->number, "Standard") : std::nullopt;
  if (!design) return 0;
  const fs::path pdf = data.dir / "labour.pdf";
  tv::gen::SetFileNameAsker([pdf](const tv::gen::ReportGenerator&) { return pdf.string(); });
  dict::GLO::NONTHREADED.CompanyNo = 1;
  const auto start = std::chrono::steady_clock::now();
  {
    tv::ui::Script script;
    script.Choose("SELECTDESIGN", std::to_string(design->number));
    script.Choose("RPM_REPORTPREVIEW", "save PDF");
    script.Choose("RPM_REPORTPREVIEW", "close");
    tv::ui::Session session(std::move(script));
    tv::ui::Session::Scope in(session);
    tv::lib::PrintLabour();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  dict::GLO::NONTHREADED.CompanyNo = 0;
  tv::gen::SetFileNameAsker(nullptr);
  const int pages = dict::GlobalResponse == 1 ? PdfPages(pdf) : 0;
  return pages > 0 ? pages / took.count() : 0;
}

tv::lib::OutputRequest PdfRequest() {
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  return request;
}

void BM_PrintDeliveryNotesToPdf(benchmark::State& state) {
  Database* ready = Ready(state);
  if (!ready) return;
  Database& data = *ready;
  const auto request = PdfRequest();
  for (auto _ : state) {
    state.PauseTiming();
    TagAllNotes();
    fs::remove_all(data.Notes());
    state.ResumeTiming();
    tv::ui::Session session;
    tv::ui::Session::Scope in(session);
    tv::lib::PrintDeliveryNotes(request);
    state.PauseTiming();
    if (!fs::is_regular_file(data.Notes() / (std::to_string(kFirstNote + kNotes - 1) + ".pdf")))
      state.SkipWithError("the last note's PDF was not written");
    state.ResumeTiming();
  }
  state.counters["notes_per_s"] = benchmark::Counter(kNotes, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines_per_s"] =
      benchmark::Counter(kNotes * kLinesPerNote, benchmark::Counter::kIsIterationInvariantRate);
}

// The printed run's PDFs per second over the labour list's pages per second.
void BM_PrintedNotesVsLabourPages(benchmark::State& state) {
  Database* ready = Ready(state);
  if (!ready) return;
  Database& data = *ready;
  const auto request = PdfRequest();
  double notes_s = 0, labour_pages_per_s = 0;
  for (auto _ : state) {
    labour_pages_per_s = LabourPagesPerSecond(data);
    TagAllNotes();
    const auto start = std::chrono::steady_clock::now();
    {
      tv::ui::Session session;
      tv::ui::Session::Scope in(session);
      tv::lib::PrintDeliveryNotes(request);
    }
    notes_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["notes_per_s"] = kNotes / notes_s;
  if (labour_pages_per_s > 0) {
    state.counters["labour_pages_per_s"] = labour_pages_per_s;
    state.counters["vs_labour_pages"] = kNotes / notes_s / labour_pages_per_s;
  }
}

void BM_PDFDeliveryNotesOneNote(benchmark::State& state) {
  if (!Ready(state)) return;
  const auto request = PdfRequest();
  int n = 0;
  for (auto _ : state) {
    tv::ui::Session session;
    tv::ui::Session::Scope in(session);
    dict::HDR.HeaderID = kFirstNote + n++ % kNotes;
    if (tv::lib::PDFDeliveryNotes(request).empty()) state.SkipWithError("the note's PDF was not written");
  }
  state.counters["notes_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines_per_s"] =
      benchmark::Counter(kLinesPerNote, benchmark::Counter::kIsIterationInvariantRate);
}

// What share of one PDFDeliveryNotes call the catalogue's fill and the
// design's load (read from the store and parsed) take.
void BM_OneNoteCostShares(benchmark::State& state) {
  Database* ready = Ready(state);
  if (!ready) return;
  Database& data = *ready;
  auto type = tv::designer::FindType(*data.db, "Delivery notes");
  auto design = type ? tv::designer::FindDesignByName(*data.db, type->number, "Standard") : std::nullopt;
  if (!design) {
    state.SkipWithError("no standard delivery-note design");
    return;
  }
  const auto request = PdfRequest();
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> call{}, fill{}, load{};
  int n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      tv::ui::Session session;
      tv::ui::Session::Scope in(session);
      dict::HDR.HeaderID = kFirstNote + n++ % kNotes;
      if (tv::lib::PDFDeliveryNotes(request).empty()) state.SkipWithError("the note's PDF was not written");
    }
    auto t1 = Clock::now();
    {
      tv::lib::DesignFieldQueue queue;
      benchmark::DoNotOptimize(tv::lib::FillCatalogue(queue, tv::lib::PdfDeliveryNoteCatalogue()));
    }
    auto t2 = Clock::now();
    {
      tv::designer::Design d;
      if (!tv::designer::LoadDesign(*data.db, design->number, d).ok())
        state.SkipWithError("the design did not load");
      benchmark::DoNotOptimize(d.controls.size());
    }
    auto t3 = Clock::now();
    call += t1 - t0;
    fill += t2 - t1;
    load += t3 - t2;
  }
  if (call.count() > 0) {
    state.counters["catalogue_share"] = fill / call;
    state.counters["design_load_share"] = load / call;
  }
}

}  // namespace

BENCHMARK(BM_PrintDeliveryNotesToPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PDFDeliveryNotesOneNote)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_OneNoteCostShares)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_PrintedNotesVsLabourPages)->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    Database data;
    g_data = &data;
    benchmark::RunSpecifiedBenchmarks();
    g_data = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
