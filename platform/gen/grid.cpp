#include "platform/gen/grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/gen/font_metrics.h"
#include "platform/wmf/fonts.h"

namespace tv::gen {

void GridCollector::BeginPage(const wmf::PageInfo& page) {
  page_ = GridPage{};
  page_.info = page;
  open_ = true;
  literal_ = false;
}

void GridCollector::Text(std::int32_t x, std::int32_t y, std::string_view text, const wmf::Font& font,
                         std::uint32_t colour, wmf::TextAlign align, const wmf::Rect* clip) {
  if (!open_) return;
  // A barcode's text follows its bars: the grid outputs show the text a
  // reader can read ("*5001*"), not the bars as filled cells.
  if (wmf::IsCode39Face(font.face))
    while (!page_.fills.empty() && page_.fills.back().rect.top == y && page_.fills.back().rect.left >= x)
      page_.fills.pop_back();
  // A record may hold line breaks, escapes and other control characters:
  // they would break a line of the text output or an HTML or spreadsheet
  // file, so each prints as a blank, as it takes a place on the page.
  std::string clean(text);
  for (auto& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  // Blank runs carry no cell; the blanks that pad a picture to its width
  // take a place on the page but are not part of the cell.
  const auto first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const auto last = clean.find_last_not_of(' ');
  const auto& m = MetricsFor(font);
  const double em = EmOf(font, m);
  const double lead = m.TextWidth(std::string_view(clean).substr(0, first)) * em / 1000.0;
  const double inner = m.TextWidth(std::string_view(clean).substr(first, last + 1 - first)) * em / 1000.0;
  const double width = m.TextWidth(clean) * em / 1000.0;
  double left = x;
  if (align == wmf::TextAlign::Right) left -= width;
  if (align == wmf::TextAlign::Centre) left -= width / 2;
  GridRun run;
  run.anchor = x;
  run.x0 = static_cast<std::int32_t>(std::lround(left + lead));
  run.x1 = static_cast<std::int32_t>(std::lround(left + lead + inner));
  if (clip) {
    run.x0 = std::clamp(run.x0, clip->left, std::max(clip->left, clip->right));
    run.x1 = std::clamp(run.x1, run.x0, std::max(run.x0, clip->right));
  }
  run.top = y;
  run.bottom = y + static_cast<std::int32_t>(std::lround(em * (m.ascent + m.descent) / 1000.0));
  run.text = clean.substr(first, last + 1 - first);
  run.bold = font.weight >= 600;
  run.italic = font.italic;
  run.underline = font.underline;
  run.align = align;
  run.colour = colour;
  run.em = em;
  std::string face(font.face);
  for (auto& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  run.symbol = face.find("wingdings") != std::string::npos || face.find("symbol") != std::string::npos;
  run.literal = literal_;
  page_.runs.push_back(std::move(run));
}

void GridCollector::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         const wmf::Pen& pen) {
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
  std::stable_sort(runs.begin(), runs.end(),
                   [](const GridRun* a, const GridRun* b) { return a->top < b->top; });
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

CheckBoxes FindCheckBoxes(const GridPage& page) {
  const double upi = page.info.units_per_inch ? page.info.units_per_inch : 1440;
  CheckBoxes found;
  found.box_taken.assign(page.boxes.size(), false);
  found.line_taken.assign(page.lines.size(), false);
  for (std::size_t i = 0; i < page.boxes.size(); ++i) {
    const wmf::Rect& b = page.boxes[i];
    const std::int32_t side = b.right - b.left;
    if (side <= 0 || side != b.bottom - b.top || side > upi / 5) continue;
    // A filled square is a shape of the design, not a check box.
    if (std::any_of(page.fills.begin(), page.fills.end(), [&](const GridFill& f) {
          return f.rect.left >= b.left && f.rect.right <= b.right && f.rect.top >= b.top &&
                 f.rect.bottom <= b.bottom;
        }))
      continue;
    auto diagonal = [&](std::int32_t y1, std::int32_t y2) {
      for (std::size_t k = 0; k < page.lines.size(); ++k) {
        const GridLine& l = page.lines[k];
        if ((l.x1 == b.left && l.y1 == y1 && l.x2 == b.right && l.y2 == y2) ||
            (l.x2 == b.left && l.y2 == y1 && l.x1 == b.right && l.y1 == y2))
          return static_cast<int>(k);
      }
      return -1;
    };
    const int down = diagonal(b.top, b.bottom), up = diagonal(b.bottom, b.top);
    const bool ticked = down >= 0 && up >= 0;
    if (ticked)
      found.line_taken[static_cast<std::size_t>(down)] = found.line_taken[static_cast<std::size_t>(up)] =
          true;
    found.box_taken[i] = true;
    GridRun mark;
    mark.x0 = mark.anchor = b.left;
    mark.x1 = b.right;
    mark.top = b.top;
    mark.bottom = b.bottom;
    mark.text = ticked ? "\xFE" : "\xA8";  // the symbol faces' ticked and empty box
    mark.symbol = true;
    found.marks.push_back(std::move(mark));
  }
  return found;
}

bool Ticked(const GridRun& mark) { return mark.text == "\xFE"; }

namespace {

// The page with each check box drawn on it as a text run of its state, its
// box and cross left out.
GridPage WithCheckBoxTexts(const GridPage& page, const CheckBoxTexts& texts) {
  CheckBoxes checks = FindCheckBoxes(page);
  if (checks.marks.empty()) return page;
  GridPage out = page;
  out.boxes.clear();
  for (std::size_t i = 0; i < page.boxes.size(); ++i)
    if (!checks.box_taken[i]) out.boxes.push_back(page.boxes[i]);
  out.lines.clear();
  for (std::size_t i = 0; i < page.lines.size(); ++i)
    if (!checks.line_taken[i]) out.lines.push_back(page.lines[i]);
  for (GridRun& mark : checks.marks) {
    mark.text = std::string(Ticked(mark) ? texts.ticked : texts.not_ticked);
    mark.symbol = false;
    // Its font's size, as the box was drawn: seven tenths of the font's line
    // high, a line some 1.15 of the size in the report faces.
    mark.em = (mark.bottom - mark.top) / 0.7 / 1.15;
    out.runs.push_back(std::move(mark));
  }
  return out;
}

}  // namespace

ColumnModel::Key ColumnModel::KeyOf(const GridRun& run) {
  const int order = run.align == wmf::TextAlign::Right ? 0 : run.align == wmf::TextAlign::Centre ? 1 : 2;
  return {run.anchor, order};
}

void ColumnModel::AddRows(const std::vector<GridRow>& rows) {
  for (const auto& row : rows) {
    const int id = rows_seen_++;
    auto& keys = row_keys_.emplace_back();
    for (const GridRun* r : row.runs) {
      const Key key = KeyOf(*r);
      keys.push_back(key);
      auto it = std::lower_bound(columns_.begin(), columns_.end(), key);
      const auto at = it - columns_.begin();
      const std::pair<std::int32_t, std::int32_t> extent{r->x0, std::max(r->x1, r->x0 + 1)};
      if (it == columns_.end() || *it != key) {
        columns_.insert(it, key);
        places_.insert(places_.begin() + at, extent);
        rows_of_.insert(rows_of_.begin() + at, std::vector<int>{id});
        em_.insert(em_.begin() + at, r->em);
      } else {
        const auto i = static_cast<std::size_t>(at);
        places_[i].first = std::min(places_[i].first, extent.first);
        places_[i].second = std::max(places_[i].second, extent.second);
        if (rows_of_[i].back() != id) rows_of_[i].push_back(id);
        em_[i] = std::max(em_[i], r->em);
      }
    }
  }
}

void ColumnModel::Settle() {
  // Groups of places, each with its extent, its rows (sorted), its texts and
  // its largest font.
  const std::size_t n = columns_.size();
  std::vector<int> group(n);
  std::vector<std::pair<std::int32_t, std::int32_t>> extent = places_;
  std::vector<std::vector<int>> rows = rows_of_;
  std::vector<double> em = em_;
  std::vector<std::size_t> first(n);  // each group's leftmost place: its column's order
  for (std::size_t i = 0; i < n; ++i) group[i] = static_cast<int>(i), first[i] = i;
  // Each row's places, left to right.
  std::vector<std::vector<std::size_t>> row_places(row_keys_.size());
  for (std::size_t r = 0; r < row_keys_.size(); ++r)
    for (const Key& key : row_keys_[r])
      row_places[r].push_back(static_cast<std::size_t>(
          std::lower_bound(columns_.begin(), columns_.end(), key) - columns_.begin()));
  // Whether a's and b's columns made one keep every row's texts in their
  // order on the page: only the rows of a, and of b when a stands left of
  // b's column, may change.
  auto keeps_order = [&](std::size_t a, std::size_t b) {
    const std::size_t merged = std::min(first[a], first[b]);
    auto column = [&](std::size_t p) {
      const auto g = static_cast<std::size_t>(group[p]);
      return g == a || g == b ? merged : first[g];
    };
    auto row_in_order = [&](int r) {
      std::size_t last = 0;
      for (const std::size_t p : row_places[static_cast<std::size_t>(r)]) {
        const std::size_t c = column(p);
        if (c < last) return false;
        last = c;
      }
      return true;
    };
    if (!std::all_of(rows[a].begin(), rows[a].end(), row_in_order)) return false;
    return first[a] > first[b] || std::all_of(rows[b].begin(), rows[b].end(), row_in_order);
  };
  auto share_a_row = [](const std::vector<int>& a, const std::vector<int>& b) {
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
      if (a[i] == b[j]) return true;
      a[i] < b[j] ? ++i : ++j;
    }
    return false;
  };
  auto overlap_of = [&](std::size_t a, std::size_t b) {
    return std::int64_t{std::min(extent[a].second, extent[b].second)} -
           std::max(extent[a].first, extent[b].first);
  };
  // The column place a joins: one of more rows it overlaps, with which it
  // shares no row and whose font is not far larger (a title's); the one it
  // overlaps most, then the one of more rows. A heading row's place left
  // over (`fallback`) joins by any overlap; otherwise the overlap is a third
  // of the narrower at least, and a text more than half as wide again as the
  // column (a title) heads none.
  auto best_for = [&](std::size_t a, bool fallback) {
    std::vector<std::tuple<std::int64_t, std::size_t, std::size_t>> candidates;  // overlap, rows, place
    std::size_t narrow_rows = 0;  // the most rows of a column too narrow for a to head
    for (std::size_t b = 0; b < n; ++b) {
      if (b == a || group[b] != static_cast<int>(b) || rows[b].size() <= rows[a].size()) continue;
      const std::int64_t overlap = overlap_of(a, b);
      if (overlap <= 0 || 4 * em[b] > 5 * em[a] || share_a_row(rows[a], rows[b])) continue;
      const std::int64_t wide = extent[a].second - extent[a].first,
                         column = extent[b].second - extent[b].first;
      if (!fallback && 3 * overlap >= std::min(wide, column) && 2 * wide > 3 * column) {
        narrow_rows = std::max(narrow_rows, rows[b].size());
        continue;
      }
      if (!fallback && 3 * overlap < std::min(wide, column)) continue;
      candidates.emplace_back(overlap, rows[b].size(), b);
    }
    // By overlap; a heading row's place left over by the rows of its values.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& x, const auto& y) {
      const auto key = [&](const auto& c) {
        return fallback ? std::pair{std::int64_t(std::get<1>(c)), std::get<0>(c)}
                        : std::pair{std::get<0>(c), std::int64_t(std::get<1>(c))};
      };
      return key(x) > key(y);
    });
    for (const auto& [overlap, count, b] : candidates) {
      // Over values of more rows than the column it would join (a heading
      // over short codes and a total's label below both): left to the
      // heading rows' turn.
      if (count < narrow_rows) return -1;
      if (keeps_order(a, b)) return static_cast<int>(b);
    }
    return -1;
  };
  auto join = [&](std::size_t a, std::size_t b) {
    for (auto& g : group)
      if (g == static_cast<int>(a)) g = static_cast<int>(b);
    extent[b] = {std::min(extent[a].first, extent[b].first), std::max(extent[a].second, extent[b].second)};
    std::vector<int> both;
    std::merge(rows[a].begin(), rows[a].end(), rows[b].begin(), rows[b].end(), std::back_inserter(both));
    rows[b] = std::move(both);
    rows[a].clear();
    em[b] = std::max(em[a], em[b]);
    first[b] = std::min(first[a], first[b]);
  };
  // The places of the fewest rows (headings, totals) join first.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows_of_[a].size() < rows_of_[b].size(); });
  for (const std::size_t a : order) {
    if (group[a] != static_cast<int>(a)) continue;  // joined another already
    const int b = best_for(a, false);
    if (b >= 0) join(a, static_cast<std::size_t>(b));
  }
  // Rows of headings: those most of whose texts now stand in a column that
  // goes on below them.
  std::map<int, std::pair<int, int>> heads_of_row;  // row -> (texts heading a column, texts)
  for (std::size_t i = 0; i < n; ++i) {
    const auto& column_rows = rows[static_cast<std::size_t>(group[i])];
    for (const int r : rows_of_[i]) {
      auto& [heads, all] = heads_of_row[r];
      ++all;
      if (column_rows.back() > r) ++heads;
    }
  }
  auto heading_row = [&](int r) {
    const auto& [heads, all] = heads_of_row[r];
    return 2 * heads > all;
  };
  for (const std::size_t a : order) {
    // A place that joined no column and that none joined, all of whose rows
    // are rows of headings.
    if (group[a] != static_cast<int>(a) || rows[a].size() != rows_of_[a].size() ||
        !std::all_of(rows[a].begin(), rows[a].end(), heading_row))
      continue;
    const int b = best_for(a, true);
    if (b >= 0 && rows[static_cast<std::size_t>(b)].back() > rows[a].back())
      join(a, static_cast<std::size_t>(b));
  }
  // Columns numbered left to right by their first place.
  column_of_.assign(n, -1);
  bands_.clear();
  std::vector<int> number(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const auto g = static_cast<std::size_t>(group[i]);
    if (number[g] < 0) {
      number[g] = static_cast<int>(bands_.size());
      bands_.push_back(extent[g]);
    }
    column_of_[i] = number[g];
  }
}

