#pragma once
// Operating-system services: paths, files, temporary names, special folders,
// starting programs, handing files to the desktop.
//
// Paths arrive in the Windows spellings the procedures use (".\Rpm_trn.ini",
// "C:\Reports\pdf\x.pdf"): both "\" and "/" separate, a drive letter is
// dropped, and "/" is written. Names on disk may differ in case from the
// spelling in the code ("TOLVAN.HLP" vs "Tolvan.hlp"): Resolve finds them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::os {

// A path as the reports hold it (Windows-1252, like every text of a record
// or group) as the system names it (UTF-8), and a system's name back. Only
// the calls that reach the system convert; the reports keep their own form.
// A path the reports were handed in the system's own form (the folders the
// host names from its command line and environment) is well-formed UTF-8
// beyond ASCII, which no Windows-1252 name reads as: it goes as it is, so
// that it is never converted twice.
std::string SystemPath(std::string_view path);
std::string ReportPath(std::string_view system_path);

// "\" and "/" to "/", a leading "X:" dropped, runs of separators made one.
// "C:\Reports\pdf\" -> "/Reports/pdf/", ".\Rpm_trn.ini" -> "./Rpm_trn.ini".
std::string NormalizePath(std::string_view path);
// Joins with one "/" between (either part may carry separators of its own).
std::string JoinPath(std::string_view a, std::string_view b);
// The folder part with its trailing "/" ("" when none), the name part, the
// extension with its dot ("" when none).
std::string FolderOf(std::string_view path);
std::string NameOf(std::string_view path);
std::string ExtensionOf(std::string_view path);

// The existing file or folder that `path` names, matching each component
// case-insensitively where the exact spelling does not exist. When nothing
// matches, the normalised path itself.
std::string Resolve(std::string_view path);

bool Exists(std::string_view path);         // file or folder, case-insensitive lookup
bool IsRegularFile(std::string_view path);  // an existing regular file (not a folder, device...)
// The same for the path exactly as it is named: no case-insensitive look-up
// and no conversion of a drive letter or backslashes (a path the library
// wrote or was handed as the file's own); false for an empty path.
bool IsRegularFileAsNamed(std::string_view path);
bool IsFolder(std::string_view path);
bool RemoveFile(std::string_view path);  // false when it did not exist or could not go
bool CopyFile(std::string_view from, std::string_view to, bool overwrite = true);
bool RenameFile(std::string_view from, std::string_view to);
bool MakeFolders(std::string_view path);
std::optional<std::string> ReadFile(std::string_view path);
// Writes through a temporary file in the same folder, flushed, then renamed
// over the target: a crash leaves either the old file or the new one.
bool WriteFileAtomic(std::string_view path, std::string_view contents);

// The process's file creation mask (umask), for the permissions a file made
// private at first is given once written. It is read without being changed:
// the system's own call sets it to read it, and a file or folder another
// thread made meanwhile would take no mask at all, nor would the mask always
// come back. SetCreationMask sets it (the program's, as it starts) and says
// it from then on.
unsigned CreationMask();
void SetCreationMask(unsigned mask);

// The absolute, normalised form of a path ("long" and "short" forms alike on
// this system); relative paths are taken from the current folder.
std::string LongPath(std::string_view path);
std::string CurrentFolder();
bool SetCurrentFolder(std::string_view path);

// Special folders. The temporary folder is $TMPDIR or /tmp; documents is the
// XDG documents folder ($XDG_DOCUMENTS_DIR, ~/.config/user-dirs.dirs, else
// ~/Documents). TOLVAN_DOCUMENTS overrides documents (tests, services).
// Folder answers end with "/".
std::string TempFolder();
std::string DocumentsFolder();
std::string HomeFolder();

// A new, empty, uniquely named file in `folder` (the temporary folder when
// empty), named prefix + random part + extension; its path, or "" on failure.
// Safe across threads and processes: the name is reserved by creating it.
std::string CreateTempFile(std::string_view prefix, std::string_view extension = ".tmp",
                           std::string_view folder = {});
// A new, empty file named `path`, or, when a file of that name is there,
// the first of "<stem>_2<extension>", "<stem>_3<extension>" ... that is not:
// each name is taken by creating it, so that runs started at once never take
// the same one. Its path, or "" on failure.
std::string CreateNumberedFile(std::string_view path);

void SleepMs(int milliseconds);

// Starting programs. Arguments go as a vector, never through a shell, so a
// blank or quote inside an argument stays part of it.
struct SpawnResult {
  bool started = false;
  int pid = 0;
  int exit_code = -1;  // when waited for: the exit code, or -1 when killed by a signal
  int error = 0;       // errno when not started
};
// `program` is looked up on PATH when it has no "/".
SpawnResult Spawn(std::string_view program, std::span<const std::string> args, bool wait = false);
// The runtime's RUN: the process id, or -4 when the program could not start.
int StartProgram(std::string_view program, std::span<const std::string> args);

// Handing a file or address to the desktop ("open" and "print" verbs). Every
// hand-off is recorded; the default handler only records (so tests and
// unattended runs open nothing). SetDesktopHandler installs a real one (for
// example xdg-open and lp through Spawn).
struct DesktopRequest {
  std::string verb;    // "open" or "print"
  std::string target;  // path or address
};
using DesktopHandler = std::function<bool(const DesktopRequest&)>;
void SetDesktopHandler(DesktopHandler handler);
bool ShellOpen(std::string_view target);
// Printing takes PDF and text files only; anything else is refused (false)
// and recorded as refused.
bool ShellPrint(std::string_view path);
std::vector<DesktopRequest> DesktopLog();
void ClearDesktopLog();
// The handler that really opens and prints: xdg-open and lp.
bool SystemDesktopHandler(const DesktopRequest& r);

// Windows-only queries the procedures make; on this system they answer
// "nothing": an empty registry value and no touch points.
std::string RegistryValue(std::string_view key, std::string_view name);
int MaximumTouches();

}  // namespace tv::os
