#pragma once
// What the library's report benchmarks share: the peak memory of a run, the
// structures read from the source tree, and the demo database with the
// benchmark's rows, built in a child process and opened for the run.
//
// What is measured is the run alone. The database is built by a child
// process (fork) before the run, so its inserts and their memory never reach
// the measuring process; the peak is this process's VmHWM, reset through
// /proc/self/clear_refs just before the run (the lifetime peak, ru_maxrss,
// where the kernel cannot reset it).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::bench {

// The peak resident memory since the last ResetPeak.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Wall time and the whole process's CPU time (user and system, every
// thread: the page and PDF threads too) of what runs between Start and Stop,
// across the iterations. Google Benchmark's own rate counts only the main
// thread's CPU time; these two count what the run really costs.
class RunClock {
 public:
  void Start() {
    wall_ = std::chrono::steady_clock::now();
    cpu_ = ProcessCpuSeconds();
  }
  void Stop() {
    wall_s_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    cpu_s_ += ProcessCpuSeconds() - cpu_;
  }
  double WallSeconds() const { return wall_s_; }
  double CpuSeconds() const { return cpu_s_; }
  // `records` a run over the iterations: records per second of wall time and
  // of process CPU time, and the process CPU time of one run.
  void Report(benchmark::State& state, double records) const {
    const double runs = static_cast<double>(state.iterations());
    if (wall_s_ > 0) state.counters["wall_records_per_s"] = records * runs / wall_s_;
    if (cpu_s_ > 0) state.counters["process_records_per_s"] = records * runs / cpu_s_;
    state.counters["process_cpu_s"] = cpu_s_ / runs;
  }

  static double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  }

 private:
  std::chrono::steady_clock::time_point wall_{};
  double cpu_ = 0, wall_s_ = 0, cpu_s_ = 0;
};

