// The document frame's steps after output: for every PDF this run wrote and
// kept, the stamp, the web-portal task and the customer-relations link.
#include "library/documents/document_after_output.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "library/documents/document_fields.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_row_cache.h"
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
#include "platform/os/os.h"
#include "platform/os/run_files.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

bool DocumentFrame::Stamps() const { return request_.SETPRINTED == 1 || doc_.twin_row.stamp_always; }

void DocumentFrame::AfterOutput(bool output_completed) {
  DocumentAfterOutput::Steps steps;
  steps.fetch = [this](std::int32_t id) {
    // Read as for its pages: the steps after the output read no other field.
    if (!FetchToPrint(id)) return false;
    if (!doc_.kind_row.document_alone_after_output) FetchRelated();
    return true;
  };
  steps.web_tasks = [this](const DocumentRow& row) { return WebTasks(row); };
  steps.link = [this] { LinkDocument(); };
  steps.own_step = [this](const DocumentRow& row) { AfterDocument(row); };
  steps.own_step_writes_document = [this](const DocumentRow& row) {
    return AfterDocumentWritesDocument(row);
  };
  steps.after_stamp_writes_kept = AfterStampWritesAreKept();
  DocumentAfterOutput after(doc_, Spec().procedure, *DocumentFile(), Errors());
  after.Run(rows_,
            {.stamps = Stamps(),
             .output_completed = output_completed,
             .payment_links = mail_.row && mail_.row->payment == DocumentMailRow::Payment::Invoice},
            steps);
  // The run leaves its last document whole in the buffer, as a whole read would.
  if (classlib::FileManager* fm = DocumentFile(); fm && fm->File().Partial()) (void)fm->File().Complete();
}

void PutStamp(const DocumentStamp& stamp) {
  document_frame::Put(stamp.flag, Value(1));
  document_frame::Put(stamp.date, Value(static_cast<std::int64_t>(Today())));
  document_frame::Put(stamp.time, Value(static_cast<std::int64_t>(Clock())));
  document_frame::Put(stamp.by,
                      Value(std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())).substr(0, 3)));
}

std::vector<std::string_view> DocumentAfterOutput::StepFiles(const DocumentSpec& doc) {
  // Only the files a kind's steps write: a window's transaction locks the
  // numbered ones among them, and a workstation printing another kind need
  // not wait on it.
  const bool tasks = !doc.web.type.empty();
  // Where the system keeps customer-relations links, a document's link
  // (LinkDocument) writes its activity and a numbered link.
  const bool links = doc.crm_links && dict::SY.CRM == 1;
  std::vector<std::string_view> files;
  files.reserve(3 + doc.after_output_files.size());
  for (const auto& [name, written] :
       {std::pair<std::string_view, bool>{"WEBTASK", tasks}, {"ACTIVITY", links}, {"CRMLINKS", links}})
    if (written) files.push_back(name);
  files.insert(files.end(), doc.after_output_files.begin(), doc.after_output_files.end());
  return files;
}

void DocumentAfterOutput::Run(const std::vector<DocumentRow>& rows, Settled settled, const Steps& steps) {
  const std::size_t window = WindowSize();
  std::vector<std::string> files{file_.Name()};
  for (const std::string_view f : StepFiles(doc_)) files.emplace_back(f);
  // The files are in place: a SIGINT or SIGTERM now waits for their stamps.
  const os::DeferredSignals hold;
  BatchTransaction batch(files, procedure_, &errors_, std::numeric_limits<int>::max());
  batch.OnServerToo();
  batch.SetCallerReports();  // a failed commit is said with the documents it left unstamped
  batch.RunsAgain();
  batch.Init();
  KeepWritesOnServer();
  std::vector<bool> taken(rows.size(), false);
  for (std::size_t at = 0; at < rows.size(); ++at) taken[at] = Takes(rows[at], settled);
  for (std::size_t from = 0; from < rows.size();) {
    // A window: the next `window` documents the steps take.
    std::size_t to = from;
    for (std::size_t n = 0; to < rows.size() && n < window; ++to) n += taken[to] ? 1 : 0;
    RunWindow(batch, rows, taken, from, to, settled, steps);
    from = to;
  }
  batch.Kill();
  ReportLeftUndone(rows);
}

std::size_t DocumentAfterOutput::WindowSize() const {
  // The stamps, tasks and links of a run go in a transaction every
  // kAfterOutputBatch documents rather than one each (none where the
  // database keeps none, or inside a transaction the caller opened); on a
  // server every window of documents read ahead (DocumentsAhead::kWindow):
  // its stamps and tasks go in together as it ends, so a transaction costs
  // its begin, its locks and its commit, and it holds its rows only while
  // its documents' steps run, their pages written before.
  constexpr std::size_t kAfterOutputBatch = 50;
  constexpr std::size_t kServerBatch = DocumentsAhead::kWindow;
  const data::Database* db = file_.File().database();
  return db && db->server() ? kServerBatch : kAfterOutputBatch;
}

