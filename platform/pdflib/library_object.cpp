/*
 * Gives each PDF object its document handle, brings caller text from the object's encoding to
 * UTF-8 or UTF-16, and keeps the reason of a failed write for LastCause.
 */
#include "platform/pdflib/library_object.h"

#include <atomic>

#include "platform/core/cp1252.h"
#include "platform/gen/output_file.h"

namespace tv::pdflib {

// The counter is shared by all objects. An answer is above zero, because a PDFDOC of 0 means that
// no document is held.
std::int32_t PDFLibraryObject::NextHandle() {
  // Handles only tell documents apart; they never address memory.
  static std::atomic<std::int32_t> next{1};
  std::int32_t h = next.fetch_add(1);
  if (h <= 0) {  // wrapped after two billion documents
    next = 2;
    h = 1;
  }
  return h;
}

std::string PDFLibraryObject::ToUtf8(std::string_view text) const {
  if (UNICODE) return std::string(text);
  return Utf8FromCp1252(text);
}

int PDFLibraryObject::ToWideText(std::size_t limit, std::string_view text, std::u16string& out) const {
  out.clear();
  const std::string utf8 = ToUtf8(text);
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // A byte that starts no complete sequence becomes U+FFFD and is stepped over alone, so the
    // loop always moves forward.
    char32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
      cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
      cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
      cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
           (utf8[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      // Beyond U+FFFF a character takes two units: U+1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  // The terminator counts towards the limit: three units need a limit of at least 4.
  if (out.empty() || out.size() + 1 > limit) {
    out.clear();
    return -1;
  }
  return 0;
}

void PDFLibraryObject::NoteCause(const std::exception& e) {
  if (const auto* gen = dynamic_cast<const gen::GenError*>(&e); gen && !gen->cause().empty())
    last_cause_ = gen->cause();
  else
    last_cause_ = e.what();
}

}  // namespace tv::pdflib
