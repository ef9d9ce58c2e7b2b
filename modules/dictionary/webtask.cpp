#include "modules/dictionary/webtask.h"

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/error_class.h"

namespace tv::dictionary {

bool WEBTASK(const WebTaskGroup& task) {
  auto& fm = Access::WEBTASK;
  if (fm.Open() != level::Benign) return false;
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
  fm.PrimeAutoInc();
  const bool ok = fm.TryInsert() == level::Benign;
  fm.Close();
  return ok;
}

}  // namespace tv::dictionary
