#pragma once
// Interaction scripts: what a user does, step by step. A script is read from
// a small text format (one step a line) or built in code; the session plays
// it against the windows, message boxes and pickers as they come.
//
//   # a comment; blank lines are ignored
//   window P1$PROGRESSWINDOW   the following steps belong to that window
//   window *                   ... to whichever window asks next
//   after 3 timers             wait until the window has had 3 timer events
//   press 5                    press a button (a number, a use label such as
//   press "&Print"             LOC:Client, or a caption without '&')
//   type 3 ABC 12              type into an entry, then accept it
//   type LOC:Client "A ""B"""  (a quoted text keeps blanks; "" is a quote)
//   pick 7 2                   pick row 2 of a list or drop list
//   check 9  /  check 9 0      set or clear a check box
//   focus 3                    move the focus to a control
//   key F5  /  key Ctrl+F11  /  key 116
//   close                      close the window as a user would
//   closedown                  the application asks every window to close
//   answer No                  answer the next message box (Ok Yes No Abort
//                              Retry Ignore Cancel Help, or a button number)
//   choose SELECTDESIGN 12     answer the next picker of that name
//   choose SELECTDATE cancel   cancel it
//
// Steps run in order. A window step waits until its window asks for input; an
// answer waits for the next message box, a choice for the next picker. A
// message box with no answer waiting takes its default button; a picker with
// no choice waiting is cancelled.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {

struct Step {
  enum class Kind {
    AfterTimers,
    Press,
    Type,
    Pick,
    Check,
    Focus,
    Key,
    Close,
    CloseDown,
    Answer,
    Choose,
  };
  Kind kind = Kind::Press;
  std::string window;  // the window the step belongs to; empty: any window
  std::string target;  // control (number, use label or caption) or picker name
  std::string text;    // typed text, answer or choice
  int number = 0;      // timers, row, key code, check value, button
  int line = 0;        // line in the script file, for messages
};

class Script {
 public:
  Script() = default;
  // Parses the text format; on a malformed line answers nullopt and, when
  // given, the line's number and what is wrong in *error.
  static std::optional<Script> Parse(std::string_view text, std::string* error = nullptr);
  static std::optional<Script> LoadFile(const std::string& path, std::string* error = nullptr);

  // Building in code (tests); each answers *this.
  Script& Window(std::string_view name);
  Script& AfterTimers(int n);
  Script& Press(std::string_view control);
  Script& Press(int feq);
  Script& Type(std::string_view control, std::string_view text);
  Script& Type(int feq, std::string_view text);
  Script& Pick(int feq, int row);
  Script& Check(int feq, int value = 1);
  Script& Focus(int feq);
  Script& Key(int code);
  Script& Close();
  Script& CloseDown();
  Script& Answer(std::string_view button);
  Script& Answer(int button);
  Script& Choose(std::string_view picker, std::string_view value);

  bool Empty() const { return pos_ >= steps_.size(); }
  const Step* Peek() const { return Empty() ? nullptr : &steps_[pos_]; }
  void Pop() { ++pos_; }
  std::size_t Remaining() const { return steps_.size() - pos_; }
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  Step& Add(Step::Kind kind);
  std::vector<Step> steps_;
  std::size_t pos_ = 0;
  std::string window_;  // the current `window` line's name
};

// Key names as scripts and transcripts write them: "F5", "Ctrl+F11",
// "Shift+Alt+Enter", or a plain number. 0 when the name is not a key.
int ParseKey(std::string_view name);
std::string KeyName(int code);
// Button names: "Ok", "Yes" ... ; 0 when unknown.
int ParseButton(std::string_view name);
std::string ButtonName(int button);

}  // namespace tv::ui
