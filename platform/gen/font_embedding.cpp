/*
 * Cuts a font with HarfBuzz down to the characters a document uses, and builds the ToUnicode map
 * and the name tag that go with it. The public functions take the same kind of 256-bit code set,
 * so their results belong together when they are given the same one. Parsed faces are shared
 * through a process-wide cache behind a mutex; the other objects live for one call.
 */
#include "platform/gen/font_embedding.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"

namespace tv::gen {
namespace {

template <typename T, void (*Destroy)(T*)>
struct HbDeleter {
  void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw GenError("cannot read the font " + file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The faces read so far, kept for the process: every document embeds the
// same few, and a face read once keeps the tables it has parsed. A face is
// only read from after it is made, which HarfBuzz allows from any thread.
hb_face_t* CachedFace(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, Face> faces;
  std::lock_guard lock(mutex);
  // This inserts an empty entry when the file is new, so the failure paths below erase it.
  // Otherwise a face without glyphs would be handed out on the next call.
  auto& face = faces[file];
  if (!face) {
    Blob blob(hb_blob_create_from_file_or_fail(file.c_str()));
    if (!blob) {
      faces.erase(file);
      throw GenError("cannot read the font " + file);
    }
    // The face holds its own reference to the blob, so the local one may go at the end of this
    // block.
    face.reset(hb_face_create(blob.get(), 0));
    // HarfBuzz returns an empty face rather than null for data it cannot use, so the glyph count
    // is the real test.
    if (!face || hb_face_get_glyph_count(face.get()) == 0) {
      faces.erase(file);
      throw GenError("cannot subset the font " + file);
    }
    hb_face_make_immutable(face.get());
  }
  // The map keeps ownership and a loaded entry is not erased, so callers must not destroy the
  // pointer.
  return face.get();
}

}  // namespace

std::string TrueTypeSubset(const FontMetrics& m, const std::bitset<256>& codes, bool whole) {
  if (whole) return ReadWhole(m.file);
  hb_face_t* face = CachedFace(m.file);
  Input input(hb_subset_input_create_or_fail());
  if (!input) throw GenError("cannot subset the font " + m.file);
  // Hinting is for screens at small sizes; a document's text does without.
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  // The subset is chosen by Unicode code point, so each code is translated first; control codes
  // ask for no glyph.
  for (int c = 32; c < 256; ++c)
    if (codes.test(c)) hb_set_add(unicodes, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  Face subset(hb_subset_or_fail(face, input.get()));
  if (!subset) throw GenError("cannot subset the font " + m.file);
  Blob out(hb_face_reference_blob(subset.get()));
  unsigned int length = 0;
  const char* data = hb_blob_get_data(out.get(), &length);
  if (!data || length == 0) throw GenError("cannot subset the font " + m.file);
  // The bytes belong to the blob, so they are copied before it is released.
  return std::string(data, length);
}

std::string WinAnsiToUnicodeCMap(const std::bitset<256>& codes) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00><FF>\nendcodespacerange\n";
  std::vector<int> used;
  for (int c = 0; c < 256; ++c)
    if (codes.test(c)) used.push_back(c);
  char line[32];
  // A bfchar block may hold at most 100 entries: 250 used codes give blocks of 100, 100 and 50.
  for (std::size_t i = 0; i < used.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, used.size() - i);
    s += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      std::snprintf(line, sizeof line, "<%02X><%04X>\n", used[k],
                    static_cast<unsigned>(Cp1252ToUnicode(static_cast<unsigned char>(used[k]))));
      s += line;
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return s;
}

std::string SubsetTag(const FontMetrics& m, const std::bitset<256>& codes) {
  std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(m.index);
  for (int c = 0; c < 256; ++c) {
    // An absent code still takes part in the multiplication below, so a code's position counts as
    // well as its presence. Overflow wraps, as the type is unsigned.
    h ^= codes.test(c) ? static_cast<std::uint64_t>(c + 1) : 0;
    h *= 1099511628211ull;
  }
  std::string tag(6, 'A');
  for (auto& ch : tag) {
    // Takes base-26 digits from the low end: remainder 0 gives A, 25 gives Z.
    ch = static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

}  // namespace tv::gen
