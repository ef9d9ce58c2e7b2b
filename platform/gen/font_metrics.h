#pragma once
// Character widths of the page fonts, measured once from the metric-compatible
// Liberation faces through FreeType. The PDF writer places and aligns text
// with them, and the grid outputs use them to know where a text run ends.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wmf/page_sink.h"

namespace tv::gen {

enum class FontFamily : std::uint8_t { Sans, Serif, Mono };

struct FontMetrics {
  FontFamily family = FontFamily::Sans;
  bool bold = false, italic = false;
  // Index into the twelve faces (family * 4 + bold * 2 + italic).
  int index = 0;
  // PDF standard font that shares these metrics ("Helvetica-Bold").
  std::string_view pdf_base_font;
  // Advance widths of the Windows-1252 characters in thousandths of an em.
  std::array<std::uint16_t, 256> widths{};
  // Windows cell ascent and descent in thousandths of an em: a positive font
  // height is the cell (ascent + descent), as the page files carry it.
  int ascent = 905, descent = 212;
  int underline_position = -106, underline_thickness = 73;
  // What embedding the face needs: the TrueType file the widths came from,
  // its PostScript name and its descriptor values (thousandths of an em).
  std::string file, postscript_name;
  int bbox[4] = {0, 0, 1000, 1000};
  int cap_height = 700;
  double italic_angle = 0;

  // Width of a Windows-1252 text in thousandths of an em.
  std::int64_t TextWidth(std::string_view text) const {
    std::int64_t w = 0;
    for (unsigned char c : text) w += widths[c];
    return w;
  }
};

FontFamily FamilyOfFace(std::string_view face);

// Thread-safe; the faces are loaded on first use. Throws std::runtime_error
// when a Liberation face cannot be found or read.
const FontMetrics& MetricsFor(FontFamily family, bool bold, bool italic);
const FontMetrics& MetricsFor(const wmf::Font& font);

// Em size, in the page's logical units, of a page-file font height.
double EmOf(const wmf::Font& font, const FontMetrics& m);

// Width of a text in logical units.
double TextWidthUnits(std::string_view text, const wmf::Font& font);

}  // namespace tv::gen
