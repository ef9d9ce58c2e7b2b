/*
 * Finds the Liberation file for a family and style, measures it with FreeType and keeps the result
 * in a table of twelve faces. A page font is first sorted into a family by its face name, then its
 * weight and slant pick the table slot, which is loaded on first use. Widths are stored per
 * thousand of an em, and the last functions scale them to the page's units by the font height.
 */
#include "platform/gen/font_metrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/gen/text_encoding.h"

namespace tv::gen {
namespace {

// The order must follow FontMetrics::index: bold italic Serif is 1 * 4 + 2 + 1 = 7,
// "Times-BoldItalic".
constexpr std::string_view kBaseFonts[12] = {
    "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
    "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique"};

// Both arrays are indexed by the value of FontFamily, so they must keep its order.
constexpr std::string_view kFamilies[3] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
constexpr std::string_view kFileStems[3] = {"LiberationSans", "LiberationSerif", "LiberationMono"};

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fontconfig honours FONTCONFIG_FILE, so tests and users pick the faces the
// same way pango does; the Debian folder is the fallback when it finds none.
std::string FindFontFile(FontFamily family, bool bold, bool italic) {
  const int f = static_cast<int>(family);
  std::string pattern =
      std::string(kFamilies[f]) + (bold ? ":bold" : ":regular") + (italic ? ":italic" : ":roman");
  std::string found;
  if (FcInit()) {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pat(
        FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())), FcPatternDestroy);
    if (pat) {
      // Fontconfig expects both substitutions to be made on a pattern before it is matched.
      FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
      FcDefaultSubstitute(pat.get());
      FcResult result;
      std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pat.get(), &result),
                                                                    FcPatternDestroy);
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      // Fontconfig answers with the nearest font even when the family is not installed, so the
      // family name is checked; another face would bring other widths. Both strings belong to the
      // match, hence the copy into 'found' while it is alive.
      if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(match.get(), FC_FAMILY, 0, &fam) == FcResultMatch &&
          LowerAscii(reinterpret_cast<const char*>(fam)) == LowerAscii(kFamilies[f])) {
        found = reinterpret_cast<const char*>(file);
      }
    }
  }
  if (found.empty()) {
    std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    for (const char* dir :
         {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"}) {
      auto p = std::filesystem::path(dir) / (std::string(kFileStems[f]) + "-" + style + ".ttf");
      if (std::filesystem::exists(p)) return p.string();
    }
    throw std::runtime_error("font not found: " + pattern);
  }
  return found;
}

FontMetrics Load(FontFamily family, bool bold, bool italic) {
  FontMetrics m;
  m.family = family;
  m.bold = bold;
  m.italic = italic;
  m.index = static_cast<int>(family) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
  m.pdf_base_font = kBaseFonts[m.index];
  const std::string file = FindFontFile(family, bold, italic);
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType could not start");
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> lib_guard(lib, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) throw std::runtime_error("cannot read font " + file);
  // Declared after the library's guard so that it is destroyed first: a face must be released
  // before its library.
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_guard(face, FT_Done_Face);
  const double upem = face->units_per_EM;
  // Font units to thousandths of an em: 1409 units in a face of 2048 per em give 688.
  auto per_mille = [&](double v) { return static_cast<int>(std::lround(v * 1000.0 / upem)); };
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    m.ascent = per_mille(os2->usWinAscent);
    m.descent = per_mille(os2->usWinDescent);
  } else {
    m.ascent = per_mille(face->ascender);
    // FreeType's descender is negative below the baseline, while the OS/2 value above is already
    // positive.
    m.descent = per_mille(-face->descender);
  }
  m.file = file;
  if (const char* ps = FT_Get_Postscript_Name(face)) m.postscript_name = ps;
  m.bbox[0] = per_mille(face->bbox.xMin);
  m.bbox[1] = per_mille(face->bbox.yMin);
  m.bbox[2] = per_mille(face->bbox.xMax);
  m.bbox[3] = per_mille(face->bbox.yMax);
  // The capital height exists from version 2 of the table on; with an older one the default of 700
  // stays.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2)
    m.cap_height = per_mille(os2->sCapHeight);
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    m.italic_angle = post->italicAngle / 65536.0;
  m.underline_position = per_mille(face->underline_position);
  m.underline_thickness = std::max(1, per_mille(face->underline_thickness));
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  for (int c = 0; c < 256; ++c) {
    const char32_t cp = Cp1252ToUnicode(static_cast<unsigned char>(c));
    // Control codes keep width 0. A character the face lacks is measured as a question mark.
    FT_UInt glyph = c < 32 ? 0 : FT_Get_Char_Index(face, cp);
    if (glyph == 0 && c >= 32) glyph = FT_Get_Char_Index(face, '?');
    // Unscaled loading gives the advance in font units, as per_mille expects; FreeType returns
    // zero for success.
    if (glyph && !FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
      m.widths[c] = static_cast<std::uint16_t>(per_mille(face->glyph->metrics.horiAdvance));
    }
  }
  return m;
}

}  // namespace

FontFamily FamilyOfFace(std::string_view face) {
  const std::string f = LowerAscii(face);
  // The tests run in order, so "Sans Mono" is Mono. "MS Sans Serif" holds both words and falls
  // through to Sans, as does an unknown or empty name.
  if (f.find("courier") != std::string::npos || f.find("mono") != std::string::npos ||
      f.find("consol") != std::string::npos || f.find("lucida console") != std::string::npos)
    return FontFamily::Mono;
  if (f.find("times") != std::string::npos ||
      (f.find("serif") != std::string::npos && f.find("sans") == std::string::npos) ||
      f.find("georgia") != std::string::npos || f.find("garamond") != std::string::npos)
    return FontFamily::Serif;
  return FontFamily::Sans;
}

const FontMetrics& MetricsFor(FontFamily family, bool bold, bool italic) {
  static std::once_flag once[12];
  static std::atomic<bool> ready[12];
  static FontMetrics table[12];
  const int i = static_cast<int>(family) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
  // Asked for every text run: once loaded, a face is one load away.
  if (!ready[i].load(std::memory_order_acquire)) {
    std::call_once(once[i], [&] {
      table[i] = Load(family, bold, italic);
      ready[i].store(true, std::memory_order_release);
    });
  }
  return table[i];
}

const FontMetrics& MetricsFor(const wmf::Font& font) {
  // Pages name the same face run after run: the last answer is kept per
  // thread, so the name is not looked at again.
  thread_local std::string last_face;
  thread_local FontFamily last_family = FontFamily::Sans;
  // An empty last_face means no name is remembered yet; an empty font name is therefore classified
  // again on each call.
  if (last_face.empty() || font.face != last_face) {
    last_family = FamilyOfFace(font.face);
    last_face.assign(font.face);
  }
  return MetricsFor(last_family, font.weight >= 600, font.italic);
}

double EmOf(const wmf::Font& font, const FontMetrics& m) {
  // A positive height is the whole cell: 240 with ascent 905 and descent 212 gives an em of about
  // 214.9. A negative one is the em itself, so -200 gives 200, and zero makes every width zero.
  if (font.height > 0) return font.height * 1000.0 / (m.ascent + m.descent);
  if (font.height < 0) return -font.height;
  return 0;
}

double TextWidthUnits(std::string_view text, const wmf::Font& font) {
  const auto& m = MetricsFor(font);
  // A text of 2500 thousandths at an em of 200 is 500 units wide.
  return m.TextWidth(text) * EmOf(font, m) / 1000.0;
}

}  // namespace tv::gen
