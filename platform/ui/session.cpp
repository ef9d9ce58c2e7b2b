/*
 * Plays a script against the open windows and records what happens in a transcript. PlayStep looks
 * only at the script's next step and turns it into selections, screen text and posted events,
 * while Message and Choose take the answer and choice steps when a box or picker comes up. Script,
 * transcript and terminal use UTF-8 and the windows code page 1252, so texts are converted on the
 * way. For a run watched on a terminal, the session also redraws a one-line progress bar on
 * stderr.
 */
#include "platform/ui/session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/cp1252.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ui/window.h"

namespace tv::ui {
namespace {

// One pointer per thread, set by Session::Scope; while it is null, Current falls back to the
// thread's own default session.
thread_local Session* t_current = nullptr;

Session& DefaultSession() {
  thread_local Session s;
  return s;
}

bool SameLabel(std::string_view a, std::string_view b) { return Upper(Clip(a)) == Upper(Clip(b)); }

// Doubles inner quotes as the script format does: A "B" becomes "A ""B""", which a type line reads
// back as the same text.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Tests the bits from 1 to 128, so the names come lowest first: 6 gives Yes,No.
std::string ButtonList(int buttons) {
  std::string out;
  for (int b = 1; b <= button::Help; b <<= 1)
    if (buttons & b) out += (out.empty() ? "" : ",") + ButtonName(b);
  return out;
}

// The default when the caller names none that is offered: 6 gives Yes (2). With no known bit set,
// the answer is Ok.
int LowestButton(int buttons) {
  for (int b = 1; b <= button::Help; b <<= 1)
    if (buttons & b) return b;
  return button::Ok;
}

// A script's control: a number, else a use label or a caption.
int Resolve(const Window& w, std::string_view target) {
  if (!target.empty() &&
      std::all_of(target.begin(), target.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int feq = std::stoi(std::string(target));
    // 0 stands for "no such control", also for a number the window does not have.
    return w.Has(feq) ? feq : 0;
  }
  return w.FindByName(Cp1252FromUtf8(target));
}

std::string Describe(const Window& w, int feq) {
  std::string out = w.Name() + " " + std::to_string(feq);
  auto text = w.Prop(feq, prop::Text).ToString();
  if (!text.empty()) out += " " + Quoted(Utf8FromCp1252(text));
  return out;
}

}  // namespace

Session& Session::Current() { return t_current ? *t_current : DefaultSession(); }

// Scopes nest: each remembers the session before it and puts it back, so they must end in the
// reverse order of their start. Only a pointer is kept, so the session must outlive its scope.
Session::Scope::Scope(Session& s) : previous_(t_current) { t_current = &s; }
Session::Scope::~Scope() { t_current = previous_; }

bool Transcript::OpenFile(const std::string& path) {
  file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return static_cast<bool>(file_);
}

namespace {
// A transcript line as one line: a value's control bytes (a line break in
// a record's text) are shown escaped, never starting a line of their own.
std::string OneLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters whole. A tab is kept too, and
    // byte 0x1B becomes \x1B.
    if (c >= 0x20 && c != 0x7F)
      out += ch;
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += ch;
    else
      out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
  }
  return out;
}
}  // namespace

// The line is kept in memory whether or not there is a file. Flushing after each line leaves the
// file complete up to the last event if the run breaks off.
void Transcript::Line(std::string_view raw) {
  const std::string text = OneLine(raw);
  lines_.push_back(text);
  if (file_) {
    file_ << text << '\n';
    file_.flush();
  }
}

void Transcript::Add(const MessageRecord& m) { messages_.push_back(m); }
void Transcript::Add(const PickRecord& p) { picks_.push_back(p); }

void Session::Opened(Window& w) {
  w.handle_ = next_handle_++;
  stack_.push_back(&w);
  transcript_.Line("open " + w.Name() +
                   (w.Caption().empty() ? std::string() : " " + Quoted(Utf8FromCp1252(w.Caption()))));
}

void Session::Closed(Window& w) {
  auto it = std::find(stack_.begin(), stack_.end(), &w);
  // A window that is not on the stack, such as one already closed, leaves no second close line.
  if (it == stack_.end()) return;
  stack_.erase(it);
  // The line shows where the window ended (100 % for a run that completed)
  // before it is cleared.
  if (progress_shown_) ShowProgress(w);
  EndProgress();
  transcript_.Line("close " + w.Name());
}

// The stack holds plain addresses, so a window object that moves must be swapped in place; it
// keeps its position and handle order.
void Session::Moved(Window& from, Window& to) { std::replace(stack_.begin(), stack_.end(), &from, &to); }

