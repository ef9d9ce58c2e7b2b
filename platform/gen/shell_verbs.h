#pragma once
// The shell's "open" and "print" verbs for a finished output. Every hand-off
// is recorded in the outbox (a text file, one line each: verb, a tab, the
// path) so that users and tests see what would have been opened; only on a
// desktop (DISPLAY or WAYLAND_DISPLAY set) is the file really opened, with
// xdg-open started from an argument vector, never through a shell.
#include <filesystem>
#include <string_view>

namespace tv::gen {

// The outbox file: $TOLVAN_OUTBOX, else "tolvan-outbox.txt" in the temporary
// folder, unless set here (empty: back to that default).
void SetOutboxPath(const std::filesystem::path& path);
std::filesystem::path OutboxPath();

// Answers false (and records nothing) when the path is not an existing
// regular file: a path from a record or an INI file opens nothing else.
bool ShellOpen(const std::filesystem::path& file);
bool ShellPrint(const std::filesystem::path& file);

}  // namespace tv::gen
