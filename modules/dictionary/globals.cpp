/*
 * Gives the GLO and request globals their storage and finds some of them by label. Objects without
 * thread_local are shared by the process, while each thread starts with its own blank set of the
 * others. GlobalField hands out references to the live variables, so a write through one changes
 * the global itself.
 */
#include "modules/dictionary/globals.h"

#include <cctype>
#include <string>

#include "platform/classlib/error_class.h"

namespace tv::dictionary {

namespace GLO {
// Starts zeroed, so until something is set the company is 0 and the run counts as attended.
NonThreaded NONTHREADED{};
thread_local Threaded THREADED{};
CString<261> LocalINIFile;
CString<261> WindowINIFile;
CString<261> MyDocuments;
std::uint8_t DarkTheme = 0;
CString<261> PRINTING;
CString<261> EMAIL;
CString<261> SMS;
thread_local CString<101> CurrentProcedure;
thread_local CString<101> LastProcedure;
thread_local CString<21> CONNECTION;
thread_local std::array<CString<1001>, 30> TABSPECS;
thread_local std::array<CString<41>, 30> TABPROMPTS;
}  // namespace GLO

thread_local std::int32_t GlobalRequest = 0;
thread_local std::int32_t GlobalResponse = 0;
thread_local std::int32_t VCRREQUEST = 0;

namespace {

// The error managers read the unattended switch: an unattended run meets no
// error's message box.
[[maybe_unused]] const bool kUnattendedTest =
    (classlib::ErrorClass::SetUnattendedTest([] { return GLO::NONTHREADED.Unattended == 1; }), true);

// The caller must pass the kind that fits T, as nothing here checks it; the size follows the type,
// 11 bytes for LoginUser.
template <typename T>
FieldRef Ref(T& v, Kind kind) {
  FieldRef r;
  r.addr = &v;
  r.kind = kind;
  r.size = sizeof(T);
  return r;
}

}  // namespace

FieldRef GlobalField(std::string_view label) {
  std::string u;
  // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
  for (char c : label) u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // The prefix is optional: "glo:Date" and "date" both end as "DATE".
  if (u.rfind("GLO:", 0) == 0) u.erase(0, 4);
  auto& g = GLO::NONTHREADED;
  if (u == "DATE") return Ref(g.Date, Kind::Date);
  if (u == "TIME") return Ref(g.Time, Kind::Time);
  if (u == "COMPANYNO") return Ref(g.CompanyNo, Kind::Long);
  if (u == "LOGINUSER") return Ref(g.LoginUser, Kind::CString);
  if (u == "LOGINNAME") return Ref(g.LoginName, Kind::CString);
  if (u == "UNATTENDED") return Ref(g.Unattended, Kind::Byte);
  if (u == "LOCALINIFILE") return Ref(GLO::LocalINIFile, Kind::CString);
  if (u == "WINDOWINIFILE") return Ref(GLO::WindowINIFile, Kind::CString);
  if (u == "MYDOCUMENTS") return Ref(GLO::MyDocuments, Kind::CString);
  if (u == "PRINTING") return Ref(GLO::PRINTING, Kind::CString);
  // This and the next three refer to the calling thread's copy, so the reference must not outlive
  // that thread.
  if (u == "CURRENTPROCEDURE") return Ref(GLO::CurrentProcedure, Kind::CString);
  if (u == "LASTPROCEDURE") return Ref(GLO::LastProcedure, Kind::CString);
  if (u == "UPDATEFLAG") return Ref(GLO::THREADED.UpdateFlag, Kind::Short);
  if (u == "PRINTMODE") return Ref(GLO::THREADED.PrintMode, Kind::Byte);
  return {};
}

}  // namespace tv::dictionary
