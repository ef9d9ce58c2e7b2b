#include "modules/estimating/lifecycle.h"

namespace tv::estimating {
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

}  // namespace tv::estimating
