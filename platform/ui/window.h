#pragma once
// A headless window: controls by number with properties by number, values
// bound to variables, an event queue and a timer on the session's virtual
// clock. Nothing is drawn; what a user does comes from the session's script.
//
// Window structures share the JSON form of report structures; a resource may
// hold one structure or {"structures": [...]} with windows and reports:
//
//   {"kind": "window", "name": "P1$PROGRESSWINDOW", "caption": "Printing...",
//    "at": [x, y, w, h], "timer": 10,
//    "controls": [
//      {"feq": 2, "type": 8, "use": "LOC:Client", "picture": "@s10", "text": "",
//       "at": [x, y, w, h], "required": true, "disabled": false, "hidden": false,
//       "tip": "Display a list of clients", "props": {"31252": 1}},
//      {"no": 14, "type": "droplist", "use": "LOC:Sort", "from": ["Client", "Number"]},
//      {"feq": 1, "type": "group", "text": "Range", "controls": [ ... ]} ]}
//
// "no" may stand for "feq"; "type" is the runtime's code or its name; texts
// are UTF-8 in the file and Windows-1252 in the window.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fieldref.h"
#include "platform/core/value.h"
#include "platform/ui/codes.h"

namespace tv::ui {

class Session;

struct Event {
  int code = 0;
  int field = 0;  // 0 for window events
};

struct Control {
  int feq = 0;
  int type = 0;
  int parent = 0;                              // the group, sheet or tab that holds it; 0 for the window
  std::string use_name;                        // the bound variable's label as the structure names it
  FieldRef use;                                // the variable itself, once bound
  std::string screen;                          // what an entry shows (typed or displayed)
  std::vector<std::string> rows;               // what a list shows
  std::map<std::pair<int, int>, Value> props;  // (property, index) -> value
  // A list's rows still owed: `fill` sets them as they are next looked at,
  // and they go through `fill_translation` where the window's texts were
  // translated meanwhile.
  std::function<void()> fill;
  std::function<std::string(std::string_view)> fill_translation;
};

// One drawing made on the window's drawing layer (boxes, shown texts, blanked
// areas), kept so that tests can see what was drawn and rubbed out.
struct DrawOp {
  enum class Kind { Box, Show, Blank } kind = Kind::Box;
  int x = 0, y = 0, w = 0, h = 0;
  std::int64_t fill = 0;  // box fill
  std::int64_t pen = 0;   // box border or text colour
  std::string text;
};

class Window {
 public:
  Window() = default;
  explicit Window(std::string name) : name_(std::move(name)) {}
  ~Window();
  Window(Window&& other) noexcept;
  Window& operator=(Window&& other) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A window structure from the resources, found by its name (case-insensitive);
  // the resource may hold the structure itself or a list of structures.
  // nullopt when there is no such structure or its text is malformed.
  static std::optional<Window> Load(std::string_view name);
  // The same from a named resource that holds several structures.
  static std::optional<Window> Load(std::string_view resource, std::string_view name);
  // Parses a structure text; with a name, picks that structure from a list.
  static std::optional<Window> FromJson(std::string_view json, std::string_view name = {},
                                        std::string* error = nullptr);

  const std::string& Name() const { return name_; }

  // --- controls ---
  Control& Add(int feq, int type, int parent = 0);
  Control* Find(int feq);
  const Control* Find(int feq) const;
  bool Has(int feq) const { return Find(feq) != nullptr; }
  std::vector<int> Controls() const;  // in number order
  void Destroy(int feq);
  void DestroyAll();
  // The control whose use label or caption (without '&', case-insensitive)
  // matches; 0 when none.
  int FindByName(std::string_view name) const;