// Answers true when a step was used up, even one that was ignored, and false when the next step
// must wait. Nothing is searched beyond that step, so one waiting for another window holds back
// everything after it.
bool Session::PlayStep(Window& w) {
  const Step* st = script_.Peek();
  if (!st) return false;
  // These wait for Message or Choose; taking them here would leave the box or picker without its
  // answer.
  if (st->kind == Step::Kind::Answer || st->kind == Step::Kind::Choose) return false;
  if (!st->window.empty() && !SameLabel(st->window, w.Name())) return false;
  Step step = *st;
  if (step.kind == Step::Kind::AfterTimers) {
    // For after 3 timers the step stays in the script while the count is 0 to 2 and is popped once
    // it is 3 or more.
    if (w.TimerCount() < step.number) return false;
    script_.Pop();
    return true;
  }
  // Popped before it is carried out, so a step whose control is missing or disabled is noted once
  // and not tried again.
  script_.Pop();

  // Finds the step's control, or writes the reason to the transcript and answers 0, on which the
  // callers skip the step.
  auto control = [&](bool takes_input) -> int {
    int feq = Resolve(w, step.target);
    const char* verb = takes_input ? "type" : "press";
    if (feq == 0) {
      transcript_.Line(std::string(verb) + " " + w.Name() + " " + step.target + ": no such control, ignored");
      return 0;
    }
    if (!w.Enabled(feq) || !w.Visible(feq)) {
      transcript_.Line(std::string(verb) + " " + Describe(w, feq) + ": disabled or hidden, ignored");
      return 0;
    }
    return feq;
  };

  switch (step.kind) {
    case Step::Kind::Press: {
      int feq = control(false);
      if (!feq) break;
      transcript_.Line("press " + Describe(w, feq));
      w.Select(feq);
      w.Post(event::Accepted, feq);
      break;
    }
    case Step::Kind::Type: {
      int feq = control(true);
      if (!feq) break;
      std::string text = Cp1252FromUtf8(step.text);
      transcript_.Line("type " + Describe(w, feq) + " " + Quoted(step.text));
      // A date that does not exist is refused where it is typed, not taken
      // as "no date"; with nobody to type it again, the window ends.
      if (NotADate(text, w.Prop(feq, prop::Picture).ToString())) {
        // Refusal goes through Message, so an answer step that comes next in the script is used up
        // here. The text never reaches the control and no Accepted is posted.
        Refusal(step.text + " is not a date", w.Caption(), icon::Exclamation);
        w.Post(event::CloseWindow, 0);
        break;
      }
      // The order matters: the text is set before Update, and Accepted is posted last, so its
      // handler comes after the new value is in place.
      w.Select(feq);
      w.SetScreenText(feq, text);
      w.Update(feq);
      w.Post(event::Accepted, feq);
      break;
    }
    case Step::Kind::Pick: {
      int feq = control(true);
      if (!feq) break;
      const std::vector<std::string>& rows = w.Rows(feq);
      // Rows count from 1. With three known rows, 0 and 4 are refused; when the window lists no
      // rows there is no upper limit to test, and any positive number passes.
      if (step.number < 1 || (!rows.empty() && step.number > static_cast<int>(rows.size()))) {
        transcript_.Line("pick " + Describe(w, feq) + " row " + std::to_string(step.number) +
                         ": no such row, ignored");
        break;
      }
      transcript_.Line("pick " + Describe(w, feq) + " row " + std::to_string(step.number));
      w.Select(feq);
      w.SetProp(feq, prop::Selected, step.number);
      if (!rows.empty()) {
        w.SetScreenText(feq, rows[step.number - 1]);
        w.Update(feq);
      }
      w.Post(event::NewSelection, feq);
      w.Post(event::Accepted, feq);
      break;
    }
    case Step::Kind::Check: {
      int feq = control(true);
      if (!feq) break;
      transcript_.Line("check " + Describe(w, feq) + " " + std::to_string(step.number));
      w.Select(feq);
      w.SetScreenText(feq, std::to_string(step.number));
      w.Update(feq);
      w.Post(event::Accepted, feq);
      break;
    }
    case Step::Kind::Focus: {
      // Uses Resolve directly, so unlike the other control steps this one does not test for a
      // disabled or hidden control.
      int feq = Resolve(w, step.target);
      if (!feq) {
        transcript_.Line("focus " + w.Name() + " " + step.target + ": no such control, ignored");
        break;
      }
      transcript_.Line("focus " + Describe(w, feq));
      // For a control that already has the focus, Selected is posted here so that the step still
      // produces the event.
      if (w.Focus() == feq)
        w.Post(event::Selected, feq);
      else
        w.Select(feq);
      break;
    }
    case Step::Kind::Key: {
      // An alerted key goes to the window, Esc included; Esc closes the window only when it is not
      // alerted. The key code is set before the event is posted, so that it is there when AlertKey
      // is handled.
      if (w.Alerted(step.number)) {
        transcript_.Line("key " + w.Name() + " " + KeyName(step.number));
        w.SetKeycode(step.number);
        w.Post(event::AlertKey, 0);
      } else if (step.number == key::Esc) {
        transcript_.Line("key " + w.Name() + " Esc: close");
        w.Post(event::CloseWindow, 0);
      } else {
        transcript_.Line("key " + w.Name() + " " + KeyName(step.number) + ": not alerted, ignored");
      }
      break;
    }
    case Step::Kind::Close:
      transcript_.Line("close request " + w.Name());
      w.Post(event::CloseWindow, 0);
      break;
    case Step::Kind::CloseDown:
      transcript_.Line("closedown");
      // Reaches every window on the stack, not just the one that asked for input.
      for (Window* o : stack_) o->Post(event::CloseDown, 0);
      break;
    default:
      break;
  }
  return true;
}

