#include "platform/classlib/process.h"

#include <algorithm>

namespace tv::classlib {

void ProcessClass::Init(data::View* view, RelationManager* relation, int percent_control,
                        std::uint8_t* thermometer, std::int64_t estimate) {
  ViewManager::Init(view, relation);
  percent_control_ = percent_control;
  thermometer_ = thermometer;
  estimate_ = estimate;
}

void ProcessClass::Init(data::View* view, RelationManager* relation, int percent_control,
                        std::uint8_t* thermometer, StepClass* step, FieldRef step_field) {
  Init(view, relation, percent_control, thermometer, 0);
  step_ = step;
  step_field_ = step_field;
}

void ProcessClass::SetProgressLimits(std::int64_t low, std::int64_t high) {
  limit_low_ = low;
  limit_high_ = high;
}

int ProcessClass::Start() {
  CloseToReopen();
  processed_ = taken_ = 0;
  percent_ = 0;
  ApplyFilter();
  int level = Open();
  started_ = level == 0;
  if (!started_) return level;
  // The best count available at no full read: given limits, else the rows
  // the walk will take as the database counts or estimates them, else the
  // file's rows, else the estimate.
  if (limit_high_ >= limit_low_) {
    total_ = limit_high_ - limit_low_ + 1;
  } else {
    std::int64_t n = View() ? View()->ProgressTotal() : 0;
    if (n < 0) n = View()->Records();
    total_ = n > 0 ? n : estimate_;
  }
  UpdateProgress(false);
  return 0;
}

ProcessClass::State ProcessClass::Run(int batch) {
  if (!started_) return State::Failed;
  for (int i = 0; i < batch; ++i) {
    if (Next() != 0) {
      started_ = false;
      bool failed = View() && View()->Failed();
      if (failed) Report(View()->LastError());
      UpdateProgress(!failed);
      return failed ? State::Failed : State::Done;
    }
    ++processed_;
    int verdict = ValidateRecord();
    if (verdict == record::OK) {
      ++taken_;
      TakeRecord();
    } else if (verdict == record::OutOfRange) {
      // Past the range: nothing after this record can belong to the run.
      started_ = false;
      UpdateProgress(true);
      return State::Done;
    }
  }
  return State::More;
}

void ProcessClass::Reset() {
  Close();
  started_ = false;
}

int ProcessClass::TakeRecord() {
  UpdateProgress(false);
  return 0;
}

std::string ProcessClass::PercentText() const { return std::to_string(percent_) + "% Completed"; }

void ProcessClass::UpdateProgress(bool done) {
  int p;
  if (done) {
    p = 100;
  } else if (step_ && step_->HasLimits() && step_field_.valid()) {
    p = step_->GetPercentile(step_field_.Get());
  } else if (total_ > 0) {
    p = static_cast<int>(std::min<std::int64_t>(processed_ * 100 / total_, 100));
  } else {
    p = 0;
  }
  // Until the end is reached the estimate may be short: never show 100 early.
  if (!done) p = std::min(p, 99);
  if (p == percent_ && processed_ > 1 && !done) return;
  percent_ = p;
  if (thermometer_) *thermometer_ = static_cast<std::uint8_t>(p);
  if (sink_ && percent_control_) sink_(percent_control_, PercentText());
}

}  // namespace tv::classlib
