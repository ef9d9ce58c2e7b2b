// Key walks, scans and fetches per second over 100,000 rows of a labour-like file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/data/file.h"
#include "platform/data/row_cache.h"

namespace {

using namespace tv::data;

// Times walks along a key, range scans and keyed fetches against one database of generated rows.
// Shared builds the Fixture on its first call, before the caller's timed loop, so the fill is paid
// for once and not measured. The benchmarks then use the same File, record buffer and connection,
// so each sets its own key, range or field values before it reads. A setting changed on the
// connection must be put back, or it carries over into the next benchmark.
constexpr int kRows = 100000;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}
// The fields lie end to end and fill the record: the unnamed RAW field takes bytes 101 to 119,
// which makes up the 120 of "size". Fixture::buf has the same length, so the two change together.
// The order of the keys counts too, since some fetches below pass key number 0 for IdKey.
constexpr const char* kJson = R"({"file":"ITEMS","prefix":"IT","size":120,"fields":[
  {"name":"Id","type":"LONG","offset":0,"size":4},
  {"name":"CompanyNo","type":"BYTE","offset":4,"size":1},
  {"name":"Code","type":"CSTRING","offset":5,"size":21},
  {"name":"Description","type":"CSTRING","offset":26,"size":61},
  {"name":"Rate","type":"DECIMAL","offset":87,"size":6,"digits":11,"places":2},
  {"name":"Created","type":"DATE","offset":93,"size":4},
  {"name":"Sequence","type":"LONG","offset":97,"size":4},
  {"name":null,"type":"RAW","offset":101,"size":19}],
 "keys":[{"name":"IdKey","components":[{"field":"Id"}],"unique":true,"primary":true},
         {"name":"CodeKey","components":[{"field":"Code","nocase":true}]},
         {"name":"SeqKey","components":[{"field":"CompanyNo"},{"field":"Sequence","descending":true}]}]})";

struct Fixture {
  std::filesystem::path dir;
  std::shared_ptr<const Schema> schema;
  std::shared_ptr<Database> db;
  std::array<std::byte, 120> buf{};
  std::unique_ptr<File> file;

