#pragma once
// The outbox and the shell's "open" and "print" verbs for a finished output.
//
// The outbox is a folder private to the user (0700, its files 0600): the host
// puts it in the data folder ("<data>/outbox"); a process that names none uses
// "tolvan-outbox-<uid>" in the temporary folder. Its last component is never
// followed when it is a link, and a folder owned by someone else is refused,
// so that nobody can read or redirect what the run hands over.
//
// Every shell hand-off is recorded in its file "shell.txt" (one line each:
// verb, a tab, the path) so that users and tests see what would have been
// opened; only on a desktop (DISPLAY or WAYLAND_DISPLAY set) is the file
// really opened, with xdg-open started from an argument vector, never through
// a shell. Messages and SMS written by the dictionary module lie beside it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tv::gen {

// Empty: back to the default in the temporary folder.
void SetOutboxFolder(const std::filesystem::path& folder);
std::filesystem::path OutboxFolder();
// The record of shell hand-offs: OutboxFolder() / "shell.txt".
std::filesystem::path OutboxPath();

// Appends `text` (whole lines) to the outbox file `name` in one write.
// False, with the reason in *error, when the outbox or the file cannot be
// used (a link, another owner's folder, a full disk).
bool AppendToOutbox(std::string_view name, std::string_view text, std::string* error = nullptr);

// Writes a new outbox file stem + "-" + a free number + extension. It is
// written under a hidden name and renamed when complete, so a reader never
// sees half a message. The path written, or nullopt with *error set.
std::optional<std::filesystem::path> WriteOutboxFile(std::string_view stem, std::string_view extension,
                                                     std::string_view contents, std::string* error = nullptr);

// Answers false (and records nothing) when the path is not an existing
// regular file: a path from a record or an INI file opens nothing else.
bool ShellOpen(const std::filesystem::path& file);
bool ShellPrint(const std::filesystem::path& file);

}  // namespace tv::gen