void DocumentAfterOutput::KeepWritesOnServer() {
  const data::Database* db = file_.File().database();
  keep_tasks_ = db && db->server();
  // The stamps too, each with its own date, time, user and path: a step
  // that writes the same record after its stamp (its payment link) sends
  // the kept stamps before its own write (data::File::UpdateLater).
  keep_stamps_ = keep_tasks_;
}

void DocumentAfterOutput::RunWindow(BatchTransaction& batch, const std::vector<DocumentRow>& rows,
                                    const std::vector<bool>& taken, std::size_t from, std::size_t to,
                                    const Settled& settled, const Steps& steps) {
  const Undone before = Mark();
  ErrorClass::Held said(errors_);
  // The window's documents whose steps were all taken.
  std::vector<const DocumentRow*> done;
  for (;;) {
    batch.Begin();
    done.clear();
    for (std::size_t at = from; at < to; ++at)
      if (taken[at] && Step(rows[at], settled, steps)) done.push_back(&rows[at]);
    if (WriteKeptStamps()) WriteKeptTasks();
    kept_tasks_.clear();
    kept_tasks_of_.clear();
    batch.End();
    if (!batch.Conflicted()) break;
    // A window's transaction the server ended for a deadlock or a
    // serialization failure kept nothing of it: the window is run again as
    // if for the first time, what the failed one did and said forgotten.
    Restore(before);
    said.Drop();
    batch.Again();
  }
  said.Release();
  if (!batch.Failed()) return;
  // A failed commit undid the window's stamps, though its files are in
  // place and their mail went; the rest are not tried: each would fail
  // the same way.
  for (const DocumentRow* row : done)
    if (std::find(unstamped_.begin() + static_cast<std::ptrdiff_t>(before.unstamped), unstamped_.end(),
                  row) == unstamped_.end())
      uncommitted_.push_back(row);
  locked_ = true;
  if (commit_cause_.empty()) commit_cause_ = batch.Cause();
}

void DocumentAfterOutput::ReportLeftUndone(const std::vector<DocumentRow>& rows) {
  // Every written document left unstamped, in the run's order, in one line
  // with the first cause: a stamp that failed, else a commit.
  std::vector<const DocumentRow*> undone;
  for (const DocumentRow& row : rows)
    if (std::find(unstamped_.begin(), unstamped_.end(), &row) != unstamped_.end() ||
        std::find(uncommitted_.begin(), uncommitted_.end(), &row) != uncommitted_.end())
      undone.push_back(&row);
  if (!undone.empty()) {
    const DocumentRow& first = *undone.front();
    const bool sent = first.mail == DocumentRow::Mail::WentOut;
    if (cause_.empty()) {
      const std::string cause = "the changes could not be committed: " + commit_cause_;
      ReportUndone(undone, "not stamped",
                   first.file_name + (sent ? ": its message went out, but it" : " is written, but it") +
                       " is not stamped (" + cause + ")",
                   cause, " is not stamped", "s are not stamped");
    } else {
      ReportUndone(undone, "not stamped",
                   first.file_name + (sent ? ": its message went out, but it" : "") +
                       " could not be stamped (" + cause_ + ")",
                   cause_, " is not stamped", "s are not stamped");
    }
  }
  // The portal never hears of these documents: the run did not do all it
  // says, and the user learns which to publish again.
  if (!untasked_.empty())
    ReportUndone(
        untasked_, "no web-portal task",
        untasked_.front()->file_name + ": its web-portal task could not be recorded (" + task_cause_ + ")",
        task_cause_, " has no task", "s have no task");
}

DocumentAfterOutput::Undone DocumentAfterOutput::Mark() const {
  return {unstamped_.size(), untasked_.size(), cause_, task_cause_, locked_};
}

void DocumentAfterOutput::Restore(const Undone& mark) {
  unstamped_.resize(mark.unstamped);
  untasked_.resize(mark.untasked);
  cause_ = mark.cause;
  task_cause_ = mark.task_cause;
  locked_ = mark.locked;
  kept_tasks_.clear();
  kept_tasks_of_.clear();
  kept_stamps_.clear();
  kept_links_.clear();
}

bool DocumentAfterOutput::Takes(const DocumentRow& row, const Settled& settled) const {
  if (row.declined) return false;
  if (doc_.kind_row.printed_only ? !settled.output_completed
                                 : !row.written || !os::IsRegularFileAsNamed(row.path))
    return false;
  // A document whose message did not go out (the mail's own failure says
  // why) is not stamped as sent, nor is its payment link stored. (A kind
  // whose stamp follows its completed print stamps what was printed.)
  if (row.mail == DocumentRow::Mail::NotSent && !doc_.kind_row.printed_only) {
    ui::Session::Current().Note(procedure_ +
                                ": written, not stamped: its message did not go out: " + row.path);
    return false;
  }
  return true;
}

