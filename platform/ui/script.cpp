/*
 * Turns interaction scripts into lists of steps, and translates key and button names to numbers
 * and back. LoadFile reads a whole file and hands it to Parse, which splits each line into words,
 * checks them and adds steps through the same methods that code uses, or through Add directly. Add
 * stamps a step with the name from the last Window call; Parse then adds the line number. One
 * malformed line fails the whole script.
 */
#include "platform/ui/script.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/strfun.h"
#include "platform/ui/codes.h"

namespace tv::ui {
namespace {

struct ButtonName_ {
  const char* name;
  int value;
};
// Each value is a single bit, so a message box can offer several in one number: Yes and No
// together are 6.
constexpr ButtonName_ kButtons[] = {{"Ok", 1},     {"Yes", 2},     {"No", 4},      {"Abort", 8},
                                    {"Retry", 16}, {"Ignore", 32}, {"Cancel", 64}, {"Help", 128}};

bool AllDigits(std::string_view s) {
  // An empty word is no number, and neither is a signed one, so "-1" is refused as a row or count.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool SameWord(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Splits a line into words; a word in double quotes keeps its blanks and
// takes "" as one quote. `rest` gets the unsplit remainder after `keep` words.
bool Words(std::string_view line, std::vector<std::string>& out, std::string* why) {
  // A closing quote ends the word even with no blank after it, so "a"b gives two words; a quote
  // inside an unquoted word is an ordinary character.
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            w += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        w += line[i++];
      }
      // The line ended inside the quotes. Words found earlier are still in out, so a caller must
      // not use them after false.
      if (!closed) {
        if (why) *why = "a quoted text is not closed";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    out.push_back(std::move(w));
  }
  return true;
}

// The rest of a line after `skip` words, as typed: either one quoted text or
// the plain remainder with its inner blanks.
std::string RestOfLine(std::string_view line, int skip, const std::vector<std::string>& words) {
  // Skips words by the same quoting rules as Words; if the two disagreed, the text would start at
  // the wrong place.
  std::size_t i = 0;
  for (int k = 0; k < skip; ++k) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"' && !(i + 1 < line.size() && line[i + 1] == '"')) {
          ++i;
          break;
        }
        i += line[i] == '"' ? 2 : 1;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  std::string_view rest = line.substr(i);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
  // Only a remainder that is one quoted word comes back decoded. In type 3 "A" B there are four
  // words, not three, so the text stays "A" B with its quotes.
  if (!rest.empty() && rest.front() == '"' && words.size() == static_cast<std::size_t>(skip) + 1)
    return words.back();
  return std::string(rest);
}

}  // namespace

int ParseKey(std::string_view name) {
  if (AllDigits(name)) return std::stoi(std::string(name));
  int mods = 0;
  std::string_view rest = name;
  for (;;) {
    auto plus = rest.find('+');
    // A plus at the very end separates nothing: "Ctrl+" stays whole, matches no key name below and
    // yields 0.
    if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
    auto mod = rest.substr(0, plus);
    if (SameWord(mod, "Shift"))
      mods += key::Shift;
    else if (SameWord(mod, "Ctrl"))
      mods += key::Ctrl;
    else if (SameWord(mod, "Alt"))
      mods += key::Alt;
    else
      return 0;
    rest = rest.substr(plus + 1);
  }
  // For Ctrl+F11 the loop leaves 512 in mods and F11 in rest; F(11) is 122, so the answer is 634.
  auto u = Upper(rest);
  int base = 0;
  if (u == "ALT") return mods + key::Alt;  // a modifier on its own is a key too
  if (u == "CTRL") return mods + key::Ctrl;
  if (u == "SHIFT") return mods + key::Shift;
  if (u.size() >= 2 && u[0] == 'F' && AllDigits(std::string_view(u).substr(1))) {
    int n = std::stoi(u.substr(1));
    if (n < 1 || n > 24) return 0;
    base = key::F(n);
  } else if (u == "ENTER")
    base = key::Enter;
  else if (u == "ESC")
    base = key::Esc;
  else if (u == "SPACE")
    base = key::Space;
  else if (u == "POPUP")
    base = key::Popup;
  else if (u.size() == 1 && std::isalnum(static_cast<unsigned char>(u[0])))
    base = u[0];
  else
    return 0;
  return base + mods;
}

