#pragma once
// Plays page files onto cairo: the PDF, PostScript and PNG forms of pages.
// Text goes through the same advance tables the engine measured with
// (fonts.h), glyph by glyph, so positions and wraps are those of the layout.
#include <filesystem>
#include <span>
#include <string>

#include "platform/wmf/page_list.h"
#include "platform/wmf/page_sink.h"

typedef struct _cairo cairo_t;

namespace tv::wmf {

class CairoPlayer : public PageSink {
 public:
  // device_per_inch: 72 for PDF and PostScript surfaces, the resolution for
  // an image surface. white: paint the page white first (image surfaces).
  CairoPlayer(cairo_t* cr, double device_per_inch, bool white = false);

  void BeginPage(const PageInfo& page) override;
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font, std::uint32_t colour,
            TextAlign align, const Rect* clip) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) override;
  void Rectangle(const Rect& r, const Pen& pen, const Brush& brush) override;
  void Image(const Rect& dest, std::span<const std::uint8_t> dib) override;
  void EndPage() override;

 private:
  double PenWidth(const Pen& pen) const;
  cairo_t* cr_;
  double device_per_inch_;
  bool white_;
  PageInfo page_;
};

// All pages, in order, into one file. Every page is checked before it is
// drawn; on any error the output file is not left behind (nor an older one
// replaced) and the PageFileError or std::runtime_error is passed on.
void RenderPdf(std::span<const std::filesystem::path> pages, const std::filesystem::path& pdf);
void RenderPdf(const PageList& pages, const std::filesystem::path& pdf);
void RenderPostScript(std::span<const std::filesystem::path> pages, const std::filesystem::path& ps);
void RenderPng(const std::filesystem::path& page, const std::filesystem::path& png, double dpi = 96);
// A PNG file's bytes with a pHYs chunk stating `dpi` (as pixels a metre),
// after its header, so a viewer or a printer knows the size the page was drawn at.
std::string WithResolution(std::string png, double dpi);

}  // namespace tv::wmf