int Session::Failure(std::string_view text, std::string_view caption, std::string_view icon) {
  const int answer = Message(text, caption, icon);
  // Marks the message just recorded, so nothing may add another message between these two calls.
  transcript_.MarkLastMessageFailure();
  return answer;
}

int Session::Refusal(std::string_view text, std::string_view caption, std::string_view icon) {
  const int answer = Message(text, caption, icon);
  transcript_.MarkLastMessageRefusal();
  return answer;
}

int Session::Message(std::string_view text, std::string_view caption, std::string_view icon, int buttons,
                     int default_button) {
  MessageRecord m;
  m.text = text;
  m.caption = caption;
  m.icon = icon;
  m.buttons = buttons == 0 ? button::Ok : buttons;
  // A default that is not among the buttons is replaced: with Yes and No (6) and a default of
  // Cancel (64), 6 & 64 is 0, so Yes is taken.
  m.default_button =
      (default_button != 0 && (m.buttons & default_button)) ? default_button : LowestButton(m.buttons);
  m.answer = m.default_button;
  std::string note = "(default)";
  if (const Step* st = script_.Peek(); st && st->kind == Step::Kind::Answer) {
    int wanted = st->number;
    // The step is popped even if its button is not offered; otherwise it would answer some later
    // box and shift every answer after it.
    script_.Pop();
    if (m.buttons & wanted) {
      m.answer = wanted;
      m.scripted = true;
      note = "(script)";
    } else {
      note = "(default; the script's " + st->text + " is not offered)";
    }
  }
  transcript_.Add(m);
  transcript_.Line("message caption=" + Quoted(Utf8FromCp1252(m.caption)) + " icon=" +
                   (m.icon.empty() ? std::string("none") : m.icon) + " buttons=" + ButtonList(m.buttons) +
                   " text=" + Quoted(Utf8FromCp1252(m.text)) + " -> " + ButtonName(m.answer) + " " + note);
  return m.answer;
}

std::optional<std::string> Session::Choose(std::string_view picker, std::string_view detail,
                                           std::optional<std::string> preselected) {
  PickRecord p;
  p.picker = picker;
  p.detail = detail;
  // A step for another picker stays in the script, and this picker then takes its preselected
  // value or, without one, counts as cancelled.
  if (const Step* st = script_.Peek();
      st && st->kind == Step::Kind::Choose && SameLabel(st->target, picker)) {
    std::string value = st->text;
    script_.Pop();
    // The word cancel, in any case, leaves the choice empty even when a value was preselected.
    if (Upper(value) != "CANCEL") p.choice = Cp1252FromUtf8(value);
  } else {
    p.choice = std::move(preselected);
  }
  transcript_.Add(p);
  transcript_.Line("choose " + std::string(picker) +
                   (detail.empty() ? "" : " " + Quoted(Utf8FromCp1252(detail))) + " -> " +
                   (p.choice ? Quoted(Utf8FromCp1252(*p.choice)) : std::string("cancelled")));
  return p.choice;
}

// Makes the same test as Choose without using up the step, so a caller can ask beforehand whether
// the script will decide.
bool Session::ScriptAnswers(std::string_view picker) const {
  const Step* st = script_.Peek();
  return st && st->kind == Step::Kind::Choose && SameLabel(st->target, picker);
}

void Session::Beep(std::string_view kind) { transcript_.Line("beep " + std::string(kind)); }

void Session::Note(std::string_view text) { transcript_.Line("note " + Utf8FromCp1252(text)); }

void Session::Reason(std::string_view text) {
  transcript_.Line("reason " + Utf8FromCp1252(text));
  transcript_.AddReason(std::string(text));
}

void Session::Finish() {
  for (const Step* st = script_.Peek(); st; st = script_.Peek()) {
    transcript_.Line("unused script step at line " + std::to_string(st->line));
    script_.Pop();
  }
}

