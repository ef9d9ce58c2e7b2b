#pragma once
// The files a run reads or keeps and that no output of it may replace, nor a
// mail carry away: the database and its journals, the settings files, the
// password files, the script, the library and the program. The host names
// them once before the run; every writer of the run asks here before it puts
// a file under a name, so that a file name coming from a request, a record or
// a setting cannot overwrite them, however it is spelt (through links,
// dot-dots, or as another name of the same file).
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::os {

// Replaces the run's kept files (the first one named is the database).
void SetKeptFiles(std::vector<std::filesystem::path> files);
std::vector<std::filesystem::path> KeptFiles();

// Whether `path` is, or would become, one of `files`; `which` is the one.
bool IsKeptFile(const std::filesystem::path& path, std::span<const std::filesystem::path> files,
                std::filesystem::path& which);

// The run's kept file (as it was named) that `path` is, or would become:
// by its name as the system resolves it, or as another name of a kept file
// as it is now (one written anew since the run began included); empty when
// it is none. Each folder's resolution is kept while the folder stays the
// same, so that a batch of documents asks the system little per path.
std::filesystem::path KeptFileOf(std::string_view path);

// "" when `path` may be written; else the one-line reason naming the file
// ("/d/tolvan.db is a file this run uses (/d/tolvan.db): not written").
std::string KeptFileRefusal(std::string_view path);

}  // namespace tv::os