bool DocumentAfterOutput::Step(const DocumentRow& row, const Settled& settled, const Steps& steps) {
  // A document whose stamp failed has no task or link either; once the
  // database stayed locked past the wait, the rest are not tried (each would
  // wait again) and are reported with it.
  if (locked_) {
    unstamped_.push_back(&row);
    return false;
  }
  // Gone meanwhile: nothing to stamp. A read that failed otherwise (a
  // damaged row, a lost connection) leaves a written document unstamped,
  // said with the others; after a lost connection the rest are not tried.
  file_.SetCallerReports(true);
  const bool fetched = steps.fetch(row.record_id);
  file_.SetCallerReports(false);
  if (!fetched) {
    if (file_.LastFailed()) {
      if (cause_.empty()) cause_ = "its record could not be read: " + file_.LastErrorText();
      const int code = file_.LastError();
      locked_ = code == static_cast<int>(data::Err::Driver) || code == static_cast<int>(data::Err::Locked);
      unstamped_.push_back(&row);
    }
    return false;
  }
  if (std::string why; settled.stamps && !doc_.stamp.flag.empty() && !Stamp(row, why)) {
    if (cause_.empty()) cause_ = why;
    locked_ = classlib::ErrorCode() == static_cast<int>(data::Err::Locked);
    unstamped_.push_back(&row);
    return false;
  }
  // A step that writes the record after its stamp finds the stamp there,
  // and one left unstamped so takes no step, as a stamp that failed at once.
  // A payment link kept with the stamps goes in after its stamp by itself
  // (data::File::UpdateLater keeps a row's writes in their order) and
  // writes nothing to a record gone meanwhile: where the kind keeps every
  // write that follows the stamp, the stamp need not go in first.
  const bool link = row.send && settled.payment_links;
  const bool own_writes = steps.own_step_writes_document && steps.own_step_writes_document(row);
  const bool links_here = keep_stamps_ && &file_ == &dict::Access::HEADER;
  const bool links_kept = links_here && steps.after_stamp_writes_kept;
  if ((link || own_writes) && !links_kept && !StampedBeforeItsRecordIsWritten(row)) return false;
  if ((link || own_writes) && links_here) kept_links_.emplace_back(file_.File().CurrentRow(), &row);
  if (link)
    if (const std::string why = StorePaymentLink(*row.send, links_here); !why.empty())
      errors_.Throw(lvl::Program, why);
  if (std::string why; !LogWebTask(row, steps, why)) {
    if (task_cause_.empty()) task_cause_ = why;
    untasked_.push_back(&row);
  }
  if (dict::SY.CRM == 1) steps.link();
  steps.own_step(row);
  return true;
}

void DocumentAfterOutput::ReportUndone(const std::vector<const DocumentRow*>& rows, std::string_view undone,
                                       const std::string& failure, const std::string& cause,
                                       std::string_view one, std::string_view many) {
  // Every one goes into the transcript. The failure's one line names the
  // document and its cause when it is alone; when there are several, it
  // leads with how many are left so, then the cause and the first of them.
  constexpr std::size_t kNamed = 3;
  std::string named;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ui::Session::Current().Note(procedure_ + ": written, " + std::string(undone) + ": " + rows[i]->path);
    if (i < kNamed) named += (i ? ", " : "") + rows[i]->path;
  }
  if (rows.size() > kNamed) named += ", ...";
  if (rows.size() == 1)
    errors_.Throw(lvl::Program, failure + "; 1 written document" + std::string(one) + ": " + named);
  else
    errors_.Throw(lvl::Program, std::to_string(rows.size()) + " written document" + std::string(many) + " (" +
                                    cause + "): " + named);
}

