/*
 * Forwards the module's start, stop and state queries to a single lifecycle object that all
 * threads share.
 */
#include "modules/job/lifecycle.h"

namespace tv::job {
namespace {
modules::ModuleLifecycle lifecycle;
}

void Init(ErrorClass* errors, INIClass* settings) { lifecycle.Init(errors, settings); }
void Kill() { lifecycle.Kill(); }
const ModuleState& State() { return lifecycle.State(); }

}  // namespace tv::job
