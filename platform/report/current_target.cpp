/*
 * Keeps one pointer per thread; nested scopes must end in reverse order, each restoring its
 * predecessor.
 */
#include "platform/report/current_target.h"

namespace tv::report {

namespace {
thread_local Report* current = nullptr;
}

Report* CurrentTarget() { return current; }

TargetScope::TargetScope(Report& report) : previous_(current) { current = &report; }

TargetScope::~TargetScope() { current = previous_; }

}  // namespace tv::report
