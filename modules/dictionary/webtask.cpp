#include "modules/dictionary/webtask.h"

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/file_manager.h"

namespace tv::dictionary {

namespace {

// A caller that asks why says the failure itself, naming its document:
// the file then adds no line of its own, even for a failure of the database.
struct CallerReports {
  classlib::FileManager& fm;
  CallerReports(classlib::FileManager& f, bool on) : fm(f) { fm.SetCallerReports(on); }
  ~CallerReports() { fm.SetCallerReports(false); }
};

// The task into the record's buffer, its TaskID left 0: the insert numbers
// the task under its own lock, so two workstations never take one number (a
// number primed here would be read before that lock, and taken again).
void Fill(const WebTaskGroup& task) {
  WTSK.TaskType = task.TASKTYPE.view();
  WTSK.TaskRequest = task.TASKREQUEST.view();
  WTSK.DomainID = task.DOMAINID;
  WTSK.ParentID = task.PARENTID;
  WTSK.RecordID = task.RECORDID;
  WTSK.SubType = task.SUBTYPE.view();
  WTSK.Description = task.DESCRIPTION.view();
  WTSK.UploadPDF = task.UPLOADPDF;
  WTSK.WebHistory = task.WEBHISTORY;
  WTSK.CheckedFlag = task.CHECKEDFLAG;
}

}  // namespace

bool WEBTASK(const WebTaskGroup& task, std::string* why) {
  auto& fm = Access::WEBTASK;
  const CallerReports reports(fm, why != nullptr);
  if ((why ? fm.TryOpen() : fm.Open()) != level::Benign) {
    if (why) *why = classlib::ErrorMessage();
    return false;
  }
  fm.Clear();
  Fill(task);
  const bool ok = fm.TryInsert() == level::Benign;
  if (!ok && why) *why = classlib::ErrorMessage();
  fm.Close();
  return ok;
}

bool WEBTASKS(std::span<const WebTaskGroup> tasks, std::string* why) {
  if (tasks.empty()) return true;
  auto& fm = Access::WEBTASK;
  const CallerReports reports(fm, true);
  if (fm.TryOpen() != level::Benign) {
    if (why) *why = classlib::ErrorMessage();
    return false;
  }
  const data::Status st = fm.File().InsertMany(tasks.size(), [&](std::size_t i) { Fill(tasks[i]); });
  if (!st.ok() && why) *why = st.message;
  fm.Close();
  return st.ok();
}

}  // namespace tv::dictionary
