// The module set-up and tear-down: they run when the library is loaded into a
// process and when it is unloaded, and build the objects every report
// procedure shares.
#include <memory>
#include <string>

#include "library/framework/lifecycle.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/TOLVAN.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/fuzzy.h"
#include "platform/core/fstring.h"
#include "platform/ini/iniclass.h"
#include "platform/ini/translator.h"

namespace tv::lib {

void SetModuleReferences(ErrorClass* errors, INIClass* settings);
void ClearModuleReferences();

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

}  // namespace

TranslatorClass& ModuleTranslator() { return *Module().translator; }
FuzzyClass& ModuleFuzzy() { return *Module().fuzzy; }
const std::string& ListFormatStorePath() { return Module().list_format_store; }

}  // namespace tv::lib
