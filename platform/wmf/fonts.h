#pragma once
// Fonts as both the print engine and the players see them. The engine
// measures a text as the sum of the unhinted advance widths of its
// characters; the players place every glyph at exactly those advances. So a
// text that the engine found to fit, or wrapped into three lines, is drawn
// so on every output. The advances of the 256 Windows-1252 characters are
// cached per face, which makes measuring a string a table walk: a listing of
// 100,000 rows cannot afford a shaping engine per string.
//
// Faces are found through fontconfig by family name ("Arial"), so the
// fontconfig file in use decides which font stands in for which name; the
// tests pin it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

typedef struct FT_FaceRec_* FT_Face;

namespace tv::wmf {

class FontFace {
 public:
  std::uint16_t units_per_em = 0;
  std::int32_t ascent = 0, descent = 0;  // font units, both positive (cell = ascent + descent)
  std::int32_t underline_position = 0, underline_thickness = 0;  // font units, position below baseline
  std::uint32_t glyph[256] = {};                                 // glyph index per Windows-1252 byte
  std::int32_t advance[256] = {};                                // font units per Windows-1252 byte
  std::string file;                                              // the font file fontconfig chose
  FT_Face face = nullptr;                                        // owned by the cache

  // Width in the same units as em.
  double Width(std::string_view text, double em) const {
    std::int64_t sum = 0;
    for (unsigned char c : text) sum += advance[c];
    return static_cast<double>(sum) * em / units_per_em;
  }
  double Advance(unsigned char c, double em) const {
    return static_cast<double>(advance[c]) * em / units_per_em;
  }
  double Ascent(double em) const { return static_cast<double>(ascent) * em / units_per_em; }
  double CellHeight(double em) const { return static_cast<double>(ascent + descent) * em / units_per_em; }
  // The em height for a page-file font height (negative = em, positive = cell).
  double EmHeight(std::int32_t height) const {
    if (height < 0) return -height;
    return static_cast<double>(height) * units_per_em / (ascent + descent);
  }
};

// Unicode code point of a Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char c);
// Windows-1252 text as UTF-8 (for shaping libraries and text exports).
std::string Cp1252ToUtf8(std::string_view text);

// Whether a face is a Code 39 barcode font ("3 of 9 Barcode", "Code39",
// "Free 3 of 9", "CODE 39", any case). The print engine draws such a text as
// bars and keeps the text itself in the page file for the outputs that show
// text; the players that draw pages draw the bars alone.
bool IsCode39Face(std::string_view face);

class FontCache {
 public:
  // The process-wide cache. Faces are created once and never change, so a
  // reference stays valid for the life of the process.
  static FontCache& Instance();
  // Starts reading the font configuration (every file of it, and the font
  // caches it names) on a thread of its own, beside what a run does before
  // it first measures a text; Instance then waits only for what is left of
  // it. Once a process; the thread is joined as the process ends.
  static void ReadAhead();

  // weight >= 600 counts as bold. Throws std::runtime_error when fontconfig
  // finds no font at all.
  const FontFace& Get(std::string_view family, std::int32_t weight, bool italic);

  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::wmf
