// The document frame's steps after output: for every PDF this run wrote and
// kept, the stamp, the web-portal task and the customer-relations link.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "library/documents/document_fields.h"
#include "library/documents/document_frame.h"
#include "library/framework/SwitchLayout_report.h"
#include "library/framework/batch_transaction.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_filters.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/row_cache.h"
#include "platform/data/view.h"
#include "platform/designer/runtime.h"
#include "platform/os/kept_files.h"
#include "platform/os/run_files.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

bool DocumentFrame::Stamps() const { return request_.SETPRINTED == 1 || doc_.stamp_always; }

void DocumentFrame::AfterOutput() {
  // The stamps, tasks and links of a run go in a transaction every
  // kAfterOutputBatch documents rather than one each (none where the
  // database keeps none, or inside a transaction the caller opened).
  constexpr int kAfterOutputBatch = 50;
  std::vector<std::string> files{DocumentFile()->Name(), "WEBTASK"};
  files.insert(files.end(), doc_.after_output_files.begin(), doc_.after_output_files.end());
  std::vector<const DocumentRow*> unstamped, untasked;
  std::string cause, task_cause;
  bool locked = false;
  // The files are in place: a SIGINT or SIGTERM now waits for their stamps.
  const os::DeferredSignals hold;
  BatchTransaction batch(files, spec_.procedure, &Errors(), kAfterOutputBatch);
  batch.SetCallerReports();  // a failed commit is said with the documents it left unstamped
  batch.Init();
  batch.Begin();
  // The documents of the batch not committed yet: a failed commit undid
  // their stamps, though their files are in place and their mail went.
  std::vector<const DocumentRow*> pending, uncommitted;
  auto settle = [&](int commits_before) {
    if (batch.Failed()) {
      uncommitted.insert(uncommitted.end(), pending.begin(), pending.end());
      locked = true;  // the rest are not tried: each would fail the same way
      if (cause.empty()) cause = "the changes could not be committed: " + batch.Cause();
    }
    if (batch.Failed() || batch.Commits() != commits_before) pending.clear();
  };
  // A document whose stamp failed has no task or link either; once the
  // database stayed locked past the wait, the rest are not tried (each would
  // wait again) and are reported with it.
  for (const auto& row : rows_) {
    if (row.declined) continue;
    if (doc_.stamp_after_completed_output ? !output_completed_
                                          : !row.written || !document_frame::IsRegularFile(row.path))
      continue;
    if (locked) {
      unstamped.push_back(&row);
      continue;
    }
    if (!FetchDocument(row.record_id)) continue;
    if (doc_.related_after_output) FetchRelated();
    if (std::string why; Stamps() && !doc_.stamp.flag.empty() && !StampDocument(row, why)) {
      if (cause.empty()) cause = why;
      locked = classlib::ErrorCode() == static_cast<int>(data::Err::Locked);
      unstamped.push_back(&row);
      continue;
    }
    if (row.send && mail_.kind && mail_.kind->payment == DocumentKind::Payment::Invoice)
      if (const std::string why = StorePaymentLink(*row.send); !why.empty())
        Errors().Throw(lvl::Program, why);
    if (std::string why; !LogWebTask(row, why)) {
      if (task_cause.empty()) task_cause = why;
      untasked.push_back(&row);
    }
    if (dict::SY.CRM == 1) LinkDocument();
    AfterDocument(row);
    pending.push_back(&row);
    const int commits = batch.Commits();
    batch.Printed();
    settle(commits);
  }
  const int commits = batch.Commits();
  batch.End();
  settle(commits);
  if (!uncommitted.empty()) {
    const DocumentRow& first = *uncommitted.front();
    const bool sent = first.send && (first.method == "EMAIL" || first.method == "FAX");
    ReportUndone(uncommitted, "not stamped",
                 first.file_name + (sent ? ": its message went out, but it" : " is written, but it") +
                     " is not stamped (the changes could not be committed: " + batch.Cause() + ")",
                 " is not stamped: ", "s are not stamped: ");
  }
  if (!unstamped.empty()) {
    const DocumentRow& first = *unstamped.front();
    const bool sent = first.send && (first.method == "EMAIL" || first.method == "FAX");
    ReportUndone(unstamped, "not stamped",
                 first.file_name + (sent ? ": its message went out, but it" : "") +
                     " could not be stamped (" + cause + ")",
                 " is not stamped: ", "s are not stamped: ");
  }
  // The portal never hears of these documents: the run did not do all it
  // says, and the user learns which to publish again.
  if (!untasked.empty())
    ReportUndone(
        untasked, "no web-portal task",
        untasked.front()->file_name + ": its web-portal task could not be recorded (" + task_cause + ")",
        " has no task: ", "s have no task: ");
}

