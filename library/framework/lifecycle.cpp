#include "library/framework/lifecycle.h"

#include <array>
#include <cstdint>

#include "modules/costing/lifecycle.h"
#include "modules/dictionary/dictionary.h"
#include "modules/estimating/lifecycle.h"
#include "modules/job/lifecycle.h"
#include "modules/shell/lifecycle.h"


namespace tv::lib {
namespace {

// Process-wide, unlocked: the host calls the lifecycle entries from one thread.
std::uint8_t init_done = 0;
std::uint8_t kill_done = 0;

ErrorClass* library_errors = nullptr;
INIClass* library_settings = nullptr;
LifecycleObserver* observer = nullptr;

constexpr std::array<SiblingModule, 5> kSiblings{{
    {"costing", &tv::costing::Init, &tv::costing::Kill},
    {"dictionary", &tv::dictionary::Init, &tv::dictionary::Kill},
    {"shell", &tv::shell::Init, &tv::shell::Kill},
    {"job", &tv::job::Init, &tv::job::Kill},
    {"estimating", &tv::estimating::Init, &tv::estimating::Kill},
}};

}  // namespace

ErrorClass* LibraryErrors() { return library_errors; }
INIClass* LibrarySettings() { return library_settings; }
std::span<const SiblingModule> SiblingModules() { return kSiblings; }
void SetLifecycleObserver(LifecycleObserver* o) { observer = o; }

void SetModuleReferences(ErrorClass* errors, INIClass* settings) {
  library_settings = settings;
  if (library_errors == nullptr) library_errors = errors;
}

void ClearModuleReferences() {
  library_errors = nullptr;
  library_settings = nullptr;
}

void ReportInit(ErrorClass* errors, INIClass* settings) {
  if (init_done) return;
  init_done = 1;
  if (errors != nullptr) library_errors = errors;
  if (settings != nullptr) library_settings = settings;
  // File errors raised in any report procedure must reach the error manager
  // that knows the current procedure's name.
  tv::dictionary::SetErrorsOnAllFiles(library_errors);
  for (const auto& m : kSiblings) {
    if (observer) observer->SiblingInit(m.name, errors, settings);
    m.init(errors, settings);
  }
}

void ReportKill() {
  if (kill_done) return;
  kill_done = 1;
  for (const auto& m : kSiblings) {
    if (observer) observer->SiblingKill(m.name);
    m.kill();
  }
}

}  // namespace tv::lib
