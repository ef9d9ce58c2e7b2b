/*
 * Turns grid pages into plain UTF-8 text by laying each page out on a canvas of character cells.
 * The setters store margins and drawing strings, the strings already converted to UTF-8, and must
 * run before the output they are meant for. Write has RenderPage turn each page into lines:
 * heights become line slots, text goes in first, then fills, rules and boxes take the cells left
 * free. Write then adds line ends and page spacing and sends the result to one file or to one file
 * per page.
 */
#include "platform/gen/text_generator.h"

#include <algorithm>
#include <cmath>

#include "platform/gen/grid.h"
#include "platform/gen/output_file.h"
#include "platform/gen/text_encoding.h"

namespace tv::gen {
namespace {

// At 1,440 units to the inch a column is 1440 / 16 = 90 units wide, so x = 1000 (11.1 columns)
// lands in column 11.
constexpr int kColumnsPerInch = 16;

// A line of cells, each holding one UTF-8 character (or nothing).
struct Canvas {
  std::vector<std::vector<std::string>> cells;
  // Kept in the same shape as cells by Ensure, so an index valid for one is valid for the other.
  // Lines may differ in length.
  std::vector<std::vector<std::uint8_t>> is_text;
  void Ensure(std::size_t line, std::size_t col) {
    if (cells.size() <= line) {
      cells.resize(line + 1);
      is_text.resize(line + 1);
    }
    if (cells[line].size() <= col) {
      cells[line].resize(col + 1, " ");
      is_text[line].resize(col + 1, 0);
    }
  }
  // Graphics never overwrite text.
  void Put(std::size_t line, std::size_t col, const std::string& ch, bool text) {
    Ensure(line, col);
    // Among graphics the later one wins, so the drawing order in RenderPage decides what shows
    // where they cross.
    if (!text && is_text[line][col]) return;
    cells[line][col] = ch;
    is_text[line][col] = text ? 1 : 0;
  }
  bool TextAt(std::size_t line, std::size_t col) const {
    return line < cells.size() && col < cells[line].size() && is_text[line][col];
  }
};

// The lead byte gives the length: 0xE2 takes three bytes. The input must be UTF-8; a character cut
// off at the end yields the bytes that are left, as substr stops there.
std::vector<std::string> SplitUtf8(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The first character of a configured string: one cell takes one character.
std::string FirstChar(const std::string& s) {
  auto chars = SplitUtf8(s);
  return chars.empty() ? std::string(" ") : chars.front();
}

}  // namespace

// Negative values become 0 because RenderPage turns margins into unsigned sizes, where -1 would be
// a huge count.
void TextReportGenerator::SetMargins(int left, int top, int right, int bottom) {
  margin_left_ = std::max(0, left);
  margin_top_ = std::max(0, top);
  margin_right_ = std::max(0, right);
  margin_bottom_ = std::max(0, bottom);
}

// These may be longer than one character: RenderPage gives each character a cell of its own,
// unlike the line and fill strings, of which it uses the first character.
void TextReportGenerator::SetCheckBoxStrings(std::string_view ticked, std::string_view not_ticked) {
  check_on_ = OemGraphicsToUtf8(ticked);
  check_off_ = OemGraphicsToUtf8(not_ticked);
}

void TextReportGenerator::SetRadioButtonStrings(std::string_view on, std::string_view off) {
  radio_on_ = OemGraphicsToUtf8(on);
  radio_off_ = OemGraphicsToUtf8(off);
}

void TextReportGenerator::SetLineStrings(std::string_view left, std::string_view right, std::string_view top,
                                         std::string_view bottom, std::string_view top_left,
                                         std::string_view top_right, std::string_view bottom_left,
                                         std::string_view bottom_right) {
  vleft_ = OemGraphicsToUtf8(left);
  vright_ = OemGraphicsToUtf8(right);
  htop_ = OemGraphicsToUtf8(top);
  hbottom_ = OemGraphicsToUtf8(bottom);
  tl_ = OemGraphicsToUtf8(top_left);
  tr_ = OemGraphicsToUtf8(top_right);
  bl_ = OemGraphicsToUtf8(bottom_left);
  br_ = OemGraphicsToUtf8(bottom_right);
}

void TextReportGenerator::SetFillStrings(std::string_view s0, std::string_view s1, std::string_view s2,
                                         std::string_view s3, std::string_view s4) {
  fills_ = {OemGraphicsToUtf8(s0), OemGraphicsToUtf8(s1), OemGraphicsToUtf8(s2), OemGraphicsToUtf8(s3),
            OemGraphicsToUtf8(s4)};
}

// Answers the page's lines without line ends, margins included. The rows passed in are copied,
// because check box marks are added to them.
std::vector<std::string> TextReportGenerator::RenderPage(const GridPage& page,
                                                         const std::vector<GridRow>& page_rows) const {
  // A page that gives no resolution is taken as 1,440 units to the inch, which also avoids
  // dividing by zero.
  const double upi = page.info.units_per_inch ? page.info.units_per_inch : 1440;
  // Each check box joins the row its box stands in (the row of its label), or
  // makes a row of its own.
  const CheckBoxes checks = FindCheckBoxes(page);
  std::vector<GridRow> rows = page_rows;
  for (const GridRun& mark : checks.marks) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const GridRow& r) { return mark.top >= r.top && mark.top < r.bottom; });
    if (row == rows.end()) {
      // Inserting before the first lower row keeps the rows in order from top to bottom; with none
      // lower, the new row goes last.
      row = std::find_if(rows.begin(), rows.end(), [&](const GridRow& r) { return r.top > mark.top; });
      row = rows.insert(row, GridRow{mark.top, mark.bottom, {}});
    }
    // Runs stay ordered by left edge, which the placement from left to right below relies on. The
    // row holds a pointer into checks, which must therefore outlive the rows.
    row->runs.insert(
        std::find_if(row->runs.begin(), row->runs.end(), [&](const GridRun* r) { return r->x0 > mark.x0; }),
        &mark);
  }
  const double pitch = upi / kColumnsPerInch;
  // Positions left of the page edge go to column 0; a negative number would become a huge index.
  auto col_of = [&](double x) { return static_cast<std::size_t>(std::max(0L, std::lround(x / pitch))); };

  // Line slots: one per row of text and one per height where a rule or a
  // box edge runs between rows.
  struct Slot {
    std::int32_t top, bottom;
  };
  std::vector<Slot> slots;
  for (const auto& r : rows) slots.push_back({r.top, r.bottom});
  std::vector<std::int32_t> rule_ys;
  if (!omit_graphics_) {
    for (const auto& l : page.lines)
      if (l.y1 == l.y2) rule_ys.push_back(l.y1);
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
      if (checks.box_taken[i]) continue;
      const auto& b = page.boxes[i];
      rule_ys.push_back(b.top);
      rule_ys.push_back(b.bottom);
    }
    for (const auto& f : page.fills) {
      // A fill gets a slot of its own if no row of text starts inside it, so that a shaded bar
      // without text still shows.
      const bool has_line = std::any_of(rows.begin(), rows.end(), [&](const GridRow& r) {
        return r.top >= f.rect.top && r.top < f.rect.bottom;
      });
      if (!has_line) rule_ys.push_back(f.rect.top);
    }
  }
  std::sort(rule_ys.begin(), rule_ys.end());
  // A 24th of an inch: 60 units at 1,440 to the inch.
  const std::int32_t tolerance = static_cast<std::int32_t>(upi / 24);
  for (std::int32_t y : rule_ys) {
    // Rules are compared with rule slots, not with rows of text. Rules at 1000, 1040 and 1070 give
    // two slots: 1040 is 40 from the first and joins it, 1070 is 70 away and opens the next.
    const bool near = std::any_of(slots.begin(), slots.end(), [&](const Slot& s) {
      return s.bottom == s.top ? std::abs(y - s.top) <= tolerance : false;
    });
    if (!near) slots.push_back({y, y});
  }
  // Stable, so a row of text stays ahead of a rule with the same top. From here on a slot's index
  // is its line on the canvas.
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.top < b.top; });
  // The slot of a height: the last slot starting at or before it.
  auto slot_of = [&](std::int32_t y) {
    // With slots starting at 0, 300 and 600 and a tolerance of 60, a height of 550 belongs to the
    // slot at 600.
    std::size_t best = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].top <= y + tolerance) best = i;
    }
    return best;
  };
  // Prefers a slot made for a rule, so an edge close to a row of text is not drawn into that row.
  // Ends of upright lines, which make no slots themselves, often need the fallback.
  auto rule_slot = [&](std::int32_t y) {
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].top == slots[i].bottom && std::abs(slots[i].top - y) <= tolerance) return i;
    return slot_of(y);
  };

  Canvas canvas;
  // Text first, so that graphics fill only what text leaves free.
  for (const auto& row : rows) {
    std::size_t line = 0;
    // Both edges are compared, as a rule slot may share the row's top.
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].top == row.top && slots[i].bottom == row.bottom) line = i;
    std::size_t next_free = 0;
    for (const GridRun* run : row.runs) {
      std::string utf8;
      // The single codes listed here are shown with the configured box and button strings; other
      // symbol text is converted like ordinary text.
      if (run->symbol && run->text.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(run->text[0]);
        if (c == 0xFE || c == 0xFD || c == 0x78)
          utf8 = check_on_;
        else if (c == 0xA8 || c == 0x6F)
          utf8 = check_off_;
        else if (c == 0xA4 || c == 0x9E)
          utf8 = radio_on_;
        else if (c == 0xA1)
          utf8 = radio_off_;
      }
      // Also reached when the configured string is empty, so the mark's own character is shown
      // instead of nothing.
      if (utf8.empty()) utf8 = Cp1252ToUtf8(run->text);
      const auto chars = SplitUtf8(utf8);
      // A right-aligned text ends where its last character ends, so figures
      // of different widths line up at the right as on the page.
      std::size_t col = col_of(run->x0);
      if (run->align == wmf::TextAlign::Right) {
        // With x1 = 1800 and 90 units a column, end is 20; "12.50" has five characters and fills
        // columns 15 to 19. Text too long for the space starts at column 0.
        const std::size_t end = col_of(run->x1);
        col = end > chars.size() ? end - chars.size() : 0;
      }
      // Proportional text may run past where the next run starts: keep one
      // blank between runs rather than overwrite.
      if (col < next_free) col = next_free;
      for (std::size_t k = 0; k < chars.size(); ++k) canvas.Put(line, col + k, chars[k], true);
      next_free = col + chars.size() + 1;
    }
  }
  if (!omit_graphics_) {
    for (const auto& f : page.fills) {
      // Red sits in the lowest byte. The weighted brightness runs from 0 to 1, and darker fills
      // get higher levels: pure red gives 0.299, hence level 3. Level 0, nearly white, is left
      // blank.
      const int r = f.colour & 0xFF, g = (f.colour >> 8) & 0xFF, b = (f.colour >> 16) & 0xFF;
      const double lum = (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
      const int level = lum > 0.95 ? 0 : lum > 0.75 ? 1 : lum > 0.5 ? 2 : lum > 0.25 ? 3 : 4;
      if (level == 0) continue;
      const std::string ch = FirstChar(fills_[level]);
      // The bottom edge is not part of the fill; without the minus 1 a fill could run on into a
      // slot starting exactly there.
      const std::size_t l0 = slot_of(f.rect.top), l1 = slot_of(f.rect.bottom - 1);
      for (std::size_t l = l0; l <= l1; ++l)
        for (std::size_t c = col_of(f.rect.left); c < col_of(f.rect.right); ++c) canvas.Put(l, c, ch, false);
    }
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
      if (checks.line_taken[i]) continue;
      const auto& l = page.lines[i];
      // Level lines include both end columns, and the ends may come in either order. A slanted
      // line matches neither branch and is not drawn.
      if (l.y1 == l.y2) {
        const std::size_t line = rule_slot(l.y1);
        const std::string ch = FirstChar(htop_);
        for (std::size_t c = col_of(std::min(l.x1, l.x2)); c <= col_of(std::max(l.x1, l.x2)); ++c)
          canvas.Put(line, c, ch, false);
      } else if (l.x1 == l.x2) {
        const std::string ch = FirstChar(vleft_);
        // An upright line marks the slots that exist between its ends, so its length in characters
        // follows the number of slots, not its height.
        for (std::size_t s = rule_slot(std::min(l.y1, l.y2)); s <= rule_slot(std::max(l.y1, l.y2)); ++s)
          canvas.Put(s, col_of(l.x1), ch, false);
      }
    }
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
      if (checks.box_taken[i]) continue;
      const auto& b = page.boxes[i];
      const std::size_t top = rule_slot(b.top), bottom = rule_slot(b.bottom);
      // A box narrower than a column still gets two, so its right edge does not overwrite the
      // left.
      const std::size_t left = col_of(b.left), right = std::max(col_of(b.right), left + 1);
      for (std::size_t c = left + 1; c < right; ++c) {
        canvas.Put(top, c, FirstChar(htop_), false);
        canvas.Put(bottom, c, FirstChar(hbottom_), false);
      }
      for (std::size_t s = top + 1; s < bottom; ++s) {
        canvas.Put(s, left, FirstChar(vleft_), false);
        canvas.Put(s, right, FirstChar(vright_), false);
      }
      // Corners come last and replace whatever graphics already stand in those cells. If both
      // edges share a slot, the bottom corners are the ones that show.
      canvas.Put(top, left, FirstChar(tl_), false);
      canvas.Put(top, right, FirstChar(tr_), false);
      canvas.Put(bottom, left, FirstChar(bl_), false);
      canvas.Put(bottom, right, FirstChar(br_), false);
    }
  }
  std::vector<std::string> lines(static_cast<std::size_t>(margin_top_));
  const std::string indent(static_cast<std::size_t>(margin_left_), ' ');
  // Counted by slots, not canvas lines, as slots at the end with nothing drawn in them have no
  // canvas line but still take a line of output.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::string line = indent;
    if (i < canvas.cells.size())
      for (const auto& c : canvas.cells[i]) line += c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Trailing blanks are gone by now, the indent too if nothing follows it, so an empty slot
    // gives an empty line.
    lines.push_back(std::move(line));
  }
  for (int i = 0; i < margin_bottom_; ++i) lines.emplace_back();
  return lines;
}

