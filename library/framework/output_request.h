#pragma once
// The output-request group: how a caller wants a batch or a single document
// output (printer, PDF, e-mail, fax), with which templates, designs and copies,
// and for unattended listings which dates and which client, office, material
// or job type to cover. The host fills it; every procedure that takes it gets
// it by value as a string of exactly 4337 bytes and works on its own copy.
//
// Header-only: the host fills the group from its command line with the same
// field table the library reads.
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "library/framework/exports.h"
#include "platform/core/datetime.h"
#include "platform/core/fstring.h"

namespace tv::lib {

static_assert(std::endian::native == std::endian::little,
              "the group's LONG and REAL fields are little-endian");

#pragma pack(push, 1)
struct OutputRequest {
  FString<10> ORIGINATOR;
  std::uint8_t AUTOMATED = 0;  // 1 = unattended: settings come from the group
  FString<50> OUTPUTFROM;
  FString<20> OUTPUTTO;  // method: see OutputMethod()
  std::uint8_t SKIPPREVIEW = 0;
  FString<101> DESCRIPTION;  // title of an unattended enquiry's PDF
  FString<512> FILENAME;     // explicit output path when not blank
  std::uint8_t SENDDIALOG = 0;
  FString<512> EMAILTEMPLATE;
  FString<512> OTHERTEMPLATE;
  FString<512> FAXTEMPLATE;  // in place of EMAILTEMPLATE when the method is "FAX"
  FString<512> SMSTEMPLATE;
  FString<512> NOTIFYTEMPLATE;
  std::uint8_t HARDCOPY = 0;
  std::uint8_t OVERWRITE = 0;
  std::uint8_t DISPLAYPROGRESS = 0;
  std::uint8_t SETPRINTED = 0;
  std::uint8_t ATTACHMENTS = 0;
  std::uint8_t INCLUDEARTWORK = 0;
  std::uint8_t INCLUDEDOC = 0;
  std::uint8_t EMAILNOTICE = 0;
  CString<11> EMAILFROM;
  CString<101> EMAILFROMADDRESS;
  std::uint8_t SMSNOTICE = 0;
  std::uint8_t CCREP = 0;
  std::uint8_t CCMGR = 0;
  std::uint8_t CCOWNER = 0;
  FString<257> CCOTHERADDRESS;
  FString<257> BCCOTHERADDRESS;
  std::int32_t DEFAULTLAYOUT = 0;
  std::int32_t OTHERLAYOUT = 0;
  std::int32_t SAVEDLAYOUT = 0;
  std::uint8_t DETAILED = 0;
  std::uint8_t RETAINTAGS = 0;
  double THRESHOLD = 0;
  DayNumber STARTING = 0;  // LONG date: day number
  DayNumber ENDING = 0;
  CString<21> OWNERID;
  CString<21> CLIENT_FILTER;
  CString<21> OFFICE_FILTER;
  CString<51> PRODUCT_FILTER;
  CString<21> ORDER_FILTER;
  CString<21> JOBTYPE_FILTER;
  CString<21> TRANTYPE_FILTER;
  CString<21> STATUS_FILTER;
  CString<11> REP_FILTER;
  CString<51> SORT_ORDER;
  CString<51> PARAM1;
  CString<51> PARAM2;
  CString<51> PARAM3;
};
#pragma pack(pop)

static_assert(offsetof(OutputRequest, ORIGINATOR) == 0);
static_assert(offsetof(OutputRequest, AUTOMATED) == 10);
static_assert(offsetof(OutputRequest, OUTPUTFROM) == 11);
static_assert(offsetof(OutputRequest, OUTPUTTO) == 61);
static_assert(offsetof(OutputRequest, SKIPPREVIEW) == 81);
static_assert(offsetof(OutputRequest, DESCRIPTION) == 82);
static_assert(offsetof(OutputRequest, FILENAME) == 183);
static_assert(offsetof(OutputRequest, SENDDIALOG) == 695);
static_assert(offsetof(OutputRequest, EMAILTEMPLATE) == 696);
static_assert(offsetof(OutputRequest, OTHERTEMPLATE) == 1208);
static_assert(offsetof(OutputRequest, FAXTEMPLATE) == 1720);
static_assert(offsetof(OutputRequest, SMSTEMPLATE) == 2232);
static_assert(offsetof(OutputRequest, NOTIFYTEMPLATE) == 2744);
static_assert(offsetof(OutputRequest, HARDCOPY) == 3256);
static_assert(offsetof(OutputRequest, OVERWRITE) == 3257);
static_assert(offsetof(OutputRequest, DISPLAYPROGRESS) == 3258);
static_assert(offsetof(OutputRequest, SETPRINTED) == 3259);
static_assert(offsetof(OutputRequest, ATTACHMENTS) == 3260);
static_assert(offsetof(OutputRequest, INCLUDEARTWORK) == 3261);
static_assert(offsetof(OutputRequest, INCLUDEDOC) == 3262);
static_assert(offsetof(OutputRequest, EMAILNOTICE) == 3263);
static_assert(offsetof(OutputRequest, EMAILFROM) == 3264);
static_assert(offsetof(OutputRequest, EMAILFROMADDRESS) == 3275);
static_assert(offsetof(OutputRequest, SMSNOTICE) == 3376);
static_assert(offsetof(OutputRequest, CCREP) == 3377);
static_assert(offsetof(OutputRequest, CCMGR) == 3378);
static_assert(offsetof(OutputRequest, CCOWNER) == 3379);
static_assert(offsetof(OutputRequest, CCOTHERADDRESS) == 3380);
static_assert(offsetof(OutputRequest, BCCOTHERADDRESS) == 3637);
static_assert(offsetof(OutputRequest, DEFAULTLAYOUT) == 3894);
static_assert(offsetof(OutputRequest, OTHERLAYOUT) == 3898);
static_assert(offsetof(OutputRequest, SAVEDLAYOUT) == 3902);
static_assert(offsetof(OutputRequest, DETAILED) == 3906);
static_assert(offsetof(OutputRequest, RETAINTAGS) == 3907);
static_assert(offsetof(OutputRequest, THRESHOLD) == 3908);
static_assert(offsetof(OutputRequest, STARTING) == 3916);
static_assert(offsetof(OutputRequest, ENDING) == 3920);
static_assert(offsetof(OutputRequest, OWNERID) == 3924);
static_assert(offsetof(OutputRequest, CLIENT_FILTER) == 3945);
static_assert(offsetof(OutputRequest, OFFICE_FILTER) == 3966);
static_assert(offsetof(OutputRequest, PRODUCT_FILTER) == 3987);
static_assert(offsetof(OutputRequest, ORDER_FILTER) == 4038);
static_assert(offsetof(OutputRequest, JOBTYPE_FILTER) == 4059);
static_assert(offsetof(OutputRequest, TRANTYPE_FILTER) == 4080);
static_assert(offsetof(OutputRequest, STATUS_FILTER) == 4101);
static_assert(offsetof(OutputRequest, REP_FILTER) == 4122);
static_assert(offsetof(OutputRequest, SORT_ORDER) == 4133);
static_assert(offsetof(OutputRequest, PARAM1) == 4184);
static_assert(offsetof(OutputRequest, PARAM2) == 4235);
static_assert(offsetof(OutputRequest, PARAM3) == 4286);
static_assert(sizeof(OutputRequest) == 4337);
static_assert(std::is_trivially_copyable_v<OutputRequest>);

// ---------------------------------------------------------------------------
// The field table: every field by its label, for filling the group from text.

enum class RequestFieldType : std::uint8_t { String, CString, Byte, Long, Real, Date };

struct RequestField {
  std::string_view name;
  std::size_t offset;
  RequestFieldType type;
  std::size_t size;  // bytes in the group
};

#define TV_REQUEST_FIELD(name, type) \
  RequestField { #name, offsetof(OutputRequest, name), RequestFieldType::type, sizeof(OutputRequest::name) }
inline constexpr RequestField kOutputRequestFields[] = {
    TV_REQUEST_FIELD(ORIGINATOR, String),
    TV_REQUEST_FIELD(AUTOMATED, Byte),
    TV_REQUEST_FIELD(OUTPUTFROM, String),
    TV_REQUEST_FIELD(OUTPUTTO, String),
    TV_REQUEST_FIELD(SKIPPREVIEW, Byte),
    TV_REQUEST_FIELD(DESCRIPTION, String),
    TV_REQUEST_FIELD(FILENAME, String),
    TV_REQUEST_FIELD(SENDDIALOG, Byte),
    TV_REQUEST_FIELD(EMAILTEMPLATE, String),
    TV_REQUEST_FIELD(OTHERTEMPLATE, String),
    TV_REQUEST_FIELD(FAXTEMPLATE, String),
    TV_REQUEST_FIELD(SMSTEMPLATE, String),
    TV_REQUEST_FIELD(NOTIFYTEMPLATE, String),
    TV_REQUEST_FIELD(HARDCOPY, Byte),
    TV_REQUEST_FIELD(OVERWRITE, Byte),
    TV_REQUEST_FIELD(DISPLAYPROGRESS, Byte),
    TV_REQUEST_FIELD(SETPRINTED, Byte),
    TV_REQUEST_FIELD(ATTACHMENTS, Byte),
    TV_REQUEST_FIELD(INCLUDEARTWORK, Byte),
    TV_REQUEST_FIELD(INCLUDEDOC, Byte),
    TV_REQUEST_FIELD(EMAILNOTICE, Byte),
    TV_REQUEST_FIELD(EMAILFROM, CString),
    TV_REQUEST_FIELD(EMAILFROMADDRESS, CString),
    TV_REQUEST_FIELD(SMSNOTICE, Byte),
    TV_REQUEST_FIELD(CCREP, Byte),
    TV_REQUEST_FIELD(CCMGR, Byte),
    TV_REQUEST_FIELD(CCOWNER, Byte),
    TV_REQUEST_FIELD(CCOTHERADDRESS, String),
    TV_REQUEST_FIELD(BCCOTHERADDRESS, String),
    TV_REQUEST_FIELD(DEFAULTLAYOUT, Long),
    TV_REQUEST_FIELD(OTHERLAYOUT, Long),
    TV_REQUEST_FIELD(SAVEDLAYOUT, Long),
    TV_REQUEST_FIELD(DETAILED, Byte),
    TV_REQUEST_FIELD(RETAINTAGS, Byte),
    TV_REQUEST_FIELD(THRESHOLD, Real),
    TV_REQUEST_FIELD(STARTING, Date),
    TV_REQUEST_FIELD(ENDING, Date),
    TV_REQUEST_FIELD(OWNERID, CString),
    TV_REQUEST_FIELD(CLIENT_FILTER, CString),
    TV_REQUEST_FIELD(OFFICE_FILTER, CString),
    TV_REQUEST_FIELD(PRODUCT_FILTER, CString),
    TV_REQUEST_FIELD(ORDER_FILTER, CString),
    TV_REQUEST_FIELD(JOBTYPE_FILTER, CString),
    TV_REQUEST_FIELD(TRANTYPE_FILTER, CString),
    TV_REQUEST_FIELD(STATUS_FILTER, CString),
    TV_REQUEST_FIELD(REP_FILTER, CString),
    TV_REQUEST_FIELD(SORT_ORDER, CString),
    TV_REQUEST_FIELD(PARAM1, CString),
    TV_REQUEST_FIELD(PARAM2, CString),
    TV_REQUEST_FIELD(PARAM3, CString),
};
#undef TV_REQUEST_FIELD

namespace output_request_detail {
constexpr bool FieldsTileTheGroup() {
  std::size_t at = 0;
  for (const auto& f : kOutputRequestFields) {
    if (f.offset != at) return false;
    at += f.size;
  }
  return at == sizeof(OutputRequest);
}
constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}
}  // namespace output_request_detail
static_assert(std::size(kOutputRequestFields) == 50);
static_assert(output_request_detail::FieldsTileTheGroup(), "the fields leave no gap and no overlap");

// The field of that label (any case), or nullptr.
constexpr const RequestField* FindRequestField(std::string_view name) {
  for (const auto& f : kOutputRequestFields)
    if (output_request_detail::SameName(f.name, name)) return &f;
  return nullptr;
}

// Sets one field from text. STRING is blank-padded, CSTRING NUL-terminated,
// BYTE 0-255, LONG a 32-bit whole number, REAL a finite number, a date an ISO
// yyyy-mm-dd (blank is no date). A text that does not fit or does not read as
// the field's type leaves the group unchanged and says why in `error`.
inline bool SetRequestField(OutputRequest& group, const RequestField& field, std::string_view text,
                            std::string& error) {
  auto* at = reinterpret_cast<char*>(&group) + field.offset;
  const std::string label(field.name);
  auto whole = [&](long long lo, long long hi, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (text.empty() || ec != std::errc{} || p != text.data() + text.size() || out < lo || out > hi) {
      error = label + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
              ", not \"" + std::string(text) + "\"";
      return false;
    }
    return true;
  };
  switch (field.type) {
    case RequestFieldType::String:
    case RequestFieldType::CString: {
      const bool c = field.type == RequestFieldType::CString;
      const std::size_t room = c ? field.size - 1 : field.size;
      if (text.size() > room) {
        error = label + " holds at most " + std::to_string(room) + " characters, not " +
                std::to_string(text.size());
        return false;
      }
      if (c && text.find('\0') != std::string_view::npos) {
        error = label + " cannot hold a NUL character";
        return false;
      }
      std::memcpy(at, text.data(), text.size());
      std::memset(at + text.size(), c ? '\0' : ' ', field.size - text.size());
      return true;
    }
    case RequestFieldType::Byte: {
      long long v = 0;
      if (!whole(0, 255, v)) return false;
      *reinterpret_cast<std::uint8_t*>(at) = static_cast<std::uint8_t>(v);
      return true;
    }
    case RequestFieldType::Long: {
      long long v = 0;
      if (!whole(INT32_MIN, INT32_MAX, v)) return false;
      const auto l = static_cast<std::int32_t>(v);
      std::memcpy(at, &l, sizeof l);
      return true;
    }
    case RequestFieldType::Real: {
      double v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (text.empty() || ec != std::errc{} || p != text.data() + text.size() || !std::isfinite(v)) {
        error = label + " needs a number, not \"" + std::string(text) + "\"";
        return false;
      }
      std::memcpy(at, &v, sizeof v);
      return true;
    }
    case RequestFieldType::Date: {
      DayNumber d = 0;
      if (!text.empty()) {
        const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' && [&] {
          for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
          return true;
        }();
        d = shaped ? DateFromIso(text) : 0;
        if (d == 0) {
          error = label + " needs a date as yyyy-mm-dd, not \"" + std::string(text) + "\"";
          return false;
        }
      }
      std::memcpy(at, &d, sizeof d);
      return true;
    }
  }
  return false;
}

