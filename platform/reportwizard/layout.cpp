#include "platform/reportwizard/layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/report/structure.h"
#include "platform/wmf/fonts.h"

namespace tv::reportwizard {

namespace {

using report::Control;
using report::ControlType;

const wmf::FontFace& Face(bool bold) {
  return wmf::FontCache::Instance().Get("Arial", bold ? 700 : 400, false);
}

// The em height of a font size in thousandths of an inch.
double Em(double size) { return size * 1000.0 / 72.0; }

std::int32_t LineHeight(double size) {
  return static_cast<std::int32_t>(std::ceil(Face(false).CellHeight(Em(size)) * 1.15));
}

// The characters a picture shows: its width for numbers and texts, the
// formatted length for dates and times.
std::size_t PictureChars(const std::string& picture, bool& text) {
  text = false;
  std::string p = picture;
  if (!p.empty() && p[0] == '@') p.erase(0, 1);
  if (p.empty()) return 10;
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
  if (kind == 'd') return 10;
  if (kind == 't') return 8;
  std::size_t extra = 0;
  std::string digits;
  bool in_tilde = false;
  for (std::size_t i = 1; i < p.size(); ++i) {
    char c = p[i];
    if (c == '~') {
      in_tilde = !in_tilde;
      continue;
    }
    if (in_tilde) {
      ++extra;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits += c;
    else if (!digits.empty())
      break;
  }
  std::size_t n = digits.empty() ? 10 : static_cast<std::size_t>(std::stoul(digits.substr(0, 4)));
  if (kind == 's') text = true;
  return n + extra;
}

struct Placed {
  const LayoutColumn* column = nullptr;
  std::int32_t x = 0, w = 0;
  int row = 0;
  bool wrap = false;
};

std::int32_t ColumnWidth(const LayoutColumn& c, double size, bool& wrap) {
  bool text = false;
  std::size_t chars = PictureChars(c.picture, text);
  wrap = text && chars > kLongText;
  if (wrap) chars = kLongText;
  const std::string sample(chars, text ? 'n' : '0');
  return std::max(TextWidth(c.heading, size, true), TextWidth(sample, size));
}

std::int32_t TotalWidth(const std::vector<LayoutColumn>& cols, double size) {
  std::int32_t total = 0;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    bool wrap = false;
    total += ColumnWidth(cols[i], size, wrap) + (i ? kGap : 0);
  }
  return total;
}

// A body wider than its page (a shell drawn for the printable area) is
// narrowed so that no column stands off the paper: the margin at its left
// is kept at its right.
void KeepOnPage(report::Report& r) {
  const auto page = static_cast<std::int32_t>(r.FromTwips(r.PageSize().width * 20));
  const std::int32_t room = page - 2 * std::max<std::int32_t>(r.x, 0);
  if (room <= 0 || r.w <= room) return;
  r.w = room;
  for (auto& band : r.controls)
    if ((band.type == ControlType::Header || band.type == ControlType::Footer) && band.w > room)
      band.w = room;
}

// Turns the report to landscape: the page's edges move by the difference.
void ToLandscape(report::Report& r) {
  auto units = [&](double points) { return static_cast<std::int32_t>(r.FromTwips(points * 20)); };
  const auto before = r.PageSize();
  r.landscape = true;
  const auto after = r.PageSize();
  report::MovePageEdges(r, units(after.width) - units(before.width),
                        units(after.height) - units(before.height));
}

Control& Add(report::Report& r, int band, ControlType type, std::int32_t x, std::int32_t y, std::int32_t w,
             std::int32_t h, double size) {
  int no = r.Create(band, type);
  Control& c = *r.Find(no);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.font.size = size;
  return c;
}

// "Heading: value" of a group, as two controls: the caption and the field.
void Caption(report::Report& r, int band, std::int32_t x, std::int32_t y, const LayoutGroup& g, double size,
             std::int32_t lh, std::int32_t room) {
  const std::string caption = g.heading + ":";
  const std::int32_t cw = std::min(TextWidth(caption, size, true) + 60, room / 2);
  Control& label = Add(r, band, ControlType::String, x, y, cw, lh, size);
  label.text = caption;
  label.font.weight = 700;
  Control& value = Add(r, band, ControlType::String, x + cw, y, room - cw, lh, size);
  value.ref = g.ref;
  value.use = g.name;
  value.picture = g.picture;
  value.literal = g.text;
  value.font.weight = 700;
}

// "Count:" and the number of detail lines in the scope.
void Count(report::Report& r, int band, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t lh,
           double size, report::TotalReset reset, int detail) {
  const std::int32_t cw = TextWidth("Count:", size, true) + 60;
  Control& label = Add(r, band, ControlType::String, x, y, cw, lh, size);
  label.text = "Count:";
  label.font.weight = 700;
  // The number stands beside its caption, not at the far edge.
  const std::int32_t nw =
      std::min<std::int32_t>(std::max<std::int32_t>(w - cw, 0), PictureWidth("@n9", size));
  Control& count = Add(r, band, ControlType::String, x + cw, y, nw, lh, size);
  count.total = report::TotalKind::Count;
  count.reset = reset;
  count.tally = {detail};
  count.picture = "@n9";
  count.align = report::Align::Right;
  count.font.weight = 700;
}

}  // namespace

std::int32_t TextWidth(const std::string& text, double size, bool bold) {
  return static_cast<std::int32_t>(std::ceil(Face(bold).Width(text, Em(size))));
}

std::int32_t PictureWidth(const std::string& picture, double size) {
  bool text = false;
  std::size_t chars = PictureChars(picture, text);
  return TextWidth(std::string(chars, text ? 'n' : '0'), size);
}

LayoutResult LayOut(report::Report& r, const LayoutSpec& spec) {
  LayoutResult out;
  Control* header = r.Find(spec.header_band);
  if (!header)
    throw report::StructureError("report wizard: no page header " + std::to_string(spec.header_band));

  // Fit: landscape, then a smaller font, then further lines.
  double size = kFontSize;
  if (TotalWidth(spec.columns, size) > r.w && !r.landscape) ToLandscape(r);
  KeepOnPage(r);
  while (TotalWidth(spec.columns, size) > r.w && size > kSmallestFont) size -= 0.5;
  const std::int32_t avail = std::max<std::int32_t>(r.w, 1000);
  std::vector<Placed> placed;
  int row = 0;
  std::int32_t x = 0;
  for (const auto& c : spec.columns) {
    Placed p;
    p.column = &c;
    p.w = std::min(ColumnWidth(c, size, p.wrap), avail);
    if (x > 0 && x + p.w > avail) {
      ++row;
      x = 0;
    }
    p.x = x;
    p.row = row;
    x += p.w + kGap;
    placed.push_back(p);
  }
  out.landscape = r.landscape;
  out.font_size = size;
  out.rows = spec.columns.empty() ? 0 : row + 1;
  const std::int32_t lh = LineHeight(size);

  // The bands first: the detail band keeps its number whatever the
  // controls created after it take.
  int parent = 0;
  std::vector<int> breaks;
  for (const auto& g : spec.groups) {
    const int brk = r.Create(parent, ControlType::Break);
    breaks.push_back(brk);
    Control* b = r.Find(brk);
    b->use = g.name;
    b->ref = g.ref;
    if (g.page) b->props[report::prop::PageBefore] = Value(std::int64_t{1});
    if (g.header) {
      const int hb = r.Create(brk, ControlType::Header);
      r.Find(hb)->h = lh + 40;
      Caption(r, hb, 0, 20, g, size, lh, avail);
    }
    parent = brk;
  }
  const int detail = r.Create(parent, ControlType::Detail, spec.detail_band);
  {
    Control* band = r.Find(detail);
    band->h = out.rows * lh;
    band->hidden = spec.suppress;
  }
  // Headings under the header's own lines, then the column line.
  r.Index();
  header = r.Find(spec.header_band);
  const std::int32_t top = header->h;
  for (const auto& p : placed) {
    Control& h = Add(r, spec.header_band, ControlType::String, p.x, top + p.row * lh, p.w, lh, size);
    h.text = p.column->heading;
    h.font.weight = 700;
    h.align = p.column->number ? report::Align::Right : report::Align::Left;
  }
  const std::int32_t line_y = top + out.rows * lh + 30;
  if (Control* line = r.Find(spec.column_line)) {
    line->y = line_y;
    line->x = 0;
    line->w = avail;
  }
  // The rules frame the body on every page: as wide as the body, whatever
  // width the design drew them for and whichever way the page turned.
  if (Control* line = r.Find(spec.header_line); line && line->type == ControlType::Line) {
    line->x = 0;
    line->w = avail;
  }
  if (Control* footer = spec.footer_band ? r.Find(spec.footer_band) : nullptr)
    for (auto& c : footer->controls)
      if (c.type == ControlType::Line) {
        c.x = 0;
        c.w = avail;
      }
  header = r.Find(spec.header_band);
  const std::int32_t grown = line_y + 60 - header->h;
  if (grown > 0) {
    header->h += grown;
    // The body starts below the taller header.
    r.y += grown;
    r.h -= grown;
  }

  // Breaks around the detail band, outermost first.
  auto total_controls = [&](int band, std::int32_t y, report::TotalReset reset) {
    for (const auto& p : placed) {
      if (!p.column->total) continue;
      Control& t = Add(r, band, ControlType::String, p.x, y + p.row * lh, p.w, lh, size);
      t.ref = p.column->ref;
      t.use = p.column->name;
      t.picture = p.column->picture;
      t.align = report::Align::Right;
      t.total = report::TotalKind::Sum;
      t.reset = reset;
      t.tally = {spec.detail_band};
      t.font.weight = 700;
    }
  };
  for (const auto& p : placed) {
    Control& c =
        Add(r, detail, p.wrap ? ControlType::Text : ControlType::String, p.x, p.row * lh, p.w, lh, size);
    c.ref = p.column->ref;
    c.use = p.column->name;
    c.picture = p.column->picture;
    c.align = p.column->number ? report::Align::Right : report::Align::Left;
    c.resize = p.wrap;
    c.literal = p.column->text;
  }
  // Footers, innermost group first so each closes its own break.
  for (std::size_t k = spec.groups.size(); k-- > 0;) {
    const auto& g = spec.groups[k];
    if (!g.footer && !g.count) continue;
    const int fb = r.Create(breaks[k], ControlType::Footer);
    const std::int32_t first = 40;
    Caption(r, fb, 0, first, g, size, lh, avail / 2);
    std::int32_t y = first + lh;
    if (g.count)
      Count(r, fb, avail / 2, first, avail / 2, lh, size, report::TotalReset::Group, spec.detail_band);
    total_controls(fb, y, report::TotalReset::Group);
    Control* band = r.Find(fb);
    band->h = y + out.rows * lh + 40;
  }
  // The totals band stands outside every break.
  bool any_total = false;
  for (const auto& c : spec.columns) any_total = any_total || c.total;
  if (spec.grand) {
    const int tb = r.Create(0, ControlType::Detail);
    out.totals_band = tb;
    Add(r, tb, ControlType::Line, 0, 20, avail, 0, size);
    Control& label = Add(r, tb, ControlType::String, 0, 60, avail / 2, lh, size);
    label.text = "Grand total";
    label.font.weight = 700;
    if (spec.grand_count)
      Count(r, tb, avail / 2, 60, avail / 2, lh, size, report::TotalReset::Report, spec.detail_band);
    if (any_total) total_controls(tb, 60 + lh, report::TotalReset::Report);
    r.Find(tb)->h = 60 + lh + (any_total ? out.rows * lh : 0) + 40;
  }
  return out;
}

}  // namespace tv::reportwizard