int ColumnModel::ColumnOf(const GridRun& run) const {
  if (columns_.empty()) return 0;
  const Key key = KeyOf(run);
  auto it = std::lower_bound(columns_.begin(), columns_.end(), key);
  auto column = [&](auto at) {
    const auto i = static_cast<std::size_t>(at - columns_.begin());
    return i < column_of_.size() ? column_of_[i] : static_cast<int>(i);
  };
  if (it != columns_.end() && *it == key) return column(it);
  if (it == columns_.end()) return column(std::prev(it));
  if (it == columns_.begin()) return column(it);
  const auto before = std::prev(it);
  const bool nearer_before =
      std::int64_t{key.anchor} - before->anchor <= std::int64_t{it->anchor} - key.anchor;
  return column(nearer_before ? before : it);
}

HeaderFooterModel::RowKey HeaderFooterModel::KeyOf(const GridRow& row) {
  RowKey key;
  key.top = row.top;
  for (const GridRun* r : row.runs) key.runs.emplace_back(r->anchor, r->text);
  return key;
}

namespace {

// A text with the page's own number written #, where a page number is
// printed: a text that is the number alone, or the number after "Page". The
// header's "Page: 3" is then the same on every page, while a date or a code
// that happens to hold the number ("14/03/2026", "Q3" on page 3) is compared
// as it is.
std::string WithoutPageNumber(const std::string& text, int page) {
  const std::string number = std::to_string(page);
  if (text == number) return "#";
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at = lower.find("page"); at != std::string::npos; at = lower.find("page", at + 1)) {
    std::size_t i = at + 4;
    while (i < text.size() && (text[i] == ' ' || text[i] == ':')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (text.compare(i, end - i, number) == 0 && end - i == number.size())
      return text.substr(0, i) + "#" + WithoutPageNumber(text.substr(end), page);
  }
  return text;
}

}  // namespace

