#pragma once
// The design a designed report prints with: picked from the list, or the
// caller's, the remembered or the type's standard design. The report type,
// user design and standard design files are read through their file
// managers; the user-design record buffer is the thread's and holds the
// chosen design afterwards (the next designed report on the thread sees it).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tv::classlib {
class FileManager;
}

namespace tv::lib {

enum class DesignWay {
  Pick,        // the design list is always offered
  Standard,    // the caller's design, else the type's standard design, else the list
  Remembered,  // as Standard, with the design remembered in the local INI file first
};

struct DesignFiles {
  classlib::FileManager& types;      // R_TYPES
  classlib::FileManager& designs;    // R_DESIGN
  classlib::FileManager& standards;  // R_STDDES
};

struct DesignChoiceSettings {
  std::string_view procedure;  // the INI section of the remembered design
  std::string_view type_name;  // "Labour list"
  DesignWay way = DesignWay::Pick;
  // The settings record's remember-design switch; `ignore_switch` for the
  // procedures that read and write the remembered design regardless.
  std::int64_t remember_switch = 0;
  bool ignore_switch = false;
  std::string local_ini;  // GLO:LocalINIFile
  // An unattended run shows no message: a failed choice only answers 3, and
  // the caller says why.
  bool unattended = false;
  // Installs the system's standard design of a type the database lacks and
  // answers whether the type is there now; unset, a missing type fails.
  std::function<bool(std::string_view type_name)> install_type = nullptr;
};

// The shell module's design list and the request/response pair it answers
// through. SELECTDESIGN reads R_D:TypeNumber and leaves the pick in R_D:.
struct DesignPicker {
  std::function<void()> select_design;
  std::int32_t& global_request;
  std::int32_t& global_response;
};

inline constexpr std::string_view kReportTypeNotFound = "Report type not found";
inline constexpr std::string_view kLayoutNotFound = "Layout not found/selected";

// The standard design the system ships for a report type the thread's
// database lacks (one made before the type was added), installed under the
// lock of its inserts. False, and nothing written, when the system ships no
// design of that type or the user may not write the design tables: the run
// is refused as before.
bool InstallShippedType(std::string_view type_name);

// Makes the choice. Failures show their message (no caption, no icon) and
// answer 3: a type or design the database lacks as a failure of the run, a
// design list left without a choice as a plain message (a cancel). The
// choice still goes as far as it can after a missing type. A missing type is
// first offered to `install_type`.
// A design already in the buffer (the caller's, or one an earlier report on
// the thread left) is used whatever its report type.
int ChooseDesign(const DesignFiles& files, const DesignChoiceSettings& settings, DesignPicker& picker);

// Writes the design in the buffer as the remembered design ("LayoutNo" in the
// procedure's section) unless the run was cancelled (`response` 2), the way
// is Standard, or the switch is off. Answers whether it wrote.
bool RememberDesign(classlib::FileManager& designs, const DesignChoiceSettings& settings, int response);

}  // namespace tv::lib