namespace {

// The terminal's width in characters: the terminal's own, else COLUMNS, else 80.
std::size_t TerminalColumns() {
  struct winsize ws {};
  // Asks about stderr because the progress line is written there; a reported width of 0 counts as
  // unknown.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    const long n = std::strtol(columns, nullptr, 10);
    if (n > 0 && n < 10000) return static_cast<std::size_t>(n);
  }
  return 80;
}

// A window's own percentage text ("66% Completed"): the line shows its own.
bool IsPercentText(std::string_view t) {
  std::size_t digits = 0;
  while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
  return digits > 0 && digits < t.size() && t[digits] == '%';
}

}  // namespace

std::string ProgressLine(std::string_view caption, int percent, std::string_view text, std::size_t columns) {
  constexpr int kWidth = 30;
  // Rounds down: 66 percent gives 66 * 30 / 100 = 19 marks and 11 dots. percent must lie in 0 to
  // 100, or one of the two lengths would be negative; ShowProgress clamps it.
  const int filled = percent * kWidth / 100;
  std::string line = std::string(caption) + " [" + std::string(filled, '#') +
                     std::string(kWidth - filled, '.') + "] " + std::to_string(percent) + "%";
  if (!text.empty()) line += " " + std::string(text);
  // One row of the terminal, short of its last column so that the cursor
  // never wraps: a line that wrapped would be left behind when it is redrawn.
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  // Counts letters but cuts at bytes: continuation bytes are passed over without counting, so the
  // cut falls before a whole letter. With 80 columns, 79 letters stay.
  std::size_t chars = 0, cut = 0;
  for (; cut < line.size(); ++cut) {
    if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;  // inside a UTF-8 letter
    if (chars == room) break;
    ++chars;
  }
  line.resize(cut);
  return line;
}

void Session::ShowProgress(const Window& w) {
  if (!terminal_progress_) return;
  int bar = 0;
  for (int feq : w.Controls()) {
    const Control* c = w.Find(feq);
    if (c->type == ctl::Progress && w.Visible(feq)) {
      bar = feq;
      break;
    }
  }
  if (!bar) return;
  const Control* c = w.Find(bar);
  // The variable bound to the bar comes first; the property serves a bar without one.
  std::int64_t value = c->use.valid() ? c->use.Get().ToLong() : w.Prop(bar, prop::Progress).ToLong();
  std::int64_t high = w.HasProp(bar, prop::RangeHigh) ? w.Prop(bar, prop::RangeHigh).ToLong() : 100;
  // A value of 33 with a high end of 50 gives 66. A high end of 0 or less shows 0 percent instead
  // of dividing by it.
  int pct = high > 0 ? static_cast<int>(std::clamp<std::int64_t>(value * 100 / high, 0, 100)) : 0;
  std::string text;
  for (int feq : w.Controls()) {
    const Control* s = w.Find(feq);
    if (s->type != ctl::String || !w.Visible(feq)) continue;
    std::string t = std::string(Trim(s->screen.empty() ? w.Prop(feq, prop::Text).ToString() : s->screen));
    if (!t.empty() && !IsPercentText(t)) text += (text.empty() ? "" : " ") + t;
  }
  // The carriage return goes back to the start of the row and the closing sequence erases what a
  // longer earlier line left behind; without a line break, the next call overwrites the same row.
  const std::string line =
      "\r" + ProgressLine(Utf8FromCp1252(w.Caption()), pct, Utf8FromCp1252(text), TerminalColumns()) +
      "\x1b[K";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  progress_shown_ = true;
}

void Session::EndProgress() {
  // Without this test, a run that never drew a bar would still send control bytes to stderr.
  if (!progress_shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  progress_shown_ = false;
}

int Message(std::string_view text, std::string_view caption, std::string_view icon, int buttons,
            int default_button) {
  return Session::Current().Message(text, caption, icon, buttons, default_button);
}

int Failure(std::string_view text, std::string_view caption, std::string_view icon) {
  return Session::Current().Failure(text, caption, icon);
}

std::unique_ptr<Session> MakeHostSession(const std::string& script_path, const std::string& transcript_path,
                                         std::string* error) {
  auto s = std::make_unique<Session>();
  // The script is loaded before the transcript is opened, since opening empties the file: a script
  // that fails to load leaves an earlier transcript as it was.
  if (!script_path.empty()) {
    auto sc = Script::LoadFile(script_path, error);
    if (!sc) return nullptr;
    s->SetScript(std::move(*sc));
  }
  if (!transcript_path.empty() && !s->GetTranscript().OpenFile(transcript_path)) {
    if (error) *error = "cannot write " + transcript_path;
    return nullptr;
  }
  // The bar is drawn only for an unscripted run whose stderr is a terminal, so redirected output
  // holds no redraw sequences.
  s->SetTerminalProgress(script_path.empty() && ::isatty(STDERR_FILENO) == 1);
  return s;
}

}  // namespace tv::ui
