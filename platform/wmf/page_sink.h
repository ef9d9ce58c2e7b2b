#pragma once
// What a page file holds, as the reader hands it on: every consumer of pages
// (PDF, PNG and PostScript players, the HTML, text and spreadsheet grid, the
// previewer) implements this interface, and the page-file reader drives it.
// Coordinates are in the page file's logical units; PageInfo says how many
// make an inch. Texts arrive as Windows-1252 bytes, exactly as stored.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tv::wmf {

struct PageInfo {
  std::int32_t width = 0;  // logical units
  std::int32_t height = 0;
  std::uint16_t units_per_inch = 1440;
};

struct Font {
  std::string_view face;  // "Arial"
  // Logical units. Negative: the em height (what our writer always stores,
  // -points * units_per_inch / 72); positive: the cell height, ascent plus
  // descent. FontCache::EmHeight turns either into the em height.
  std::int32_t height = 0;
  std::int32_t weight = 400;
  bool italic = false, underline = false, strikeout = false;
  std::uint8_t charset = 0;
};

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Pen {
  std::uint32_t colour = 0;
  std::int32_t width = 0;
  int style = 0;
};  // style 5 = none
struct Brush {
  std::uint32_t colour = 0xFFFFFF;
  int style = 0;
};  // style 1 = hollow

enum class TextAlign : std::uint8_t { Left, Right, Centre };

class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void BeginPage(const PageInfo& page) = 0;
  // Text whose cell top is at y; colour is 0x00BBGGRR. x is the reference
  // point of the alignment, as the text record stores it: the cell's left
  // edge for Left, its right edge for Right, its centre for Centre (the
  // engine measured the text and placed the reference accordingly).
  // A clip rectangle, when given, bounds what is drawn.
  virtual void Text(std::int32_t x, std::int32_t y, std::string_view text, const Font& font,
                    std::uint32_t colour, TextAlign align, const Rect* clip) = 0;
  virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const Pen& pen) = 0;
  virtual void Rectangle(const Rect& r, const Pen& pen, const Brush& brush) = 0;
  // A bitmap as stored (a device-independent bitmap with its header).
  virtual void Image(const Rect& dest, std::span<const std::uint8_t> dib) = 0;
  virtual void EndPage() = 0;
  // The texts that follow, up to the next Link with an empty target, show
  // `target` (a web or mail address) in part: a field cut by its picture, or
  // wrapped over several lines. An output that makes links of texts links
  // each of them to the whole target. Outputs without links ignore it.
  virtual void Link(std::string_view target) { (void)target; }
  // The texts that follow, up to Literal(false), are texts whatever they
  // look like (a reference "5001", a code "12-"): an output that reads
  // numbers, dates or times from texts keeps these as texts. Outputs that
  // only draw ignore it.
  virtual void Literal(bool on) { (void)on; }
};

// The link a text stands for when it is a web or mail address on its own
// ("https://...", "www....", "name@host.domain"), blanks around it ignored;
// empty when it is none.
std::string LinkTarget(std::string_view text);

}  // namespace tv::wmf
