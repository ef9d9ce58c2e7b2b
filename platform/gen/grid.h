#pragma once
// Rows and columns rebuilt from positioned text: the one piece of layout
// recovery that the HTML, text and spreadsheet outputs share.
//
// Rows: text runs whose tops lie within a third of a line of each other form
// one row. Columns: one per place a text is drawn from (its left edge, right
// edge or centre, as it is aligned), over the whole document, so that a
// column keeps its place from page to page and each control of a design
// keeps a cell of its own however close its neighbour stands or however far
// a text runs past its box. Header and footer rows are those that repeat at
// the top and bottom of every page.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gen/page_source.h"
#include "platform/wmf/page_sink.h"

namespace tv::gen {

struct GridRun {
  std::int32_t x0 = 0, x1 = 0;  // horizontal extent of the printed characters, logical units
  std::int32_t anchor = 0;      // where the text was drawn from, as `align` says
  std::int32_t top = 0, bottom = 0;
  std::string text;  // Windows-1252, without control characters or edge blanks
  bool bold = false, italic = false, underline = false;
  wmf::TextAlign align = wmf::TextAlign::Left;
  std::uint32_t colour = 0;
  double em = 0;         // font size in logical units
  bool symbol = false;   // drawn in a symbol face (check boxes, radio buttons)
  bool literal = false;  // a text whatever it looks like (PageSink::Literal)
};

struct GridLine {  // a line, or one edge of a rectangle
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct GridFill {  // a filled rectangle
  wmf::Rect rect;
  std::uint32_t colour = 0;
};

struct GridImage {
  wmf::Rect dest;
  std::vector<std::uint8_t> dib;
};

struct GridPage {
  wmf::PageInfo info;
  std::vector<GridRun> runs;
  std::vector<GridLine> lines;
  std::vector<GridFill> fills;
  std::vector<wmf::Rect> boxes;  // outlined rectangles, kept whole for their corners
  std::vector<GridImage> images;
};

struct GridRow {
  std::int32_t top = 0, bottom = 0;
  std::vector<const GridRun*> runs;  // left to right
};

// Collects each page played into it and hands it on at EndPage.
class GridCollector final : public wmf::PageSink {
 public:
  explicit GridCollector(std::function<void(const GridPage&)> on_page) : on_page_(std::move(on_page)) {}
  void BeginPage(const wmf::PageInfo& page) override;
  void Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
            std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const wmf::Pen& pen) override;
  void Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) override;
  void Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) override;
  void EndPage() override;
  void Literal(bool on) override { literal_ = on; }

 private:
  std::function<void(const GridPage&)> on_page_;
  GridPage page_;
  bool open_ = false;
  bool literal_ = false;
};

std::vector<GridRow> BuildRows(const GridPage& page);

// The check boxes the report engine draws: a small hollow square, crossed
// corner to corner when ticked. Each is read as a mark of the box's state in
// place of its outline (a one-character symbol run, the symbol faces' ticked
// or empty box), the box and its cross drawn no more.
struct CheckBoxes {
  std::vector<GridRun> marks;               // a one-character symbol run per box
  std::vector<bool> box_taken, line_taken;  // by index into the page's boxes and lines
};
CheckBoxes FindCheckBoxes(const GridPage& page);
// Whether a mark of FindCheckBoxes shows its box ticked.
bool Ticked(const GridRun& mark);

// The texts a grid output that keeps no drawing (the HTML, the spreadsheet)
// gives each check box, in a cell of its own where the box stands: words a
// reader reads and a sheet's filter offers, as the text output's "[X]" is.
struct CheckBoxTexts {
  std::string_view ticked, not_ticked;
};
inline constexpr CheckBoxTexts kCheckBoxWords{"Yes", "No"};

class ColumnModel {
 public:
  void AddRows(const std::vector<GridRow>& rows);
  // After the last AddRows: a place whose texts overlap on the page those
  // of a place of more rows, for at least a third of the narrower of the
  // two, and never share a row with them (a heading over its values, whose
  // edge or alignment differs from theirs; a total under its column) joins
  // that place's column: the one whose texts it overlaps most often, then
  // most widely. A text in a font more than a quarter larger than a
  // column's (a title) heads none. A text of a row of headings (most of
  // whose texts stand over values below them) that joined no column by
  // this rule joins the column below it that it overlaps at all (a heading
  // beside the edge of figures aligned the other way).
  void Settle();
  // The column (0-based) of a run; one the model has not seen goes to the
  // column whose place is nearest.
  int ColumnOf(const GridRun& run) const;
  int Count() const { return static_cast<int>(bands_.size()); }
  // Each column's horizontal extent: from the leftmost to the rightmost
  // character printed in it.
  const std::vector<std::pair<std::int32_t, std::int32_t>>& bands() const { return bands_; }

 private:
  // Left to right by place; at one place a right-aligned column (which ends
  // there) before a centred one before a left-aligned one (which starts there).
  struct Key {
    std::int32_t anchor = 0;
    int order = 0;
    auto operator<=>(const Key&) const = default;
  };
  static Key KeyOf(const GridRun& run);
  std::vector<Key> columns_;  // the places, sorted
  // Each place's extent and the rows (numbered over all pages) it has texts in.
  std::vector<std::pair<std::int32_t, std::int32_t>> places_;
  std::vector<std::vector<int>> rows_of_;
  std::vector<double> em_;                  // each place's largest font size
  std::vector<std::vector<Key>> row_keys_;  // each row's places, left to right
  int rows_seen_ = 0;
  std::vector<int> column_of_;  // place -> column, once settled
  std::vector<std::pair<std::int32_t, std::int32_t>> bands_;
};

class HeaderFooterModel {
 public:
  void AddRows(const std::vector<GridRow>& rows);
  // Leading rows repeated on every page, and trailing rows below a gap
  // repeated on every page: the same texts at the same places, save for the
  // page's own number ("Page: 2", "Page 2 of 5"). Both 0 for a single page.
  int HeaderRows() const { return pages_ > 1 ? header_ : 0; }
  int FooterRows() const { return pages_ > 1 ? footer_ : 0; }

 private:
  struct RowKey {
    std::int32_t top = 0;
    std::vector<std::pair<std::int32_t, std::string>> runs;
  };
  static RowKey KeyOf(const GridRow& row);
  // Whether a row of page `page` repeats the first page's row.
  static bool Repeats(const RowKey& first, const RowKey& row, int page);
  std::vector<RowKey> first_head_, first_foot_;
  int header_ = 0, footer_ = 0, pages_ = 0;
};

// Both models over all pages of a source: the first of a grid output's two
// passes.
struct GridLayout {
  ColumnModel columns;
  HeaderFooterModel header_footer;
};
// With `checks`, each check box drawn is a text run of its state (as
// ForEachGridPage gives them).
GridLayout AnalyseLayout(const PageSource& pages, const CheckBoxTexts* checks = nullptr);

// Plays every page of a source and hands each with its rows to `fn`. With
// `checks`, each check box drawn on a page comes as a text run of its state
// where the box stands, its box and cross left out of the page's drawing.
using GridPageFn = std::function<void(std::size_t index, const GridPage&, const std::vector<GridRow>&)>;
void ForEachGridPage(const PageSource& pages, const CheckBoxTexts* checks, const GridPageFn& fn);
inline void ForEachGridPage(const PageSource& pages, const GridPageFn& fn) {
  ForEachGridPage(pages, nullptr, fn);
}

}  // namespace tv::gen
