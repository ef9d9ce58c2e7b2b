// 100,000 detail bands of five strings to page files, and those pages on to
// one PDF. Reports bands per second and the peak resident memory, once for
// 10,000 and once for 100,000 rows: the two peaks must be alike, since pages
// go to disk as they finish.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/report/engine.h"
#include "platform/wmf/cairo_player.h"

namespace {

using namespace tv;
using namespace tv::report;

// The numbers tie the layout to the code: 2 is the band that RunListing prints, and 21 to 25 and
// 31 are the controls both benchmarks bind to a Row. Renumbering one here means changing the
// matching call. A body 9500 high has room for at most 63 detail bands of 150.
constexpr const char* kListing = R"({
  "kind": "report", "units": "thousandths", "paper": 9, "at": [500, 1000, 7200, 9500],
  "font": {"face": "Arial", "size": 8},
  "controls": [
    {"no": 1, "type": "header", "at": [500, 400, 7200, 400], "controls": [
      {"no": 11, "type": "string", "at": [0, 0, 3000, 200], "text": "Listing"},
      {"no": 12, "type": "string", "at": [6000, 0, 1200, 200], "special": "pageno", "align": "right"}]},
    {"no": 2, "type": "detail", "at": [0, 0, 7200, 150], "controls": [
      {"no": 21, "type": "string", "at": [0, 0, 800, 150], "use": "A"},
      {"no": 22, "type": "string", "at": [900, 0, 2500, 150], "use": "B"},
      {"no": 23, "type": "string", "at": [3500, 0, 1200, 150], "use": "C"},
      {"no": 24, "type": "string", "at": [4800, 0, 1000, 150], "use": "D", "align": "right", "picture": "@n10"},
      {"no": 25, "type": "string", "at": [5900, 0, 1300, 150], "use": "E", "align": "right"}]},
    {"no": 3, "type": "footer", "at": [500, 10800, 7200, 300], "controls": [
      {"no": 31, "type": "string", "at": [0, 0, 2000, 200], "use": "D", "total": "sum", "reset": "page"}]}]})";

// The report's field references point straight into one Row, so it has to stay at the same address
// while the listing runs. The buffers leave room to spare: the longest b, "Description of item
// 976", takes 24 of its 30 bytes with the terminator.
struct Row {
  char a[12], b[30], c[12];
  std::int32_t d;
  char e[10];
};

// On Linux this is kilobytes, and the high-water mark of the whole process: it never falls, so a
// later benchmark reports at least the peak of those run before it.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// mkdtemp replaces the X's in place, so the template has to be a writable string.
std::filesystem::path Scratch() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tvbenchXXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

// The row must be the one the report's references were bound to, since the values reach the engine
// only through them. Row 1234 prints as "0001234", "Description of item 257", "DEPT0013", 234 and
// "234.34".
std::vector<std::filesystem::path> RunListing(Report& report, Row& row, int rows,
                                              const std::filesystem::path& dir) {
  PrintEngine engine(report, dir);
  engine.Open();
  for (int i = 0; i < rows; ++i) {
    std::snprintf(row.a, sizeof row.a, "%07d", i);
    std::snprintf(row.b, sizeof row.b, "Description of item %d", i % 977);
    std::snprintf(row.c, sizeof row.c, "DEPT%04d", i % 37);
    row.d = i % 1000;
    std::snprintf(row.e, sizeof row.e, "%d.%02d", i % 500, i % 100);
    engine.Print(2);
  }
  engine.Close();
  return engine.TakePages();
}

void BM_BandsToPageFiles(benchmark::State& state) {
  Report report = Report::FromJson(kListing);
  Row row{};
  report.Find(21)->ref = FieldRef{row.a, Kind::CString, 0, 0, sizeof row.a};
  report.Find(22)->ref = FieldRef{row.b, Kind::CString, 0, 0, sizeof row.b};
  report.Find(23)->ref = FieldRef{row.c, Kind::CString, 0, 0, sizeof row.c};
  report.Find(24)->ref = FieldRef{&row.d, Kind::Long, 0, 0, 4};
  // The footer reads the same field as column D, so it sums that column over the page: rows 0 to 2
  // alone would total 3.
  report.Find(31)->ref = FieldRef{&row.d, Kind::Long, 0, 0, 4};
  report.Find(25)->ref = FieldRef{row.e, Kind::CString, 0, 0, sizeof row.e};
  int rows = static_cast<int>(state.range(0));
  std::size_t pages = 0;
  for (auto _ : state) {
    auto dir = Scratch();
    pages = RunListing(report, row, rows, dir).size();
    // Deleting the page files is kept out of the measured time; creating the folder is not.
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["bands_per_s"] =
      benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
// The smaller run comes first because the peak cannot fall; in the other order the 10,000-row
// figure would merely repeat the larger one.
BENCHMARK(BM_BandsToPageFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BandsToOnePdf(benchmark::State& state) {
  Report report = Report::FromJson(kListing);
  Row row{};
  report.Find(21)->ref = FieldRef{row.a, Kind::CString, 0, 0, sizeof row.a};
  report.Find(22)->ref = FieldRef{row.b, Kind::CString, 0, 0, sizeof row.b};
  report.Find(23)->ref = FieldRef{row.c, Kind::CString, 0, 0, sizeof row.c};
  report.Find(24)->ref = FieldRef{&row.d, Kind::Long, 0, 0, 4};
  report.Find(31)->ref = FieldRef{&row.d, Kind::Long, 0, 0, 4};
  report.Find(25)->ref = FieldRef{row.e, Kind::CString, 0, 0, sizeof row.e};
  int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto dir = Scratch();
    auto pages = RunListing(report, row, rows, dir);
    // Rendering is timed along with printing, so bands per second here covers both steps. The PDF
    // lies in the scratch folder and is deleted with the pages.
    tv::wmf::RenderPdf(pages, dir / "listing.pdf");
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["bands_per_s"] =
      benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(BM_BandsToOnePdf)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Measure with the fonts the tests pin, wherever the bench is started.
  if (!std::getenv("FONTCONFIG_FILE")) {
    // Three parents drop the file name, report and bench, leaving the folder that holds tests.
    auto conf =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "fonts.conf";
    // Set before any benchmark runs, because fontconfig reads the variable when it first loads its
    // configuration.
    setenv("FONTCONFIG_FILE", conf.c_str(), 0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
