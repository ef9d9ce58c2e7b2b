/*
 * Turns a step field's value into a percentage by mapping it and both limits to doubles through
 * the virtual Position.
 */
#include "platform/classlib/step_class.h"

#include <algorithm>
#include <cmath>

#include "platform/expr/text.h"

namespace tv::classlib {

void StepClass::SetLimits(const Value& low, const Value& high) {
  low_ = Position(low);
  high_ = Position(high);
  if (high_ < low_) std::swap(low_, high_);
  has_limits_ = true;
}

int StepClass::GetPercentile(const Value& v) const {
  if (!has_limits_) return 0;
  // Equal limits leave no span to divide by; texts sharing their first four bytes end up here too.
  if (high_ <= low_) return 100;
  double p = (Position(v) - low_) / (high_ - low_) * 100.0;
  if (!std::isfinite(p)) return 0;
  return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

double StepStringClass::Position(const Value& v) const {
  std::string s = v.ToString();
  if (!case_sensitive_) s = expr::UpperText(s);
  // The first four bytes as a base-256 fraction keep the text order.
  double pos = 0, scale = 1;
  // Missing bytes count as 0, so "A" (65/256) lies before "AB" (65/256 + 66/65536).
  for (std::size_t i = 0; i < 4; ++i) {
    scale /= 256.0;
    pos += (i < s.size() ? static_cast<unsigned char>(s[i]) : 0) * scale;
  }
  return pos;
}

}  // namespace tv::classlib
