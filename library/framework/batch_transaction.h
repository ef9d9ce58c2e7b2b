#pragma once
// Batched transactions: a report that reads its files inside a transaction
// while it prints commits it after every 500 printed records and opens the
// next, commits before the preview, and commits whatever is still open when
// it ends. A database that reports transactions off (driver property 29508
// "1" on the primary file) leaves the whole mechanism idle.
//
// Unlike a commit whose result nobody reads, a failed commit here is
// reported with the procedure's name and marks the run as not completed:
// what the batch wrote is not on disk, so the report must not say it is.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {
class ErrorClass;
}
namespace tv::classlib {
class FileManager;
class RelationManager;
}  // namespace tv::classlib

namespace tv::lib {

// The files whose rows a transaction of the library numbers, in the one
// order every transaction takes their tables' write locks: as it begins,
// before it changes a row. A batch locks those of its files it names; the
// rows it then updates (stamps, links) are locked by the statements that
// change them, a statement's rows in the order of their ids; designs are
// numbered last, by the designer's own transaction.
inline constexpr std::array<std::string_view, 3> kNumberedFiles{"TAGFILE_", "WEBTASK", "CRMLINKS"};

class BatchTransaction {
 public:
  static constexpr int kBatch = 500;
  // The files in order, the record process's primary file first.
  BatchTransaction(std::vector<std::string> files, std::string procedure, ErrorClass* errors,
                   int batch = kBatch);

  // A batch of a run's own bookkeeping (its tag rows, its documents' stamps
  // and tasks) goes in one transaction on a server as well: its writes wait
  // on the server once each, not three times (a transaction, the number's
  // lock, the row), and a batch that fails leaves none of them.
  void OnServerToo() { on_server_ = true; }
  // After the files are opened: the idle test and the relation managers' flags.
  void Init();
  // BeginTransaction: unless idle or already open.
  void Begin();
  // EndTransaction: commit, flags back, counter to 0.
  void End();
  // After a record was printed: every `batch` records commit and begin anew.
  void Printed();
  // Before a completed run's pages are previewed or sent on.
  void BeforePreview();
  // When the procedure ends.
  void Kill();

  bool Idle() const { return idle_; }
  bool Open() const { return in_transaction_ != 0; }
  // A commit failed: the run is not complete.
  bool Failed() const { return failed_; }
  // Why the commit failed (the database's one line), empty before a failure.
  const std::string& Cause() const { return cause_; }
  // The caller says a failed commit itself, with Cause: the batch adds no
  // line of its own.
  void SetCallerReports() { caller_reports_ = true; }
  // The caller runs a batch's writes again when the server ended its
  // transaction for a deadlock or a serialization failure (as the server
  // asks of its clients), at most kAttempts times in all: such a failed
  // commit is then not said but Conflicted, and the caller, having put back
  // what the writes changed, calls Again and runs them anew.
  static constexpr int kAttempts = 5;
  void RunsAgain() { runs_again_ = true; }
  bool Conflicted() const { return conflicted_; }
  // The failure is forgotten, after a pause that grows with each attempt
  // (so that the transactions that met are not begun together again).
  void Again();
  int Commits() const { return commits_; }
  // The next Printed commits the open transaction: what the batch keeps to
  // write together goes in before it.
  bool CommitsNext() const { return in_transaction_ != 0 && counter_ + 1 >= batch_; }
  int Starts() const { return starts_; }

 private:
  void Commit();
  void RestoreFlags();
  // The tables of the numbered files among the batch's, locked in their order.
  bool LockNumberedFiles();

  std::vector<std::string> names_;
  std::string procedure_;
  ErrorClass* errors_;
  int batch_;
  std::vector<classlib::FileManager*> files_;
  std::vector<classlib::RelationManager*> relations_;
  std::vector<std::uint8_t> saved_flags_;
  bool idle_ = true;
  bool on_server_ = false;
  std::uint8_t in_transaction_ = 0;
  std::int32_t counter_ = 0;
  bool failed_ = false;
  bool caller_reports_ = false;
  bool runs_again_ = false;
  bool conflicted_ = false;
  int attempts_ = 1;  // of the batch's transaction now, counting the first
  std::string cause_;
  int commits_ = 0;
  int starts_ = 0;
};

}  // namespace tv::lib
