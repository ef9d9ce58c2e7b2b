#pragma once
// Lifecycle entries of the costing module. The report library calls them from
// REPORT:INIT and REPORT:KILL with the objects the host handed to it.
#include "modules/module_lifecycle.h"

namespace tv::costing {

void Init(ErrorClass* errors, INIClass* settings);
void Kill();

// What the module was last given, and whether it is running.
using ModuleState = modules::ModuleState;
const ModuleState& State();

}  // namespace tv::costing
