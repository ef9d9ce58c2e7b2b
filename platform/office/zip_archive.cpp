/*
 * Writes an archive from entries held in memory; their bytes are read only when zip_close runs.
 */
#include "platform/office/zip_archive.h"

namespace tv::office {

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int zerr = 0;
  ZipPtr out(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr));
  if (!out) return false;
  for (const auto& e : entries) {
    // The entry's bytes stay ours until the archive is closed.
    zip_source_t* s = zip_source_buffer(out.get(), e.data.data(), e.data.size(), 0);
    if (!s) return false;
    if (zip_file_add(out.get(), e.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that was not added still belongs to the caller, so it is freed here.
      zip_source_free(s);
      return false;
    }
  }
  if (zip_close(out.get()) != 0) return false;
  out.release();
  return true;
}

}  // namespace tv::office
