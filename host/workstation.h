#pragma once
// What a workstation keeps of its own beside the shared database's settings:
// its documents folder. A shop's server holds one settings record (the
// table tolvan) for every workstation; a workstation whose documents go to
// a folder of its own names that folder in its local INI file:
//
//   [Workstation]
//   DocumentsFolder=/home/ann/tolvan-documents
//
// Set, it wins over the settings record's documents folder for every run of
// that workstation; blank or absent, the record's stands.
#include <filesystem>
#include <string>
#include <string_view>

namespace tv::host {

inline constexpr std::string_view kWorkstationSection = "Workstation";
inline constexpr std::string_view kDocumentsFolderKey = "DocumentsFolder";

// Puts the workstation's own documents folder, when `local_ini` names one,
// into the settings record as the run reads it (never into the database);
// a relative folder is the data folder's. False, with the one line that
// says why in `error`, for a folder the record cannot hold.
bool ApplyWorkstationFolders(const std::filesystem::path& data_dir, std::string_view local_ini,
                             std::string& error);

}  // namespace tv::host
