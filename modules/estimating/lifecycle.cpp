/*
 * Holds the module's one lifecycle object, reachable only through the functions here, which
 * forward to it.
 */
#include "modules/estimating/lifecycle.h"

namespace tv::estimating {
namespace {
modules::ModuleLifecycle lifecycle;
}

void Init(ErrorClass* errors, INIClass* settings) { lifecycle.Init(errors, settings); }
void Kill() { lifecycle.Kill(); }
const ModuleState& State() { return lifecycle.State(); }

}  // namespace tv::estimating