inline bool SetRequestField(OutputRequest& group, std::string_view name, std::string_view text,
                            std::string& error) {
  const RequestField* f = FindRequestField(name);
  if (f == nullptr) {
    error = "the output request has no field " + std::string(name);
    return false;
  }
  return SetRequestField(group, *f, text, error);
}

// The group as the 4337 bytes a procedure takes by value, and back. A text of
// any other length is not a group.
inline std::string RequestBytes(const OutputRequest& group) {
  return std::string(reinterpret_cast<const char*>(&group), sizeof group);
}
inline std::optional<OutputRequest> RequestFromBytes(std::string_view bytes) {
  if (bytes.size() != sizeof(OutputRequest)) return std::nullopt;
  OutputRequest g;
  std::memcpy(static_cast<void*>(&g), bytes.data(), sizeof g);
  return g;
}

// The method: OUTPUTTO upper-cased, trailing blanks ignored ("email " is "EMAIL").
inline std::string OutputMethod(const OutputRequest& group) {
  std::string m(group.OUTPUTTO.clipped());
  for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return m;
}
inline bool IsOutputMethod(const OutputRequest& group, std::string_view method) {
  return output_request_detail::SameName(OutputMethod(group), Clip(method));
}

// The methods every document procedure and batch dispatcher takes: blank
// (the kind's own default), "PRINT", "PDF", "EMAIL", "FAX" and "ASPARENT".
inline constexpr std::string_view kOutputMethods[] = {"", "PRINT", "PDF", "EMAIL", "FAX", "ASPARENT"};

