// The job-item wizard report from its entry to a PDF over 10,000 and 100,000
// job items: eight columns, grouped by the item's type with a count and totals
// (a group on the item's own field streams in the key's order; one on a
// joined field, such as the job number, is sorted in memory by the view). Reports
// records per second and the peak resident memory of the run, to be read
// against the labour list's benchmark (bench/library/labour_bench.cpp).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/wizards/PrintOrderitemWizard_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/gen/report_generator.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The structure and the tables the report reads, from the source tree (the
// benchmark links the library's archive, not its embedded data).
void RegisterResources() {
  static std::vector<std::string> texts;
  if (!texts.empty()) return;
  const std::string root = TOLVAN_SOURCE_DIR;
  const std::pair<const char*, std::string> files[] = {
      {"report$Wizard_report", root + "/library/resources/report$Wizard_report.json"},
      {"WIZ_ORDERITEM_CONTROLS", root + "/library/wizards/data/WIZ_ORDERITEM_CONTROLS.tsv"},
      {"WIZ_ORDERITEM_CATALOGUE", root + "/library/wizards/data/WIZ_ORDERITEM_CATALOGUE.tsv"},
      {"WIZ_ORDERITEM_SORTS", root + "/library/wizards/data/WIZ_ORDERITEM_SORTS.tsv"},
  };
  texts.reserve(std::size(files));
  for (const auto& [name, path] : files) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
    tv::RegisterResource(name, {reinterpret_cast<const unsigned char*>(texts.back().data()), texts.back().size()});
  }
}

// The demo database with `rows` job items over 1,000 jobs of company 1.
void BuildDatabase(const std::filesystem::path& dir, int rows) {
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  db->Exec("DELETE FROM ORDERITEMS");
  db->Exec("DELETE FROM ORDERS");
  auto& jobs = dict::Access::ORDERS;
  auto& items = dict::Access::ORDERITEMS;
  jobs.Open();
  items.Open();
  db->Begin(std::chrono::milliseconds(5000));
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
  if (!db->Commit().ok()) std::abort();
  items.Close();
  jobs.Close();
  db.reset();
  dict::CloseThreadDatabase();
}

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

void BM_JobItemWizardToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  RegisterResources();
  const auto dir = std::filesystem::temp_directory_path() / ("wizard_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (!BuildApart(dir, rows)) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  auto scope = std::make_unique<tv::designer::DatabaseScope>(*db);
  dict::GLO::LocalINIFile = (dir / "local.ini").string();
  dict::GLO::MyDocuments = (dir / "docs").string();
  dict::GLO::NONTHREADED.CompanyNo = 1;
  dict::GLO::NONTHREADED.LoginUser = "JSR";
  dict::LoadConfiguration();
  dict::DEF.Units = "METRIC";
  dict::INI.DataFolder = dir.string();
  tv::gen::SetFileNameAsker([&](const tv::gen::ReportGenerator&) { return (dir / "items.pdf").string(); });
  ResetPeak();
  for (auto _ : state) {
    auto script = tv::ui::Script::Parse(
        "choose URBROWSE \"columns ORD:NUMBER,ORD:STATUS,ORDI:TYPE,ORDI:CODE,ORDI:DESCRIPTION,ORD:TITLE,"
        "ORDI:QUANTITY,ORDI:COST; group ORDI:TYPE footer count; total ORDI:QUANTITY,ORDI:COST; "
        "grand count\"\n"
        "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n");
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope in(session);
    tv::lib::PrintOrderitemWizard();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(dir / "items.pdf"))
      state.SkipWithError("the wizard did not write its PDF");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = PeakMiB();
  tv::gen::SetFileNameAsker(nullptr);
  scope.reset();
  dict::CloseThreadDatabase();
  db.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_JobItemWizardToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
