/*
 * Copies a whole file as unconverted bytes through a string stream; the text is assigned last, so
 * both failure codes leave it empty, while an empty file answers 0.
 */
#include "modules/component/file_string.h"

#include <fstream>
#include <sstream>

#include "platform/core/fstring.h"
#include "platform/os/os.h"

namespace tv::component {

int vk_File2String(std::string_view path, std::string& text) {
  text.clear();
  const std::string p = os::NormalizePath(Clip(path));
  if (p.empty() || !os::IsRegularFile(p)) return 1;
  std::ifstream in(os::Resolve(p), std::ios::binary);
  if (!in) return 2;
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return 2;
  text = s.str();
  return 0;
}

}  // namespace tv::component
