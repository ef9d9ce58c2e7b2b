#pragma once
// INI files as the runtime reads and writes them.
//
// - Sections and keys are found case-insensitively; the first of several
//   equal sections or keys wins. Blanks around keys and values are dropped,
//   and a value in double quotes loses them.
// - An absent file, section or key gives the default.
// - A write changes only its own line (or adds one: at the end of the
//   section, or a new section at the end of the file). Every other line,
//   comment and blank line stays as it was, and so do the line endings.
//   The file is written whole to a temporary file beside it and renamed over
//   it, so a crash mid-write leaves the old file or the new one, never half.
// - File names follow os::NormalizePath and are found case-insensitively;
//   texts are Windows-1252 bytes, untouched.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace tv {

class IniFile {
 public:
  IniFile() = default;
  // Parses INI text (for files, Load).
  explicit IniFile(std::string_view text);
  static IniFile Load(std::string_view path);  // an absent or unreadable file is empty

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Remove(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view section);
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  std::string Text() const;
  bool Save(std::string_view path) const;

 private:
  struct Line {
    std::string text;  // without its line ending
  };
  // Index of the first "[section]" line, or npos.
  std::size_t FindSection(std::string_view section) const;
  // Index of the first key line inside the section that starts at `sec`.
  std::size_t FindKey(std::size_t sec, std::string_view key) const;
  std::size_t SectionEnd(std::size_t sec) const;

  std::vector<Line> lines_;
  std::string eol_ = "\r\n";
  bool final_eol_ = true;
};

// GETINI(section, key, default, file): the stored text or the default.
std::string GetIni(std::string_view section, std::string_view key, std::string_view def,
                   std::string_view file);
// The runtime's reading of a whole number: the digits the text starts with
// (after blanks and a sign); a blank or non-numeric text is 0. An absent
// key gives `def`.
std::int64_t GetIniLong(std::string_view section, std::string_view key, std::int64_t def,
                        std::string_view file);
// PUTINI(section, key, value, file). False when the file could not be written.
bool PutIni(std::string_view section, std::string_view key, const Value& value, std::string_view file);

// Reads the file, lets `edit` change it and saves it when `edit` says so,
// all under the process's INI write lock (two threads editing one file
// would otherwise each save their own copy and lose the other's change).
// False when `edit` declined or the file could not be written.
bool EditIni(std::string_view file, const std::function<bool(IniFile&)>& edit);

// The runtime's conversion of an INI text to a whole number.
std::int64_t IniTextToLong(std::string_view text);

}  // namespace tv