// Modifiers come out in the fixed order Ctrl, Shift, Alt, whatever order a script used; the low
// byte holds the key itself.
std::string KeyName(int code) {
  std::string out;
  if (code & key::Ctrl) out += "Ctrl+";
  if (code & key::Shift) out += "Shift+";
  if (code & key::Alt) out += "Alt+";
  int base = code & 0xFF;
  // A modifier on its own: the trailing plus goes, so 512 gives "Ctrl".
  if (base == 0 && !out.empty()) {
    out.pop_back();
    return out;
  }
  if (base >= key::F1 && base < key::F1 + 24)
    out += "F" + std::to_string(base - key::F1 + 1);
  else if (base == key::Enter)
    out += "Enter";
  else if (base == key::Esc)
    out += "Esc";
  else if (base == key::Space)
    out += "Space";
  else if (base == key::Popup)
    out += "Popup";
  else if (std::isalnum(base))
    out += static_cast<char>(base);
  else
    out += std::to_string(base);
  return out;
}

int ParseButton(std::string_view name) {
  if (AllDigits(name)) return std::stoi(std::string(name));
  for (const auto& b : kButtons)
    if (SameWord(name, b.name)) return b.value;
  return 0;
}

std::string ButtonName(int b) {
  for (const auto& k : kButtons)
    if (k.value == b) return k.name;
  return std::to_string(b);
}

// The reference points into steps_ and holds only until the next Add, which may move the elements.
// The window name is copied now, so a later Window call leaves earlier steps alone.
Step& Script::Add(Step::Kind kind) {
  Step s;
  s.kind = kind;
  s.window = window_;
  steps_.push_back(std::move(s));
  return steps_.back();
}

Script& Script::Window(std::string_view name) {
  // An empty name matches any window in Session::PlayStep.
  window_ = name == "*" ? std::string() : std::string(name);
  return *this;
}
Script& Script::AfterTimers(int n) {
  Add(Step::Kind::AfterTimers).number = n;
  return *this;
}
Script& Script::Press(std::string_view control) {
  Add(Step::Kind::Press).target = control;
  return *this;
}
Script& Script::Press(int feq) { return Press(std::to_string(feq)); }
Script& Script::Type(std::string_view control, std::string_view text) {
  auto& s = Add(Step::Kind::Type);
  s.target = control;
  s.text = text;
  return *this;
}
Script& Script::Type(int feq, std::string_view text) { return Type(std::to_string(feq), text); }
Script& Script::Pick(int feq, int row) {
  auto& s = Add(Step::Kind::Pick);
  s.target = std::to_string(feq);
  s.number = row;
  return *this;
}
Script& Script::Check(int feq, int value) {
  auto& s = Add(Step::Kind::Check);
  s.target = std::to_string(feq);
  s.number = value;
  return *this;
}
Script& Script::Focus(int feq) {
  Add(Step::Kind::Focus).target = std::to_string(feq);
  return *this;
}
Script& Script::Key(int code) {
  Add(Step::Kind::Key).number = code;
  return *this;
}
Script& Script::Close() {
  Add(Step::Kind::Close);
  return *this;
}
Script& Script::CloseDown() {
  Add(Step::Kind::CloseDown);
  return *this;
}
Script& Script::Answer(std::string_view b) {
  auto& s = Add(Step::Kind::Answer);
  // A message box belongs to no window, so the name that Add put in is removed; the step is
  // matched by its turn alone.
  s.window.clear();
  s.text = b;
  // The session tests this number against the buttons offered. An unknown name leaves 0, which no
  // box offers, so the box takes its default.
  s.number = ParseButton(b);
  return *this;
}
Script& Script::Answer(int b) { return Answer(std::to_string(b)); }
Script& Script::Choose(std::string_view picker, std::string_view value) {
  auto& s = Add(Step::Kind::Choose);
  s.window.clear();
  s.target = picker;
  s.text = value;
  return *this;
}

