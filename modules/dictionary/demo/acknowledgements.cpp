// Demo rows for job acknowledgements.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillAcknowledgements(Writer& w, const std::filesystem::path& folder) {
  (void)w;
  (void)folder;
  return true;
}

}  // namespace tv::dictionary::demo
