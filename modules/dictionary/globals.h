#pragma once
// The GLO: globals and the request/response globals. `GLO:NONTHREADED` and
// the folder and INI-file names are one per process (the host sets them, the
// reports only read them); the rest belong to the calling thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/fieldref.h"
#include "platform/core/fstring.h"
#include "platform/data/record_types.h"

namespace tv::dictionary {

#pragma pack(push, 1)
// Process-wide global data. Reports read the company number at +56, the
// login user at +133 and the unattended flag at +144 by offset.
struct NonThreaded {
  data::PDate Date;                // +0   the session's date (GLO:Date)
  data::PTime Time;                // +4   and time (GLO:Time)
  CString<48> Workstation;         // +8
  std::int32_t CompanyNo;          // +56  current company; 0 = all companies
  CString<73> LoginName;           // +60  the user's full name
  CString<11> LoginUser;           // +133 the user's code (GLO:LoginUser)
  std::uint8_t Unattended;         // +144 1 = no window waits for a user
  CString<256> AttachmentsFolder;  // +145 root of attachment files
  CString<256> ImagesFolder;       // +401 root of job, quote and stock images
  std::int32_t LoginUserNo;        // +657 the user's number: the tag-set owner
};
static_assert(offsetof(NonThreaded, CompanyNo) == 56);
static_assert(offsetof(NonThreaded, LoginUser) == 133);
static_assert(offsetof(NonThreaded, Unattended) == 144);
static_assert(sizeof(NonThreaded) == 661);

// Per-thread global data.
struct Threaded {
  std::int16_t UpdateFlag;  // +0 1 only around a document's own record update
  std::uint8_t PrintMode;   // +2 the print-destination byte
  CString<1025> Query;      // +3 a query the caller hands over; the report empties it
};
static_assert(offsetof(Threaded, Query) == 3);
static_assert(sizeof(Threaded) == 1028);
#pragma pack(pop)

// GLO:Name is GLO::Name.
namespace GLO {
extern NonThreaded NONTHREADED;
extern thread_local Threaded THREADED;
extern CString<261> LocalINIFile;
extern CString<261> WindowINIFile;
extern CString<261> MyDocuments;
extern std::uint8_t DarkTheme;  // 1: the windows take their dark look
extern CString<261> PRINTING;   // merge documents (quote letters)
extern CString<261> EMAIL;      // e-mail template folder
extern CString<261> SMS;        // SMS template folder
extern thread_local CString<101> CurrentProcedure;
extern thread_local CString<101> LastProcedure;
// The database connection kind: "SQL" on a database server, blank on a database file.
extern thread_local CString<21> CONNECTION;
extern thread_local std::array<CString<1001>, 30> TABSPECS;
extern thread_local std::array<CString<41>, 30> TABPROMPTS;  // per thread, cleared per call
}  // namespace GLO

extern thread_local std::int32_t GlobalRequest;
extern thread_local std::int32_t GlobalResponse;
extern thread_local std::int32_t VCRREQUEST;

// Bindable globals by label ("GLO:CompanyNo", "GLO:LoginUser", "GLO:Date",
// "GLO:Time", "GLO:CurrentProcedure", ...), case-insensitive. Invalid when unknown.
FieldRef GlobalField(std::string_view label);

}  // namespace tv::dictionary
