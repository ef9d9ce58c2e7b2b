#pragma once
// The host against a database server: `--database postgresql://...`.
#include <filesystem>
#include <optional>
#include <string>

#include "host/options.h"

namespace tv::host {

// The command that copies an office's database file onto an empty server
// database, as the lines that point at it name it.
inline constexpr const char* kCopyToServerCommand = "copy-database FILE";

// The data folder when none is given: the user's own.
std::filesystem::path DefaultDataDir();
// The data folder's own database setting: the first line of its file
// "database.url" (a server's URL or a file's path), when it has one.
std::optional<std::string> DatabaseSetting(const std::filesystem::path& data_dir);
// Whether the run's database (--database, else the data folder's setting)
// is a server rather than a database file.
bool UsesServer(const Options& o);
// Has a run on a server say once, in one line on stderr, that the server
// sorts without the order functions or indexes its database lacks, which
// only the tables' owner may make (pg::Connection::WhenSortingWithoutOrders).
void SayWhenSortingWithoutOrders();
// Runs the command against the server; answers the exit code, each in one
// server transaction: demo-data builds the demo there; copy-database FILE
// copies a database file into a server's database that holds none of the
// library's rows.
int RunOnServer(const Options& o);

}  // namespace tv::host