// The refusal of a method that `procedure` does not take, empty when it takes
// it: one of the shared methods, or one of `more` (a kind's own, "WORD").
inline std::string MethodRefusal(std::string_view procedure, const OutputRequest& group,
                                 std::span<const std::string_view> more = {}) {
  const std::string method = OutputMethod(group);
  for (std::string_view m : kOutputMethods)
    if (method == m) return {};
  for (std::string_view m : more)
    if (output_request_detail::SameName(method, m)) return {};
  std::string known = "blank";
  for (std::string_view m : kOutputMethods)
    if (!m.empty()) known += ", " + std::string(m);
  for (std::string_view m : more) known += ", " + std::string(m);
  return std::string(procedure) + ": unknown output method \"" + std::string(group.OUTPUTTO.clipped()) +
         "\" (it takes " + known + "): nothing written";
}

// The template of a message: the fax template when the method is "FAX",
// otherwise the e-mail template.
inline const FString<512>& MessageTemplate(const OutputRequest& group) {
  return IsOutputMethod(group, "FAX") ? group.FAXTEMPLATE : group.EMAILTEMPLATE;
}

// A procedure that takes the group is passed its bytes; any other length is
// refused before the procedure runs.
template <>
struct ExportArgument<OutputRequest> {
  static constexpr std::string_view kType = "STRING";
  static std::optional<OutputRequest> From(const std::string& text, std::string& why) {
    auto group = RequestFromBytes(text);
    // Appended in turn: a temporary moved into a literal's sum is a copy
    // the optimiser misreads as out of bounds.
    if (!group)
      (why = "needs the output request's ").append(std::to_string(sizeof(OutputRequest))).append(" bytes");
    return group;
  }
};

}  // namespace tv::lib
