#include "modules/dictionary/webtask.h"

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/file_manager.h"

namespace tv::dictionary {

bool WEBTASK(const WebTaskGroup& task, std::string* why) {
  auto& fm = Access::WEBTASK;
  // A caller that asks why says the failure itself, naming its document:
  // the file then adds no line of its own, even for a failure of the database.
  struct CallerReports {
    classlib::FileManager& fm;
    CallerReports(classlib::FileManager& f, bool on) : fm(f) { fm.SetCallerReports(on); }
    ~CallerReports() { fm.SetCallerReports(false); }
  } reports(fm, why != nullptr);
  if ((why ? fm.TryOpen() : fm.Open()) != level::Benign) {
    if (why) *why = classlib::ErrorMessage();
    return false;
  }
  fm.Clear();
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
  // TaskID stays 0: the insert numbers the task under its own lock, so two
  // workstations never take one number (a number primed here would be read
  // before that lock, and taken again).
  const bool ok = fm.TryInsert() == level::Benign;
  if (!ok && why) *why = classlib::ErrorMessage();
  fm.Close();
  return ok;
}

}  // namespace tv::dictionary
