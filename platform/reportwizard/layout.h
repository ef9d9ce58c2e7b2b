#pragma once
// The report wizard's run-time layout: the chosen columns, in order, in a new
// detail band; their headings in the page header above the column line;
// group breaks around the detail band with footers naming their group (its
// value, its count, its totals); a totals band for the whole report.
//
// Each column is as wide as the wider of its heading and its picture, with at
// least 0.1" between columns; numbers (values, headings, totals) stand at the
// right of their column, texts at the left; a text longer than a column
// wraps. When the columns do not fit the body's width the report turns to
// landscape, then its font steps down to 6 points, then the columns run on
// in further lines of the detail band. A group marked "page" starts each of
// its groups after the first on a new page. The header's two rules and the
// page footer's rules run the body's width, in portrait and landscape alike.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fieldref.h"

namespace tv::report {
struct Report;
}

namespace tv::reportwizard {

struct LayoutColumn {
  std::string name;  // upper-cased label
  std::string heading;
  std::string picture;  // "@n-14.2B", "@s20", "@d17"
  bool number = false;  // right-aligned
  bool total = false;   // summed in group footers and the totals band
  bool text = false;    // the catalogue's text: its cells stay texts in every output
  FieldRef ref;
};

struct LayoutGroup {
  std::string name;
  std::string heading;
  std::string picture;
  bool text = false;
  FieldRef ref;
  bool header = false, footer = false, page = false, count = false;
};

struct LayoutSpec {
  std::vector<LayoutColumn> columns;
  std::vector<LayoutGroup> groups;  // outermost first
  bool grand = false, grand_count = false, suppress = false;
  int header_band = 1, header_line = 12, column_line = 13, detail_band = 506;
  int footer_band = 0;  // the page footer, whose rules span the body; 0: none
};

struct LayoutResult {
  int totals_band = 0;  // 0: none
  bool landscape = false;
  double font_size = 0;
  int rows = 0;  // lines of the detail band
};

inline constexpr double kFontSize = 8;
inline constexpr double kSmallestFont = 6;
inline constexpr std::int32_t kGap = 100;     // thousandths of an inch
inline constexpr std::size_t kLongText = 30;  // characters before a text wraps

// Builds the layout on `report` (in thousandths of an inch). Throws
// report::StructureError when the report has no header band of that number.
LayoutResult LayOut(report::Report& report, const LayoutSpec& spec);

// The width in thousandths of an inch that a picture's text needs.
std::int32_t PictureWidth(const std::string& picture, double font_size);
std::int32_t TextWidth(const std::string& text, double font_size, bool bold = false);

}  // namespace tv::reportwizard
