#pragma once
// The current target of the calling thread: the report whose controls bare
// control numbers name while a layout is being built (SETTARGET). A scope
// sets it and puts back what was current before, also when the layout ends
// early by an exception.
namespace tv::report {

struct Report;

// Null when no report is the target.
Report* CurrentTarget();

class TargetScope {
 public:
  explicit TargetScope(Report& report);
  ~TargetScope();
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

 private:
  Report* previous_;
};

}  // namespace tv::report
