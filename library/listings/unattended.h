#pragma once
// What a listing run unattended takes from its caller's output request: the
// request fields that become window variables or tag the records asked for,
// and where its one PDF is written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/framework/output_request.h"
#include "platform/core/value.h"

namespace tv::lib {

// An output-request field that becomes a window variable in an unattended run.
struct RequestCriterion {
  std::string field;  // "CLIENT_FILTER"
  std::string use;    // "LOC:Client"
};

// An output-request field holding a code that narrows an unattended run to
// the records of that code: every record of the current company (or of
// none) with the code is tagged in `set`. A code that names none ends the
// run empty, saying so: the caller asked for that record's lines alone.
struct RequestTag {
  std::string field;  // "CLIENT_FILTER"
  std::string file;   // "CLIENT"
  std::string key;    // "CodeKey": the code its first component
  std::string code;   // "CLI:Code"
  std::string id;     // "CLI:ClientID"
  std::string what;   // "client": how the refusal names it
  std::int32_t set = 0;
};

struct UnattendedProfile {
  std::string folder;  // "reports\\orders": under the documents folder
  std::string stem;    // "orderenquiry_": + date + "_" + time + ".pdf"
  // Request fields taken into window variables; a value its variable cannot
  // hold whole is refused rather than cut into another code.
  std::vector<RequestCriterion> criteria;
  // Window variables an unattended run sets whatever the user last chose.
  std::vector<std::pair<std::string, std::int64_t>> fixed;  // {"LOC:Summary", 0}
  // A request field holding a job-type code: the job type is tagged in the
  // criteria's job-type set and counted; a code that names none tags nothing.
  std::string job_type_field;  // "JOBTYPE_FILTER"
  std::vector<RequestTag> tags = {};
};

// The value of an output-request field (texts clipped, dates as day numbers).
Value RequestValue(const OutputRequest& group, std::string_view field);

// Where an unattended run writes: FILENAME when given (it must lie inside the
// documents folder, else nullopt), otherwise the profile's folder and stem
// with the date and time of the run; a generated name already taken (a run
// of the same minute) gains "_2", "_3" ... so that no run replaces another's.
// With `reserve` a generated name is taken by creating it, empty, where no
// file is (runs started at once each take their own), for the PDF to replace.
std::optional<std::string> UnattendedPath(const OutputRequest& group, const UnattendedProfile& profile,
                                          std::string_view documents, std::int32_t today, std::int32_t clock,
                                          bool reserve = false);

}  // namespace tv::lib