bool HeaderFooterModel::Repeats(const RowKey& first, const RowKey& row, int page) {
  if (first.top != row.top || first.runs.size() != row.runs.size()) return false;
  for (std::size_t i = 0; i < first.runs.size(); ++i) {
    const auto& [anchor, text] = first.runs[i];
    if (anchor != row.runs[i].first) return false;
    if (text != row.runs[i].second &&
        WithoutPageNumber(text, 1) != WithoutPageNumber(row.runs[i].second, page))
      return false;
  }
  return true;
}

void HeaderFooterModel::AddRows(const std::vector<GridRow>& rows) {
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
    for (const auto& row : rows) first_head_.push_back(KeyOf(row));
    for (int i = 0; i < block; ++i) first_foot_.push_back(KeyOf(rows[n - 1 - i]));
    header_ = n;
    footer_ = block;
    return;
  }
  int h = 0;
  while (h < header_ && h < n && Repeats(first_head_[h], KeyOf(rows[h]), pages_)) ++h;
  header_ = h;
  int f = 0;
  while (f < footer_ && f < block && Repeats(first_foot_[f], KeyOf(rows[n - 1 - f]), pages_)) ++f;
  footer_ = f;
  // Only the prefixes still in play are kept.
  first_head_.resize(header_);
  first_foot_.resize(footer_);
}

void ForEachGridPage(const PageSource& pages, const CheckBoxTexts* checks, const GridPageFn& fn) {
  std::size_t index = 0;
  GridCollector collector([&](const GridPage& played) {
    const GridPage page = checks ? WithCheckBoxTexts(played, *checks) : GridPage{};
    const GridPage& read = checks ? page : played;
    const auto rows = BuildRows(read);
    fn(index, read, rows);
  });
  for (; index < pages.PageCount(); ++index) pages.PlayPage(index, collector);
}

GridLayout AnalyseLayout(const PageSource& pages, const CheckBoxTexts* checks) {
  GridLayout layout;
  ForEachGridPage(pages, checks, [&](std::size_t, const GridPage&, const std::vector<GridRow>& rows) {
    layout.columns.AddRows(rows);
    layout.header_footer.AddRows(rows);
  });
  layout.columns.Settle();
  return layout;
}

}  // namespace tv::gen
