// The document PDF writer against the bare page writer on the same page
// files: 1,000 one-page documents each way, and one document of 1,000 pages
// through the writer. The documents go through the writer as the documents
// write them (one stage: the pages straight into the file), through both
// stages (finish:1, a bookmark row asks for the second: parts, then merge
// and finish on qpdf), and with their fonts embedded as subsets (embed:1).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/output/pdf_writer.h"
#include "platform/gen/pdf_writer.h"
#include "platform/wmf/reader.h"
#include "platform/wmf/writer.h"

namespace {

namespace fs = std::filesystem;
// One number does two jobs: documents per iteration in the two document benchmarks, and pages of
// the single file in the long one. Their rates therefore rest on the same amount of page content.
constexpr int kDocuments = 1000;

// A stem with a number after it ("C42"), built by appending.
std::string Numbered(const char* stem, long long n) {
  std::string s = stem;
  s += std::to_string(n);
  return s;
}

// A document page: a heading and sixty lines of four columns.
const std::string& PageFile() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. The benchmarks call this ahead of their timed loops, which keeps drawing the page out
  // of the figures.
  static const std::string path = [] {
    const fs::path dir = fs::temp_directory_path() / "tolvan_pdf_bench";
    fs::create_directories(dir);
    tv::wmf::PageWriter w;
    w.BeginPage(tv::wmf::PageInfo{11906, 16838, 1440});
    tv::wmf::Font font;
    font.face = "Arial";
    font.height = -200;
    w.Text(720, 720, "Quotation 1001", font, 0, tv::wmf::TextAlign::Left, nullptr);
    char buf[64];
    for (int row = 0; row < 60; ++row) {
      // The sixty lines run from 1440 down to 14420 (1440 + 59 * 220).
      const int y = 1440 + row * 220;
      std::snprintf(buf, sizeof buf, "Item %d", row + 1);
      w.Text(720, y, buf, font, 0, tv::wmf::TextAlign::Left, nullptr);
      w.Text(2800, y, "Litho printing, four colours both sides", font, 0, tv::wmf::TextAlign::Left, nullptr);
      // Evaluated left to right, (row * 37) % 900: row 25 gives 925 % 900 = 25 and prints "25.25",
      // row 59 prints "383.59". The figures vary in width, which the right-aligned column takes
      // up.
      std::snprintf(buf, sizeof buf, "%d.%02d", row * 37 % 900, row % 100);
      w.Text(10800, y, buf, font, 0, tv::wmf::TextAlign::Right, nullptr);
    }
    w.EndPage();
    const std::string file = (dir / "page.wmf").string();
    w.Save(file);
    return file;
  }();
  return path;
}

// Creates the folder again on each call, since every benchmark ends by removing it. It lies beside
// the saved page files, not above them: their paths are cached for the whole process, so the
// clean-up must not reach them.
fs::path OutDir() {
  const fs::path dir = fs::temp_directory_path() / "tolvan_pdf_bench" / "out";
  fs::create_directories(dir);
  return dir;
}