  Fixture() {
    // The process id keeps two runs at the same time in separate folders. Clearing the folder
    // first removes what an earlier process with the same id may have left.
    dir = std::filesystem::temp_directory_path() / ("tv_data_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string err;
    schema = LoadSchemaJson(kJson, err);
    Status st;
    db = Database::Open(dir / "bench.db", Database::Mode::Create, st);
    file = std::make_unique<File>(schema, buf);
    file->Open(db);
    // One transaction spans the whole fill, so the rows are not committed one by one.
    db->Begin(std::chrono::milliseconds(1000));
    for (int i = 1; i <= kRows; ++i) {
      file->Clear();
      file->Field("Id").Set(i);
      file->Field("CompanyNo").Set(i % 3);
      // 7919 shares no factor with 100,000, so each row gets a different code from 0 to 99,999,
      // out of id order: row 1 has C7919, row 2 C15838, row 13 C2947. A walk by code therefore
      // jumps about among the ids.
      file->Field("Code").Set(Numbered("C", (i * 7919) % kRows));
      file->Field("Description").Set(Numbered("Labour item number ", i));
      file->Field("Rate").Set(tv::Decimal::FromInt(i % 500));
      file->Field("Sequence").Set(i);
      file->Insert();
    }
    db->Commit();
  }
  ~Fixture() {
    // The file goes first, then the database it was opened on, and only then the folder that holds
    // them on disk.
    file.reset();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_KeyWalkForward(benchmark::State& state) {
  auto& f = Shared();
  int key = f.file->FindKey("CodeKey");
  std::int64_t rows = 0;
  for (auto _ : state) {
    // The walk before ran until Next failed, so every iteration has to set the file to the key
    // again.
    f.file->Set(key);
    while (f.file->Next().ok()) ++rows;
  }
  // The count covers every iteration, and kIsRate divides it by the measured time, which is CPU
  // time unless a benchmark asks for real time.
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyWalkForward)->Unit(benchmark::kMillisecond);

void BM_KeyWalkBackwardMixedOrder(benchmark::State& state) {
  auto& f = Shared();
  // SeqKey has CompanyNo ascending and Sequence descending, so reading it backward takes the
  // companies from 2 down to 0 and the sequences upward within each.
  int key = f.file->FindKey("SeqKey");
  std::int64_t rows = 0;
  for (auto _ : state) {
    f.file->Set(key);
    while (f.file->Previous().ok()) ++rows;
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyWalkBackwardMixedOrder)->Unit(benchmark::kMillisecond);

void BM_ScanRange(benchmark::State& state) {
  auto& f = Shared();
  ScanSpec spec = ScanSpec::ByKey(f.schema->keys[f.file->FindKey("SeqKey")]);
  // One value against a key of two components bounds CompanyNo alone and leaves Sequence free.
  // Company 1 holds the ids 1, 4, 7 up to 100,000, which is 33,334 rows a scan.
  spec.low = spec.high = {tv::Value(1)};
  std::int64_t rows = 0;
  for (auto _ : state) {
    auto scan = f.file->OpenScan(spec);
    while (scan.Next()) ++rows;
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanRange)->Unit(benchmark::kMillisecond);

// A child view's pattern: a small range scan opened again for every parent
// row, each reading its few rows (here the one row of an id).
void BM_ScanReopenedPerParent(benchmark::State& state) {
  auto& f = Shared();
  ScanSpec spec = ScanSpec::ByKey(f.schema->keys[f.file->FindKey("IdKey")]);
  std::int64_t scans = 0, rows = 0;
  int id = 0;
  for (auto _ : state) {
    // Gives 1 on the first pass, runs to 100,000 and then returns to 1, so the id always names a
    // stored row.
    id = id % kRows + 1;
    spec.low = spec.high = {tv::Value(id)};
    auto scan = f.file->OpenScan(spec);
    while (scan.Next()) ++rows;
    ++scans;
  }
  // Every id has exactly one row, so the two counts must agree. Without this check, scans that
  // found nothing would be reported as a very good rate.
  if (rows != scans) state.SkipWithError("a scan did not find its row");
  state.counters["scans/s"] = benchmark::Counter(static_cast<double>(scans), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanReopenedPerParent);

void BM_FetchByPrimaryKey(benchmark::State& state) {
  auto& f = Shared();
  std::int64_t n = 0;
  std::uint32_t x = 12345;
  for (auto _ : state) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same scattered ids
    // in each run. The remainder is 0 to 99,999 and the 1 added below makes it a valid id.
    x = x * 1103515245u + 12345u;
    std::array<tv::Value, 1> key{tv::Value(static_cast<std::int64_t>(x % kRows) + 1)};
    benchmark::DoNotOptimize(f.file->Fetch(0, key).ok());
    ++n;
  }
  state.counters["fetches/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchByPrimaryKey);

void BM_FetchByCodeFromBuffer(benchmark::State& state) {
  auto& f = Shared();
  int key = f.file->FindKey("CodeKey");
  // Taken once here so that finding the field by name stays out of the timing.
  auto code = f.file->Field("Code");
  std::int64_t n = 0;
  int i = 0;
  for (auto _ : state) {
    // The codes were stored with a capital C. The small c finds them through the key's "nocase"
    // component. Building the string is part of the measured time.
    code.Set(Numbered("c", (i++ * 31) % kRows));
    benchmark::DoNotOptimize(f.file->Fetch(key).ok());
    ++n;
  }
  state.counters["fetches/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchByCodeFromBuffer);

// A document's pattern: the same few rows fetched by key again and again
// (its estimate, client, contact, currency), answered from the connection's
// row cache (argument 1) or read and decoded every time (argument 0).
void BM_FetchRepeatedRows(benchmark::State& state) {
  auto& f = Shared();
  // A budget of 0 stands for the run without the cache. The database is shared, so the default is
  // put back after the loop.
  f.db->row_cache()->SetBudget(state.range(0) ? RowCache::kDefaultBudget : 0);
  std::int64_t n = 0;
  int i = 0;
  for (auto _ : state) {
    // Sixteen ids, 997 apart, from 1 to 14,956, repeated in turn.
    std::array<tv::Value, 1> key{tv::Value(1 + (i++ % 16) * 997)};
    benchmark::DoNotOptimize(f.file->Fetch(0, key).ok());
    ++n;
  }
  f.db->row_cache()->SetBudget(RowCache::kDefaultBudget);
  state.counters["fetches/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchRepeatedRows)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
