// A listing of 100,000 rows of five strings (about 1,700 A4 pages) to PDF:
// our streaming writer against libharu and cairo's PDF surface, the measure
// that chose the writer. Run one at a time (--benchmark_filter) to read each
// one's peak memory: the resident-set high-water mark only ever rises.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <hpdf.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gen/pdf_writer.h"

namespace {

// Writes the same table to PDF through three libraries and reports speed, memory and file size for
// each. Cell makes the text, while kColumnX and the row number give its place in 1/1440 inch. The
// streaming writer is given those units directly, and the other two get points, which is the value
// divided by 20. Each benchmark notes the peak memory before its loop and hands it to Report,
// which works out the rise.
constexpr int kRows = 100000;
// The last row of a full page starts at 720 + 59 x 250 = 15,470, inside the page height of 16,838.
// The 100,000 rows make 1,667 pages, with 40 rows on the last.
constexpr int kRowsPerPage = 60;
constexpr int kColumnX[5] = {720, 2000, 5200, 7600, 9800};  // 1440 to the inch

// `buf` must hold at least 32 bytes, and longer text would be cut at 31 characters. The result is
// a copy, so the buffer can be used again at once. Row 12345 gives "345.45" in column 3.
std::string Cell(int row, int col, char* buf) {
  switch (col) {
    case 0:
      std::snprintf(buf, 32, "L%06d", row);
      break;
    case 1:
      std::snprintf(buf, 32, "Labour item %d", row);
      break;
    case 2:
      std::snprintf(buf, 32, "Department %d", row % 17);
      break;
    case 3:
      std::snprintf(buf, 32, "%d.%02d", row % 500, row % 100);
      break;
    default:
      std::snprintf(buf, 32, "%d hrs", row % 40);
      break;
  }
  return buf;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives this in kilobytes, which is why Report divides by 1024 to reach megabytes.
  return u.ru_maxrss;
}

std::filesystem::path Out(const char* name) { return std::filesystem::temp_directory_path() / name; }

// Call it only when the document is complete on disk: it reads the file's size and then deletes
// the file. Each iteration writes to the same path, so the size is that of one document.
void Report(benchmark::State& state, long peak_before, const std::filesystem::path& file) {
  state.counters["rows_per_s"] =
      benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakKb() / 1024.0;
  state.counters["peak_rise_MB"] = (PeakKb() - peak_before) / 1024.0;
  state.counters["file_MB"] = std::filesystem::file_size(file) / 1048576.0;
  std::filesystem::remove(file);
}

void BM_StreamingWriter(benchmark::State& state) {
  const long before = PeakKb();
  const auto file = Out("tolvan-bench-stream.pdf");
  tv::wmf::Font font;
  font.face = "Arial";
  font.height = 200;
  char buf[32];
  for (auto _ : state) {
    tv::gen::PdfStreamWriter w(file);
    for (int row = 0; row < kRows; ++row) {
      if (row % kRowsPerPage == 0) {
        // A page is closed when the next one starts, except at row 0 where none is open. The last
        // page has no successor, so it is closed after the loop.
        if (row) w.EndPage();
        w.BeginPage({11906, 16838, 1440});
      }
      const int y = 720 + (row % kRowsPerPage) * 250;
      for (int c = 0; c < 5; ++c)
        w.Text(kColumnX[c], y, Cell(row, c, buf), font, 0,
               c == 3 ? tv::wmf::TextAlign::Right : tv::wmf::TextAlign::Left, nullptr);
    }
    w.EndPage();
    w.Finish();
  }
  Report(state, before, file);
}
BENCHMARK(BM_StreamingWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Libharu(benchmark::State& state) {
  const long before = PeakKb();
  const auto file = Out("tolvan-bench-haru.pdf");
  char buf[32];
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    // The font handle belongs to the document, so it is fetched again for each new one.
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Page page = nullptr;
    for (int row = 0; row < kRows; ++row) {
      if (row % kRowsPerPage == 0) {
        if (page) HPDF_Page_EndText(page);
        page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, 8.95f);
      }
      // PDF measures y upward from the foot of the page, so the distance from the top is taken
      // from the page height. The 180 moves from the top of the row to the baseline: row 0 is (720
      // + 180) / 20 = 45 points down, at 796.89.
      const float y = 841.89f - (720 + (row % kRowsPerPage) * 250 + 180) / 20.0f;
      for (int c = 0; c < 5; ++c) HPDF_Page_TextOut(page, kColumnX[c] / 20.0f, y, Cell(row, c, buf).c_str());
    }
    // The loop ends a page's text only when another page follows, so the last page is ended here,
    // before saving.
    HPDF_Page_EndText(page);
    HPDF_SaveToFile(pdf, file.c_str());
    HPDF_Free(pdf);
  }
  Report(state, before, file);
}
BENCHMARK(BM_Libharu)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CairoSurface(benchmark::State& state) {
  const long before = PeakKb();
  const auto file = Out("tolvan-bench-cairo.pdf");
  char buf[32];
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 595.28, 841.89);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8.95);
    for (int row = 0; row < kRows; ++row) {
      // Row 0 is left out, or the document would begin with an empty page. The call after the loop
      // puts out the last page.
      if (row && row % kRowsPerPage == 0) cairo_show_page(cr);
      // Cairo counts y downward from the top, so the same 45 points for row 0 are used without
      // turning them round.
      const double y = (720 + (row % kRowsPerPage) * 250 + 180) / 20.0;
      for (int c = 0; c < 5; ++c) {
        cairo_move_to(cr, kColumnX[c] / 20.0, y);
        cairo_show_text(cr, Cell(row, c, buf).c_str());
      }
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Dropping the last reference finishes the surface and completes the file, so this has to
    // happen before Report reads its size. The context goes first because it holds a reference of
    // its own.
    cairo_surface_destroy(surface);
  }
  Report(state, before, file);
}
BENCHMARK(BM_CairoSurface)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
