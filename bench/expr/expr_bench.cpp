// Filters and views: expression evaluation alone, and a filtered, joined view
// over 100,000 estimates (records read per second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/view.h"
#include "platform/expr/expression.h"
#include "tests/platform/data/sample_files.h"

namespace {

using namespace tv;

using data::samples::kClientJson;
using data::samples::kQuotesJson;

// Times a filtered and joined View over generated quotes and clients, and then the evaluation and
// the compiling of an expression by themselves. Shared fills the database once, before the first
// timed loop that needs it, and SetUpView gives each new View its join, filters and optional
// order. The expression benchmarks use no database: they bind names to local variables in a
// BindTable, add that to a Scope and compile against it.
constexpr int kRows = 100000;
constexpr int kClients = 1000;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}
const char* const kStatus[] = {"Won", "Lost", "Pending", "Incomplete"};
const char* const kTowns[] = {"Leeds", "York", "Hull", "Bath"};

struct Data {
  // Declared first so that it is destroyed last, after the files and the database inside it. The
  // two buffers likewise stand before the files built on them.
  data::samples::ScratchDir dir{"tv_expr_bench"};
  std::shared_ptr<data::Database> db;
  std::array<std::byte, 57> qbuf{};
  std::array<std::byte, 36> cbuf{};
  std::unique_ptr<data::File> quotes, clients;

  Data() {
    data::Status st;
    db = data::Database::Open(dir.path() / "b.db", data::Database::Mode::Create, st);
    std::string err;
    quotes = std::make_unique<data::File>(data::LoadSchemaJson(kQuotesJson, err), std::span<std::byte>(qbuf));
    clients =
        std::make_unique<data::File>(data::LoadSchemaJson(kClientJson, err), std::span<std::byte>(cbuf));
    quotes->Open(db);
    clients->Open(db);
    db->Begin(std::chrono::milliseconds(5000));
    for (int i = 1; i <= kClients; ++i) {
      clients->Clear();
      clients->Field("ClientID").Set(Value(i));
      clients->Field("Code").Set(Value(Numbered("C", i)));
      clients->Field("Town").Set(Value(kTowns[i % 4]));
      clients->Insert();
    }
    DayNumber base = DateFromYmd(2020, 1, 1);
    for (int i = 1; i <= kRows; ++i) {
      quotes->Clear();
      quotes->Field("QuoteID").Set(Value(i));
      // Multiplied first, then reduced. 7 shares no factor with 100,000, so every number from 0 to
      // 99,999 occurs once.
      quotes->Field("Number").Set(Value(i * 7 % kRows));
      // Code and ClientID point at the same client: quote 1 belongs to client 2, quote 1000 to
      // client 1. Each client exists and has 100 quotes, so the join finds a partner for every
      // row.
      quotes->Field("Code").Set(Value(Numbered("C", i % kClients + 1)));
      quotes->Field("Date").Set(Value(std::int64_t{base + i % 1500}));
      quotes->Field("CompanyNo").Set(Value(i % 3));
      quotes->Field("Status").Set(Value(kStatus[i % 4]));
      quotes->Field("SellingPrice1").Set(Value(Decimal::FromInt(i % 5000)));
      quotes->Field("ClientID").Set(Value(i % kClients + 1));
      quotes->Insert();
    }
    db->Commit();
  }
  ~Data() {
    clients.reset();
    quotes.reset();
    db.reset();
  }
};

Data& Shared() {
  static Data d;
  return d;
}

void SetUpView(data::View& v, Data& d, bool ordered) {
  v.Join(*d.clients, "CLI:ClientIDKey");
  // Passes companies 0 and 2, and so drops quotes 1, 4, 7 and so on. The number is compared with a
  // quoted '2' here.
  v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '2'", "1 CompanyNoFilter");
  // On this data both tests drop the same rows. Quote 5 is Lost (5 % 4 = 1) and belongs to client
  // 6, whose town is Hull (6 % 4 = 2). Changing either list or the client count would change how
  // many rows pass.
  v.SetFilter("QTE:Status <> 'Lost' AND CLI:Town <> 'Hull'", "6 Query");
  // The upper bound is the day after the last one wanted, compared with <, so 31 December 2023 is
  // included. Dates run from 1 January 2020 over 1,500 days, and days 60 to 1460 of them pass.
  v.SetFilter("QTE:Date => " + std::to_string(DateFromYmd(2020, 3, 1)) + " AND QTE:Date < " +
              std::to_string(DateFromYmd(2023, 12, 31) + 1));
  if (ordered) v.AppendOrder("+UPPER(QTE:Code),-QTE:SellingPrice1");
}

void BM_FilteredJoinedView(benchmark::State& state) {
  Data& d = Shared();
  std::int64_t rows = 0, passed = 0;
  for (auto _ : state) {
    // A new View each time, so joining, setting the filters and opening are part of the measured
    // time.
    data::View v(*d.quotes);
    SetUpView(v, d, state.range(0) != 0);
    if (!v.Open()) state.SkipWithError(v.LastError().c_str());
    while (v.Next()) ++passed;
    rows += v.Records();
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  // An average per iteration, so it does not depend on how many iterations were run.
  state.counters["passed"] = static_cast<double>(passed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FilteredJoinedView)->Arg(0)->Arg(1)->ArgNames({"ordered"})->Unit(benchmark::kMillisecond);

void BM_EvaluateFilter(benchmark::State& state) {
  std::int32_t company = 2, date = 80000;
  char status[21] = "Won";
  expr::BindTable t;
  FieldRef r;
  r.addr = &company;
  r.kind = Kind::Long;
  r.size = 4;
  t.Bind("QTE:CompanyNo", r);
  r.addr = &date;
  // Only the address changes here: kind and size are still those set for the company number, as
  // both variables are 32-bit integers.
  t.Bind("QTE:Date", r);
  r.addr = status;
  r.kind = Kind::CString;
  r.size = sizeof status;
  t.Bind("QTE:Status", r);
  expr::Scope s;
  s.Add(t);
  // With the values above every AND clause holds, so none can end the evaluation early. Company 2
  // fails the NOT, so the second half of the OR is needed as well.
  auto e = expr::Expression::Compile(
      "(NOT QTE:CompanyNo OR QTE:CompanyNo = '2') AND QTE:Status <> 'Lost' AND QTE:Date => 79000 AND "
      "QTE:Date < 81000",
      s);
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(e->Holds());
    ++n;
  }
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateFilter);

void BM_Compile(benchmark::State& state) {
  expr::BindTable t;
  std::int32_t v = 0;
  FieldRef r;
  r.addr = &v;
  r.kind = Kind::Long;
  r.size = 4;
  t.Bind("QTE:CompanyNo", r);
  // Both names share one variable, which is enough because the expression is compiled here and
  // never evaluated.
  t.Bind("QTE:Date", r);
  expr::Scope s;
  s.Add(t);
  for (auto _ : state)
    benchmark::DoNotOptimize(expr::Expression::Compile(
        "NOT QTE:CompanyNo OR QTE:CompanyNo = '2' AND QTE:Date => 79000 AND QTE:Date < 81000", s));
}
BENCHMARK(BM_Compile);

}  // namespace

BENCHMARK_MAIN();
