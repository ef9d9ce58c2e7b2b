// The labour list over 100,000 labour items as hosts run it: the host
// program, `run PrintLabour --to text`, against the database file and against
// a PostgreSQL server holding the same rows (a cluster of the benchmark's
// own, on a Unix socket), in the same run; then eight hosts at once against
// the one server. Whole processes are timed, start-up included, as a
// workstation sees them.
//
// Prints the server's time as a ratio to the file's, and the records per
// second of eight concurrent runs in total against one run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/copy_to_server.h"
#include "platform/data/database.h"
#include "platform/data/pg/connection.h"
#include "platform/designer/store.h"
#include "tests/support/pg_cluster.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::PgCluster;
namespace data = tv::data;

constexpr int kRows = 100000;

struct Setup {
  fs::path dir;
  std::string url;
  std::string failed;

  Setup() {
    dir = fs::temp_directory_path() / ("tv_labour_server_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (Host({"--data", dir.string(), "demo-data"}) != 0) {
      failed = "the host could not build the demo";
      return;
    }
    // The demo's labour items give way to kRows of them, two in three of company 1.
    data::Status st;
    std::shared_ptr<data::Database> db =
        data::Database::Open(dir / "tolvan.db", data::Database::Mode::OpenExisting, st);
    if (!db || !(st = db->Exec("DELETE FROM LABOUR")).ok() ||
        !(st = db->Exec(
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(kRows) +
              ") INSERT INTO LABOUR (LabourID, CompanyNo, DeptID, Sequence, Code, Description, Method) "
              "SELECT i, CASE WHEN i % 3 = 0 THEN 0 ELSE 1 END, 1 + i % 6, i, printf('L%07d', i), "
              "'Labour operation for the benchmark listing', 'Hourly' FROM n"))
             .ok()) {
      failed = "cannot fill the labour items: " + st.message;
      return;
    }
    PgCluster::Start();
    if (auto* why = PgCluster::Unavailable()) {
      failed = *why;
      return;
    }
    url = PgCluster::FreshDatabase("labour_list_bench", failed);
    if (url.empty()) return;
    std::shared_ptr<data::Database> server = data::Database::Connect(url, data::Database::Mode::Create, st);
    if (!server) {
      failed = st.message;
      return;
    }
    std::vector<std::shared_ptr<const data::Schema>> schemas;
    for (std::size_t i = 0; i < tv::dictionary::Files().size(); ++i)
      schemas.push_back(tv::dictionary::SchemaOf(i));
    st = data::CopyToServer(db, *server->server(), schemas, false, nullptr,
                            [&] { return tv::designer::CopyDesignContent(*db, *server); });
    if (!st.ok()) failed = "cannot copy to the server: " + st.message;
  }
  ~Setup() {
    PgCluster::Stop();
    fs::remove_all(dir);
  }

  // Runs the host; answers its exit code (-1 when it could not start).
  static int Host(std::vector<std::string> args) { return Wait(Start(std::move(args))); }
  static pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), TOLVAN_HOST);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, TOLVAN_HOST, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // The labour list of company 1 into its own text file, on the file or the server.
  std::vector<std::string> Run(bool on_server, int n) const {
    std::vector<std::string> args = {"--data", dir.string()};
    if (on_server) args.insert(args.end(), {"--database", url});
    args.insert(args.end(), {"--company", "1", "--unattended", "run", "PrintLabour", "--to", "text", "--out",
                             (dir / ("labour" + std::to_string(n) + ".txt")).string()});
    return args;
  }
};

Setup& S() {
  static Setup s;
  return s;
}

// Seconds for `runs` hosts started at once to end; negative when one failed.
double Runs(bool on_server, int runs) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (int i = 0; i < runs; ++i) pids.push_back(Setup::Start(S().Run(on_server, i)));
  bool ok = true;
  for (pid_t p : pids) ok = Setup::Wait(p) == 0 && ok;
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok ? s : -1;
}

void BM_LabourListFile(benchmark::State& state) {
  if (!S().failed.empty()) return state.SkipWithError(S().failed.c_str());
  for (auto _ : state)
    if (Runs(false, 1) < 0) return state.SkipWithError("the run failed");
  state.counters["records/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LabourListFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LabourListServer(benchmark::State& state) {
  if (!S().failed.empty()) return state.SkipWithError(S().failed.c_str());
  const int runs = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (Runs(true, runs) < 0) return state.SkipWithError("a run failed");
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(kRows) * runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LabourListServer)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double Best(bool on_server, int runs) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    double s = Runs(on_server, runs);
    if (s < 0) return -1;
    best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  S();
  benchmark::RunSpecifiedBenchmarks();
  if (!S().failed.empty()) {
    std::fprintf(stderr, "no server: %s\n", S().failed.c_str());
  } else {
    const double file = Best(false, 1), server = Best(true, 1), eight = Best(true, 8);
    if (file < 0 || server < 0 || eight < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    std::printf("labour list over %d records: server %.3f s, file %.3f s, ratio %.2f\n", kRows, server, file,
                server / file);
    std::printf(
        "eight hosts at once on one server: %.0f records/s in total against %.0f for one run (%.2fx)\n",
        8.0 * kRows / eight, kRows / server, (8.0 * kRows / eight) / (kRows / server));
  }
  benchmark::Shutdown();
  return 0;
}
