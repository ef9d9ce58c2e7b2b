#pragma once
// Reads a page file and hands its contents to a PageSink. The whole file is
// checked before anything is handed on: a page file that another program
// wrote, or one that was damaged, gives a PageFileError naming the file and
// the offset, never a crash, a partial page or an endless walk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wmf/format.h"
#include "platform/wmf/page_sink.h"

namespace tv::wmf {

struct PlaceableHeader {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint16_t units_per_inch = 0;
  std::uint16_t checksum = 0;
};

struct Record {
  std::size_t offset = 0;  // of the record in the file
  std::uint16_t function = 0;
  std::span<const std::uint8_t> params;  // after the 6-byte record head
};

// A 0x0A32 text record taken apart.
struct TextRecord {
  std::int16_t x = 0, y = 0;
  std::uint16_t count = 0, options = 0;
  std::optional<Rect> clip;
  std::string_view text;
  std::size_t text_offset = 0;  // of the first character, in the file
};

class PageFile {
 public:
  // Largest page file accepted: a page with a few full-page images.
  static constexpr std::size_t kMaxFileSize = 256u << 20;

  static PageFile Load(const std::filesystem::path& file);
  static PageFile Parse(std::vector<std::uint8_t> bytes, std::string name = {});

  const PlaceableHeader& header() const { return header_; }
  PageInfo info() const;
  std::span<const Record> records() const { return records_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // The text of record n; throws std::invalid_argument when it is not text.
  TextRecord Text(const Record& r) const;
  void Play(PageSink& sink) const;

 private:
  PageFile() = default;
  void Walk();
  void Replay(PageSink& sink) const;
  [[noreturn]] void Fail(std::size_t offset, std::string_view what) const;

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  PlaceableHeader header_;
  std::vector<Record> records_;
};

// Plays every page file in order onto one sink.
void PlayPages(std::span<const std::filesystem::path> files, PageSink& sink);

}  // namespace tv::wmf
