#include "modules/job/lifecycle.h"

namespace tv::job {
namespace {
ModuleState state;
}

void Init(ErrorClass* errors, INIClass* settings) {
  state.running = true;
  state.errors = errors;
  state.settings = settings;
}

void Kill() { state.running = false; }

const ModuleState& State() { return state; }

}  // namespace tv::job
