/*
 * Takes a path apart and joins it again by plain concatenation, working on the text alone without
 * asking the file system. Split clears the old parts, then cuts drive, directory and extension off
 * in turn and leaves the rest as the name. The setters replace one part each and bring its bit in
 * FLAGS into step; writing a part directly would leave that bit stale.
 */
#include "library/output/file_name_parts.h"

#include <cctype>

namespace tv::lib::output {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::int16_t FileNameParts::SetFlag(std::int16_t flags, std::int16_t bit, int on) {
  return static_cast<std::int16_t>(on == 1 ? (flags | bit) : (flags & ~bit));
}

std::uint8_t FileNameParts::SetExtension(std::string_view text) {
  const auto t = Trim(text);
  if (!t.empty() && t.front() != '.') return kRefused;
  EXT = t;
  FLAGS = SetFlag(FLAGS, kExtension, !EXT.empty());
  return 0;
}

void FileNameParts::SetName(std::string_view text) {
  NAME = Trim(text);
  FLAGS = SetFlag(FLAGS, kName, !NAME.empty());
}

std::uint8_t FileNameParts::SetDirectory(std::string_view text) {
  const auto t = Trim(text);
  // A lone "\" passes, being first and last character at once; "docs\" is refused for its start
  // and "\docs" for its end.
  if (!t.empty() && !((t.front() == '.' || IsSeparator(t.front())) && IsSeparator(t.back()))) return kRefused;
  DIRECTORY = t;
  FLAGS = SetFlag(FLAGS, kDirectory, !DIRECTORY.empty());
  return 0;
}

std::uint8_t FileNameParts::SetDrive(std::string_view text) {
  if (!Trim(text).empty()) {
    // Looked at untrimmed: a drive with blanks before it is no drive.
    if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != ':')
      return kRefused;
    // Text after the colon is dropped without refusal: "C:\docs" leaves "C:".
    DRIVE = text.substr(0, 2);
  } else {
    DRIVE.clear();
  }
  FLAGS = SetFlag(FLAGS, kDrive, !DRIVE.empty());
  return 0;
}

std::string FileNameParts::GetPath() const { return DRIVE + DIRECTORY + NAME + EXT; }

std::int16_t FileNameParts::Split(std::string_view path, bool is_folder) {
  Clear();
  std::string p(Trim(path));
  // "/" is chosen only for a path that has "/" and no "\", so "a/b" ends as "a/b/" but "docs" as
  // "docs\".
  const char sep = (p.find('/') != std::string::npos && p.find('\\') == std::string::npos) ? '/' : '\\';
  if (is_folder && !p.empty() && !IsSeparator(p.back())) p.push_back(sep);
  std::string_view rest = p;
  if (rest.find_first_of("*?") != std::string_view::npos) FLAGS |= kWildcards;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    DRIVE = rest.substr(0, 2);
    rest.remove_prefix(2);
    FLAGS |= kDrive;
  }
  const auto last_sep = rest.find_last_of("\\/");
  if (last_sep != std::string_view::npos) {
    DIRECTORY = rest.substr(0, last_sep + 1);
    rest.remove_prefix(last_sep + 1);
    FLAGS |= kDirectory;
  }
  // Sought only after the directory is off, so "\v1.2\report" has no extension; "a.b.pdf" gives
  // "a.b" and ".pdf".
  const auto dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    EXT = rest.substr(dot);
    rest = rest.substr(0, dot);
    FLAGS |= kExtension;
  }
  NAME = rest;
  if (!NAME.empty()) FLAGS |= kName;
  return FLAGS;
}

void FileNameParts::Clear() {
  FLAGS = 0;
  DRIVE.clear();
  DIRECTORY.clear();
  NAME.clear();
  EXT.clear();
}

}  // namespace tv::lib::output
