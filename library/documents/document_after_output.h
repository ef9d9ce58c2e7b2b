#pragma once
// One part of the document frame: the run's steps after its output, and
// the stamp they write.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/dictionary/webtask.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/file_manager.h"

namespace tv::lib {

class BatchTransaction;
struct DocumentSpec;
struct DocumentRow;
struct DocumentStamp;

// The stamp's flag, date, time and user (the login user's first three
// letters) into the document's buffer; its path is the stamp's own.
void PutStamp(const DocumentStamp& stamp);

// The run's steps after its output (document_after_output.cpp): for every
// document written and kept, its stamp, its web-portal task, its
// customer-relations link and the kind's own step, in batches of writes;
// the documents a step left undone are said once per step.
class DocumentAfterOutput {
 public:
  // What the steps ask of the kind, for each document.
  struct Steps {
    // The document by id into its buffer again, with its related records
    // when the kind's steps read them.
    std::function<bool(std::int32_t)> fetch;
    // How many web tasks, all alike, it logs.
    std::function<int(const DocumentRow&)> web_tasks;
    // Its customer-relations link (when the system keeps them), then the
    // kind's own step.
    std::function<void()> link;
    std::function<void(const DocumentRow&)> own_step;
    // Whether the kind's own step writes the document's record.
    std::function<bool(const DocumentRow&)> own_step_writes_document;
    // Whether every write after a document's stamp (its payment link, the
    // kind's own step, its customer-relations link) is kept to go in with the
    // stamps (StorePaymentLink), none written at once.
    bool after_stamp_writes_kept = false;
  };
  // What the run settled before its steps.
  struct Settled {
    bool stamps = false;            // the run stamps what it writes
    bool output_completed = false;  // the preview or the output target completed
    bool payment_links = false;     // a mailed document's payment link is stored after its stamp
  };
  // The steps of a run of `doc` by `procedure`, on the document's `file`,
  // saying what fails to `errors`.
  DocumentAfterOutput(const DocumentSpec& doc, std::string procedure, classlib::FileManager& file,
                      ErrorClass& errors)
      : doc_(doc), procedure_(std::move(procedure)), file_(file), errors_(errors) {}
  // The files the steps open besides the document's own: its web tasks and
  // the kind's (DocumentSpec::after_output_files).
  static std::vector<std::string_view> StepFiles(const DocumentSpec& doc);
  // The steps of every document written and kept, a window of them a
  // transaction, then what they left undone.
  void Run(const std::vector<DocumentRow>& rows, Settled settled, const Steps& steps);

 private:
  // --- one document ---
  // Whether the document's steps are taken: it was written and kept (a
  // printed-only kind: its output completed), and its message, if any, went
  // out (else a note says it is not stamped).
  bool Takes(const DocumentRow& row, const Settled& settled) const;
  // One document's steps, in the open transaction; whether all were taken.
  bool Step(const DocumentRow& row, const Settled& settled, const Steps& steps);

  // --- the windows ---
  // How many documents whose steps are taken share a transaction.
  std::size_t WindowSize() const;
  // On a server, the web tasks and the stamps are kept to go in together as
  // their window's transaction ends; else each is written at once.
  void KeepWritesOnServer();
  // The steps of the documents [from, to) that are `taken`, in one
  // transaction of `batch`, run again whole when the server ends it for a
  // conflict; a commit that fails leaves its documents uncommitted and the
  // rest untried.
  void RunWindow(BatchTransaction& batch, const std::vector<DocumentRow>& rows,
                 const std::vector<bool>& taken, std::size_t from, std::size_t to, const Settled& settled,
                 const Steps& steps);
  // The documents left unstamped and those left without a web task, each
  // said once (ReportUndone).
  void ReportLeftUndone(const std::vector<DocumentRow>& rows);
  // What the steps have left undone so far, to be put back where a
  // window's transaction is run again.
  struct Undone {
    std::size_t unstamped = 0, untasked = 0;
    std::string cause, task_cause;
    bool locked = false;
  };
  Undone Mark() const;
  void Restore(const Undone& mark);
  // Whether the stamp was written; if not, `cause` says why.
  bool Stamp(const DocumentRow& row, std::string& cause);
  // Whether the document's web-portal task was recorded (or it has none); if
  // not, `cause` says why.
  bool LogWebTask(const DocumentRow& row, const Steps& steps, std::string& cause);
  // The stamps kept for the open transaction, written together: a document
  // whose stamp was not written goes to `unstamped_` and loses its kept task.
  // Whether the transaction can go on.
  bool WriteKeptStamps();
  // Before a step that writes the document's record: its stamp, kept, goes
  // in first. Whether the document is stamped (if not, its steps are not taken).
  bool StampedBeforeItsRecordIsWritten(const DocumentRow& row);
  // The web tasks kept for the open transaction, recorded together; the
  // documents of a batch that fails have no task.
  void WriteKeptTasks();
  // The written documents a step left undone: each in the transcript
  // ("written, <undone>: <path>"), and one failure line: for one document
  // `failure`, then `one` before its name; for several, how many are left so
  // (`many`), then `cause` and the first names.
  void ReportUndone(const std::vector<const DocumentRow*>& rows, std::string_view undone,
                    const std::string& failure, const std::string& cause, std::string_view one,
                    std::string_view many);

  const DocumentSpec& doc_;
  std::string procedure_;
  classlib::FileManager& file_;
  ErrorClass& errors_;
  // What the steps left undone, and the first cause of each.
  std::vector<const DocumentRow*> unstamped_, untasked_, uncommitted_;
  std::string cause_, task_cause_;
  std::string commit_cause_;  // why the first commit that failed did
  // The database stayed locked past the wait, or a commit failed: the rest are not tried.
  bool locked_ = false;
  // On a server, inside the run's transaction, the web tasks of its
  // documents wait for the transaction's end and go in together, each after
  // its document's output and stamp, as they would one by one.
  bool keep_tasks_ = false;
  std::vector<dictionary::WebTaskGroup> kept_tasks_;
  std::vector<const DocumentRow*> kept_tasks_of_;  // each kept task's document
  // Its stamps likewise (data::File::UpdateLater), each with its own date,
  // time, user and path, so that they go in one statement a transaction for
  // the fields they change: each stamped document's row.
  bool keep_stamps_ = false;
  std::vector<std::pair<std::int64_t, const DocumentRow*>> kept_stamps_;
  // The payment links kept likewise, after their documents' stamps: one
  // whose record another user deleted meanwhile is said when they go in.
  std::vector<std::pair<std::int64_t, const DocumentRow*>> kept_links_;
};

}  // namespace tv::lib
