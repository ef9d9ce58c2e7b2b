#pragma once
// The library's tables kept as tab-separated text (the paper sizes, the merge
// columns, the wizards' tables): one reader, so that every table splits its
// lines and counts them alike.
#include <string>
#include <string_view>
#include <vector>

namespace tv::lib {

// A line of a table: its number in the text (the first line is 1, blank and
// comment lines counted) and its cells, split at every tab.
struct TsvLine {
  int number = 0;
  std::vector<std::string> cells;
};

struct TsvOptions {
  // Lines that begin with '#' are comments, passed over.
  bool comments = true;
};

// The table's lines in order. A carriage return ending a line is dropped;
// blank lines are passed over.
std::vector<TsvLine> ReadTsv(std::string_view text, TsvOptions options = {});

}  // namespace tv::lib
