// FORMAT with numeric pictures and DECIMAL arithmetic, per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/core/picture.h"
#include "platform/core/value.h"

namespace {

// Times tv::Format with a range of pictures, and Decimal addition, multiplication, division and
// comparison, on amounts that are the same in every run. Amounts makes 1,024 values that climb
// from -50,000.00 in steps of 79.19 to 31,011.37, so both signs occur. The benchmarks that use
// them build the list before the timed loop and step through it with an index masked by 1023,
// which fits only because the count is a power of two: change one and the other must change too.
std::vector<tv::Decimal> Amounts() {
  std::vector<tv::Decimal> v;
  for (int i = 0; i < 1024; ++i) v.push_back(tv::Decimal::FromMantissa((i * 7919LL) % 10000000 - 5000000, 2));
  return v;
}

void BM_FormatNumeric(benchmark::State& state, const char* picture) {
  auto amounts = Amounts();
  std::vector<tv::Value> values(amounts.begin(), amounts.end());
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    std::string s = tv::Format(values[i++ & 1023], picture);
    bytes += s.size();
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK_CAPTURE(BM_FormatNumeric, n10_2, "@n10.2");
BENCHMARK_CAPTURE(BM_FormatNumeric, n_minus14_2B, "@n-14.2B");
// The ~ straight after \xA3 also ends the hex escape. A hex digit in that place would be read as
// part of the character.
BENCHMARK_CAPTURE(BM_FormatNumeric, currency14_2B, "@n~\xA3~14.2B");
BENCHMARK_CAPTURE(BM_FormatNumeric, percent9_2, "@n-9.2~%~B");
BENCHMARK_CAPTURE(BM_FormatNumeric, n_8, "@n_8");

void BM_FormatReal(benchmark::State& state) {
  tv::Value v(1234.5678);
  for (auto _ : state) benchmark::DoNotOptimize(tv::Format(v, "@n12.2"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatReal);

void BM_DecimalAdd(benchmark::State& state) {
  auto a = Amounts();
  tv::Decimal sum;
  std::size_t i = 0;
  // Each addition needs the sum before it, so one DoNotOptimize after the loop keeps the whole
  // chain. A full pass of the list moves the sum by -9,722,178.56, so it grows with the iteration
  // count.
  for (auto _ : state) sum = sum + a[i++ & 1023];
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalAdd);

void BM_DecimalMulRound(benchmark::State& state) {
  auto a = Amounts();
  tv::Decimal rate = tv::Decimal::Parse("1.175000");
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize((a[i++ & 1023] * rate).Round(2));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalMulRound);

void BM_DecimalDivide(benchmark::State& state) {
  auto a = Amounts();
  tv::Decimal div = tv::Decimal::Parse("3.7");
  std::size_t i = 0;
  // The quotients mostly do not end: -50,000.00 / 3.7 is -13,513.513513...
  for (auto _ : state) benchmark::DoNotOptimize(a[i++ & 1023] / div);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalDivide);

// The tax step of a price line: net / 100 x rate + net, stored to 2 places.
void BM_DecimalTaxLine(benchmark::State& state) {
  auto a = Amounts();
  tv::Decimal hundred = tv::Decimal::FromInt(100), rate = tv::Decimal::Parse("17.5");
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& net = a[i++ & 1023];
    // Rounded once, at the end: -50,000.00 gives -500 x 17.5 = -8,750, plus the net, -58,750.00.
    benchmark::DoNotOptimize((net / hundred * rate + net).Round(2));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalTaxLine);

void BM_DecimalCompare(benchmark::State& state) {
  auto a = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    // The second index is masked as well, so 1023 is compared with 0. The amounts rise, so that is
    // the one pair in a pass where the answer is false.
    benchmark::DoNotOptimize(a[i & 1023] < a[(i + 1) & 1023]);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalCompare);

}  // namespace

BENCHMARK_MAIN();
