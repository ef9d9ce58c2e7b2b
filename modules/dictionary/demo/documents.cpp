// Demo rows for quotations printed through the document frame.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillDocuments(Writer& w, const std::filesystem::path& folder) {
  (void)w;
  (void)folder;
  return true;
}

}  // namespace tv::dictionary::demo
