#pragma once
// The web-portal task: what a printed document asks the portal to take up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/layout.h"

namespace tv::dictionary {

// The web task group, as WEBTASK takes it (by value, 1307 bytes).
#pragma pack(push, 1)
struct WebTaskGroup {
  CString<51> TASKTYPE;
  CString<41> TASKREQUEST;
  std::int32_t TASKDATE = 0;
  std::int32_t TASKTIME = 0;
  CString<81> TASKUSER;
  std::int32_t DOMAINID = 0;
  std::int32_t PARENTID = 0;
  std::int32_t RECORDID = 0;
  std::int32_t WEBID = 0;
  CString<51> SUBTYPE;
  CString<513> DESCRIPTION;
  CString<513> FILENAME;
  std::uint8_t UPLOADIMAGE = 0;
  std::uint8_t UPLOADPDF = 0;
  std::uint8_t UPLOADATTACHMENTS = 0;
  std::int32_t PRIORITY = 0;
  CString<20> STATUS;
  std::uint8_t NOTIFY = 0;
  std::int32_t WEBHISTORY = 0;
  std::uint8_t CHECKEDFLAG = 0;
};
#pragma pack(pop)
static_assert(offsetof(WebTaskGroup, DOMAINID) == 181);
static_assert(offsetof(WebTaskGroup, SUBTYPE) == 197);
static_assert(offsetof(WebTaskGroup, UPLOADIMAGE) == 1274);
static_assert(offsetof(WebTaskGroup, WEBHISTORY) == 1302);
static_assert(sizeof(WebTaskGroup) == 1307);

// Records the task for the web portal. Answers whether it was recorded; if
// not, `why` (when given) says why.
bool WEBTASK(const WebTaskGroup& task, std::string* why = nullptr);

// Records the tasks together, as WEBTASK would one after the other: on a
// server in a few statements, their numbers taken under one lock of the
// table. Answers whether all were recorded; if not, `why` says why.
bool WEBTASKS(std::span<const WebTaskGroup> tasks, std::string* why);

}  // namespace tv::dictionary