  // --- properties; feq 0 is the window itself ---
  Value Prop(int feq, int prop, int index = 0) const;
  void SetProp(int feq, int prop, const Value& value, int index = 0);
  bool HasProp(int feq, int prop, int index = 0) const;
  // Convenience views of the flags every control has.
  bool Enabled(int feq) const { return !Prop(feq, prop::Disable).ToBool(); }
  bool Visible(int feq) const;
  void Enable(int feq, bool on = true) { SetProp(feq, prop::Disable, on ? 0 : 1); }
  void Hide(int feq, bool hidden = true) { SetProp(feq, prop::Visible, hidden ? 0 : 1); }
  int Timer() const { return static_cast<int>(Prop(0, prop::Timer).ToLong()); }
  void SetTimer(int hundredths) { SetProp(0, prop::Timer, hundredths); }
  std::string Caption() const { return Prop(0, prop::Text).ToString(); }
  void SetCaption(std::string_view text) { SetProp(0, prop::Text, Value(text)); }

  // --- variables ---
  // Binds every control whose use label is `label` (case-insensitive); answers
  // how many were bound.
  int Bind(std::string_view label, FieldRef ref);
  void SetUse(int feq, FieldRef ref);
  // Variables to screen (feq 0: every control).
  void Display(int feq = 0);
  // Screen to variables (feq 0: every control).
  void Update(int feq = 0);
  std::string ScreenText(int feq) const;
  void SetScreenText(int feq, std::string_view text);
  void SetRows(int feq, std::vector<std::string> rows);
  // A list whose rows are read when they are next looked at (Rows, a
  // scripted pick, a displayed variable's row): `fill` sets them. SetRows
  // drops a fill not yet made.
  void SetRowsPending(int feq, std::function<void()> fill);
  // What the list shows, filled first where that waits.
  const std::vector<std::string>& Rows(int feq);
  // Every text the window shows (captions, prompts, tips) through a function:
  // the translator's hook.
  void TranslateTexts(const std::function<std::string(std::string_view)>& translate);

  // --- the event loop ---
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  std::int64_t Handle() const { return open_ ? handle_ : 0; }
  void Post(int code, int feq = 0);
  // Delivers the next event: posted events first, then what the script does,
  // then the timer. A window with nothing left to happen is closed as a user
  // would close it. False once the window is closed.
  bool Accept();
  const Event& Current() const { return current_; }
  int TimerCount() const { return timer_count_; }

  // --- keys and focus ---
  void Alert(int key) { alerts_.insert(key); }
  void Unalert(int key) { alerts_.erase(key); }
  bool Alerted(int key) const { return alerts_.count(key) != 0; }
  int Keycode() const { return keycode_; }
  void SetKeycode(int key) { keycode_ = key; }
  int Focus() const { return focus_; }
  // Moves the focus; posts Selected for the control when the focus changed.
  void Select(int feq);

  // --- drawing layer ---
  std::int64_t PenColor() const { return pen_color_; }
  void SetPenColor(std::int64_t c) { pen_color_ = c; }
  std::int64_t FontColor() const { return font_color_; }
  void SetFontColor(std::int64_t c) { font_color_ = c; }
  void DrawBox(int x, int y, int w, int h, std::int64_t fill);
  void ShowText(int x, int y, std::string_view text);
  void Blank(int x, int y, int w, int h);
  const std::vector<DrawOp>& Drawing() const { return drawing_; }

 private:
  friend class Session;
  std::string name_;
  std::map<int, Control> controls_;
  std::map<std::pair<int, int>, Value> props_;  // the window's own
  std::deque<Event> posted_;
  std::set<int> alerts_;
  Event current_;
  bool open_ = false;
  std::int64_t handle_ = 0;
  std::int64_t next_timer_ = 0;
  int timer_count_ = 0;
  int idle_refusals_ = 0;
  int keycode_ = 0;
  int focus_ = 0;
  std::int64_t pen_color_ = 0;
  std::int64_t font_color_ = 0;
  std::vector<DrawOp> drawing_;
  Session* session_ = nullptr;  // the session the window was opened under
};

// The current event of the innermost running window of this thread, as the
// runtime's EVENT(), FIELD(), KEYCODE() and FOCUS() give them.
int CurrentEvent();
int CurrentField();
int Keycode();
void SetKeycode(int key);
int Focused();
// The innermost open window of this thread (nullptr when none).
Window* CurrentWindow();

}  // namespace tv::ui