std::vector<std::filesystem::path> TextReportGenerator::Write(const PageSource& pages,
                                                              const std::filesystem::path& file) {
  std::vector<std::filesystem::path> written;
  std::vector<OutputFile> outputs;
  const auto stem = file.parent_path() / file.stem();
  const auto ext = file.extension().string();
  // Holds one file in the single-file case and stays empty otherwise, so the commit loop at the
  // end does nothing for separate files.
  if (!separate_files_) outputs.emplace_back(file);
  ForEachGridPage(pages, [&](std::size_t index, const GridPage& page, const std::vector<GridRow>& rows) {
    std::vector<std::string> lines = RenderPage(page, rows);
    // A set page length pads short pages with empty lines, so the next page starts at a fixed
    // distance; a longer page keeps its extra lines. With a length of 60, 42 lines gain 18.
    if (PAGELEN > 0 && lines.size() < static_cast<std::size_t>(PAGELEN)) lines.resize(PAGELEN);
    std::string text;
    // Without a page length, one empty line separates a page from the one before; the first page
    // gets none.
    if (!separate_files_ && index > 0 && PAGELEN <= 0) text += "\n";
    for (const auto& l : lines) {
      text += l;
      text += '\n';
    }
    if (separate_files_) {
      // One file per page is complete when written; holding them all open
      // would run out of descriptors on a long report.
      OutputFile out(stem.string() + "_" + std::to_string(index + 1) + ext);
      out.Write(text);
      out.Commit();
      written.push_back(out.path());
    } else {
      outputs.front().Write(text);
    }
  });
  // The shared file is committed after the last page, so an exception while rendering leaves
  // before this point.
  for (auto& out : outputs) {
    out.Commit();
    written.push_back(out.path());
  }
  return written;
}

}  // namespace tv::gen
