#include "platform/gen/grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/gen/font_metrics.h"

namespace tv::gen {

void GridCollector::BeginPage(const wmf::PageInfo& page) {
  page_ = GridPage{};
  page_.info = page;
  open_ = true;
}

void GridCollector::Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
                         std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) {
  if (!open_) return;
  // Blank runs carry no cell; trailing blanks would only widen the extent.
  auto last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return;
  const std::string_view clipped = text.substr(0, last + 1);
  const auto& m = MetricsFor(font);
  const double em = EmOf(font, m);
  const double width = m.TextWidth(clipped) * em / 1000.0;
  double left = x;
  if (align == wmf::TextAlign::Right) left -= width;
  if (align == wmf::TextAlign::Centre) left -= width / 2;
  GridRun run;
  run.x0 = static_cast<std::int32_t>(std::lround(left));
  run.x1 = static_cast<std::int32_t>(std::lround(left + width));
  if (clip) {
    run.x0 = std::max(run.x0, clip->left);
    run.x1 = std::min(run.x1, clip->right);
    if (run.x1 < run.x0) run.x1 = run.x0;
  }
  run.top = y;
  run.bottom = y + static_cast<std::int32_t>(std::lround(em * (m.ascent + m.descent) / 1000.0));
  const auto first = clipped.find_first_not_of(' ');
  run.text = std::string(clipped.substr(first));
  run.bold = font.weight >= 600;
  run.italic = font.italic;
  run.underline = font.underline;
  run.align = align;
  run.colour = colour;
  run.em = em;
  std::string face(font.face);
  for (auto& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  run.symbol = face.find("wingdings") != std::string::npos || face.find("symbol") != std::string::npos;
  page_.runs.push_back(std::move(run));
}

void GridCollector::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const wmf::Pen& pen) {
  if (!open_ || pen.style == 5) return;
  page_.lines.push_back({x1, y1, x2, y2});
}

void GridCollector::Rectangle(const wmf::Rect& r, const wmf::Pen& pen, const wmf::Brush& brush) {
  if (!open_) return;
  const wmf::Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
  if (brush.style != 1) page_.fills.push_back({n, brush.colour});
  if (pen.style != 5) page_.boxes.push_back(n);
}

void GridCollector::Image(const wmf::Rect& dest, std::span<const std::uint8_t> dib) {
  if (!open_) return;
  page_.images.push_back({dest, std::vector<std::uint8_t>(dib.begin(), dib.end())});
}

void GridCollector::EndPage() {
  if (!open_) return;
  open_ = false;
  on_page_(page_);
}

std::vector<GridRow> BuildRows(const GridPage& page) {
  std::vector<const GridRun*> runs;
  runs.reserve(page.runs.size());
  for (const auto& r : page.runs) runs.push_back(&r);
  std::stable_sort(runs.begin(), runs.end(), [](const GridRun* a, const GridRun* b) { return a->top < b->top; });
  std::vector<GridRow> rows;
  for (const GridRun* r : runs) {
    const std::int32_t height = std::max(1, r->bottom - r->top);
    if (!rows.empty()) {
      GridRow& row = rows.back();
      const std::int32_t row_height = std::max(1, row.bottom - row.top);
      if (r->top - row.top <= std::min(height, row_height) / 3) {
        row.runs.push_back(r);
        row.bottom = std::max(row.bottom, r->bottom);
        continue;
      }
    }
    rows.push_back({r->top, r->bottom, {r}});
  }
  for (auto& row : rows)
    std::stable_sort(row.runs.begin(), row.runs.end(),
                     [](const GridRun* a, const GridRun* b) { return a->x0 < b->x0; });
  return rows;
}

