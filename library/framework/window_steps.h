#pragma once
// What a family's own window adds to the report frame's run (a listing's
// criteria window: its choices, its look-ups, a counting pass before the
// printing one, the blank positions of a label sheet). The frame calls these
// at its steps; a frame whose family supplies none runs with the defaults
// here, which leave each step to the frame.
#include <optional>

namespace tv::lib {

class WindowSteps {
 public:
  virtual ~WindowSteps() = default;

  // Whether the window orders each run itself as the report opens; false:
  // the record process takes the frame's key and order text in Init.
  virtual bool OrdersEachRun() const { return false; }
  // Init has succeeded and set the window up, before it shows.
  virtual void WindowSetUp() {}
  // The window is about to ask, before the run starts.
  virtual void WindowAsks() {}
  // A control accepted: the level when the window took the event; none: the
  // frame's own (the pause button, then the report manager).
  virtual std::optional<int> TakeAccepted() { return std::nullopt; }
  // The window calls procedure `number` (a look-up's list): the response
  // when the window ran it; none: the report manager's call.
  virtual std::optional<int> RunPicker(int /*number*/, int /*request*/) { return std::nullopt; }
  // An alerted key pressed on the window.
  virtual void KeyAlerted(int /*keycode*/) {}
  // The print engine is about to open, before the design loads: the
  // window's settings of the report structure for this run.
  virtual void PrepareReport() {}
  // The record process applies its filters: the window's own first, before
  // the procedure's and the company's.
  virtual void ApplyWindowFilters() {}
  // The record process's verdict on a record the procedure's test and the
  // tag set kept; the window's criteria may narrow it.
  virtual int FinalVerdict(int verdict) { return verdict; }
  // A completed run's last record has printed: the window's closing bands,
  // before the procedure's end of records.
  virtual void RecordsDone() {}
  // A timer event of the window: true when the window spent it (a counting
  // pass walking the selection), so that the record process reads nothing
  // on it; false once the printing pass may run.
  virtual bool TimerTaken() { return false; }
  // The record process took a record: true when the window keeps it (a
  // counting pass) and nothing prints.
  virtual bool RecordCounted() { return false; }
  // The report structure is built and the print engine about to open:
  // false when the run cannot print on it (the window has said why).
  virtual bool ReportFits() { return true; }
  // The print engine has opened, before the first record prints.
  virtual void ReportOpened() {}
};

}  // namespace tv::lib
