#pragma once
// A path split into drive, directory, name and extension, with flags that
// say which parts are present: how the PDF writer completes its output name
// and numbers the files of a split document. "\" and "/" both separate
// directories; parts are kept whole, never cut to a buffer's width.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::lib::output {

class FileNameParts {
 public:
  // Bits of FLAGS.
  static constexpr std::int16_t kWildcards = 1;  // set only by Split
  static constexpr std::int16_t kExtension = 2;
  static constexpr std::int16_t kName = 4;
  static constexpr std::int16_t kDirectory = 8;
  static constexpr std::int16_t kDrive = 16;
  static constexpr std::uint8_t kRefused = 255;

  std::int16_t FLAGS = 0;
  std::string DRIVE;      // "C:" or empty
  std::string DIRECTORY;  // with its trailing separator: "\docs\quotes\"
  std::string NAME;
  std::string EXT;  // with its full stop: ".pdf"

  static std::int16_t SetFlag(std::int16_t flags, std::int16_t bit, int on);

  std::uint8_t HasExtension() const { return !EXT.empty(); }
  std::uint8_t HasDirectory() const { return !DIRECTORY.empty(); }
  std::uint8_t HasDrive() const { return !DRIVE.empty(); }
  const std::string& GetName() const { return NAME; }
  const std::string& GetDirectory() const { return DIRECTORY; }
  const std::string& GetDrive() const { return DRIVE; }

  // Each answers 0 when accepted, 255 when refused (nothing changes then).
  std::uint8_t SetExtension(std::string_view text);  // empty, or begins with "."
  void SetName(std::string_view text);
  std::uint8_t SetDirectory(std::string_view text);  // empty, or ".", "\" or "/" ... ending "\" or "/"
  std::uint8_t SetDrive(std::string_view text);      // empty, or a letter and a colon

  std::string GetPath() const;
  // With isFolder the whole path is a directory.
  std::int16_t Split(std::string_view path, bool is_folder);
  void Clear();
};

}  // namespace tv::lib::output
