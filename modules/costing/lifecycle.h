#pragma once
// Lifecycle entries of the costing module. The report library calls them from
// REPORT:INIT and REPORT:KILL with the objects the host handed to it.
namespace tv {
class ErrorClass;
class INIClass;
}  // namespace tv

namespace tv::costing {

void Init(ErrorClass* errors, INIClass* settings);
void Kill();

// What the module was last given, and whether it is running.
struct ModuleState {
  bool running = false;
  ErrorClass* errors = nullptr;
  INIClass* settings = nullptr;
};
const ModuleState& State();

}  // namespace tv::costing
