/*
 * Turns page files into PDF, PostScript or PNG by replaying each one into a CairoPlayer, which
 * draws on a cairo context scaled to page units. The vector forms send cairo's bytes through
 * SurfaceFile, which remembers the first system error; PNG is encoded in memory and given its
 * resolution before it is written. Both kinds write to a TempOutput and rename it over the target
 * as the last step, so an exception on the way leaves the target as it was. BeginPage and EndPage
 * must come in pairs, since one saves the context state the other restores.
 */
#include "platform/wmf/cairo_player.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wmf/dib.h"
#include "platform/wmf/fonts.h"
#include "platform/wmf/reader.h"

namespace tv::wmf {

namespace {

// Red is the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bitmap pixels from
// DibView::At have the opposite order.
void SetColour(cairo_t* cr, std::uint32_t c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// One cairo face per cached FreeType face, kept for the life of the process
// as the faces themselves are.
cairo_font_face_t* CairoFace(const FontFace& f) {
  // The lock covers both lookup and creation, so two threads cannot make two faces for one font.
  // The key is the FontFace's address, which must therefore stay valid and unchanged.
  static std::mutex mutex;
  static std::map<const FontFace*, cairo_font_face_t*> faces;
  std::lock_guard lock(mutex);
  auto& slot = faces[&f];
  if (!slot) slot = cairo_ft_font_face_create_for_ft_face(f.face, FT_LOAD_NO_HINTING);
  return slot;
}

struct SurfaceCloser {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceCloser>;
using ContextPtr = std::unique_ptr<cairo_t, ContextCloser>;

// Removes a half-written output unless the render got through.
class TempOutput {
 public:
  explicit TempOutput(const std::filesystem::path& target) : target_(target), tmp_(target) {
    // The same directory as the target (out.pdf gives out.pdf.part), so the rename stays within
    // one file system.
    tmp_ += ".part";
  }
  ~TempOutput() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    if (!done_) std::filesystem::remove(tmp_, ec);
  }
  const std::filesystem::path& path() const { return tmp_; }
  void Commit() {
    // done_ is set only after the rename, so when that throws the destructor still removes the
    // temporary file.
    std::filesystem::rename(tmp_, target_);
    done_ = true;
  }

 private:
  std::filesystem::path target_, tmp_;
  bool done_ = false;
};

void Check(cairo_surface_t* s, const std::filesystem::path& file) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string() + ": " +
                             cairo_status_to_string(cairo_surface_status(s)));
}

enum class Vector { Pdf, Ps };

// The file a vector surface writes, through a stream of our own: cairo's
// own file says only "error while writing to output stream", this keeps
// the system's cause (a full disk, a size limit).
class SurfaceFile {
 public:
  explicit SurfaceFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {
    // A failed open does not throw here; the cause waits for the first Check.
    if (!file_) error_ = errno;
  }
  ~SurfaceFile() {
    if (file_) std::fclose(file_);
  }
  SurfaceFile(const SurfaceFile&) = delete;
  SurfaceFile& operator=(const SurfaceFile&) = delete;
  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int length) {
    auto* f = static_cast<SurfaceFile*>(self);
    // Refusing after the first failure keeps its cause from being overwritten by a later one.
    if (!f->file_ || f->error_) return CAIRO_STATUS_WRITE_ERROR;
    if (std::fwrite(data, 1, length, f->file_) != length) {
      // EIO stands in where errno is 0, since a zero error_ means success to Close and Check.
      f->error_ = errno ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }
  // Closes the file; false (with the cause kept) when a byte did not reach it.
  bool Close() {
    // fclose flushes what stdio still buffers, so a full disk may show only here. Clearing file_
    // then stops the destructor from closing it twice.
    if (file_ && std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
    file_ = nullptr;
    return error_ == 0;
  }
  // Throws for `out` with the system's cause when a write failed, else with
  // the surface's own status when it is not a success.
  void Check(cairo_surface_t* s, const std::filesystem::path& out) const {
    if (error_) throw std::runtime_error("cannot write " + out.string() + ": " + std::strerror(error_));
    wmf::Check(s, out);
  }

 private:
  std::FILE* file_;
  int error_ = 0;
};

template <class Pages>
void RenderVector(const Pages& pages, const std::filesystem::path& out, Vector kind) {
  if (pages.empty()) throw std::invalid_argument("no pages to render into " + out.string());
  // Declaration order matters: on an exception the surface goes first and may still write into
  // `file`, then the file is closed, and last the temporary is removed.
  TempOutput tmp(out);
  SurfaceFile file(tmp.path());
  {
    SurfacePtr surface(kind == Vector::Pdf
                           ? cairo_pdf_surface_create_for_stream(&SurfaceFile::Write, &file, 612, 792)
                           : cairo_ps_surface_create_for_stream(&SurfaceFile::Write, &file, 612, 792));
    file.Check(surface.get(), out);
    ContextPtr cr(cairo_create(surface.get()));
    CairoPlayer player(cr.get(), 72);
    for (const auto& page_file : pages) {
      PageFile page = PageFile::Load(page_file);
      PageInfo info = page.info();
      // Page units to points: a width of 4960 at 600 units an inch gives 4960 * 72 / 600 = 595.2.
      // The size has to be set before anything is drawn on the page, and it replaces the 612 by
      // 792 given at creation.
      double w = info.width * 72.0 / info.units_per_inch, h = info.height * 72.0 / info.units_per_inch;
      if (kind == Vector::Pdf)
        cairo_pdf_surface_set_size(surface.get(), w, h);
      else
        cairo_ps_surface_set_size(surface.get(), w, h);
      page.Play(player);
    }
    // Finishing makes cairo write the rest of the document, closing flushes it, and only then can
    // Check see every failure.
    cairo_surface_finish(surface.get());
    file.Close();
    file.Check(surface.get(), out);
  }
  tmp.Commit();
}

}  // namespace

CairoPlayer::CairoPlayer(cairo_t* cr, double device_per_inch, bool white)
    : cr_(cr), device_per_inch_(device_per_inch), white_(white) {}

void CairoPlayer::BeginPage(const PageInfo& page) {
  page_ = page;
  cairo_save(cr_);
  if (white_) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
  }
  // After this, coordinates and widths are page units: at 600 units an inch on a PDF the factor is
  // 72 / 600 = 0.12.
  double s = device_per_inch_ / page.units_per_inch;
  cairo_scale(cr_, s, s);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

double CairoPlayer::PenWidth(const Pen& pen) const {
  // Width 0 is the thinnest line the device draws; half a point here.
  return pen.width > 0 ? pen.width : page_.units_per_inch / 144.0;
}

void CairoPlayer::Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font,
                       std::uint32_t colour, TextAlign align, const Rect* clip) {
  // A barcode's bars are on the page already; its text is for text outputs.
  if (IsCode39Face(font.face)) return;
  const FontFace& face = FontCache::Instance().Get(font.face, font.weight, font.italic);
  double em = face.EmHeight(font.height);
  double width = face.Width(text, em);
  // x is the anchor the alignment refers to: with x 1000 and a width of 200 the text starts at 800
  // for Right and 900 for Centre. y is the top of the text, so the ascent leads down to the
  // baseline.
  double left = align == TextAlign::Right ? x - width : align == TextAlign::Centre ? x - width / 2 : x;
  double baseline = y + face.Ascent(em);
  cairo_save(cr_);
  if (clip) {
    cairo_rectangle(cr_, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    cairo_clip(cr_);
  }
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(text.size());
  double pen_x = left;
  // One glyph per byte; unsigned, because a byte above 127 would otherwise index the glyph table
  // with a negative number.
  for (unsigned char c : text) {
    glyphs.push_back(cairo_glyph_t{face.glyph[c], pen_x, baseline});
    pen_x += face.Advance(c, em);
  }
  SetColour(cr_, colour);
  cairo_set_font_face(cr_, CairoFace(face));
  cairo_set_font_size(cr_, em);
  cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  double thick = face.underline_thickness * em / face.units_per_em;
  if (font.underline) {
    double uy = baseline + face.underline_position * em / face.units_per_em;
    cairo_rectangle(cr_, left, uy - thick / 2, width, thick);
    cairo_fill(cr_);
  }
  if (font.strikeout) {
    double sy = baseline - face.Ascent(em) * 0.3;
    cairo_rectangle(cr_, left, sy - thick / 2, width, thick);
    cairo_fill(cr_);
  }
  cairo_restore(cr_);
}

void CairoPlayer::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) {
  if (pen.style == 5) return;
  SetColour(cr_, pen.colour);
  cairo_set_line_width(cr_, PenWidth(pen));
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void CairoPlayer::Rectangle(const Rect& r, const Pen& pen, const Brush& brush) {
  cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (brush.style != 1) {
    SetColour(cr_, brush.colour);
    // Preserving the path lets the border stroke reuse it, drawn over the fill and centred on the
    // edge.
    cairo_fill_preserve(cr_);
  }
  if (pen.style != 5) {
    SetColour(cr_, pen.colour);
    cairo_set_line_width(cr_, PenWidth(pen));
    cairo_stroke(cr_);
  } else {
    // With no stroke to consume it, the path would stay and become part of the next shape drawn.
    cairo_new_path(cr_);
  }
}

void CairoPlayer::Image(const Rect& dest, std::span<const std::uint8_t> dib) {
  DibView v = ParseDib(dib);
  SurfacePtr img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, v.width, v.height));
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(img.get());
  auto* data = cairo_image_surface_get_data(img.get());
  int stride = cairo_image_surface_get_stride(img.get());
  for (std::int32_t y = 0; y < v.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (std::int32_t x = 0; x < v.width; ++x) row[x] = 0xFF000000u | v.At(x, y);
  }
  cairo_surface_mark_dirty(img.get());
  double w = dest.right - dest.left, h = dest.bottom - dest.top;
  if (w <= 0 || h <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, dest.left, dest.top);
  // A bitmap 200 pixels wide in a 1000-unit rectangle is scaled by 5. ParseDib refuses zero sizes,
  // so neither division is by zero.
  cairo_scale(cr_, w / v.width, h / v.height);
  cairo_set_source_surface(cr_, img.get(), 0, 0);
  // The filter belongs to the source pattern, so it must be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoPlayer::EndPage() {
  // Undoes the page's scale; otherwise the next BeginPage would multiply its own onto it.
  cairo_restore(cr_);
  cairo_show_page(cr_);
}

