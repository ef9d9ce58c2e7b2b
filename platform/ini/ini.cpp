/*
 * Keeps an INI text as a list of raw lines and parses a line again at each look-up, so an edit
 * touches just the lines concerned and Text can join the rest back as they were. Look-ups find the
 * section header first, then search the lines up to the next header. The free functions load the
 * file anew on each call and keep no copy between calls. EditIni holds one process-wide mutex
 * across load, edit and save; calling Save directly does not take it.
 */
#include "platform/ini/ini.h"

#include <mutex>
#include <utility>

#include "platform/core/numtext.h"
#include "platform/core/strfun.h"
#include "platform/os/os.h"

namespace tv {
namespace {

std::string_view TrimWs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "[name]" -> name; nullopt for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimWs(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  // The name ends at the first "]" and the rest of the line is ignored: "[a] ; x" gives "a". "[]"
  // is a section with an empty name.
  auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimWs(line.substr(1, close - 1));
}

// Blank lines count as comments too. The mark counts only at the start of a line, so "a=1 ; x" has
// the value "1 ; x".
bool IsComment(std::string_view line) {
  line = TrimWs(line);
  return line.empty() || line.front() == ';' || line.front() == '#';
}

// "key = value" -> key, value; false for lines without "=".
bool SplitKey(std::string_view line, std::string_view& key, std::string_view& value) {
  if (IsComment(line)) return false;
  // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives "a" and "b=c".
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimWs(line.substr(0, eq));
  value = TrimWs(line.substr(eq + 1));
  // Quotes come off after trimming, so blanks inside them survive. The size check keeps a lone
  // quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  // A line such as "=x" is no key. Both results are views into the line and go stale when its text
  // changes.
  return !key.empty();
}

// One writer at a time in this process: two threads updating one file would
// otherwise each write their own copy and lose the other's key.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  // One ending serves the whole text. "\n" is chosen when the text has line breaks and none is
  // "\r\n"; a text without a break keeps the default "\r\n".
  if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos) eol_ = "\n";
  // An empty text counts as ending in a break, so a newly made file gets one after its last line.
  final_eol_ = text.empty() || text.back() == '\n';
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back({std::string(line)});
    // A last line without a break ends the loop here. A text that ends in a break ends it through
    // the loop condition, so "a\n" gives one line, not two.
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

IniFile IniFile::Load(std::string_view path) {
  auto text = os::ReadFile(path);
  return text ? IniFile(*text) : IniFile();
}

std::size_t IniFile::FindSection(std::string_view section) const {
  std::string_view want = TrimWs(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionName(lines_[i].text);
    if (name && name->size() == want.size() && EqualsNoCase(*name, want)) return i;
  }
  return std::string::npos;
}

// One past the section's last line: the index of the next header, or the line count for the last
// section.
std::size_t IniFile::SectionEnd(std::size_t sec) const {
  std::size_t i = sec + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
  return i;
}

// The search starts below a header, so keys that stand before the first section are not found.
std::size_t IniFile::FindKey(std::size_t sec, std::string_view key) const {
  std::string_view want = TrimWs(key);
  std::size_t end = SectionEnd(sec);
  for (std::size_t i = sec + 1; i < end; ++i) {
    std::string_view k, v;
    if (SplitKey(lines_[i].text, k, v) && k.size() == want.size() && EqualsNoCase(k, want)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  std::size_t sec = FindSection(section);
  if (sec == std::string::npos) return std::nullopt;
  std::size_t k = FindKey(sec, key);
  if (k == std::string::npos) return std::nullopt;
  // FindKey gives just the index, so the line is split again. It has already passed SplitKey
  // there, so the result needs no check.
  std::string_view name, value;
  SplitKey(lines_[k].text, name, value);
  return std::string(value);
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(TrimWs(key)) + "=" + std::string(value);
  std::size_t sec = FindSection(section);
  if (sec == std::string::npos) {
    // Sets a new section off with a blank line, unless the text is empty or already ends in one.
    if (!lines_.empty() && !TrimWs(lines_.back().text).empty()) lines_.push_back({""});
    std::string header = "[";
    header += TrimWs(section);
    header += ']';
    lines_.push_back({std::move(header)});
    lines_.push_back({line});
    return;
  }
  std::size_t k = FindKey(sec, key);
  if (k != std::string::npos) {
    std::string_view stored, old;
    SplitKey(lines_[k].text, stored, old);
    // Keeps the key as the file spells it, while blanks around "=" and quotes around the old value
    // go: "Name = "x"" set to y becomes "Name=y". `stored` points into the text being replaced,
    // which works because the right side is a complete new string before the assignment.
    lines_[k].text = std::string(stored) + "=" + std::string(value);
    return;
  }
  // After the section's last non-blank line, so a blank line that separates
  // it from the next section stays where it is.
  std::size_t end = SectionEnd(sec);
  // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, `at` goes from 4
  // to 3 and the key lands before the blank. The lower bound puts the first key of an empty
  // section right under its header.
  std::size_t at = end;
  while (at > sec + 1 && TrimWs(lines_[at - 1].text).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{line});
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  std::size_t sec = FindSection(section);
  if (sec == std::string::npos) return false;
  std::size_t k = FindKey(sec, key);
  if (k == std::string::npos) return false;
  // Just the first match goes; if the key stands twice in the section, Get finds the second from
  // now on.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

bool IniFile::RemoveSection(std::string_view section) {
  std::size_t sec = FindSection(section);
  if (sec == std::string::npos) return false;
  std::size_t end = SectionEnd(sec);
  // Takes the header and everything up to the next header, comments and blank lines included.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(sec),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (auto n = SectionName(l.text)) out.emplace_back(*n);
  return out;
}

// Lists the keys of the first section with this name, in file order; a repeated key is listed each
// time.
std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  std::size_t sec = FindSection(section);
  if (sec == std::string::npos) return out;
  std::size_t end = SectionEnd(sec);
  for (std::size_t i = sec + 1; i < end; ++i) {
    std::string_view k, v;
    if (SplitKey(lines_[i].text, k, v)) out.emplace_back(k);
  }
  return out;
}

std::string IniFile::Text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    if (i + 1 < lines_.size() || final_eol_) out += eol_;
  }
  return out;
}

bool IniFile::Save(std::string_view path) const { return os::WriteFileAtomic(path, Text()); }

std::string GetIni(std::string_view section, std::string_view key, std::string_view def,
                   std::string_view file) {
  auto v = IniFile::Load(file).Get(section, key);
  return v ? *v : std::string(def);
}

std::int64_t IniTextToLong(std::string_view text) { return LeadingDecimal(text).ToInt(); }

std::int64_t GetIniLong(std::string_view section, std::string_view key, std::int64_t def,
                        std::string_view file) {
  auto v = IniFile::Load(file).Get(section, key);
  return v ? IniTextToLong(*v) : def;
}

bool EditIni(std::string_view file, const std::function<bool(IniFile&)>& edit) {
  // The mutex is not recursive, so `edit` must not call EditIni or PutIni itself. Loading under
  // the lock makes the edit start from what the previous writer saved.
  std::lock_guard lock(WriteMutex());
  IniFile ini = IniFile::Load(file);
  if (!edit(ini)) return false;
  return ini.Save(file);
}

bool PutIni(std::string_view section, std::string_view key, const Value& value, std::string_view file) {
  std::string text = value.ToString();
  return EditIni(file, [&](IniFile& ini) {
    ini.Set(section, key, text);
    return true;
  });
}

}  // namespace tv
