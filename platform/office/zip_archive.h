#pragma once
// The zip archives of office documents: the handle that discards an archive
// left unfinished, and a whole archive written from its entries.
#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tv::office {

struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
// An archive being read or written; one not closed on purpose is discarded,
// so that no half-written archive is left behind.
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipEntry {
  std::string name;  // "word/document.xml"
  std::string data;
};

// The entries, in order, as the archive at `path` (made anew). Answers
// whether the archive was written whole; nothing usable is left otherwise.
bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

}  // namespace tv::office
