#include "platform/wmf/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace tv::wmf {

namespace {
// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

bool IsCode39Face(std::string_view face) {
  // Asked for every string drawn: the face is searched in place, without a
  // lowered copy of its name, and only when it has the 9 every such name has.
  if (face.find('9') == std::string_view::npos) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::string_view name : {"3 of 9", "code39", "code 39"})
    if (std::search(face.begin(), face.end(), name.begin(), name.end(),
                    [&](char a, char b) { return lower(a) == b; }) != face.end())
      return true;
  return false;
}

char32_t Cp1252ToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char b : text) {
    char32_t c = Cp1252ToUnicode(b);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct FontCache::Impl {
  std::mutex mutex;
  FT_Library library = nullptr;
  // The process's configuration (read once from FONTCONFIG_FILE, or the
  // system's), held by the cache until it goes.
  FcConfig* config = nullptr;
  std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<FontFace>> faces;
};

FontCache& FontCache::Instance() {
  // A second caller waits for the first to finish making it.
  static FontCache cache;
  return cache;
}

namespace {
// The thread ReadAhead starts. Made before the cache it makes, so gone after
// it: a process that ends while the configuration is still read waits for
// the thread first. The thread is taken under the lock: ReadAhead may have
// been called on another thread (the database's) that the ending one never
// waited on.
struct ReadingAhead {
  std::mutex mutex;
  std::thread thread;
  ~ReadingAhead() {
    std::thread reading;
    {
      std::lock_guard lock(mutex);
      reading = std::move(thread);
    }
    if (reading.joinable()) reading.join();
  }
};
ReadingAhead& Ahead() {
  static ReadingAhead ahead;
  return ahead;
}
}  // namespace

void FontCache::ReadAhead() {
  ReadingAhead& ahead = Ahead();
  std::lock_guard lock(ahead.mutex);
  if (ahead.thread.joinable()) return;
  ahead.thread = std::thread([] {
    // A cache that cannot be made is made again, and fails, where a run
    // first needs it.
    try {
      (void)Instance();
    } catch (const std::exception&) {
    }
  });
}

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType cannot start");
  // The one the PDF writer's metrics match their faces in too: each reading
  // of a configuration parses every file of it and loads its font caches, an
  // eighth of a short report's work.
  impl_->config = FcInit() ? FcConfigReference(nullptr) : nullptr;
}

FontCache::~FontCache() {
  for (auto& [key, face] : impl_->faces) FT_Done_Face(face->face);
  FT_Done_FreeType(impl_->library);
  if (impl_->config) FcConfigDestroy(impl_->config);
}

const FontFace& FontCache::Get(std::string_view family, std::int32_t weight, bool italic) {
  std::string key_family(family);
  std::transform(key_family.begin(), key_family.end(), key_family.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (key_family.empty()) key_family = "sans-serif";
  bool bold = weight >= 600;
  std::lock_guard lock(impl_->mutex);
  auto key = std::make_tuple(key_family, bold, italic);
  if (auto it = impl_->faces.find(key); it != impl_->faces.end()) return *it->second;

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key_family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(impl_->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = impl_->config ? FcFontMatch(impl_->config, pattern, &result) : nullptr;
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  int index = 0;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    if (match) FcPatternDestroy(match);
    throw std::runtime_error("no font found for \"" + std::string(family) + "\"");
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  auto f = std::make_unique<FontFace>();
  f->file = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  if (FT_New_Face(impl_->library, f->file.c_str(), index, &f->face) != 0)
    throw std::runtime_error("font file cannot be read: " + f->file);
  FT_Face face = f->face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  f->units_per_em = face->units_per_EM ? face->units_per_EM : 1000;
  // The cell is what the Windows metrics of the font say (the line height a
  // report uses); the typographic ascender is the fallback.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    f->ascent = os2->usWinAscent;
    f->descent = os2->usWinDescent;
  } else {
    f->ascent = face->ascender;
    f->descent = -face->descender;
  }
  f->underline_position = -face->underline_position;
  f->underline_thickness = std::max<int>(face->underline_thickness, f->units_per_em / 20);
  for (int c = 0; c < 256; ++c) {
    char32_t u = c < 0x20 ? U' ' : Cp1252ToUnicode(static_cast<unsigned char>(c));
    FT_UInt g = FT_Get_Char_Index(face, u);
    f->glyph[c] = g;
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) == 0)
      f->advance[c] = static_cast<std::int32_t>(face->glyph->advance.x);
  }
  const FontFace& ref = *f;
  impl_->faces.emplace(key, std::move(f));
  return ref;
}

}  // namespace tv::wmf
