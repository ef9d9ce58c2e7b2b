#pragma once
// The library's two kinds of start and end: the module set-up and tear-down
// that run when the library is loaded into and unloaded from a process, and
// the lifecycle entries REPORT:INIT and REPORT:KILL that the host calls.
#include <span>
#include <string>
#include <string_view>

namespace tv {
class ErrorClass;
class INIClass;
class TranslatorClass;
class FuzzyClass;
}  // namespace tv

namespace tv::lib {

// REPORT:INIT. Either argument may be null; a null leaves the library's own.
void ReportInit(ErrorClass* errors, INIClass* settings);
// REPORT:KILL.
void ReportKill();

// The library's error manager and settings manager: the module's own after
// load, the host's once REPORT:INIT has received them. Every report procedure
// reads these.
ErrorClass* LibraryErrors();
INIClass* LibrarySettings();

// The module's own objects, built by the module set-up at load.
TranslatorClass& ModuleTranslator();
FuzzyClass& ModuleFuzzy();
// Where the platform's list-box extension keeps its saved list formats.
const std::string& ListFormatStorePath();
// The module's two process-wide string masks (1 and 2), built at load with
// the fixed mask text; no procedure calls them, and they keep no state.
class StringMask;
StringMask& ModuleStringMask(int which);

// The calling thread's number, as an e-mail dialog is told it (SEND:THREADNO):
// each thread gets the next from 1 when it first asks, and keeps it.
int ThreadNumber();

// The sibling modules, in the order their lifecycle entries are called.
struct SiblingModule {
  std::string_view name;
  void (*init)(ErrorClass*, INIClass*);
  void (*kill)();
};
std::span<const SiblingModule> SiblingModules();

// Lets tests watch the lifecycle: every sibling entry called and every file
// manager attached is reported here before it happens.
struct LifecycleObserver {
  virtual ~LifecycleObserver() = default;
  virtual void SiblingInit(std::string_view module, ErrorClass* errors, INIClass* settings) = 0;
  virtual void SiblingKill(std::string_view module) = 0;
};
void SetLifecycleObserver(LifecycleObserver* observer);

}  // namespace tv::lib
