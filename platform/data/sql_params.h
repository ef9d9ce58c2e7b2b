#pragma once
// The parameter marks of a statement's text, as both drivers read them: the
// embedded database's ?N, and the server's $N its driver writes them as
// (pg/statement.h: ServerParams), or a statement's values written in for
// people to read (File::SqlShown).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tv::data {

// `sql` copied onto `out`, each parameter mark outside quoted texts and
// names ('...', "...") given to `put` with its number, which writes what
// stands for it there. A mark is `mark` followed by digits (?3, $3; its
// number at most 1 << 20), or a bare ?, numbered one after the last bare one
// (a bare $ is no mark). A comment is not told apart: a mark inside one is a
// mark. False where `put` is, the rest not copied.
template <typename Put>
bool EachSqlParam(std::string_view sql, char mark, std::string& out, Put put) {
  int bare = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
      out.push_back(c);
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    const bool numbered = i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9';
    if (c != mark || (!numbered && mark != '?')) {
      out.push_back(c);
      continue;
    }
    if (!numbered) {
      if (!put(++bare)) return false;
      continue;
    }
    int n = 0;
    std::size_t j = i + 1;
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') n = std::min(n * 10 + (sql[j++] - '0'), 1 << 20);
    if (!put(n)) return false;
    i = j - 1;
  }
  return true;
}

}  // namespace tv::data
