#include "host/workstation.h"

#include "modules/dictionary/gen/TOLVAN.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"

namespace tv::host {

namespace dict = tv::dictionary;

bool ApplyWorkstationFolders(const std::filesystem::path& data_dir, std::string_view local_ini,
                             std::string& error) {
  const std::string own(Trim(GetIni(kWorkstationSection, kDocumentsFolderKey, "", local_ini)));
  if (own.empty()) return true;
  const std::filesystem::path folder(own);
  const std::string path = folder.is_absolute() ? own : (data_dir / folder).string();
  // The record's field holds a folder whole or not at all: a path cut short
  // would put the documents somewhere no one named.
  if (path.size() + 1 > sizeof dict::INI.DocumentsFolder.bytes) {
    error = std::string(local_ini) + ": [" + std::string(kWorkstationSection) + "] " +
            std::string(kDocumentsFolderKey) + " names a folder of " + std::to_string(path.size()) +
            " characters; the documents folder holds " +
            std::to_string(sizeof dict::INI.DocumentsFolder.bytes - 1) + " at most";
    return false;
  }
  dict::INI.DocumentsFolder = path;
  return true;
}

}  // namespace tv::host