std::optional<Script> Script::Parse(std::string_view text, std::string* error) {
  Script sc;
  int lineno = 0;
  // lineno is captured by reference, so the message carries the line being read at the moment of
  // the call.
  auto fail = [&](const std::string& why) -> std::optional<Script> {
    // The script's own text may hold control bytes (an escape sequence): the
    // line that quotes it shows them escaped, never acts on a terminal.
    if (error) {
      std::string shown;
      for (char c : why) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7f) {
          shown += c;
          continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        shown += "\\x";
        shown += kHex[b >> 4];
        shown += kHex[b & 15];
      }
      *error = "line " + std::to_string(lineno) + ": " + shown;
    }
    return std::nullopt;
  };
  std::size_t pos = 0;
  // With <=, an empty text, or the part after a final line break, counts as one last blank line;
  // the breaks on end == text.size() leave the loop there.
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineno;
    // Drops the carriage return of a CRLF ending, which the blank-line test below would otherwise
    // take for content.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first character of a line: press 5 # now is refused for
    // having too many words.
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    std::vector<std::string> w;
    std::string why;
    if (!Words(line, w, &why)) return fail(why);
    const std::string verb = Upper(w[0]);
    auto need = [&](std::size_t n) { return w.size() >= n; };
    // Lets the loop after the branches stamp the line number on whatever this line added; a window
    // line adds nothing.
    std::size_t before = sc.steps_.size();
    if (verb == "WINDOW") {
      if (w.size() != 2) return fail("window takes one name");
      sc.Window(w[1]);
    } else if (verb == "AFTER") {
      if (!need(2) || !AllDigits(w[1]) || w.size() > 3 ||
          (w.size() == 3 && !SameWord(w[2], "timers") && !SameWord(w[2], "timer")))
        return fail("after takes a number of timers");
      sc.AfterTimers(std::stoi(w[1]));
    } else if (verb == "PRESS" || verb == "FOCUS") {
      if (w.size() != 2) return fail(w[0] + " takes one control");
      if (verb == "PRESS")
        sc.Press(w[1]);
      else
        sc.Add(Step::Kind::Focus).target = w[1];
    } else if (verb == "TYPE") {
      if (!need(2)) return fail("type takes a control and a text");
      // Takes the text from the raw line, since the split words have lost the blanks between them.
      // With no text given, the step types an empty one.
      sc.Type(w[1], RestOfLine(line, 2, w));
    } else if (verb == "PICK") {
      if (w.size() != 3 || !AllDigits(w[2])) return fail("pick takes a control and a row number");
      auto& s = sc.Add(Step::Kind::Pick);
      s.target = w[1];
      s.number = std::stoi(w[2]);
    } else if (verb == "CHECK") {
      if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !AllDigits(w[2])))
        return fail("check takes a control and optionally 0 or 1");
      auto& s = sc.Add(Step::Kind::Check);
      s.target = w[1];
      s.number = w.size() == 3 ? std::stoi(w[2]) : 1;
    } else if (verb == "KEY") {
      // 0 is ParseKey's mark for an unknown name, so a typed 0 is refused as well.
      if (w.size() != 2 || ParseKey(w[1]) == 0) return fail("unknown key");
      sc.Key(ParseKey(w[1]));
    } else if (verb == "CLOSE" || verb == "CLOSEDOWN") {
      if (w.size() != 1) return fail(w[0] + " takes nothing");
      if (verb == "CLOSE")
        sc.Close();
      else
        sc.CloseDown();
    } else if (verb == "ANSWER") {
      if (w.size() != 2 || ParseButton(w[1]) == 0) return fail("unknown button");
      sc.Answer(w[1]);
    } else if (verb == "CHOOSE") {
      if (!need(3)) return fail("choose takes a picker and a value");
      sc.Choose(w[1], RestOfLine(line, 2, w));
    } else {
      return fail("unknown step \"" + w[0] + "\"");
    }
    for (auto i = before; i < sc.steps_.size(); ++i) sc.steps_[i].line = lineno;
    if (end == text.size()) break;
  }
  return sc;
}

std::optional<Script> Script::LoadFile(const std::string& path, std::string* error) {
  // A folder opens as a stream that reads nothing: it would pass for a
  // script with no steps, and every window would take its defaults.
  std::error_code ec;
  // With ec the test does not throw; a path that does not exist answers false here and is reported
  // by the failed open below.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = path + " is a folder, not a script";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  // Parse writes to a local text so that the path can go in front of its line number and reason.
  std::string e;
  auto s = Parse(ss.str(), &e);
  if (!s && error) *error = path + ": " + e;
  return s;
}

}  // namespace tv::ui