// Registers resources from files of the source tree (a benchmark links the
// library's archive, not its embedded data): name, path below the tree.
inline void RegisterSourceResources(std::initializer_list<std::pair<const char*, const char*>> files) {
  static std::vector<std::unique_ptr<std::string>> texts;
  static std::set<std::string> registered;
  for (const auto& [name, path] : files) {
    if (!registered.insert(name).second) continue;
    std::ifstream in(std::string(TOLVAN_SOURCE_DIR) + "/" + path);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(std::make_unique<std::string>(ss.str()));
    const std::string& text = *texts.back();
    tv::RegisterResource(name, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  }
}

// Registers every report structure of the library's resources folder.
inline void RegisterLibraryResources() {
  static std::vector<std::unique_ptr<std::string>> texts;
  if (!texts.empty()) return;
  const std::filesystem::path root = std::filesystem::path(TOLVAN_SOURCE_DIR) / "library" / "resources";
  for (const auto& e : std::filesystem::directory_iterator(root)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(std::make_unique<std::string>(ss.str()));
    const std::string& text = *texts.back();
    tv::RegisterResource(e.path().stem().string(),
                         {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  }
}

// How a benchmark's database is made from the demo's: `prepare` runs first
// (outside any transaction), then `fill` writes the rows in one transaction.
struct Rows {
  std::function<void(tv::data::Database&)> prepare;
  std::function<void(tv::data::Database&)> fill;
};

// Builds the database in a child, so that none of the building counts here.
inline bool BuildApart(const std::filesystem::path& dir, const Rows& rows) {
  namespace dict = tv::dictionary;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::_Exit(1);
    dict::SetDatabasePath(dir / "tolvan.db");
    tv::data::Status st;
    auto db = dict::ThreadDatabase(st);
    if (!db) std::_Exit(1);
    if (rows.prepare) rows.prepare(*db);
    db->Begin(std::chrono::milliseconds(5000));
    rows.fill(*db);
    if (!db->Commit().ok()) std::_Exit(1);
    db.reset();
    dict::CloseThreadDatabase();
    std::_Exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `rows` labour records over the six departments, ids from 1: of company 1,
// or with `some_of_no_company` every third of none.
inline void InsertLabourRows(int rows, bool some_of_no_company = false) {
  namespace dict = tv::dictionary;
  auto& labour = dict::Access::LABOUR;
  labour.Open();
  for (int i = 0; i < rows; ++i) {
    labour.Clear();
    dict::LBR.LabourID = i + 1;
    dict::LBR.CompanyNo = static_cast<std::uint8_t>(some_of_no_company && i % 3 == 0 ? 0 : 1);
    dict::LBR.DeptID = 1 + i % 6;
    dict::LBR.Sequence = i + 1;
    char code[16];
    std::snprintf(code, sizeof code, "L%07d", i + 1);
    dict::LBR.Code = code;
    dict::LBR.Description = "Labour operation for the benchmark listing";
    dict::LBR.Method = "Hourly";
    labour.Insert();
  }
  labour.Close();
}

// `rows` labour items in place of the demo's, two in three of company 1 (the
// others of no company), with the standard designs: the labour list's rows,
// the yardstick the other listings' rates are read against.
inline Rows LabourItems(int rows) {
  return {[](tv::data::Database& db) { tv::dictionary::InstallStandardDesigns(db); },
          [rows](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            db.Exec("DELETE FROM LABOUR");
            InsertLabourRows(rows, true);
          }};
}

// Who a run is made by: the company and the login user.
struct RunAs {
  std::int32_t company = 1;
  const char* user = "JSR";
};

// The database the child built, opened for the run as `as` says (company 1's
// user JSR unless told), with the output file asked for answered by `output`
// in the scratch folder.
struct RunDatabase {
  std::filesystem::path dir;
  std::filesystem::path output;
  std::shared_ptr<tv::data::Database> db;
  std::unique_ptr<tv::designer::DatabaseScope> scope;
  bool ok = false;

  RunDatabase(const std::string& name, const Rows& rows, const std::string& output_name, RunAs as = {}) {
    namespace dict = tv::dictionary;
    dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    output = dir / output_name;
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
    dict::GLO::NONTHREADED.CompanyNo = as.company;
    dict::GLO::NONTHREADED.LoginUser = as.user;
    dict::LoadConfiguration();
    dict::DEF.Units = "METRIC";
    dict::INI.DataFolder = dir.string();
    tv::gen::SetFileNameAsker([file = output](const tv::gen::ReportGenerator&) { return file.string(); });
    ok = true;
  }
  ~RunDatabase() {
    tv::gen::SetFileNameAsker(nullptr);
    scope.reset();
    tv::dictionary::CloseThreadDatabase();
    db.reset();
    std::filesystem::remove_all(dir);
  }
  RunDatabase(const RunDatabase&) = delete;
  RunDatabase& operator=(const RunDatabase&) = delete;
};

// A listing's timed runs to its PDF over `data`, each printing `lines`
// lines: `answers` fill in its window, then the previewer saves the pages as
// the PDF and closes; `run` calls the listing. A run that leaves no PDF ends
// the benchmark with `failure`. Reported: the lines per second (by wall and
// process time, and as `rate`), the peak memory of the runs and the PDF's
// size. Answers the clock, for the yardstick.
inline RunClock TimeListingToPdf(benchmark::State& state, const RunDatabase& data, double lines,
                                 const std::string& answers, const std::function<void()>& run,
                                 const std::string& failure, const std::string& rate = "records_per_s") {
  const auto& pdf = data.output;
  ResetPeak();
  RunClock clock;
  for (auto _ : state) {
    clock.Start();
    std::string error;
    auto script = tv::ui::Script::Parse(
        answers + "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope scope(session);
    run();
    if (tv::dictionary::GlobalResponse != 1 || !std::filesystem::exists(pdf))
      state.SkipWithError(failure.c_str());
    clock.Stop();
  }
  clock.Report(state, lines);
  state.counters[rate] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = PeakMiB();
  if (std::filesystem::exists(pdf))
    state.counters["pdf_KiB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0;
  return clock;
}

// A main's end for benchmarks it registered itself.
inline int RunRegistered(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tv::bench