bool DocumentAfterOutput::Stamp(const DocumentRow& row, std::string& cause) {
  PutStamp(doc_.stamp);
  // A path the field cannot hold whole would name another file: no stamp then.
  // A document without a PDF of this run keeps the path it had.
  const std::string_view path_field = row.written ? doc_.stamp.path : std::string_view();
  if (!path_field.empty())
    if (auto st = file_.File().PutText(file_.File().FindField(path_field), row.path); !st.ok()) {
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
  file_.SetCallerReports(true);
  if (keep_stamps_)
    file_.TryUpdateFieldsLater(stamped);
  else
    file_.TryUpdateFields(stamped);
  file_.SetCallerReports(false);
  dict::GLO::THREADED.UpdateFlag = 0;
  if (classlib::ErrorCode() == 0) {
    if (keep_stamps_) kept_stamps_.emplace_back(file_.File().CurrentRow(), &row);
    return true;
  }
  cause = classlib::ErrorMessage();
  return false;
}

bool DocumentAfterOutput::WriteKeptStamps() {
  std::vector<std::pair<std::int64_t, const DocumentRow*>> kept;
  kept.swap(kept_stamps_);
  std::vector<std::int64_t> gone;
  std::vector<std::pair<std::int64_t, const DocumentRow*>> links;
  links.swap(kept_links_);
  data::Status st = file_.File().WriteKeptUpdates(gone);
  // The payment links (StorePaymentLink) are kept on the invoices' file:
  // for a document of another file they go in here all the same.
  if (classlib::FileManager& header = dict::Access::HEADER; st.ok() && &header != &file_) {
    std::vector<std::int64_t> links_gone;
    st = header.File().WriteKeptUpdates(links_gone);
  }
  // A link whose record was deleted meanwhile is not stored: said, unless
  // its document is said unstamped for the same cause below.
  if (st.ok())
    for (const auto& [id, row] : links)
      if (std::find(gone.begin(), gone.end(), id) != gone.end() &&
          std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.second == row; }))
        errors_.Throw(lvl::Program, procedure_ + ": " + row->file_name +
                                        ": its payment link is not stored (" + file_.Name() +
                                        ": the record was deleted by another user)");
  std::vector<const DocumentRow*> unstamped;
  if (!st.ok()) {
    // The transaction is lost with the statement: none of its documents is
    // stamped, and the rest are not tried.
    if (cause_.empty()) cause_ = st.message;
    locked_ = true;
    for (const auto& [id, row] : kept) unstamped.push_back(row);
  } else {
    for (const auto& [id, row] : kept)
      if (std::find(gone.begin(), gone.end(), id) != gone.end()) unstamped.push_back(row);
    if (!unstamped.empty() && cause_.empty())
      cause_ = file_.Name() + ": the record was deleted by another user";
  }
  if (unstamped.empty()) return true;
  for (const DocumentRow* row : unstamped) {
    unstamped_.push_back(row);
    // A document whose stamp failed has no task either.
    for (std::size_t i = kept_tasks_of_.size(); i-- > 0;)
      if (kept_tasks_of_[i] == row) {
        kept_tasks_of_.erase(kept_tasks_of_.begin() + static_cast<std::ptrdiff_t>(i));
        kept_tasks_.erase(kept_tasks_.begin() + static_cast<std::ptrdiff_t>(i));
      }
  }
  return st.ok();
}

bool DocumentAfterOutput::StampedBeforeItsRecordIsWritten(const DocumentRow& row) {
  if (kept_stamps_.empty() || kept_stamps_.back().second != &row) return true;
  (void)WriteKeptStamps();
  return std::find(unstamped_.begin(), unstamped_.end(), &row) == unstamped_.end();
}

bool DocumentAfterOutput::LogWebTask(const DocumentRow& row, const Steps& steps, std::string& cause) {
  if (doc_.web.type.empty()) return true;
  if (dict::SY.Online != 1 || row.web_enabled != 1 || row.date < row.web_history || row.path.empty() ||
      dict::GLO::THREADED.UpdateFlag != 0 || row.checked != 1)
    return true;
  const int tasks = steps.web_tasks(row);
  WebTaskGroup task{};
  task.TASKTYPE = doc_.web.type;
  task.TASKREQUEST = "Document";
  task.DOMAINID = row.domain_id;
  task.PARENTID = row.parent_id;
  task.RECORDID = row.record_id;
  task.SUBTYPE = doc_.web.subtype;
  task.DESCRIPTION = doc_.twin_row.web_task_by_path ? row.path : row.file_name;
  task.UPLOADPDF = doc_.twin_row.web_task_by_path ? 0 : 1;
  task.WEBHISTORY = row.web_history;
  task.CHECKEDFLAG = row.checked;
  if (keep_tasks_ && classlib::InTransaction()) {
    for (int i = 0; i < tasks; ++i) {
      kept_tasks_.push_back(task);
      kept_tasks_of_.push_back(&row);
    }
    return true;
  }
  for (int i = 0; i < tasks; ++i)
    if (!WEBTASK(task, &cause)) return false;
  return true;
}

void DocumentAfterOutput::WriteKeptTasks() {
  if (kept_tasks_.empty()) return;
  if (std::string why; !WEBTASKS(kept_tasks_, &why)) {
    if (task_cause_.empty()) task_cause_ = why;
    for (const DocumentRow* row : kept_tasks_of_)
      if (untasked_.empty() || untasked_.back() != row) untasked_.push_back(row);
  }
}

}  // namespace tv::lib
