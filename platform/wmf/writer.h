#pragma once
// Writes one page as a page file. The writer is itself a PageSink, so a page
// read from one file can be copied into another; the print engine drives it
// directly. Pen, brush, font, colour and alignment records are written only
// when they change, which keeps a listing page small.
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

class PageWriter : public PageSink {
 public:
  PageWriter() = default;

  void BeginPage(const PageInfo& page) override;
  // Texts longer than kMaxTextRun bytes are refused (std::length_error): the
  // caller splits them where it knows the widths.
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font, std::uint32_t colour,
            TextAlign align, const Rect* clip) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) override;
  void Rectangle(const Rect& r, const Pen& pen, const Brush& brush) override;
  void Image(const Rect& dest, std::span<const std::uint8_t> dib) override;
  void EndPage() override;
  void Link(std::string_view target) override;
  void Literal(bool on) override;

  // Where the characters of the last text written start in bytes(): the
  // engine rewrites them in place once it knows the page count.
  std::size_t last_text_offset() const { return last_text_; }
  // The finished page (valid after EndPage).
  const std::vector<std::uint8_t>& bytes() const { return out_; }
  // Writes the finished page beside the target and renames it into place,
  // so a reader never sees half a page.
  void Save(const std::filesystem::path& file) const;
  // Writes the bytes of a finished page (a copy of bytes()) straight under
  // its name, without the rename: for files no reader knows of until this
  // returns (the print engine lists a page only once it is saved, in a
  // folder of its own).
  static void SaveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

 private:
  struct FontKey {
    std::string face;
    std::int32_t height = 0, weight = 0;
    bool italic = false, underline = false, strikeout = false;
    std::uint8_t charset = 0;
    bool operator==(const FontKey&) const = default;
  };
  std::uint8_t* Record(std::uint16_t function, std::size_t param_bytes);
  std::uint16_t CreateObject();
  void Replace(std::optional<std::uint16_t>& slot, std::uint16_t created);
  void SelectFont(const Font& f);
  void SelectPen(const Pen& p);
  void SelectBrush(const Brush& b);
  static std::int16_t Coord(std::int32_t v);

  PageInfo page_;
  bool open_ = false;
  std::vector<std::uint8_t> out_;
  std::vector<bool> used_;  // object table slots
  std::uint32_t max_record_ = 0;
  std::optional<std::uint16_t> font_slot_, pen_slot_, brush_slot_;
  std::optional<FontKey> font_;
  std::optional<Pen> pen_;
  std::optional<Brush> brush_;
  std::optional<std::uint32_t> text_colour_;
  std::uint16_t text_align_ = 0;
  std::size_t last_text_ = 0;
};

}  // namespace tv::wmf
