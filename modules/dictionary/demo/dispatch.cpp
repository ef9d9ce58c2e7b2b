// Demo rows for the batch dispatchers.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillDispatch(Writer& w, const std::filesystem::path& folder) {
  (void)w;
  (void)folder;
  return true;
}

}  // namespace tv::dictionary::demo
