#pragma once
// Where the host may write. An output never replaces what it must not: the
// database and its journal, a file the run reads, a device, a FIFO or a
// folder. A file output is a regular file or a new name; a folder output is a
// folder or a new name. Checked before anything is opened.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tv::host {

// `what` names the option in the message ("--out"). `protected_files` are the
// files the run reads or keeps (the database first). Answers "" when the path
// may be written, else the one-line reason.
std::string CheckOutputFile(std::string_view what, const std::string& path,
                            std::span<const std::filesystem::path> protected_files);
std::string CheckOutputFolder(std::string_view what, const std::string& path,
                              std::span<const std::filesystem::path> protected_files);

// An output's own file or folder is the user's alone: 0600, 0700. Leaves a
// path that is not there, or not a regular file or folder, alone.
void MakePrivate(const std::filesystem::path& path);

}  // namespace tv::host