void DocumentFrame::ReportUndone(const std::vector<const DocumentRow*>& rows, std::string_view undone,
                                 const std::string& failure, std::string_view one, std::string_view many) {
  // Every one goes into the transcript; the failure's one line names the
  // first and as many more as read well.
  constexpr std::size_t kNamed = 3;
  std::string named;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ui::Session::Current().Note(spec_.procedure + ": written, " + std::string(undone) + ": " + rows[i]->path);
    if (i < kNamed) named += (i ? ", " : "") + rows[i]->path;
  }
  if (rows.size() > kNamed) named += ", ...";
  Errors().Throw(lvl::Program, failure + "; " + std::to_string(rows.size()) + " written document" +
                                   std::string(rows.size() == 1 ? one : many) + named);
}

bool DocumentFrame::StampDocument(const DocumentRow& row, std::string& cause) {
  classlib::FileManager* fm = DocumentFile();
  if (!fm) return false;
  document_frame::Put(doc_.stamp.flag, Value(1));
  document_frame::Put(doc_.stamp.date, Value(static_cast<std::int64_t>(Today())));
  document_frame::Put(doc_.stamp.time, Value(static_cast<std::int64_t>(Clock())));
  document_frame::Put(doc_.stamp.by,
                      Value(std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())).substr(0, 3)));
  // A path the field cannot hold whole would name another file: no stamp then.
  // A document without a PDF of this run keeps the path it had.
  const std::string_view path_field = row.written ? doc_.stamp.path : std::string_view();
  if (!path_field.empty())
    if (auto st = fm->File().PutText(fm->File().FindField(path_field), row.path); !st.ok()) {
      cause = st.message;
      return false;
    }
  // The stamp's own fields alone: what the run changed in the record for its
  // pages (image paths, converted amounts) is never saved.
  const std::array<std::string_view, 5> stamped{doc_.stamp.flag, doc_.stamp.date, doc_.stamp.time,
                                                doc_.stamp.by, path_field};
  // A failed stamp is said by the run with its document and this cause: the
  // file adds no line of its own before it.
  dict::GLO::THREADED.UpdateFlag = 1;
  fm->SetCallerReports(true);
  fm->TryUpdateFields(stamped);
  fm->SetCallerReports(false);
  dict::GLO::THREADED.UpdateFlag = 0;
  if (classlib::ErrorCode() == 0) return true;
  cause = classlib::ErrorMessage();
  return false;
}

bool DocumentFrame::LogWebTask(const DocumentRow& row, std::string& cause) {
  if (doc_.web.type.empty()) return true;
  if (dict::SY.Online != 1 || row.web_enabled != 1 || row.date < row.web_history || row.path.empty() ||
      dict::GLO::THREADED.UpdateFlag != 0 || row.checked != 1)
    return true;
  const int tasks = WebTasks(row);
  WebTaskGroup task{};
  task.TASKTYPE = doc_.web.type;
  task.TASKREQUEST = "Document";
  task.DOMAINID = row.domain_id;
  task.PARENTID = row.parent_id;
  task.RECORDID = row.record_id;
  task.SUBTYPE = doc_.web.subtype;
  task.DESCRIPTION = doc_.web_task_by_path ? row.path : row.file_name;
  task.UPLOADPDF = doc_.web_task_by_path ? 0 : 1;
  task.WEBHISTORY = row.web_history;
  task.CHECKEDFLAG = row.checked;
  for (int i = 0; i < tasks; ++i)
    if (!WEBTASK(task, &cause)) return false;
  return true;
}

}  // namespace tv::lib
