#pragma once
// What the two PDF library objects share: the document they hold, the result
// of the last operation, a stored file name and the text conversions.
//
// Every operation first clears LASTERRORCODE, checks its own preconditions,
// does its work and answers 0 for success or -1 for failure; the reason stays
// in LASTERRORCODE (-1 for a failed precondition, else one of the codes
// below), so that a caller can report the library's own code.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tv::pdflib {

// Result codes kept in LASTERRORCODE.
namespace status {
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t Precondition = -1;
inline constexpr std::int32_t FileNotFound = -2;    // cannot open or read the file
inline constexpr std::int32_t Damaged = -3;         // not a PDF, or one that cannot be repaired
inline constexpr std::int32_t PasswordNeeded = -4;  // encrypted, and no password was given
inline constexpr std::int32_t WrongPassword = -5;   // the password given opens nothing
inline constexpr std::int32_t WriteFailed = -6;     // the output could not be written
inline constexpr std::int32_t BadPageFile = -7;     // a page file that is not ours or is damaged
inline constexpr std::int32_t Refused = -8;         // an operation this system does not perform
inline constexpr std::int32_t Failed = -9;          // anything else the library reported
}  // namespace status

class PDFLibraryObject {
 public:
  virtual ~PDFLibraryObject() = default;

  // 1 = texts handed to the object are UTF-8; 0 = Windows-1252 (CODEPAGE 0
  // or 1252), converted before they reach the file.
  std::uint8_t UNICODE = 0;
  // Nonzero while the object holds a document.
  std::int32_t PDFDOC = 0;
  std::int32_t LASTERRORCODE = 0;
  std::int32_t IMAGECOUNT = 0;
  // The whole path: never cut.
  std::string FILENAME;
  // 1 = vertical positions are given from the top of the page.
  std::uint8_t WINCOMPATY = 1;
  std::int32_t CODEPAGE = 0;

  std::int32_t LastError() const { return LASTERRORCODE; }
  // The system's reason for the last failure to write, when it gave one
  // ("No space left on device"); "" otherwise.
  const std::string& LastCause() const { return last_cause_; }
  std::int32_t ImageCount() const { return PDFDOC ? IMAGECOUNT : -1; }

  // The UTF-16 (big-endian, as PDF text strings hold it) form of a text in
  // the object's encoding; -1 when it is empty or needs more than `limit`
  // UTF-16 units with its terminator.
  int ToWideText(std::size_t limit, std::string_view text, std::u16string& out) const;
  // The text as UTF-8, from the object's encoding.
  std::string ToUtf8(std::string_view text) const;

 protected:
  int Begin() {
    LASTERRORCODE = status::Ok;
    last_cause_.clear();
    return 0;
  }
  // Keeps the reason an output's writer gave for failing.
  void NoteCause(const std::exception& e);
  int Fail(std::int32_t code = status::Precondition) {
    LASTERRORCODE = code;
    return -1;
  }
  bool NeedDocument() {
    if (PDFDOC) return true;
    LASTERRORCODE = status::Precondition;
    return false;
  }
  static std::int32_t NextHandle();

 private:
  std::string last_cause_;
};

}  // namespace tv::pdflib
