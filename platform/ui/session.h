#pragma once
// The interaction session of a thread: the virtual clock, the script being
// played, the transcript of what was asked and answered, the stack of open
// windows (modal loops nest on one thread), message boxes and pickers.
// Tests make a session with a script and install it with Session::Scope; the
// host makes one from --script and --transcript. A thread without an
// installed session gets a silent default one with no script.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/codes.h"
#include "platform/ui/script.h"

namespace tv::ui {

class Window;

struct MessageRecord {
  std::string text;  // as shown, "|" kept (it starts a line)
  std::string caption;
  std::string icon;
  int buttons = button::Ok;
  int default_button = 0;
  int answer = 0;
  bool scripted = false;  // answered by the script, not by the default button
  bool failure = false;   // the message reports a failure of the run (see Failure)
  bool refusal = false;   // the message says why the run ends without output (see Refusal)
};

struct PickRecord {
  std::string picker;
  std::string detail;
  std::optional<std::string> choice;  // nullopt: cancelled
};

class Transcript {
 public:
  // Also writes every line to a file (UTF-8), flushed per line so that a
  // crashed run still shows what it was asked.
  bool OpenFile(const std::string& path);
  void Line(std::string_view text);
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  const std::vector<PickRecord>& Picks() const { return picks_; }
  void Add(const MessageRecord& m);
  void MarkLastMessageFailure() {
    if (!messages_.empty()) messages_.back().failure = true;
  }
  void MarkLastMessageRefusal() {
    if (!messages_.empty()) messages_.back().refusal = true;
  }
  void Add(const PickRecord& p);
  // Why a run ended without output where no message box said it.
  void AddReason(std::string text) { reasons_.push_back(std::move(text)); }
  const std::vector<std::string>& Reasons() const { return reasons_; }
  // The reasons so far are answered within the run (a batch has taken each
  // of its documents' into its own account): what the run says of itself as
  // it completes comes after them.
  void SettleReasons() { settled_ = reasons_.size(); }
  std::size_t SettledReasons() const { return settled_; }

 private:
  std::vector<std::string> reasons_;
  std::size_t settled_ = 0;
  std::vector<std::string> lines_;
  std::vector<MessageRecord> messages_;
  std::vector<PickRecord> picks_;
  std::ofstream file_;
};

// The progress line a terminal shows: the caption, a bar, the percentage and
// the window's texts, cut to `columns` less one character.
std::string ProgressLine(std::string_view caption, int percent, std::string_view text, std::size_t columns);

class Session {
 public:
  Session() = default;
  explicit Session(Script script) : script_(std::move(script)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session of the calling thread.
  static Session& Current();
  // Installs a session for the calling thread for the scope's life.
  class Scope {
   public:
    explicit Scope(Session& s);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Session* previous_;
  };

  // Virtual clock in hundredths of a second.
  std::int64_t Now() const { return now_; }
  void Advance(std::int64_t hundredths) { now_ += hundredths; }

  Script& GetScript() { return script_; }
  void SetScript(Script s) { script_ = std::move(s); }
  Transcript& GetTranscript() { return transcript_; }

  // A message box. The text's "|" starts a new line. Answers the button the
  // script gave, else the default button (the first button offered when the
  // default is 0 or not offered).
  int Message(std::string_view text, std::string_view caption = {}, std::string_view icon = {},
              int buttons = button::Ok, int default_button = 0);
  // A message box that reports a failure of the run (an output that could not
  // be written, ...), whatever its icon: the caller of the procedure learns of
  // it from the transcript's record, not from the icon.
  int Failure(std::string_view text, std::string_view caption = {}, std::string_view icon = {});
  // A message box that refuses the user's input, after which the run ends as
  // cancelled: the caller learns the reason as well as the cancel.
  int Refusal(std::string_view text, std::string_view caption = {}, std::string_view icon = {});
  // A picker (design choice, client list, date ...): the script's choice for
  // it, nullopt when cancelled. A list that opens with a row already
  // highlighted (`preselected`) is confirmed as it stands when the script has
  // no choice for it, as a message box takes its default button; without one
  // the picker is cancelled.
  std::optional<std::string> Choose(std::string_view picker, std::string_view detail = {},
                                    std::optional<std::string> preselected = std::nullopt);
  // Whether the script's next step answers this picker.
  bool ScriptAnswers(std::string_view picker) const;
  void Beep(std::string_view kind);
  // Lets other windows run; counted so that callers can show they yield.
  void Yield() { ++yields_; }
  int Yields() const { return yields_; }
  // Records a hand-off the headless run does not perform (a screen capture,
  // a program start): it shows in the transcript.
  void Note(std::string_view text);
  // Says why the run ends without output where the run shows no message of
  // its own (an enquiry that finds nothing ends quietly): the transcript
  // keeps it, and the caller reads it as it reads a refusal.
  void Reason(std::string_view text);

  Window* Active() const { return stack_.empty() ? nullptr : stack_.back(); }
  const std::vector<Window*>& OpenWindows() const { return stack_; }

  // A progress bar on standard error for windows that show progress. Only
  // for people at a terminal: off for scripts, tests and pipes.
  void SetTerminalProgress(bool on) { terminal_progress_ = on; }
  bool TerminalProgress() const { return terminal_progress_; }
  // Closing words: steps the run never reached go into the transcript.
  void Finish();

 private:
  friend class Window;
  void Opened(Window& w);
  void Closed(Window& w);
  void Moved(Window& from, Window& to);
  // Plays the next script step for the window when it belongs to it; answers
  // true when a step ran (it may have posted events).
  bool PlayStep(Window& w);
  void ShowProgress(const Window& w);
  void EndProgress();

  Script script_;
  Transcript transcript_;
  std::vector<Window*> stack_;
  std::int64_t now_ = 0;
  std::int64_t next_handle_ = 1;
  int yields_ = 0;
  bool terminal_progress_ = false;
  bool progress_shown_ = false;
};

// The thread's session, for the callers that only show a message.
int Message(std::string_view text, std::string_view caption = {}, std::string_view icon = {},
            int buttons = button::Ok, int default_button = 0);
int Failure(std::string_view text, std::string_view caption = {}, std::string_view icon = {});

// The host's session: the script file (may be empty), the transcript file
// (may be empty), and the terminal progress bar when standard error is a
// terminal and no script runs. nullptr and *error set when a file is bad.
std::unique_ptr<Session> MakeHostSession(const std::string& script_path, const std::string& transcript_path,
                                         std::string* error);

}  // namespace tv::ui
