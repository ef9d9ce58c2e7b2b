// The labour file walked in its list order over 100,000 rows, on the embedded
// database and on a PostgreSQL server in the same run (a cluster of the
// benchmark's own, on a Unix socket), and eight concurrent walks against one
// server. Besides the rows per second of each, the run ends with the server's
// time as a ratio to the embedded database's, and the total rows per second
// of eight concurrent runs against one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/core/decimal.h"
#include "platform/data/copy_to_server.h"
#include "platform/data/file.h"
#include "platform/data/pg/table.h"
#include "tests/support/pg_cluster.h"

namespace {

using namespace tv::data;
using tv::testing::PgCluster;

// Walks the same rows in SequenceKey order on the embedded database and on a PostgreSQL server,
// alone and from eight threads, and prints how they compare. S builds the Setup once: it fills the
// embedded file, starts the cluster and copies the rows over. If the server part fails, the reason
// stays in `failed`, and the server benchmarks and main test that before they connect. Each walk
// opens a File on a buffer of its own, and each server walk its own connection, so walks can run
// side by side. After the registered benchmarks, main times the walks again for its ratios.
constexpr int kRows = 100000;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}

struct Setup {
  std::filesystem::path dir;
  std::shared_ptr<const Schema> schema;
  std::shared_ptr<Database> db;
  std::string url;
  std::string failed;
  int key = 0;