// ru_maxrss is the high-water mark of the whole process in kilobytes on Linux and does not fall
// again. A benchmark thus reports the highest peak so far, including what those run before it
// reached.
long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_DocumentsThroughGeneratePDF(benchmark::State& state) {
  const std::vector<std::string> pages{PageFile()};
  const std::string folder = OutDir().string() + "/";
  for (auto _ : state) {
    for (int d = 0; d < kDocuments; ++d) {
      tv::lib::output::ReportPdfWriter writer;
      writer.MakeDocumentPDF(false, folder, Numbered("q", d));
      writer.ApplyDocumentPreset({"Quotation", Numbered("Quotation ", d), {}});
      // Has to precede GeneratePDF, as the row is what selects the two-stage path for this
      // document.
      if (state.range(0)) writer.BOOKMARKS->AddItem("unplaced", 0, 1);
      // With embed:0 the setter is not called at all, so the writer's own default applies.
      if (state.range(1)) writer.SetFontEmbedding(true);
      // 1 means success. SkipWithError does not leave the function: the remaining documents of
      // this iteration are still attempted.
      if (writer.GeneratePDF(pages, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
      writer.Reset();
    }
  }
  // The rate divides by wall time because of UseRealTime: 1,000 documents in 2 s report 500.
  state.counters["documents_per_s"] =
      benchmark::Counter(double(kDocuments) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakKb() / 1024.0;
  fs::remove_all(OutDir());
}

void BM_DocumentsThroughBarePageWriter(benchmark::State& state) {
  const std::string page = PageFile();
  const fs::path folder = OutDir();
  for (auto _ : state) {
    for (int d = 0; d < kDocuments; ++d) {
      tv::gen::PdfStreamWriter writer(folder / (Numbered("b", d) + ".pdf"));
      writer.SetInfo({"Quotation", "Tolvan", Numbered("Quotation ", d), "", "PDF-Tools v4.0", ""});
      // Loaded anew for each document, so reading the page file counts here too, as the other
      // writer is also handed only a path.
      tv::wmf::PageFile::Load(page).Play(writer);
      writer.Finish();
    }
  }
  state.counters["documents_per_s"] =
      benchmark::Counter(double(kDocuments) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakKb() / 1024.0;
  fs::remove_all(OutDir());
}

void BM_ThousandPageDocument(benchmark::State& state) {
  // One path repeated 1,000 times; only a single page file exists on disk.
  const std::vector<std::string> pages(kDocuments, PageFile());
  const std::string folder = OutDir().string() + "/";
  for (auto _ : state) {
    tv::lib::output::ReportPdfWriter writer;
    writer.MakeDocumentPDF(false, folder, "long");
    writer.ApplyDocumentPreset({"Quotation", "Quotation 1001", {}});
    if (writer.GeneratePDF(pages, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
    // The writer was given the name without its extension, hence the ".pdf" here. The counter is
    // overwritten by each iteration, not summed.
    state.counters["file_MB"] = fs::file_size(folder + "long.pdf") / 1048576.0;
    writer.Reset();
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(kDocuments) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakKb() / 1024.0;
  fs::remove_all(OutDir());
}

// The labour list's pages (60 rows of five columns, as the listing prints
// them) through the writer, with the fonts named (0) or embedded as subsets
// (1): the price of embedding.
const std::vector<std::string>& LabourPages() {
  static const std::vector<std::string> pages = [] {
    const fs::path dir = fs::temp_directory_path() / "tolvan_pdf_bench" / "labour";
    fs::create_directories(dir);
    std::vector<std::string> out;
    char buf[64];
    for (int p = 0; p < 100; ++p) {
      tv::wmf::PageWriter w;
      w.BeginPage(tv::wmf::PageInfo{11906, 16838, 1440});
      tv::wmf::Font font;
      font.face = "Arial";
      font.height = -160;
      tv::wmf::Font bold = font;
      bold.weight = 700;
      w.Text(720, 600, "Labour list", bold, 0, tv::wmf::TextAlign::Left, nullptr);
      for (int row = 0; row < 60; ++row) {
        // n numbers the rows across all pages. Page 2, row 5 gives 125: "L000125", "Department 6",
        // "125.25" and "5 hrs".
        const int y = 1200 + row * 240, n = p * 60 + row;
        std::snprintf(buf, sizeof buf, "L%06d", n);
        w.Text(720, y, buf, font, 0, tv::wmf::TextAlign::Left, nullptr);
        std::snprintf(buf, sizeof buf, "Labour item %d", n);
        w.Text(2000, y, buf, font, 0, tv::wmf::TextAlign::Left, nullptr);
        std::snprintf(buf, sizeof buf, "Department %d", n % 17);
        w.Text(5200, y, buf, font, 0, tv::wmf::TextAlign::Left, nullptr);
        std::snprintf(buf, sizeof buf, "%d.%02d", n % 500, n % 100);
        w.Text(9000, y, buf, font, 0, tv::wmf::TextAlign::Right, nullptr);
        std::snprintf(buf, sizeof buf, "%d hrs", n % 40);
        w.Text(10800, y, buf, font, 0, tv::wmf::TextAlign::Right, nullptr);
      }
      w.EndPage();
      out.push_back((dir / ("page" + std::to_string(p) + ".wmf")).string());
      w.Save(out.back());
    }
    // 1,667 pages, as 100,000 rows print: the hundred pages over and over.
    std::vector<std::string> all;
    // Only paths are repeated. As 1667 = 16 * 100 + 67, the first 67 pages occur 17 times and the
    // others 16 times.
    for (int i = 0; i < 1667; ++i) all.push_back(out[i % out.size()]);
    return all;
  }();
  return pages;
}

void BM_LabourListPages(benchmark::State& state) {
  const auto& pages = LabourPages();
  const std::string folder = OutDir().string() + "/";
  for (auto _ : state) {
    tv::lib::output::ReportPdfWriter writer;
    writer.MakeDocumentPDF(false, folder, "labour");
    writer.ApplyDocumentPreset({"Labour list", "", {}});
    // Set explicitly both ways, so embed:0 measures named fonts whatever the writer's default is.
    writer.SetFontEmbedding(state.range(0) != 0);
    if (writer.GeneratePDF(pages, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
    state.counters["file_KiB"] = fs::file_size(folder + "labour.pdf") / 1024.0;
    writer.Reset();
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(pages.size()) * state.iterations(), benchmark::Counter::kIsRate);
  fs::remove_all(OutDir());
}

// Benchmarks run in the order registered here, which matters for the peak memory figures of the
// later ones.
BENCHMARK(BM_LabourListPages)
    ->ArgName("embed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_DocumentsThroughBarePageWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Each pair is {finish, embed}, matching range(0) and range(1). Both options are measured alone
// against {0, 0}, so a difference belongs to one of them; the two together are not run.
BENCHMARK(BM_DocumentsThroughGeneratePDF)
    ->ArgNames({"finish", "embed"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ThousandPageDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
