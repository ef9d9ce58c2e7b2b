// Delivery notes to PDF: PrintDeliveryNotes over 1,000 tagged notes of three
// lines each, every note its own PDF under the documents folder, stamped as
// printed; and PDFDeliveryNotes called for one note at a time, as the batch
// dispatcher calls it. Reports notes (PDFs) and lines per second; the one-note
// call's time is the cost every dispatched note pays once (the design's load
// and the catalogue's fill among it), to be read against the printed run's
// time per note.
//
// The database is built by a child process (fork), so that its inserts do
// not count; the tags live in this process's memory and are set here.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/deliveries/delivery_notes.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kNotes = 1000;
constexpr int kLinesPerNote = 3;
constexpr int kFirstNote = 200000;

// The report structures the notes load, from the source tree (the benchmark
// links the library's archive, not its embedded data).
void RegisterResources() {
  static std::vector<std::string> texts;
  if (!texts.empty()) return;
  const fs::path root = fs::path(TOLVAN_SOURCE_DIR) / "library" / "resources";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(root)) files.push_back(e.path());
  texts.reserve(files.size());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
    tv::RegisterResource(path.stem().string(),
                         {reinterpret_cast<const unsigned char*>(texts.back().data()), texts.back().size()});
  }
}

// The demo database with 1,000 more delivery notes for Acme, each with three
// printed delivery lines over the demo's two delivery jobs.
void BuildDatabase(const fs::path& dir) {
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  auto& headers = dict::Access::HEADER;
  auto& items = dict::Access::ITEMS;
  headers.Open();
  items.Open();
  db->Begin(std::chrono::milliseconds(5000));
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
  if (!db->Commit().ok()) std::abort();
  items.Close();
  headers.Close();
  db.reset();
  dict::CloseThreadDatabase();
}

bool BuildApart(const fs::path& dir) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    BuildDatabase(dir);
    std::_Exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The built database, opened for the runs.
struct Database {
  fs::path dir;
  std::shared_ptr<tv::data::Database> db;
  std::unique_ptr<tv::designer::DatabaseScope> scope;
  bool ok = false;

  Database() {
    RegisterResources();
    dir = fs::temp_directory_path() / ("delivery_notes_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!BuildApart(dir)) return;
    dict::SetDatabasePath(dir / "tolvan.db");
    tv::data::Status st;
    db = dict::ThreadDatabase(st);
    if (!db) return;
    scope = std::make_unique<tv::designer::DatabaseScope>(*db);
    dict::GLO::LocalINIFile = (dir / "local.ini").string();
    dict::GLO::MyDocuments = (dir / "docs").string();
    dict::GLO::NONTHREADED.CompanyNo = 0;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    dict::LoadConfiguration();
    ok = true;
  }
  ~Database() {
    scope.reset();
    dict::CloseThreadDatabase();
    db.reset();
    fs::remove_all(dir);
  }
  fs::path Notes() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "deliveries"; }
};

Database& Data() {
  static Database data;
  return data;
}

tv::lib::OutputRequest PdfRequest() {
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  return request;
}

void BM_PrintDeliveryNotesToPdf(benchmark::State& state) {
  Database& data = Data();
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  const auto request = PdfRequest();
  for (auto _ : state) {
    state.PauseTiming();
    dict::NEWTAG_(tv::lib::tagset::kDeliveryNotes);
    for (int n = 0; n < kNotes; ++n) dict::SetTag_PtrM(tv::lib::tagset::kDeliveryNotes, kFirstNote + n);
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

void BM_PDFDeliveryNotesOneNote(benchmark::State& state) {
  Database& data = Data();
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  const auto request = PdfRequest();
  int n = 0;
  for (auto _ : state) {
    tv::ui::Session session;
    tv::ui::Session::Scope in(session);
    dict::HDR.HeaderID = kFirstNote + n++ % kNotes;
    if (tv::lib::PDFDeliveryNotes(request).empty()) state.SkipWithError("the note's PDF was not written");
  }
  state.counters["notes_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines_per_s"] = benchmark::Counter(kLinesPerNote, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PrintDeliveryNotesToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PDFDeliveryNotesOneNote)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
