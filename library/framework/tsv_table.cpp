/*
 * Cuts tab-separated text into numbered lines and cells in one pass, copying each cell into its
 * own string, so the result outlives the text it was read from.
 */
#include "library/framework/tsv_table.h"

namespace tv::lib {

std::vector<TsvLine> ReadTsv(std::string_view text, TsvOptions options) {
  std::vector<TsvLine> lines;
  std::size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || (options.comments && line.front() == '#')) continue;
    TsvLine& row = lines.emplace_back();
    row.number = number;
    // Empty cells keep their place: "a\t\tb" gives three cells and "a\t" gives two, the last one
    // empty.
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      row.cells.emplace_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
  }
  return lines;
}

}  // namespace tv::lib
