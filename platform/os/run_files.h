#pragma once
// The temporary files and folders of a run (its page folder, a file being
// written before it is renamed into place) are removed when the run ends,
// also when it is ended by SIGINT or SIGTERM: the handlers installed with the
// first registration remove every registered path and then let the signal
// take its course (the handler that was there before, or the default end).
// A run killed outright cannot do so; the next run removes what it left:
// folders named with a prefix and the number of a process that no longer
// exists ("tolvan-pages-4711-..."), owned by this user.
//
// A file being written beside its final name (a document's PDF, an output
// before it is renamed into place) is staged under a hidden name that names
// the run: ".<name>.~tolvan-<pid>-XXXXXX<extension>". Its folder, not each
// file, is registered: on SIGINT and SIGTERM the run's staged files in it go;
// and the first file a run stages in a folder removes those that runs no
// longer alive left there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tv::os {

// Creates, private and open, a staged file for `final_path` in its folder.
// Answers the open descriptor (-1 with errno set on failure) and the
// staged file's path in `path`.
int CreateStagedFile(const std::filesystem::path& final_path, std::string_view extension, std::string& path);

// Whether `path` is named as a staged file of this run (the name alone: the
// caller opens it without following links, and never creates it).
bool IsOwnStagedName(const std::filesystem::path& path);

// Makes, private and empty, a staged folder for `final_path` in its folder,
// registered as the run's (RememberRunPath: `slot`). Empty on failure
// (errno set).
std::filesystem::path MakeStagedFolder(const std::filesystem::path& final_path, int& slot);

// Removes the staged files (and staged folders, with what they hold) of
// `folder` whose run no longer exists, when they are this user's and not
// links. Answers how many were removed.
int RemoveLeftStagedFiles(const std::filesystem::path& folder);

// Registers a path to remove on SIGINT and SIGTERM (a folder with what it
// holds, or a file). Answers a slot for Forget, -1 when all slots are taken
// or the path is too long (the path is then only removed by its owner).
int RememberRunPath(const std::filesystem::path& path);
// The path's owner has removed or kept it: the signal handlers leave it be.
void ForgetRunPath(int slot);

// While one lives, SIGINT and SIGTERM wait: the run finishes a short step
// that must not be cut in two (the stamps of the documents whose files are
// already in place), and the signal takes its course (the run's paths
// removed, then the end) as the last one ends. A second signal does not wait.
class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;
  // Whether a signal is waiting for the scope's end.
  static bool Pending();
};

// Makes a private folder "<folder>/<prefix>-<pid>-XXXXXX" for this run;
// empty on failure (errno set).
std::filesystem::path MakeRunFolder(const std::filesystem::path& folder, std::string_view prefix);

// A folder on a memory file system for a run's short-lived files, with at
// least `room` bytes free: the user's runtime folder (XDG_RUNTIME_DIR), else
// the shared memory folder (/dev/shm), each only when it is a memory file
// system this user may write to. Empty when there is none with the room, and
// when TMPDIR names the temporary folder (the user chose where such files go).
std::filesystem::path MemoryFolder(std::uint64_t room);

// Removes the entries of `folder` named "<prefix>-<pid>-..." whose process
// no longer exists, when they are this user's and not links. Answers how
// many were removed.
int RemoveLeftRunFolders(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace tv::os
