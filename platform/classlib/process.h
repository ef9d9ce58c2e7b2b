#pragma once
// ProcessClass: the record process a report window drives. Each start (or
// reset) calls ApplyFilter, so criteria changed since the last run apply;
// then every record read goes to ValidateRecord, and each one it answers 0
// for goes to TakeRecord. The base TakeRecord keeps the percentage text
// ("n% Completed") and the thermometer up to date.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/classlib/step_class.h"
#include "platform/classlib/view_manager.h"
#include "platform/core/fieldref.h"

namespace tv::classlib {

class ProcessClass : public ViewManager {
 public:
  // What Run answers: records may follow, the view is done, or it failed.
  enum class State { More, Done, Failed };

  ProcessClass() = default;

  // The percentage control's number (0: none) and the thermometer variable
  // (may be null); `estimate` is the expected number of records, used when
  // the view cannot count its primary file.
  void Init(data::View* view, RelationManager* relation, int percent_control, std::uint8_t* thermometer,
            std::int64_t estimate = 0);
  // With a step object and the field it steps on.
  void Init(data::View* view, RelationManager* relation, int percent_control, std::uint8_t* thermometer,
            StepClass* step, FieldRef step_field);
  void SetProgressLimits(std::int64_t low, std::int64_t high);

  // Starts the walk: ApplyFilter, then the view opens with filters, order and
  // range. Answers 0, or 3 when it cannot (the error is reported).
  int Start();
  // Reads up to `batch` records (a timer event's share).
  State Run(int batch);
  // Closes the walk; the next Start applies the filters again.
  virtual void Reset();

  virtual int TakeRecord();

  std::int64_t RecordsProcessed() const { return processed_; }
  std::int64_t RecordsTaken() const { return taken_; }
  int Percent() const { return percent_; }
  std::string PercentText() const;
  int PercentControl() const { return percent_control_; }
  // Where the percentage text goes (the progress window's control).
  void SetPercentSink(std::function<void(int control, std::string_view text)> sink) {
    sink_ = std::move(sink);
  }
  bool CaseSensitiveValue = true;

 protected:
  void UpdateProgress(bool done);

 private:
  int percent_control_ = 0;
  std::uint8_t* thermometer_ = nullptr;
  std::int64_t estimate_ = 0;
  std::int64_t limit_low_ = 0, limit_high_ = -1;
  StepClass* step_ = nullptr;
  FieldRef step_field_;
  std::int64_t processed_ = 0;
  std::int64_t taken_ = 0;
  std::int64_t total_ = 0;
  int percent_ = 0;
  bool started_ = false;
  std::function<void(int, std::string_view)> sink_;
};

}  // namespace tv::classlib