  Setup() {
    dir = std::filesystem::temp_directory_path() / ("tv_pg_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int index = tv::dictionary::FindFile("LABOUR");
    schema = tv::dictionary::SchemaOf(static_cast<std::size_t>(index));
    key = schema->FindKey("SequenceKey");
    Status st;
    db = Database::Open(dir / "labour.db", Database::Mode::Create, st);
    std::vector<std::byte> buf(schema->size);
    File f(schema, buf);
    f.Open(db);
    db->Begin(std::chrono::milliseconds(1000));
    for (int i = 1; i <= kRows; ++i) {
      f.Clear();
      f.Field("LBR:CompanyNo").Set(static_cast<std::int64_t>(i % 3));
      // The sequences are 0 to 99,999, each used once and out of insertion order: row 1 gets 7919,
      // row 2 gets 15838. The walk therefore does not follow the order in which the rows were
      // written.
      f.Field("LBR:Sequence").Set(static_cast<std::int64_t>((i * 7919) % kRows));
      f.Field("LBR:Code").Set(tv::Value(Numbered("L", i)));
      f.Field("LBR:Description").Set(tv::Value(Numbered("Labour item number ", i)));
      f.Field("LBR:Standard").Set(tv::Decimal::FromInt(i % 500));
      f.Insert();
    }
    db->Commit();
    // The embedded file is filled and committed before the server is tried, so an early return
    // below still leaves the embedded walk able to run.
    PgCluster::Start();
    if (auto* why = PgCluster::Unavailable()) {
      failed = *why;
      return;
    }
    url = PgCluster::FreshDatabase("labour_bench", failed);
    auto conn = pg::Connection::Open(url, st);
    if (!conn) {
      failed = st.message;
      return;
    }
    std::shared_ptr<const Schema> one[] = {schema};
    if (st = CopyToServer(db, *conn, one); !st.ok()) failed = st.message;
  }
  ~Setup() {
    PgCluster::Stop();
    std::filesystem::remove_all(dir);
  }
};

Setup& S() {
  // The first call builds it, and C++ makes other threads wait until that is done. The threads of
  // WalkConcurrently call this too.
  static Setup s;
  return s;
}

std::int64_t WalkEmbedded() {
  std::vector<std::byte> buf(S().schema->size);
  File f(S().schema, buf);
  f.Open(S().db);
  f.Set(S().key);
  std::int64_t n = 0;
  while (f.Next().ok()) ++n;
  return n;
}

// The same walk through the data layer's file on the server's driver.
std::int64_t WalkServer(std::string* error = nullptr) {
  Status st;
  std::shared_ptr<Database> db = Database::Connect(S().url, Database::Mode::OpenExisting, st);
  if (!db) {
    if (error) *error = st.message;
    return 0;
  }
  std::vector<std::byte> buf(S().schema->size);
  File f(S().schema, buf);
  // Set runs only if Open succeeded, so st holds the status of whichever step failed first.
  if (st = f.Open(db); !st.ok() || !(st = f.Set(S().key)).ok()) {
    if (error) *error = st.message;
    return 0;
  }
  std::int64_t n = 0;
  while (f.Next().ok()) ++n;
  // The loop stops on any status that is not ok. NotAvailable is the plain end of the rows; with
  // another code the count is partial, and a caller learns of it only by passing `error` or
  // checking the count.
  if (f.LastStatus().code != Err::NotAvailable && error) *error = f.LastStatus().message;
  return n;
}

std::int64_t WalkConcurrently(int runs) {
  std::vector<std::int64_t> counts(runs);
  std::vector<std::thread> threads;
  // The vector has its full size before the first thread starts and each thread writes only its
  // own element, so no lock is needed. The index is captured by value because the loop goes on
  // changing it. The joins must come before the sum.
  for (int i = 0; i < runs; ++i) threads.emplace_back([&counts, i] { counts[i] = WalkServer(); });
  for (auto& t : threads) t.join();
  std::int64_t total = 0;
  for (auto c : counts) total += c;
  return total;
}

void BM_LabourWalkEmbedded(benchmark::State& state) {
  std::int64_t rows = 0;
  for (auto _ : state) rows += WalkEmbedded();
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
// Real time, because a process's CPU time leaves out its waiting. The server variants use it too,
// so that the rates can be compared.
BENCHMARK(BM_LabourWalkEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LabourWalkServer(benchmark::State& state) {
  if (!S().failed.empty()) {
    state.SkipWithError(S().failed.c_str());
    return;
  }
  std::int64_t rows = 0;
  for (auto _ : state) rows += WalkServer();
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabourWalkServer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LabourWalkServerConcurrent(benchmark::State& state) {
  if (!S().failed.empty()) {
    state.SkipWithError(S().failed.c_str());
    return;
  }
  std::int64_t rows = 0;
  for (auto _ : state) rows += WalkConcurrently(static_cast<int>(state.range(0)));
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabourWalkServerConcurrent)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the shortest of the runs, which is the one least disturbed by other work on the machine.
// With `times` at 0 it returns the starting value, 1e9.
template <typename F>
double Seconds(F f, int times = 3) {
  double best = 1e9;
  for (int i = 0; i < times; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Builds the data now, so that no benchmark has the fill and the copy within its own time.
  S();
  benchmark::RunSpecifiedBenchmarks();
  if (S().failed.empty()) {
    std::string error;
    // The timed calls below discard their counts, so one full walk is checked first. A short count
    // ends the program with 1 instead of printing a ratio over missing rows.
    if (WalkServer(&error) != kRows) {
      std::fprintf(stderr, "server walk failed: %s\n", error.c_str());
      return 1;
    }
    double embedded = Seconds(WalkEmbedded), server = Seconds([] { WalkServer(); });
    double one = Seconds([] { WalkServer(); }), eight = Seconds([] { WalkConcurrently(8); });
    std::printf("labour walk over %d rows: server %.3f s, embedded %.3f s, ratio %.2f\n", kRows, server,
                embedded, server / embedded);
    // If one run takes 2 s and eight together take 4 s, this prints 200,000 rows/s against 50,000,
    // or 4.00x.
    std::printf("eight concurrent runs: %.0f rows/s in total against %.0f rows/s for one run (%.2fx)\n",
                8.0 * kRows / eight, kRows / one, (8.0 * kRows / eight) / (kRows / one));
  } else {
    // Having no server is reported but is not a failure: the embedded figures stand and the
    // program still returns 0.
    std::fprintf(stderr, "no server: %s\n", S().failed.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
