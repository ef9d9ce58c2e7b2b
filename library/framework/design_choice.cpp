#include "library/framework/design_choice.h"

#include <algorithm>
#include <vector>

#include "modules/dictionary/registry.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/classlib/file_manager.h"
#include "platform/classlib/window_manager.h"
#include "platform/core/fstring.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

FieldRef FieldOf(classlib::FileManager& fm, std::string_view label) {
  FieldRef f = fm.File().Field(label);
  return f;
}

std::int64_t Get(classlib::FileManager& fm, std::string_view label) {
  return FieldOf(fm, label).Get().ToLong();
}
void Set(classlib::FileManager& fm, std::string_view label, const Value& v) {
  FieldRef f = FieldOf(fm, label);
  if (f.valid()) f.Set(v);
}

bool FetchBy(classlib::FileManager& fm, std::string_view key) {
  classlib::KeyRef ref{fm.Name(), fm.Schema().FindKey(key)};
  return fm.TryFetch(ref) == classlib::level::Benign;
}

// The report type by name. Users name types in varying case ("Change Orders"
// and "Change orders" are one type), so a miss of the exact spelling is
// followed by a walk that ignores case; when that finds nothing either, the
// buffer is left as the exact look-up left it.
bool FetchType(classlib::FileManager& types, std::string_view name) {
  if (FetchBy(types, "TypeNameKey")) return true;
  std::vector<std::byte> saved(types.Buffer().begin(), types.Buffer().end());
  std::string wanted = Upper(Clip(name));
  classlib::KeyRef key{types.Name(), types.Schema().FindKey("TypeNumberKey")};
  if (types.SetKey(key) == classlib::level::Benign) {
    while (types.Next() == classlib::level::Benign) {
      if (Upper(Clip(FieldOf(types, "R_T:TypeName").Get().ToString())) == wanted) return true;
    }
  }
  std::copy(saved.begin(), saved.end(), types.Buffer().begin());
  return false;
}

enum class Found { No, OtherType, Yes };

// The design of the number in the buffer: missing, another type's, or one of
// this type.
Found FetchDesign(classlib::FileManager& designs, std::int64_t type_number) {
  if (!FetchBy(designs, "DesignNumberKey")) return Found::No;
  return Get(designs, "R_D:TypeNumber") == type_number ? Found::Yes : Found::OtherType;
}

bool Pick(DesignPicker& picker, classlib::FileManager& designs, std::int64_t type_number) {
  Set(designs, "R_D:TypeNumber", Value(type_number));
  picker.global_request = classlib::request::Select;
  picker.global_response = 0;
  if (picker.select_design) picker.select_design();
  return picker.global_response == classlib::response::Completed;
}

// Whether the type's standard design is in the database, the buffers left
// as they were.
bool StandardDesignExists(const DesignFiles& files, std::int64_t type_number) {
  const std::vector<std::byte> designs(files.designs.Buffer().begin(), files.designs.Buffer().end());
  const std::vector<std::byte> standards(files.standards.Buffer().begin(), files.standards.Buffer().end());
  Set(files.standards, "R_S:TypeNr", Value(type_number));
  bool exists = false;
  if (FetchBy(files.standards, "TypeNumberKey")) {
    Set(files.designs, "R_D:DesignNumber", Value(Get(files.standards, "R_S:StandardDesign")));
    exists = FetchDesign(files.designs, type_number) == Found::Yes;
  }
  std::copy(designs.begin(), designs.end(), files.designs.Buffer().begin());
  std::copy(standards.begin(), standards.end(), files.standards.Buffer().begin());
  return exists;
}

}  // namespace

bool InstallShippedType(std::string_view type_name) {
  data::Status st;
  auto db = dictionary::ThreadDatabase(st);
  if (!db) return false;
  // Installed here or, a moment before, by another workstation: either way
  // the type is there.
  return dictionary::InstallStandardDesignOf(*db, type_name).ok();
}

int ChooseDesign(const DesignFiles& files, const DesignChoiceSettings& settings, DesignPicker& picker) {
  int level = classlib::level::Benign;
  Set(files.types, "R_T:TypeName", Value(settings.type_name));
  // A type or design that the database lacks is a failure of the run, which
  // its caller must learn of; a list the user leaves without a choice is a
  // cancel.
  bool found = FetchType(files.types, settings.type_name);
  if (!found && settings.install_type && settings.install_type(settings.type_name)) {
    Set(files.types, "R_T:TypeName", Value(settings.type_name));
    found = FetchType(files.types, settings.type_name);
  }
  if (!found) {
    if (!settings.unattended) ui::Failure(kReportTypeNotFound);
    level = classlib::level::Fatal;
  }
  const std::int64_t type_number = Get(files.types, "R_T:TypeNumber");

  bool chosen = false;
  bool missing = false;  // the design to use is not in the database
  if (settings.way == DesignWay::Pick) {
    // The request stays at 4 after the list, as the caller's next look-up expects.
    chosen = Pick(picker, files.designs, type_number);
  } else {
    bool done = false;
    if (Get(files.designs, "R_D:DesignNumber") != 0) {
      // The design already in the buffer is used whatever its report type;
      // one that is gone fails without the list.
      chosen = FetchDesign(files.designs, type_number) != Found::No;
      missing = !chosen;
      done = true;
    }
    if (!done) {
      if (settings.way == DesignWay::Remembered &&
          (settings.remember_switch != 0 || settings.ignore_switch)) {
        std::int64_t remembered = GetIniLong(settings.procedure, "LayoutNo", 0, settings.local_ini);
        Set(files.designs, "R_D:DesignNumber", Value(remembered));
      }
      Set(files.standards, "R_S:TypeNr", Value(type_number));
      if (FetchBy(files.standards, "TypeNumberKey")) {
        if (Get(files.designs, "R_D:DesignNumber") == 0)
          Set(files.designs, "R_D:DesignNumber", Value(Get(files.standards, "R_S:StandardDesign")));
        if (FetchDesign(files.designs, type_number) == Found::Yes) {
          chosen = true;
        } else {
          missing = true;
          chosen = Pick(picker, files.designs, type_number);
          picker.global_request = 0;
        }
      } else {
        missing = true;
      }
    }
  }
  if (!chosen) {
    // A list left without a choice is the user's cancel only while the
    // type's standard design, on which it opens, is there.
    if (settings.way == DesignWay::Pick) missing = !StandardDesignExists(files, type_number);
    if (settings.unattended) {
      // No message: the caller reports the failure.
    } else if (missing) {
      ui::Failure(kLayoutNotFound);
    } else {
      ui::Message(kLayoutNotFound);
    }
    level = classlib::level::Fatal;
  }
  return level;
}

bool RememberDesign(classlib::FileManager& designs, const DesignChoiceSettings& settings, int response) {
  if (settings.way == DesignWay::Standard) return false;
  if (settings.remember_switch == 0 && !settings.ignore_switch) return false;
  if (response == classlib::response::Cancelled) return false;
  return PutIni(settings.procedure, "LayoutNo", Value(Get(designs, "R_D:DesignNumber")), settings.local_ini);
}

}  // namespace tv::lib
