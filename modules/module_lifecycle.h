#pragma once
// What a sibling module keeps between REPORT:INIT and REPORT:KILL: the objects
// the host handed over and whether the module is running. Each module holds
// one ModuleLifecycle behind its own Init, Kill and State entries.
namespace tv {
class ErrorClass;
class INIClass;
}  // namespace tv

namespace tv::modules {

struct ModuleState {
  bool running = false;
  ErrorClass* errors = nullptr;
  INIClass* settings = nullptr;
};

class ModuleLifecycle {
 public:
  void Init(ErrorClass* errors, INIClass* settings) { state_ = {true, errors, settings}; }
  // The objects stay remembered after Kill: only the running flag drops.
  void Kill() { state_.running = false; }
  const ModuleState& State() const { return state_; }

 private:
  ModuleState state_;
};

}  // namespace tv::modules
