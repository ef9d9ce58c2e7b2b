// Demo rows for the wizard reports.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillWizards(Writer& w, const std::filesystem::path& folder) {
  (void)w;
  (void)folder;
  return true;
}

}  // namespace tv::dictionary::demo
