// The labour enquiry from its criteria window to a PDF written through the
// output selector, over 200,000 shop-floor entries (two in three labour
// entries of the current company, the rest filtered out), grouped by code
// with subtotals. Reports entries per second and the peak resident memory of
// the run, which must stay flat as the entries grow. The database is built
// in a child process so that building it counts neither in time nor memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/listings/PrintLabourEnquiry_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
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

void RegisterStructure() {
  static std::string text;
  if (!text.empty()) return;
  std::ifstream in(std::string(TOLVAN_SOURCE_DIR) + "/library/resources/report$PrintLabourEnquiry_report.json");
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  tv::RegisterResource("report$PrintLabourEnquiry_report",
                       {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

void BuildDatabase(const std::filesystem::path& dir, int rows) {
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  {
    tv::designer::DatabaseScope scope(*db);
    db->Exec("DELETE FROM ENTRIES");
    auto& fm = dict::Access::ENTRIES;
    fm.Open();
    db->Begin(std::chrono::milliseconds(5000));
    const char* codes[] = {"ART", "PROOF", "PLATE", "SM52", "SM74", "GUIL", "PACK", "LAM"};
    const std::int32_t labour[] = {1, 2, 3, 4, 5, 8, 11, 12};
    for (int i = 0; i < rows; ++i) {
      fm.Clear();
      const int k = i % 8;
      dict::ENT.EntryID = i + 1;
      dict::ENT.CompanyNo = static_cast<std::uint8_t>(i % 3 == 2 ? 2 : 1);
      dict::ENT.Type = "L";
      dict::ENT.Operator = i % 2 ? "OPR" : "EST";
      dict::ENT.LabourID = labour[k];
      dict::ENT.Code = codes[k];
      dict::ENT.Description = "Labour entry of the benchmark";
      dict::ENT.Method = i % 2 ? "VIZ" : "TS";
      dict::ENT.Order = 998 + i % 7;
      dict::ENT.OrderID = 13001 + i % 7;
      dict::ENT.DeptID = 1 + i % 6;
      const auto day = tv::DateFromYmd(2025, 4, 1 + i % 30);
      dict::ENT.Date = day;
      dict::ENT.StartDate = day;
      dict::ENT.EndDate = day;
      dict::ENT.Quantity = tv::Decimal::Parse("1.333333");
      dict::ENT.StandardQty = tv::Decimal::Parse("1.333333");
      dict::ENT.StandardRate = tv::Decimal::Parse("45.0000");
      dict::ENT.Cost = tv::Decimal::Parse("60.00");
      fm.Insert();
    }
    if (!db->Commit().ok()) std::abort();
    fm.Close();
  }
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
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LabourEnquiryToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  RegisterStructure();
  const auto dir = std::filesystem::temp_directory_path() / ("labour_enquiry_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (!BuildApart(dir, rows)) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  dict::SetDatabasePath(dir / "tolvan.db");
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  dict::GLO::LocalINIFile = (dir / "local.ini").string();
  dict::GLO::MyDocuments = (dir / "docs").string();
  dict::GLO::NONTHREADED.CompanyNo = 1;
  dict::GLO::NONTHREADED.LoginUser = "JSR";
  dict::LoadConfiguration();
  dict::DEF.Units = "METRIC";
  const auto pdf = dir / "labour_enquiry.pdf";
  tv::gen::SetFileNameAsker([pdf](const tv::gen::ReportGenerator&) { return pdf.string(); });
  ResetPeak();
  for (auto _ : state) {
    std::string error;
    auto script = tv::ui::Script::Parse(
        "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress Print\n"
        "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n",
        &error);
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope scope(session);
    tv::lib::PrintLabourEnquiry();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(pdf))
      state.SkipWithError("the labour enquiry did not write its PDF");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = PeakMiB();
  if (std::filesystem::exists(pdf))
    state.counters["pdf_KiB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0;
  tv::gen::SetFileNameAsker(nullptr);
  dict::CloseThreadDatabase();
  db.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_LabourEnquiryToPdf)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
