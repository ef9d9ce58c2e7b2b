// The library's two kinds of start and end: the module set-up and tear-down
// that run when the library is loaded into and unloaded from a process, and
// the lifecycle entries REPORT:INIT and REPORT:KILL that the host calls.
#include "library/framework/lifecycle.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "library/framework/window_frame.h"
#include "modules/costing/lifecycle.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/TOLVAN.h"
#include "modules/estimating/lifecycle.h"
#include "modules/job/lifecycle.h"
#include "modules/shell/lifecycle.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/fuzzy.h"
#include "platform/core/fstring.h"
#include "platform/ini/iniclass.h"
#include "platform/ini/translator.h"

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

// The module set-up makes its own objects the library's; the error manager
// only if no one has given one yet.
void SetModuleReferences(ErrorClass* errors, INIClass* settings) {
  library_settings = settings;
  if (library_errors == nullptr) library_errors = errors;
}

void ClearModuleReferences() {
  library_errors = nullptr;
  library_settings = nullptr;
}

}  // namespace

ErrorClass* LibraryErrors() { return library_errors; }
INIClass* LibrarySettings() { return library_settings; }
std::span<const SiblingModule> SiblingModules() { return kSiblings; }
void SetLifecycleObserver(LifecycleObserver* o) { observer = o; }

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

namespace tv::lib {
namespace {

constexpr const char* kListFormatStore = "listformats.ini";
constexpr const char* kApplicationIcon = "Tolvan.ico";

// A text object kept for the life of the module, as the component module
// expects one per loaded library; nothing in the library uses it.
struct StringTheory {
  std::string value;
};

struct ModuleObjects {
  // Built in this order and destroyed in the reverse.
  std::unique_ptr<StringTheory> text = std::make_unique<StringTheory>();
  // The first of the module's two string masks, right after the text object.
  std::unique_ptr<StringMask> mask = std::make_unique<StringMask>();
  std::unique_ptr<TranslatorClass> translator = std::make_unique<TranslatorClass>();
  std::unique_ptr<FuzzyClass> fuzzy = std::make_unique<FuzzyClass>();
  std::unique_ptr<ErrorClass> errors = std::make_unique<ErrorClass>();
  std::unique_ptr<INIClass> settings = std::make_unique<INIClass>();
  std::string list_format_store;
  std::string application_icon;

  ModuleObjects() {
    // The error manager reports through the loading thread's error status.
    static thread_local ErrorStatus loading_thread_status;
    errors->Init(&loading_thread_status);
    settings->Init(Clip(dictionary::GLO::WindowINIFile.view()), 0, 0);
    SetModuleReferences(errors.get(), settings.get());
    translator->Init();
    fuzzy->Init();
    fuzzy->SetOption(FuzzyClass::kCaseInsensitive, 1);
    fuzzy->SetOption(FuzzyClass::kWholeWord, 0);
    list_format_store = std::string(Clip(dictionary::INI.DataFolder.view())) + "/" + kListFormatStore;
    application_icon = kApplicationIcon;
    // The dictionary module carries no translation tables of its own yet, so
    // the second initialisation starts from empty ones.
    translator->Init({}, {}, 0);
  }

  ~ModuleObjects() {
    fuzzy->Kill();
    translator->Kill();
    settings->Kill();
    // The error manager is not ended: a host may still hold it through REPORT:INIT.
    ClearModuleReferences();
  }
};

ModuleObjects& Module() {
  // Built on first use at load (see the constructor function below) and
  // destroyed at unload with the library's other statics.
  static ModuleObjects objects;
  return objects;
}

__attribute__((constructor)) void ModuleSetUp() { Module(); }

// The second string mask lives in static data and is built by a set-up step
// of its own; both go at unload.
StringMask& SecondMask() {
  static StringMask mask;
  return mask;
}

__attribute__((constructor)) void ModuleMaskSetUp() { SecondMask(); }

}  // namespace

TranslatorClass& ModuleTranslator() { return *Module().translator; }
FuzzyClass& ModuleFuzzy() { return *Module().fuzzy; }
const std::string& ListFormatStorePath() { return Module().list_format_store; }
StringMask& ModuleStringMask(int which) { return which == 2 ? SecondMask() : *Module().mask; }

int ThreadNumber() {
  static std::atomic<int> next{1};
  thread_local const int number = next++;
  return number;
}

}  // namespace tv::lib
