#include "platform/data/collation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fstring.h"
#include "platform/expr/text.h"

namespace tv::data {
namespace {

// A connection with the record collations, comparing two column texts.
class Collations {
 public:
  Collations() {
    sqlite3_open(":memory:", &db_);
    RegisterRecordCollations(db_);
  }
  ~Collations() { sqlite3_close(db_); }
  Collations(const Collations&) = delete;
  Collations& operator=(const Collations&) = delete;

  // -1, 0 or 1 as `collation` orders `a` against `b`.
  int Compare(std::string_view a, std::string_view b, const std::string& collation) {
    const std::string sql = "SELECT CASE WHEN ?1 < ?2 COLLATE " + collation +
                            " THEN -1 WHEN ?1 = ?2 COLLATE " + collation + " THEN 0 ELSE 1 END";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    int out = 99;
    if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// What an order term UPPER(field) gives on the records: the Windows-1252
// bytes, upper-cased, trailing blanks ignored, compared byte by byte.
int RecordUpperOrder(std::string_view a, std::string_view b) {
  auto record = [](std::string_view utf8) {
    std::string bytes(utf8.size(), '\0');
    bytes.resize(Cp1252Into(utf8, bytes.data(), bytes.size()));
    return expr::UpperText(Clip(bytes));
  };
  const std::string x = record(a), y = record(b);
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Suppliers' and items' codes as a sort meets them: letters of either case,
// digits, blanks, letters of the upper half written in UTF-8 before, inside
// and after the point where two codes part.
TEST(RecordCollations, UpperCaseOrderIsTheRecordBytesUpperCased) {
  const std::vector<std::string> texts = {
      "",      "   ",       "a",           "A",           "b",        "BS01",     "bs01",         "BS01   ",
      "BS02",  "BS1",       "BS10",        "bs0",         "ab",       "aB ",      "a b",          "a_b",
      "a[b",   "A{",        "z",           "Z",           "~",        "\xC3\xA9", "\xC3\x89",     "E",
      "e",     "F",         "caf\xC3\xA9", "CAF\xC3\x89", "cafe",     "cafF",     "\xC3\xBF",     "\xC5\xB8",
      "Y",     "\xC5\xA1x", "\xC5\xA0x",   "Sx",          "\xC3\xB7", "\xC3\x97", "\xE2\x82\xAC", "\xFF",
      "a\xFF", "a\xC3",     "A\xC3\xA9 ",  "a\xC3\xA9",   "\x7F",     "1",        "10",           "9",
  };
  Collations db;
  for (const auto& a : texts)
    for (const auto& b : texts) {
      SCOPED_TRACE("'" + a + "' against '" + b + "'");
      EXPECT_EQ(db.Compare(a, b, kRecordUpperCollation), RecordUpperOrder(a, b));
    }
}

// Stored dates order as their days: texts that are plain days of the
// calendar order as texts, others by the day number they read as.
TEST(RecordCollations, DatesOrderAsTheirDays) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const std::vector<Case> cases = {
      {"2025-04-01", "2025-04-02", -1}, {"2025-04-02", "2025-04-01", 1},
      {"2025-04-01", "2025-04-01", 0},  {"2025-04-28", "2025-05-01", -1},
      {"2025-02-29", "2025-03-01", -1}, {"2025-04-30", "2025-05-01", -1},
      {"", "2025-04-01", -1},           {"2025-04-01", "", 1},
      {"1801-01-01", "2025-01-01", -1}, {"2025-4-01", "2025-04-01", -1},
      {"2025-04-0x", "2025-04-01", -1}, {"2025/04/01", "2025-04-01", -1},
      {"9999-12-28", "2025-01-01", 1},  {"2025-12-28", "2025-12-31", -1},
      {"2025-13-01", "2025-12-01", -1},
  };
  Collations db;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    EXPECT_EQ(db.Compare(c.a, c.b, kRecordDateCollation), c.order);
  }
}

}  // namespace
}  // namespace tv::data
