#pragma once
// The host against a database server: `--database postgresql://...`.
#include <filesystem>
#include <optional>
#include <string>

#include "host/options.h"

namespace tv::host {

// The command that copies an office's database file onto an empty server
// database, as the lines that point at it name it.
inline constexpr const char* kCopyToServerCommand = "copy-to-server";

// The data folder when none is given: the user's own.
std::filesystem::path DefaultDataDir();
// The data folder's own database setting: the first line of its file
// "database.url" (a server's URL or a file's path), when it has one.
std::optional<std::string> DatabaseSetting(const std::filesystem::path& data_dir);
// Whether the run's database (--database, else the data folder's setting)
// is a server rather than a database file.
bool UsesServer(const Options& o);
// Runs the command against the server; answers the exit code. demo-data
// builds the demo there in one server transaction.
int RunOnServer(const Options& o);

}  // namespace tv::host