void ColumnModel::Merge(std::int32_t x0, std::int32_t x1) {
  // Touching extents stay apart: adjacent cells often abut exactly.
  auto it = std::lower_bound(bands_.begin(), bands_.end(), x0,
                             [](const auto& band, std::int32_t v) { return band.second <= v; });
  auto end = it;
  while (end != bands_.end() && end->first < x1) {
    x0 = std::min(x0, end->first);
    x1 = std::max(x1, end->second);
    ++end;
  }
  it = bands_.erase(it, end);
  bands_.insert(it, {x0, std::max(x1, x0 + 1)});
}

void ColumnModel::AddRows(const std::vector<GridRow>& rows) {
  for (const auto& row : rows) {
    if (row.runs.size() < 2) continue;
    for (const GridRun* r : row.runs) Merge(r->x0, r->x1);
  }
  // A document of single-run rows still needs one column per start.
  if (bands_.empty()) {
    for (const auto& row : rows)
      for (const GridRun* r : row.runs) Merge(r->x0, r->x0 + 1);
  }
}

int ColumnModel::ColumnOf(const GridRun& run) const {
  if (bands_.empty()) return 0;
  // The band that holds the run's start; else the last band starting before it.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), run.x0,
                             [](std::int32_t v, const auto& band) { return v < band.first; });
  if (it == bands_.begin()) return 0;
  return static_cast<int>(std::distance(bands_.begin(), it)) - 1;
}

HeaderFooterModel::RowKey HeaderFooterModel::KeyOf(const GridRow& row, bool with_text) {
  RowKey key;
  key.top = row.top;
  for (const GridRun* r : row.runs) {
    std::string text = r->text;
    // A footer's texts may differ only in their numbers ("Page 2 of 5").
    if (!with_text)
      for (auto& c : text)
        if (c >= '0' && c <= '9') c = '#';
    key.runs.emplace_back(r->x0, std::move(text));
  }
  return key;
}

void HeaderFooterModel::AddRows(const std::vector<GridRow>& rows) {
  auto same = [](const RowKey& a, const RowKey& b) { return a.top == b.top && a.runs == b.runs; };
  // A footer stands apart from the body: only the rows below the last gap
  // taller than a line can be footer rows. Detail rows sit at the same
  // places on every full page and must not be taken for one.
  const int n = static_cast<int>(rows.size());
  int block = n > 0 ? 1 : 0;
  while (block < n) {
    const GridRow& below = rows[n - block];
    const GridRow& above = rows[n - block - 1];
    if (below.top - above.bottom > std::max(1, below.bottom - below.top)) break;
    ++block;
  }
  if (block == n) block = 0;  // no gap at all: no footer
  ++pages_;
  if (pages_ == 1) {
    for (const auto& row : rows) first_head_.push_back(KeyOf(row, true));
    for (int i = 0; i < block; ++i) first_foot_.push_back(KeyOf(rows[n - 1 - i], false));
    header_ = n;
    footer_ = block;
    return;
  }
  int h = 0;
  while (h < header_ && h < n && same(first_head_[h], KeyOf(rows[h], true))) ++h;
  header_ = h;
  int f = 0;
  while (f < footer_ && f < block && same(first_foot_[f], KeyOf(rows[n - 1 - f], false))) ++f;
  footer_ = f;
  // Only the prefixes still in play are kept.
  first_head_.resize(header_);
  first_foot_.resize(footer_);
}

void ForEachGridPage(const PageSource& pages,
                     const std::function<void(std::size_t, const GridPage&, const std::vector<GridRow>&)>& fn) {
  std::size_t index = 0;
  GridCollector collector([&](const GridPage& page) {
    const auto rows = BuildRows(page);
    fn(index, page, rows);
  });
  for (; index < pages.PageCount(); ++index) pages.PlayPage(index, collector);
}

GridLayout AnalyseLayout(const PageSource& pages) {
  GridLayout layout;
  ForEachGridPage(pages, [&](std::size_t, const GridPage&, const std::vector<GridRow>& rows) {
    layout.columns.AddRows(rows);
    layout.header_footer.AddRows(rows);
  });
  return layout;
}

}  // namespace tv::gen
