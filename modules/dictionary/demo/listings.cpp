// Demo rows for the master-data listings and enquiries.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

bool FillListings(Writer& w, const std::filesystem::path& folder) {
  (void)w;
  (void)folder;
  return true;
}

}  // namespace tv::dictionary::demo