void RenderPdf(std::span<const std::filesystem::path> pages, const std::filesystem::path& pdf) {
  RenderVector(pages, pdf, Vector::Pdf);
}

void RenderPdf(const PageList& pages, const std::filesystem::path& pdf) {
  RenderVector(pages, pdf, Vector::Pdf);
}

void RenderPostScript(std::span<const std::filesystem::path> pages, const std::filesystem::path& ps) {
  RenderVector(pages, ps, Vector::Ps);
}

void RenderPng(const std::filesystem::path& file, const std::filesystem::path& png, double dpi) {
  PageFile page = PageFile::Load(file);
  PageInfo info = page.info();
  // Rounds to the nearest pixel, at least 1: 4960 units at 600 an inch and 96 dpi give 793.6, so
  // 794.
  int w = std::max(1, static_cast<int>(info.width * dpi / info.units_per_inch + 0.5));
  int h = std::max(1, static_cast<int>(info.height * dpi / info.units_per_inch + 0.5));
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  Check(surface.get(), png);
  {
    ContextPtr cr(cairo_create(surface.get()));
    CairoPlayer player(cr.get(), dpi, true);
    page.Play(player);
  }
  std::string bytes;
  auto append = [](void* to, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface.get(), append, &bytes) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + png.string());
  bytes = WithResolution(std::move(bytes), dpi);
  TempOutput tmp(png);
  {
    std::ofstream out(tmp.path(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, as the stream stays in its failed state. The scope closes the
    // file before the rename.
    if (!out.flush()) throw std::runtime_error("cannot write " + png.string());
  }
  tmp.Commit();
}

std::string WithResolution(std::string png, double dpi) {
  // Signature (8 bytes), then the IHDR chunk (25): the pHYs chunk goes next.
  constexpr std::size_t kAfterHeader = 8 + 25;
  if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0 || dpi <= 0) return png;
  // 96 dpi gives 3779.5, stored as 3780.
  const auto per_metre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  std::string chunk;
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((v >> shift) & 0xFF);
  };
  be32(9);
  // The checksum covers the type and data but not the length, so it starts here. The 9 counts the
  // data alone: two 4-byte densities and the unit byte.
  const std::size_t body = chunk.size();
  chunk += "pHYs";
  be32(per_metre);
  be32(per_metre);
  chunk += '\x01';  // the unit is the metre
  be32(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + body), static_cast<uInt>(chunk.size() - body))));
  png.insert(kAfterHeader, chunk);
  return png;
}

}  // namespace tv::wmf
