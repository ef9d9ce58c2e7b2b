// The estimate enquiry from its entry to a PDF, over 10,000 and 100,000
// estimates of one month (two in three of the current company), grouped by
// client with subtotals; once plainly and once with a query on contacts,
// which the enquiry answers with a child query per estimate. Reports records
// per second and the peak resident memory of the run, as the labour list's
// benchmark does (bench/library/labour_bench.cpp), against which it is read.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/listings/PrintQuoteEnquiry_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// The peak resident memory since the last ResetPeak (VmHWM), so that the
// database built before the run does not count; the process's lifetime peak
// where the kernel does not offer the reset.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void RegisterStructures() {
  static std::vector<std::string> texts;
  if (!texts.empty()) return;
  for (const char* name : {"report$PrintQuoteEnquiry_report"}) {
    std::ifstream in(std::string(TOLVAN_SOURCE_DIR) + "/library/resources/" + name + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
    tv::RegisterResource(name, {reinterpret_cast<const unsigned char*>(texts.back().data()), texts.back().size()});
  }
}

// The demo database with `rows` estimates of March 2025 in place of the
// demo's, two in three of company 1, over the demo's clients. Runs in a
// child process.
void BuildDatabase(const std::filesystem::path& dir, int rows) {
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  db->Exec("DELETE FROM QUOTES");
  auto& fm = dict::Access::QUOTES;
  fm.Open();
  db->Begin(std::chrono::milliseconds(5000));
  const char* codes[] = {"ACME", "BLUE", "CAFE", "DUNE"};
  const char* names[] = {"Acme Widgets Ltd", "Bluebell Florists", "Cafe Lumiere", "Dune Surf Co"};
  const char* statuses[] = {"Won", "Lost", "Pending", "Incomplete"};
  for (int i = 0; i < rows; ++i) {
    fm.Clear();
    const int client = i % 4;
    dict::QTE.QuoteID = i + 1;
    dict::QTE.Number = 10000 + i;
    dict::QTE.QuoteType = "Quote";
    dict::QTE.CompanyNo = static_cast<std::uint8_t>(i % 3 == 0 ? 2 : 1);
    dict::QTE.ClientID = client + 1;
    dict::QTE.ContactID = client + 1;
    dict::QTE.Code = codes[client];
    dict::QTE.Name = names[client];
    dict::QTE.Title = "Estimate for the benchmark listing";
    dict::QTE.JobType = "LEAFLET";
    dict::QTE.JobTypeID = 1;
    dict::QTE.Estimator = "EST";
    dict::QTE.Rep = "JSR";
    dict::QTE.Status = statuses[i % 4];
    dict::QTE.Date = tv::DateFromYmd(2025, 3, 1 + i % 31);
    dict::QTE.Quantity1 = 1000 + i % 5000;
    dict::QTE.OverallCost1 = tv::Decimal::FromInt(100 + i % 900);
    dict::QTE.SellingPrice1 = tv::Decimal::FromInt(150 + i % 1200);
    fm.Insert();
  }
  if (!db->Commit().ok()) std::abort();
  fm.Close();
  db.reset();
  dict::CloseThreadDatabase();
}

// Builds the database in a child, so that none of the building counts here.
bool BuildApart(const std::filesystem::path& dir, int rows) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    BuildDatabase(dir, rows);
    std::_Exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The database the child built, opened for the run.
struct Database {
  std::filesystem::path dir;
  std::shared_ptr<tv::data::Database> db;
  std::unique_ptr<tv::designer::DatabaseScope> scope;
  bool ok = false;

  explicit Database(int rows) {
    dir = std::filesystem::temp_directory_path() / ("enquiry_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!BuildApart(dir, rows)) return;
    dict::SetDatabasePath(dir / "tolvan.db");
    tv::data::Status st;
    db = dict::ThreadDatabase(st);
    if (!db) return;
    scope = std::make_unique<tv::designer::DatabaseScope>(*db);

    dict::GLO::LocalINIFile = (dir / "local.ini").string();
    dict::GLO::MyDocuments = (dir / "docs").string();
    dict::GLO::NONTHREADED.CompanyNo = 1;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    dict::LoadConfiguration();
    dict::DEF.Units = "METRIC";
    dict::INI.DataFolder = dir.string();
    tv::gen::SetFileNameAsker([this](const tv::gen::ReportGenerator&) { return (dir / "enquiry.pdf").string(); });
    ok = true;
  }
  ~Database() {
    tv::gen::SetFileNameAsker(nullptr);
    scope.reset();
    dict::CloseThreadDatabase();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_EnquiryToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool child_query = state.range(1) != 0;
  RegisterStructures();
  Database data(rows);
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  ResetPeak();
  for (auto _ : state) {
    std::string steps =
        "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\n";
    if (child_query) steps += "press 28\nchoose TC_QWIZARD \"CON:Email = buyer@1.invalid\"\n";
    steps += "press \"&Print\"\nchoose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n";
    auto script = tv::ui::Script::Parse(steps);
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope scope(session);
    tv::lib::PrintQuoteEnquiry();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.dir / "enquiry.pdf"))
      state.SkipWithError("the enquiry did not write its PDF");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = PeakMiB();
  state.counters["pdf_KiB"] =
      static_cast<double>(std::filesystem::file_size(data.dir / "enquiry.pdf")) / 1024.0;
}
}  // namespace

int main(int argc, char** argv) {
  for (int child : {0, 1})
    for (int rows : {10000, 100000})
      benchmark::RegisterBenchmark(child ? "BM_EnquiryToPdf/child_query" : "BM_EnquiryToPdf", BM_EnquiryToPdf)
          ->Args({rows, child})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
