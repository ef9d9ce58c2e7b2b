// The document PDF writer against the bare page writer on the same page
// files: 1,000 one-page documents each way (the ratio is the price of the
// two stages, parts then merge and finish on qpdf), and one document of
// 1,000 pages through the writer.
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
constexpr int kDocuments = 1000;

// A document page: a heading and sixty lines of four columns.
const std::string& PageFile() {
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
      const int y = 1440 + row * 220;
      std::snprintf(buf, sizeof buf, "Item %d", row + 1);
      w.Text(720, y, buf, font, 0, tv::wmf::TextAlign::Left, nullptr);
      w.Text(2800, y, "Litho printing, four colours both sides", font, 0, tv::wmf::TextAlign::Left, nullptr);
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

fs::path OutDir() {
  const fs::path dir = fs::temp_directory_path() / "tolvan_pdf_bench" / "out";
  fs::create_directories(dir);
  return dir;
}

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
      tv::lib::output::PDFWriter writer;
      writer.MakeDocumentPDF(false, folder, "q" + std::to_string(d));
      writer.ApplyDocumentPreset({"Quotation", "Quotation " + std::to_string(d), {}});
      if (writer.GeneratePDF(pages, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
      writer.Reset();
    }
  }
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
      tv::gen::PdfWriter writer(folder / ("b" + std::to_string(d) + ".pdf"));
      writer.SetInfo({"Quotation", "Tolvan", "Quotation " + std::to_string(d), "", "PDF-Tools v4.0", ""});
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
  const std::vector<std::string> pages(kDocuments, PageFile());
  const std::string folder = OutDir().string() + "/";
  for (auto _ : state) {
    tv::lib::output::PDFWriter writer;
    writer.MakeDocumentPDF(false, folder, "long");
    writer.ApplyDocumentPreset({"Quotation", "Quotation 1001", {}});
    if (writer.GeneratePDF(pages, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
    state.counters["file_MB"] = fs::file_size(folder + "long.pdf") / 1048576.0;
    writer.Reset();
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(double(kDocuments) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakKb() / 1024.0;
  fs::remove_all(OutDir());
}

BENCHMARK(BM_DocumentsThroughBarePageWriter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DocumentsThroughGeneratePDF)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ThousandPageDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
