#pragma once
// WindowManager: the procedure-side half of a window. A procedure derives
// from it, overrides the Take* methods it needs and calls the parent first
// or last as its own logic demands. The manager runs the window's event loop
// (tv::ui) and routes each event to the overrides.
//
// Call order (the contract derived managers rely on):
//
//   Run()      Init(); when Init answers 0: Ask(); then Kill() in every case
//              (also after a failed Init, which must have opened nothing);
//              answers Response.
//   Ask()      opens the window when the procedure has not opened it yet
//              (Open), then takes events until the window closes or an
//              override answers level 3. Each event goes to TakeEvent.
//   TakeEvent  field events (a control number other than 0) go to
//              TakeFieldEvent, which routes Accepted to TakeAccepted,
//              Selected/GainFocus to TakeSelected and NewSelection to
//              TakeNewSelection. Window events (timer, alert key, 513 close,
//              514 close-down, 515 opened, posted events such as 1706) go to
//              TakeWindowEvent; when that answers 0 for 513 or 514,
//              TakeCloseEvent follows. The answer of the last one called is
//              TakeEvent's answer.
//   Closing    a 513 or 514 whose TakeEvent answers 0 closes the window and
//              ends Ask; 5 refuses it and the loop goes on; 3 closes the
//              window and ends Ask at once.
//   Response   0 at Init; a response button sets it and posts 513; the base
//              TakeCloseEvent makes a still-0 response 2 (cancelled), so a
//              window the user closes answers "cancelled".
//   Kill       ends the items, closes the window when it is still open. It is
//              harmless to call twice and after a failed Init.
//
// Derived managers (the report manager) add their own steps on the timer and
// close events; they call these parents.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/error_class.h"

namespace tv::ui {
class Window;
}

namespace tv {
class TranslatorClass;

// Requests a caller hands a procedure (GlobalRequest) and responses it gives
// back (GlobalResponse).
namespace request {
inline constexpr int Insert = 1;
inline constexpr int Change = 2;
inline constexpr int Delete = 3;
inline constexpr int Select = 4;
inline constexpr int Process = 5;  // output the one document in the record buffer
inline constexpr int View = 6;
}  // namespace request
namespace response {
inline constexpr int None = 0;
inline constexpr int Completed = 1;
inline constexpr int Cancelled = 2;
}  // namespace response

// Something that lives with a window and hears about its life: the
// translator, a target selector, a browse list.
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  virtual void Opened(ui::Window&) {}    // the window has just opened
  virtual int TakeEvent() { return 0; }  // every event, before the manager's routing
  virtual void Reset(bool /*force*/) {}
  virtual void Update() {}  // take the window's values
  virtual void Kill() {}
};

class WindowManager {
 public:
  WindowManager();
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // --- fields the procedures read and set ---
  int Request = 0;   // the caller's request (GlobalRequest on entry)
  int Response = 0;  // 1 completed, 2 cancelled
  int CancelAction = 0;
  int FirstField = 0;  // the control selected when the window opens
  ErrorClass* Errors = nullptr;
  int* VCRRequest = nullptr;  // the browse scroll request shared with the dictionary module
  int FilesOpened = 0;
  int Opened = 0;  // 1 once the window was opened through Open
  int Dead = 0;    // 1 after Kill

  // --- virtual operations, in slot order ---
  virtual int Init();
  virtual int Ask();
  virtual int Kill();
  virtual int Run();
  // A look-up by number (1, 2 ... as the procedure numbers them) with a
  // request; answers a response. The base has nothing to look up: cancelled.
  virtual int Run(int number, int request);
  virtual int TakeEvent();
  virtual int TakeWindowEvent();
  virtual int TakeFieldEvent();
  virtual int TakeAccepted();
  virtual int TakeSelected();
  virtual int TakeNewSelection();
  virtual int TakeCloseEvent();
  // Redisplays the window from its variables and resets the items. A forced
  // reset refreshes even what looks unchanged.
  virtual void Reset(bool force = false);
  virtual void SetAlerts();
  // Takes the window's values into the variables (entries typed but not yet
  // accepted) and lets the items do the same.
  virtual void Update();
  // Opens the procedure's window under this manager; posts the opened event.
  virtual void Open(ui::Window& window);

  // --- plain operations ---
  // The window this manager runs (set by Open or before Ask).
  void SetWindow(ui::Window& window) { window_ = &window; }
  ui::Window* GetWindow() const { return window_; }
  void AddItem(WindowComponent& item);
  // Whether the item was added to this window.
  bool HoldsItem(const WindowComponent& item) const;
  // Window and report texts pass through the translator when the window opens.
  void AddItem(TranslatorClass& translator);
  // Pressing the control ends the window with the response (Cancel: 2).
  void AddResponseButton(int feq, int response);
  // Posts an event to the window (optionally for a control).
  void Post(int event, int feq = 0);
  // Counts of Reset calls, for procedures that test their own refresh.
  int ResetCount() const { return reset_count_; }

  // The current event as the loop delivered it.
  int Event() const;
  int Field() const;

 protected:
  // Closes the window when it is open (idempotent).
  void CloseWindow();

 private:
  struct ResponseButton {
    int feq;
    int response;
  };
  class TranslatorItem;

  ui::Window* window_ = nullptr;
  std::vector<WindowComponent*> items_;
  std::vector<std::unique_ptr<WindowComponent>> owned_items_;
  std::vector<ResponseButton> response_buttons_;
  int reset_count_ = 0;
};

}  // namespace tv

namespace tv::classlib {
using tv::WindowComponent;
using tv::WindowManager;
namespace request = tv::request;
namespace response = tv::response;
}  // namespace tv::classlib
