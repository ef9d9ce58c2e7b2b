#pragma once
// Progress steps: where the current record lies between the first and the
// last value of the step field, as a percentage. A process without limits
// for its step falls back to records read against the estimate.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace tv::classlib {

class StepClass {
 public:
  virtual ~StepClass() = default;
  // The options number is kept for the caller; this platform gives it no
  // further meaning.
  virtual void Init(int options = 0) {
    options_ = options;
    initialised_ = true;
  }
  virtual void Kill() { initialised_ = false; }
  virtual void SetLimits(const Value& low, const Value& high);
  bool HasLimits() const { return has_limits_; }
  // 0..100 for a value of the step field; 0 without limits.
  virtual int GetPercentile(const Value& v) const;
  int Options() const { return options_; }
  bool Initialised() const { return initialised_; }

 protected:
  virtual double Position(const Value& v) const { return v.ToReal(); }
  double low_ = 0, high_ = 0;
  bool has_limits_ = false;
  int options_ = 0;
  bool initialised_ = false;
};

// Whole-number step fields (ids, numbers, dates as day numbers).
class StepLongClass : public StepClass {
 protected:
  double Position(const Value& v) const override { return static_cast<double>(v.ToLong()); }
};

class StepRealClass : public StepClass {};

// Text step fields: a text's place from its first characters, optionally
// ignoring case.
class StepStringClass : public StepClass {
 public:
  void Init(int options = 0) override { StepClass::Init(options); }
  void Init(int options, int mode) {
    StepClass::Init(options);
    mode_ = mode;
  }
  void SetCaseSensitive(bool on) { case_sensitive_ = on; }
  bool CaseSensitive() const { return case_sensitive_; }
  int Mode() const { return mode_; }

 protected:
  double Position(const Value& v) const override;

 private:
  int mode_ = 0;
  bool case_sensitive_ = true;
};

}  // namespace tv::classlib
