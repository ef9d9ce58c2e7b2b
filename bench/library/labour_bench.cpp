// The labour list from its entry to a PDF written through the output
// selector, over 10,000 and 100,000 labour records (and 1,000,000 with
// --long). Reports records per second and the peak resident memory of the
// run: the peak must stay flat as the rows grow, since rows stream from the
// database in order, pages go to disk as they finish and the PDF writer
// streams.
//
// What is measured is the run alone. The database is built by a child
// process (fork) before the run, so its inserts and their memory never reach
// this process; the peak is this process's VmHWM, reset through
// /proc/self/clear_refs just before the run (the lifetime peak, ru_maxrss,
// where the kernel cannot reset it). Two-thirds of the records belong to the
// current company and print; the others are read and filtered out.
//
// The yardstick: the same listing drawn with ReportLab (Debian's
// python3-reportlab) from the same database, bench/library/labour_yardstick.py,
// run as a whole process right after the run. The `vs_yardstick` counter is
// our run's time over the yardstick's (below 1: faster); it is left out when
// /usr/bin/python3 or ReportLab is missing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <spawn.h>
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

#include "library/framework/PrintLabour_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"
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
  for (const char* name : {"P1$PROGRESSWINDOW", "P1$REPORT"}) {
    std::ifstream in(std::string(TOLVAN_SOURCE_DIR) + "/library/resources/" + name + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
    tv::RegisterResource(name, {reinterpret_cast<const unsigned char*>(texts.back().data()), texts.back().size()});
  }
}

// The demo database with `rows` labour items of which two in three belong to
// company 1, in place of the demo's. Runs in a child process.
void BuildDatabase(const std::filesystem::path& dir, int rows) {
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  tv::designer::InstallStandardDesigns(*db);
  {
    tv::designer::DatabaseScope scope(*db);
    db->Exec("DELETE FROM LABOUR");
    auto& fm = dict::Access::LABOUR;
    fm.Open();
    db->Begin(std::chrono::milliseconds(5000));
    for (int i = 0; i < rows; ++i) {
      fm.Clear();
      dict::LBR.LabourID = i + 1;
      dict::LBR.CompanyNo = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 1);
      dict::LBR.DeptID = 1 + i % 6;
      dict::LBR.Sequence = i + 1;
      char code[16];
      std::snprintf(code, sizeof code, "L%07d", i + 1);
      dict::LBR.Code = code;
      dict::LBR.Description = "Labour operation for the benchmark listing";
      dict::LBR.Method = "Hourly";
      fm.Insert();
    }
    if (!db->Commit().ok()) std::abort();
    fm.Close();
  }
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

// The database the child built, opened for the run.
struct Database {
  std::filesystem::path dir;
  std::shared_ptr<tv::data::Database> db;
  std::unique_ptr<tv::designer::DatabaseScope> scope;
  int design = 0;
  bool ok = false;

  explicit Database(int rows) {
    dir = std::filesystem::temp_directory_path() / ("labour_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!BuildApart(dir, rows)) return;
    dict::SetDatabasePath(dir / "tolvan.db");
    tv::data::Status st;
    db = dict::ThreadDatabase(st);
    if (!db) return;
    auto type = tv::designer::FindType(*db, "Labour list");
    auto d = type ? tv::designer::FindDesignByName(*db, type->number, "Standard") : std::nullopt;
    if (!d) return;
    design = d->number;
    scope = std::make_unique<tv::designer::DatabaseScope>(*db);

    dict::GLO::LocalINIFile = (dir / "local.ini").string();
    dict::GLO::MyDocuments = (dir / "docs").string();
    dict::GLO::NONTHREADED.CompanyNo = 1;
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    dict::LoadConfiguration();
    dict::DEF.Units = "METRIC";
    tv::gen::SetFileNameAsker([this](const tv::gen::ReportGenerator&) { return (dir / "labour.pdf").string(); });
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

void BM_LabourListToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  RegisterStructures();
  Database data(rows);
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  ResetPeak();
  double ours = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tv::ui::Script script;
    script.Choose("SELECTDESIGN", std::to_string(data.design));
    script.Choose("RPM_REPORTPREVIEW", "save PDF");
    script.Choose("RPM_REPORTPREVIEW", "close");
    tv::ui::Session session(std::move(script));
    tv::ui::Session::Scope scope(session);
    tv::lib::PrintLabour();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.dir / "labour.pdf"))
      state.SkipWithError("the labour list did not write its PDF");
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double peak = PeakMiB();
  if (double yardstick = YardstickSeconds(data.dir); yardstick > 0) {
    state.counters["yardstick_s"] = yardstick;
    state.counters["vs_yardstick"] = ours / static_cast<double>(state.iterations()) / yardstick;
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak;
  state.counters["pdf_KiB"] =
      static_cast<double>(std::filesystem::file_size(data.dir / "labour.pdf")) / 1024.0;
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
  std::vector<int> sizes{10000, 100000};
  if (long_run) sizes.push_back(1000000);
  for (int rows : sizes)
    benchmark::RegisterBenchmark("BM_LabourListToPdf", BM_LabourListToPdf)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
