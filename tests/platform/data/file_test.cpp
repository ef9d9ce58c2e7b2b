#include "platform/data/file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"

namespace tv::data {
namespace {

using testing::PartSchema;
using testing::TempDb;

struct Part {
  std::array<std::byte, 102> buf{};
  File file;
  explicit Part(std::shared_ptr<const Schema> s) : file(std::move(s), buf) {}
  void Set(std::string_view label, const Value& v, int element = 0) {
    auto r = file.Field(label, element);
    ASSERT_TRUE(r.valid()) << label;
    r.Set(v);
  }
  Value Get(std::string_view label, int element = 0) const { return file.Field(label, element).Get(); }
  // The code as the buffer holds it: blank where a narrowed read left it out.
  std::string Code() const { return std::string(Clip(file.Field("Code").GetAsItStands().ToString())); }
  static std::string_view Clip(std::string_view s) {
    auto n = s.find_last_not_of(' ');
    return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
  }
  void Add(int id, std::string_view code, int grp = 0, const char* price = "0") {
    file.Clear();
    Set("Id", id);
    Set("Code", code);
    Set("Grp", grp);
    Set("Price", Decimal::Parse(price));
    ASSERT_TRUE(file.Insert().ok()) << file.LastStatus().message;
  }
};

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schema_ = PartSchema();
    ASSERT_TRUE(schema_);
    db_ = tmp_.Open();
    ASSERT_TRUE(db_);
    part_ = std::make_unique<Part>(schema_);
    ASSERT_TRUE(part_->file.Open(db_).ok());
  }
  std::vector<std::string> WalkCodes(const char* key, bool backward = false) {
    std::vector<std::string> out;
    auto& f = part_->file;
    EXPECT_TRUE(f.Set(f.FindKey(key)).ok());
    while ((backward ? f.Previous() : f.Next()).ok()) out.push_back(part_->Code());
    EXPECT_EQ(f.LastStatus().code, Err::NotAvailable);
    return out;
  }
  std::vector<int> ScanIds(const ScanSpec& spec) {
    std::vector<int> out;
    auto scan = part_->file.OpenScan(spec);
    while (scan.Next()) out.push_back(static_cast<int>(part_->Get("Id").ToLong()));
    EXPECT_TRUE(scan.status().ok()) << scan.status().message;
    return out;
  }
  // The table made again as a tool might make it: the same columns and
  // indexes, without NOT NULL and defaults.
  void p_recreate_loose() {
    part_->file.Close();
    std::string sql = CreateTableSql(*schema_);
    for (std::string cut : {" NOT NULL DEFAULT 0", " NOT NULL DEFAULT ''"})
      for (auto at = sql.find(cut); at != std::string::npos; at = sql.find(cut)) sql.erase(at, cut.size());
    ASSERT_TRUE(db_->Exec("DROP TABLE \"PART\"").ok());
    ASSERT_TRUE(db_->Exec(sql).ok()) << sql;
    for (std::size_t k = 0; k < schema_->keys.size(); ++k)
      ASSERT_TRUE(db_->Exec(CreateIndexSql(*schema_, static_cast<int>(k))).ok());
    ASSERT_TRUE(part_->file.Open(db_).ok());
  }
  TempDb tmp_;
  std::shared_ptr<const Schema> schema_;
  std::shared_ptr<Database> db_;
  std::unique_ptr<Part> part_;
};

TEST_F(FileTest, EveryKindRoundTripsByteForByte) {
  auto& p = *part_;
  p.file.Clear();
  p.Set("Id", 7);
  p.Set("Code", "Caf\xE9 \x80");  // Windows-1252 e-acute and euro sign
  p.Set("Name", "Ren\xE9");
  p.Set("Price", Decimal::Parse("-1234.56"));
  p.Set("Big", Decimal::Parse("123456789012345678901.2345"));
  p.Set("When", DateFromYmd(2026, 12, 13));
  p.Set("At", 5030926);  // 13:58:29.25
  p.Set("Qty", -300);
  p.Set("Flag", 255);
  p.Set("Ratio", 0.125);
  p.Set("Tags", 10, 0);
  p.Set("Tags", -20, 2);
  p.Set("Grp", 65535);
  p.Set("Count", std::int64_t{4000000000});
  p.Set("Weight", 2.5);
  // Bytes that no field exposes: the nameless range and the gap.
  for (int i = 72; i < 80; ++i) p.buf[i] = static_cast<std::byte>(0xA0 + i);
  ASSERT_TRUE(p.file.Insert().ok()) << p.file.LastStatus().message;
  auto written = p.buf;

  Part q(schema_);
  ASSERT_TRUE(q.file.Open(db_).ok());
  q.file.Clear();
  std::vector<Value> key{Value(7)};
  ASSERT_TRUE(q.file.Fetch(0, key).ok()) << q.file.LastStatus().message;
  EXPECT_EQ(std::memcmp(q.buf.data(), written.data(), written.size()), 0);
  EXPECT_EQ(q.Get("Big").ToDecimal(), Decimal::Parse("123456789012345678901.2345"));
}

TEST_F(FileTest, ColumnsAreReadableBySql) {
  auto& p = *part_;
  p.file.Clear();
  p.Set("Id", 1);
  p.Set("Code", "AB   ");
  p.Set("Price", Decimal::Parse("12.50"));
  p.Set("When", DateFromYmd(2026, 1, 2));
  ASSERT_TRUE(p.file.Insert().ok());
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db_->handle(), "SELECT Code, Price, \"When\", \"At\" FROM PART", -1, &st, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "AB");  // clipped
  EXPECT_EQ(sqlite3_column_int64(st, 1), 1250);                                   // exact, scaled
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), "2026-01-02");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), "");
  sqlite3_finalize(st);
}

TEST_F(FileTest, KeyOrderHonoursCaseDirectionAndDuplicates) {
  auto& p = *part_;
  p.Add(1, "b", 1, "5");
  p.Add(2, "A", 2, "1");
  p.Add(3, "a", 1, "9");
  p.Add(4, "B", 2, "7");
  p.Add(5, "a", 1, "-2");  // duplicate of 3: rows that tie keep their insertion order
  EXPECT_EQ(WalkCodes("CodeKey"), (std::vector<std::string>{"A", "a", "a", "b", "B"}));
  EXPECT_EQ(WalkCodes("CaseKey"), (std::vector<std::string>{"A", "B", "a", "a", "b"}));
  EXPECT_EQ(WalkCodes("CodeKey", true), (std::vector<std::string>{"B", "b", "a", "a", "A"}));
  // Grp ascending, Price descending.
  std::vector<int> ids;
  ASSERT_TRUE(p.file.Set(p.file.FindKey("GrpPriceKey")).ok());
  while (p.file.Next().ok()) ids.push_back(static_cast<int>(p.Get("Id").ToLong()));
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 5, 4, 2}));
}

TEST_F(FileTest, WalksFromAPositionAndTurnsRound) {
  auto& p = *part_;
  for (int i = 1; i <= 6; ++i) p.Add(i, std::string(1, static_cast<char>('A' + i - 1)));  // A..F
  int key = p.file.FindKey("CodeKey");
  p.file.Clear();
  p.Set("Code", "c");  // nocase: positions at C
  ASSERT_TRUE(p.file.SetFrom(key).ok());
  ASSERT_TRUE(p.file.Next().ok());
  EXPECT_EQ(p.Code(), "C");
  ASSERT_TRUE(p.file.Next().ok());
  EXPECT_EQ(p.Code(), "D");
  // Changing the buffer does not move the walk.
  p.Set("Code", "A");
  ASSERT_TRUE(p.file.Previous().ok());
  EXPECT_EQ(p.Code(), "C");
  ASSERT_TRUE(p.file.Previous().ok());
  EXPECT_EQ(p.Code(), "B");
  ASSERT_TRUE(p.file.Next().ok());
  EXPECT_EQ(p.Code(), "C");
  // A position between two values, walked backward: the last row before it.
  p.Set("Code", "Cz");
  ASSERT_TRUE(p.file.SetFrom(key).ok());
  ASSERT_TRUE(p.file.Previous().ok());
  EXPECT_EQ(p.Code(), "C");
  // Past the end stays past the end.
  p.Set("Code", "ZZ");
  ASSERT_TRUE(p.file.SetFrom(key).ok());
  EXPECT_EQ(p.file.Next().code, Err::NotAvailable);
  EXPECT_EQ(p.file.Next().code, Err::NotAvailable);
  ASSERT_TRUE(p.file.Previous().ok());
  EXPECT_EQ(p.Code(), "F");
}

// A file keeps one statement per kind of walk and hands it to the next walk
// of that kind: a walk started again mid-way begins afresh from its own
// position and sees rows written since the last one.
TEST_F(FileTest, AWalkStartedAgainMidWayBeginsAfresh) {
  auto& p = *part_;
  for (int i = 1; i <= 6; ++i) p.Add(i, std::string(1, static_cast<char>('A' + i - 1)));  // A..F
  const int key = p.file.FindKey("CodeKey");
  auto from = [&](const char* code, int rows) {
    p.file.Clear();
    p.Set("Code", code);
    EXPECT_TRUE(p.file.SetFrom(key).ok());
    std::string seen;
    for (int n = 0; n < rows && p.file.Next().ok(); ++n) seen += p.Code();
    return seen;
  };
  EXPECT_EQ(from("A", 2), "AB");
  EXPECT_EQ(from("D", 9), "DEF");
  EXPECT_EQ(from("B", 1), "B");
  p.Add(7, "BB");
  EXPECT_EQ(from("B", 3), "BBBC");
  EXPECT_EQ(WalkCodes("CodeKey"), (std::vector<std::string>{"A", "B", "BB", "C", "D", "E", "F"}));
  EXPECT_EQ(WalkCodes("CodeKey", true), (std::vector<std::string>{"F", "E", "D", "C", "BB", "B", "A"}));
  // Closed and opened again, the file prepares its walks anew.
  p.file.Close();
  ASSERT_TRUE(p.file.Open(db_).ok());
  EXPECT_EQ(from("E", 9), "EF");
}

TEST_F(FileTest, ScansRangesOnLeadingComponents) {
  auto& p = *part_;
  p.Add(1, "A", 1, "5");
  p.Add(2, "B", 2, "1");
  p.Add(3, "C", 1, "9");
  p.Add(4, "D", 2, "7");
  p.Add(5, "E", 3, "2");
  const auto& grp = schema_->keys[schema_->FindKey("GrpPriceKey")];
  struct Case {
    std::vector<Value> low, high;
    bool reverse;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {{}, {}, false, {3, 1, 4, 2, 5}},
      {{2}, {2}, false, {4, 2}},
      {{1}, {2}, true, {2, 4, 1, 3}},
      {{2, Decimal::Parse("1.5")}, {2, Decimal::Parse("100")}, false, {4}},
      {{4}, {9}, false, {}},
      {{2}, {}, false, {4, 2, 5}},
  };
  for (const auto& c : cases) {
    ScanSpec spec = ScanSpec::ByKey(grp);
    spec.low = c.low;
    spec.high = c.high;
    spec.reverse = c.reverse;
    EXPECT_EQ(ScanIds(spec), c.ids);
  }
  // A text range compares as the component says: case-insensitively here.
  ScanSpec byCode = ScanSpec::ByKey(schema_->keys[schema_->FindKey("CodeKey")]);
  byCode.low = {Value("b")};
  byCode.high = {Value("c")};
  EXPECT_EQ(ScanIds(byCode), (std::vector<int>{2, 3}));
}

// A scan's statement is kept for the next scan of the same text: a scan
// opened while another of that text runs gets its own, a scan left mid-walk
// starts the next one from the first row, new ranges bind afresh, and a file
// closed and opened again (or gone) takes nothing back from an older scan.
TEST_F(FileTest, ScanStatementsAreReusedWithoutSharingAWalk) {
  auto& p = *part_;
  p.Add(1, "A", 1, "5");
  p.Add(2, "B", 2, "1");
  p.Add(3, "C", 1, "9");
  p.Add(4, "D", 2, "7");
  ScanSpec spec = ScanSpec::ByKey(schema_->keys[schema_->FindKey("GrpPriceKey")]);
  spec.low = spec.high = {Value(2)};
  auto ids = [&](Scan& scan) {
    std::vector<int> out;
    while (scan.Next()) out.push_back(static_cast<int>(p.Get("Id").ToLong()));
    return out;
  };
  for (int round = 0; round < 3; ++round) {
    auto outer = p.file.OpenScan(spec);
    ASSERT_TRUE(outer.Next());
    EXPECT_EQ(p.Get("Id").ToLong(), 4);
    {
      auto inner = p.file.OpenScan(spec);  // the same text while the first runs
      EXPECT_EQ(ids(inner), (std::vector<int>{4, 2}));
    }
    EXPECT_EQ(ids(outer), (std::vector<int>{2}));
    // Left after one row: the next scan starts from the first again.
    auto left = p.file.OpenScan(spec);
    ASSERT_TRUE(left.Next());
  }
  spec.low = spec.high = {Value(1)};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 1}));
  // A scan that outlives a reopening, and one that outlives its file.
  auto old = p.file.OpenScan(spec);
  ASSERT_TRUE(old.Next());
  p.file.Close();
  ASSERT_TRUE(p.file.Open(db_).ok());
  old = Scan{};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 1}));
  auto orphan = std::make_unique<Part>(schema_);
  ASSERT_TRUE(orphan->file.Open(db_).ok());
  auto survivor = orphan->file.OpenScan(spec);
  orphan.reset();
  survivor = Scan{};
  p.Add(5, "E", 1, "1");  // the database is not held by a lost statement
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 1, 5}));
}

TEST_F(FileTest, SortTermsOrderBeforeTheKeyAndLeaveTheRangeOnIt) {
  auto& p = *part_;
  p.Add(1, "beta", 1, "5");
  p.Add(2, "Alpha", 2, "1");
  p.Add(3, "alpha", 1, "9");
  p.Add(4, "Beta", 2, "-7");
  p.Add(5,
        "\xC9"
        "clair",
        3, "2");                // E-acute
  p.Add(6, "\x80uro", 3, "3");  // the euro sign: before E-acute in the record, after it in UTF-8
  const auto& grp = schema_->keys[schema_->FindKey("GrpPriceKey")];
  const auto code = static_cast<std::uint16_t>(schema_->FindField("Code"));
  const auto price = static_cast<std::uint16_t>(schema_->FindField("Price"));
  ScanSpec spec = ScanSpec::ByKey(grp);
  spec.sort = {{code, false, false}};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{2, 4, 3, 1, 6, 5}));  // the record's bytes: upper case first
  spec.sort = {{code, false, true}};                               // UPPER: ties keep the key's order
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 2, 1, 4, 6, 5}));
  spec.sort = {{price, true, false}};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 1, 6, 5, 2, 4}));
  spec.low = {Value(2)};
  spec.high = {Value(2)};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{2, 4}));
  // Fields SQL would not sort as their values compare are refused, not guessed at.
  EXPECT_FALSE(ScanSpec::SortsInSql(schema_->fields[static_cast<std::size_t>(schema_->FindField("Ratio"))]));
  EXPECT_FALSE(ScanSpec::SortsInSql(schema_->fields[static_cast<std::size_t>(schema_->FindField("Tags"))]));
  spec.sort = {{static_cast<std::uint16_t>(schema_->FindField("Ratio")), false, false}};
  auto scan = p.file.OpenScan(spec);
  EXPECT_FALSE(scan.Next());
  EXPECT_EQ(scan.status().code, Err::BadSchema);
}

// A sort whose first field leads an index of its own gives the same order as
// any other: ties by the later terms, then the scan's key, then the row.
TEST_F(FileTest, SortsByAnIndexedFieldKeepTheirTiesInOrder) {
  auto& p = *part_;
  p.Add(1, "b", 2);
  p.Add(2, "a", 1);
  p.Add(3, "B", 2);
  p.Add(4, "c", 1);
  p.Add(5, "a", 2);
  p.Add(6, "a", 1);
  const auto grp = static_cast<std::uint16_t>(schema_->FindField("Grp"));
  const auto code = static_cast<std::uint16_t>(schema_->FindField("Code"));
  struct Case {
    std::vector<ScanSpec::SortTerm> sort;
    std::vector<Value> low, high;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {{{grp, false, false}}, {}, {}, {2, 4, 6, 1, 3, 5}},
      {{{grp, true, false}}, {}, {}, {1, 3, 5, 2, 4, 6}},
      {{{grp, false, false}, {code, false, false}}, {}, {}, {2, 6, 4, 3, 5, 1}},
      {{{grp, false, false}, {code, false, false}}, {Value(3)}, {Value(6)}, {6, 4, 3, 5}},
  };
  for (const auto& c : cases) {
    ScanSpec spec = ScanSpec::ByKey(schema_->PrimaryKey());
    spec.sort = c.sort;
    spec.low = c.low;
    spec.high = c.high;
    EXPECT_EQ(ScanIds(spec), c.ids);
  }
}

// Dates and times sort in SQL as the day and time numbers their fields give:
// none first, midnight (stored as 24:00) the earliest time, a time stored in
// its short form equal to the long one (ties keep the key's order).
TEST_F(FileTest, DatesAndTimesSortInSqlAsTheirValues) {
  auto& p = *part_;
  struct Row {
    int id;
    DayNumber when;
    TimeNumber at;
  };
  const Row rows[] = {
      {1, DateFromYmd(2026, 1, 2), TimeFromHms(10, 30, 0, 0)},
      {2, DateFromYmd(2025, 12, 31), TimeFromHms(23, 59, 59, 99)},
      {3, 0, 0},
      {4, DateFromYmd(999, 5, 1), 1},  // midnight
      {5, DateFromYmd(2026, 1, 2), TimeFromHms(10, 30, 0, 0)},
      {6, DateFromYmd(2026, 1, 2), TimeFromHms(9, 5, 0, 0)},
  };
  for (const auto& r : rows) {
    p.file.Clear();
    p.Set("Id", r.id);
    p.Set("When", Value(std::int64_t{r.when}));
    p.Set("At", Value(std::int64_t{r.at}));
    ASSERT_TRUE(p.file.Insert().ok()) << p.file.LastStatus().message;
  }
  // Another writer's short form of 10:30.
  ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"AT\" = '10:30' WHERE \"ID\" = 5").ok());
  const auto when = static_cast<std::uint16_t>(schema_->FindField("When"));
  const auto at = static_cast<std::uint16_t>(schema_->FindField("At"));
  EXPECT_TRUE(ScanSpec::SortsInSql(schema_->fields[when]));
  EXPECT_TRUE(ScanSpec::SortsInSql(schema_->fields[at]));
  ScanSpec spec = ScanSpec::ByKey(schema_->PrimaryKey());
  spec.sort = {{when, false, false}, {at, false, false}};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 4, 2, 6, 1, 5}));
  spec.sort = {{at, false, false}};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{3, 4, 6, 1, 5, 2}));
  spec.sort = {{at, true, false}, {when, true, false}};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{2, 1, 5, 6, 4, 3}));
}

TEST_F(FileTest, DecimalsReadBackAsTheyArePacked) {
  auto& p = *part_;
  const FieldDef& f = schema_->fields[static_cast<std::size_t>(schema_->FindField("Price"))];
  int id = 0;
  for (const char* text : {"0", "0.01", "-0.01", "1234567.89", "-1234567.89", "-5", "100"}) {
    p.Add(++id, "X", 0, text);
    std::array<std::byte, 5> packed{};
    PackDecimal(Decimal::Parse(text), f.digits, f.places, packed);
    p.file.Clear();
    ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(id)}).ok());
    EXPECT_EQ(std::memcmp(p.buf.data() + f.offset, packed.data(), packed.size()), 0) << text;
  }
  // A column value wider than the field is an error naming the file, the
  // field and the record; the buffer never shows its low digits.
  for (std::int64_t scaled : {std::int64_t{123456789012}, std::int64_t{-100000000000}, INT64_MIN, INT64_MAX,
                              std::int64_t{1000000000}}) {
    ASSERT_TRUE(
        db_->Exec("UPDATE \"PART\" SET \"PRICE\" = " + std::to_string(scaled) + " WHERE \"ID\" = 1").ok());
    p.file.Clear();
    Status st = p.file.Fetch(0, std::vector<Value>{Value(1)});
    EXPECT_EQ(st.code, Err::BadValue) << scaled;
    EXPECT_NE(st.message.find("PART"), std::string::npos) << st.message;
    EXPECT_NE(st.message.find("PRT:Price"), std::string::npos) << st.message;
    EXPECT_NE(st.message.find("record 1"), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(std::to_string(scaled)), std::string::npos) << st.message;
    EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal()) << scaled;
    EXPECT_EQ(p.file.CurrentRow(), 0);  // nothing to write back over
  }
  // The widest value the field holds still reads exactly.
  ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"PRICE\" = -999999999 WHERE \"ID\" = 1").ok());
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}).ok());
  EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("-9999999.99"));
}

TEST_F(FileTest, DateRangesUseDayNumbers) {
  auto& p = *part_;
  for (int d = 1; d <= 5; ++d) {
    p.file.Clear();
    p.Set("Id", d);
    p.Set("When", DateFromYmd(2025, 12, 29 + d));  // runs into January
    ASSERT_TRUE(p.file.Insert().ok());
  }
  ScanSpec spec = ScanSpec::ByKey(schema_->keys[schema_->FindKey("WhenKey")]);
  spec.low = {DateFromYmd(2025, 12, 31)};
  spec.high = {DateFromYmd(2026, 1, 2)};
  EXPECT_EQ(ScanIds(spec), (std::vector<int>{2, 3, 4}));
}

// A walk from a position on a key of several parts that all run one way
// starts at that position (the key's first part alone would reach it too,
// only later): forward and backward, from a row that is there, one between
// two rows and one among rows that tie on the whole key.
TEST_F(FileTest, WalksFromAPositionOnAKeyOfSeveralParts) {
  auto& p = *part_;
  const int rows[][2] = {{1, 10}, {1, 20}, {1, 20}, {2, 5}, {2, 5}, {2, 30}, {3, 0}, {3, 40}};
  for (int i = 0; i < 8; ++i) {
    p.file.Clear();
    p.Set("Id", 8 - i);  // row ids run against the ids: the tie breaks by row, not by id
    p.Set("When", DateFromYmd(2026, 1, rows[7 - i][0]));
    p.Set("At", rows[7 - i][1] * 100);
    ASSERT_TRUE(p.file.Insert().ok());
  }
  const int key = p.file.FindKey("WhenKey");
  auto walk = [&](int day, int at, bool backward) {
    p.file.Clear();
    p.Set("When", DateFromYmd(2026, 1, day));
    p.Set("At", at * 100);
    EXPECT_TRUE(p.file.SetFrom(key).ok());
    std::vector<int> ids;
    while ((backward ? p.file.Previous() : p.file.Next()).ok())
      ids.push_back(static_cast<int>(p.Get("Id").ToLong()));
    return ids;
  };
  // Key order: ids 1, 3, 2, 5, 4, 6, 7, 8.
  const struct {
    int day, at;
    bool backward;
    std::vector<int> ids;
  } cases[] = {
      {2, 5, false, {5, 4, 6, 7, 8}},
      {2, 7, false, {6, 7, 8}},
      {1, 20, false, {3, 2, 5, 4, 6, 7, 8}},
      {3, 41, false, {}},
      {2, 5, true, {4, 5, 2, 3, 1}},
      {2, 29, true, {4, 5, 2, 3, 1}},
      {1, 0, true, {}},
      {3, 40, true, {8, 7, 6, 4, 5, 2, 3, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(walk(c.day, c.at, c.backward), c.ids)
        << c.day << " " << c.at << (c.backward ? " backward" : "");
}

TEST_F(FileTest, UpdateWritesBackUnexposedBytes) {
  auto& p = *part_;
  p.file.Clear();
  p.Set("Id", 1);
  p.Set("Code", "X");
  for (int i = 72; i < 80; ++i) p.buf[i] = static_cast<std::byte>(i);
  ASSERT_TRUE(p.file.Insert().ok());
  p.file.Clear();
  std::vector<Value> key{Value(1)};
  ASSERT_TRUE(p.file.Fetch(0, key).ok());
  p.Set("Name", "changed");
  ASSERT_TRUE(p.file.Update().ok()) << p.file.LastStatus().message;
  p.file.Clear();
  ASSERT_TRUE(p.file.Fetch(0, key).ok());
  EXPECT_EQ(p.Get("Name").ToString(), "changed");
  for (int i = 72; i < 80; ++i) EXPECT_EQ(p.buf[i], static_cast<std::byte>(i)) << i;
  EXPECT_EQ(p.file.Records(), 1);
}

// What any SQL tool may leave in a column: NULLs read as the field's empty
// value, and values the field cannot hold are errors, never wrapped or cut.
TEST_F(FileTest, StoredValuesAreExactOrAnError) {
  // The table as a tool might make it: the same columns without NOT NULL.
  p_recreate_loose();
  struct Case {
    const char* column;
    const char* sql;  // the stored value, as SQL
    bool ok;
    const char* label;  // the field read back (ok) or named by the error
    Value expected;
  };
  const Case cases[] = {
      {"QTY", "NULL", true, "Qty", Value(0)},
      {"CODE", "NULL", true, "Code", Value("          ")},
      {"NAME", "NULL", true, "Name", Value("")},
      {"PRICE", "NULL", true, "Price", Value(Decimal())},
      {"BIG", "NULL", true, "Big", Value(Decimal())},
      {"WHEN", "NULL", true, "When", Value(0)},
      {"AT", "NULL", true, "At", Value(0)},
      {"RATIO", "NULL", true, "Ratio", Value(0.0)},
      {"TAGS_2", "NULL", true, "Tags", Value(0)},
      {"FLAG", "255", true, "Flag", Value(255)},
      {"FLAG", "256", false, "PRT:Flag", {}},
      {"FLAG", "-1", false, "PRT:Flag", {}},
      {"QTY", "32768", false, "PRT:Qty", {}},
      {"QTY", "-32768", true, "Qty", Value(-32768)},
      {"GRP", "65536", false, "PRT:Grp", {}},
      {"COUNT", "4294967295", true, "Count", Value(std::int64_t{4294967295})},
      {"COUNT", "4294967296", false, "PRT:Count", {}},
      {"COUNT", "-1", false, "PRT:Count", {}},
      {"ID", "9223372036854775807", false, "PRT:Id", {}},
      {"QTY", "'twelve'", false, "PRT:Qty", {}},
      {"QTY", "''", false, "PRT:Qty", {}},
      {"QTY", "2.5", false, "PRT:Qty", {}},
      {"QTY", "x'01'", false, "PRT:Qty", {}},
      {"PRICE", "'12.50'", false, "PRT:Price", {}},
      {"PRICE", "1.5", false, "PRT:Price", {}},
      {"BIG", "'P9999999999999999999999999999999'", false, "PRT:Big", {}},
      {"BIG", "'oops'", false, "PRT:Big", {}},
      {"BIG", "12", false, "PRT:Big", {}},
      {"RATIO", "'half'", false, "PRT:Ratio", {}},
      {"RATIO", "7", true, "Ratio", Value(7.0)},
      {"WEIGHT", "1e300", false, "PRT:Weight", {}},
      {"WHEN", "'2026-13-01'", false, "PRT:When", {}},
      {"WHEN", "'soon'", false, "PRT:When", {}},
      {"WHEN", "20260101", false, "PRT:When", {}},
      {"AT", "'25:00'", false, "PRT:At", {}},
      {"TAGS_3", "'x'", false, "PRT:Tags[3]", {}},
      {"CODE", "12", true, "Code", Value("12        ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.sql);
    ASSERT_TRUE(db_->Exec("DELETE FROM \"PART\"").ok());
    part_->Add(1, "A");
    ASSERT_TRUE(db_->Exec(std::string("UPDATE \"PART\" SET \"") + c.column + "\" = " + c.sql).ok());
    part_->file.Clear();
    auto scan = part_->file.OpenScan(ScanSpec{});
    EXPECT_EQ(scan.Next(), c.ok);
    const Status st = scan.status();
    if (c.ok) {
      ASSERT_TRUE(st.ok()) << st.message;
      EXPECT_EQ(part_->Get(c.label).ToString(), c.expected.ToString());
    } else {
      EXPECT_EQ(st.code, Err::BadValue);
      EXPECT_NE(st.message.find(c.label), std::string::npos) << st.message;
      EXPECT_NE(st.message.find("record 1"), std::string::npos) << st.message;
      EXPECT_EQ(st.message.find('\n'), std::string::npos);
      EXPECT_EQ(part_->file.CurrentRow(), 0);
    }
    // A fetch by key meets the same row the same way.
    if (std::string_view(c.column) != "ID") {
      EXPECT_EQ(part_->file.Fetch(0, std::vector<Value>{Value(1)}).code, st.code);
    }
  }
}

// A narrowed read loads only what its set names; the rest reads blank until
// the row is completed, and writes complete it first, so nothing stored is lost.
TEST_F(FileTest, NarrowedReadsLoadTheirFieldsAndWritesCompleteTheRow) {
  auto& p = *part_;
  p.file.Clear();
  p.Set("Id", 1);
  p.Set("Code", "FIRST");
  p.Set("Name", "Named");
  p.Set("Price", Decimal::Parse("12.50"));
  p.Set("Tags", 7, 1);
  for (int i = 72; i < 78; ++i) p.buf[i] = static_cast<std::byte>(i);
  ASSERT_TRUE(p.file.Insert().ok());
  const auto stored = p.buf;
  p.Add(2, "SECOND", 0, "3");

  std::vector<FieldRef> used{p.file.Field("CodeHead")};  // an overlay: the field beneath loads
  auto read = p.file.ReadSetFor(used);
  ScanSpec spec;
  spec.read = read;
  auto scan = p.file.OpenScan(spec);
  ASSERT_TRUE(scan.Next());
  EXPECT_TRUE(p.file.Partial());
  EXPECT_EQ(p.Code(), "FIRST");
  EXPECT_EQ(p.Get("Id").ToLong(), 1);  // the primary key always loads
  EXPECT_EQ(p.file.Field("Name").GetAsItStands().ToString(), "");
  EXPECT_EQ(p.file.Field("Price").GetAsItStands().ToDecimal(), Decimal());
  scan = Scan();

  // An update writes back the whole record as stored, with the change.
  p.Set("Code", "CHANGED");
  p.Set("Qty", 5);  // a field the read left out, set since
  ASSERT_TRUE(p.file.Update().ok()) << p.file.LastStatus().message;
  EXPECT_FALSE(p.file.Partial());
  p.file.Clear();
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}).ok());
  EXPECT_EQ(p.Code(), "CHANGED");
  EXPECT_EQ(p.Get("Qty").ToLong(), 5);
  EXPECT_EQ(p.Get("Name").ToString(), "Named");
  EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("12.50"));
  EXPECT_EQ(p.Get("Tags", 1).ToLong(), 7);
  for (int i = 72; i < 78; ++i) EXPECT_EQ(p.buf[i], stored[i]) << i;

  // A narrowed fetch, then an insert from it: the new row is the whole record.
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(2)}, read).ok());
  EXPECT_TRUE(p.file.Partial());
  p.Set("Id", 3);
  ASSERT_TRUE(p.file.Insert().ok()) << p.file.LastStatus().message;
  p.file.Clear();
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(3)}).ok());
  EXPECT_EQ(p.Code(), "SECOND");
  EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("3"));

  // Completing by hand, and a value the narrowed read never touched is not checked by it.
  ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"QTY\" = 99999 WHERE \"ID\" = 2").ok());
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(2)}, read).ok());
  EXPECT_EQ(p.file.Complete().code, Err::BadValue);
  ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"QTY\" = 9 WHERE \"ID\" = 2").ok());
  ASSERT_TRUE(p.file.Complete().ok());
  EXPECT_FALSE(p.file.Partial());
  EXPECT_EQ(p.Get("Qty").ToLong(), 9);

  // Completed for some fields alone: those load (one set since keeps its
  // value), the rest stay blank, and a write still keeps what is stored.
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}, read).ok());
  p.Set("Qty", 6);
  const std::vector<FieldRef> printed{p.file.Field("Name"), p.file.Field("Qty"), p.file.Field("Code")};
  ASSERT_TRUE(p.file.Complete(printed).ok());
  EXPECT_TRUE(p.file.Partial());
  EXPECT_EQ(p.Get("Name").ToString(), "Named");
  EXPECT_EQ(p.Get("Qty").ToLong(), 6);
  EXPECT_EQ(p.file.Field("Price").GetAsItStands().ToDecimal(), Decimal());
  ASSERT_TRUE(p.file.Complete(printed).ok());  // nothing left to read for them
  EXPECT_TRUE(p.file.Partial());
  ASSERT_TRUE(p.file.Update().ok()) << p.file.LastStatus().message;
  p.file.Clear();
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}).ok());
  EXPECT_EQ(p.Get("Qty").ToLong(), 6);
  EXPECT_EQ(p.Get("Name").ToString(), "Named");
  EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("12.50"));
  EXPECT_EQ(p.Get("Tags", 1).ToLong(), 7);
}

// A write of named fields from a narrowed row: fields the read loaded, every
// one, are written as they are and the row stays narrowed; a named field the
// read left out has the row completed first. Either way only what changed of
// the named fields is written.
TEST_F(FileTest, ANarrowedRowWritesItsNamedFields) {
  auto& p = *part_;
  p.Add(1, "FIRST", 0, "12.50");
  ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"NAME\" = 'Named' WHERE \"ID\" = 1").ok());
  std::vector<FieldRef> used{p.file.Field("Code")};
  auto read = p.file.ReadSetFor(used);
  const struct {
    const char* name;
    const char* field;
    bool still_narrowed;
  } cases[] = {
      {"a field the read loaded", "Code", true},
      {"a field the read left out", "Qty", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.file.Clear();
    ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}, read).ok());
    ASSERT_TRUE(p.file.Partial());
    p.Set("Code", "CHANGED");
    p.Set("Qty", 6);
    const int field = p.file.FindField(c.field);
    ASSERT_GE(field, 0);
    ASSERT_TRUE(p.file.Update(std::span<const int>(&field, 1)).ok()) << p.file.LastStatus().message;
    EXPECT_EQ(p.file.Partial(), c.still_narrowed);
    const bool code = std::string_view(c.field) == "Code";
    p.file.Clear();
    ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}).ok());
    EXPECT_EQ(p.Code(), code ? "CHANGED" : "FIRST");
    EXPECT_EQ(p.Get("Qty").ToLong(), code ? 0 : 6);
    EXPECT_EQ(p.Get("Name").ToString(), "Named");
    EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("12.50"));
    ASSERT_TRUE(db_->Exec("UPDATE \"PART\" SET \"CODE\" = 'FIRST', \"QTY\" = 0 WHERE \"ID\" = 1").ok());
  }
}

// A key walk through a read set: the same rows in the same order, forward,
// backward and turning round, with only the set's fields loaded; a set that
// lacks a field of the walk's key is not used. A row read so is completed
// before it is written back.
TEST_F(FileTest, NarrowedWalksKeepTheirPlaceAndLoadOnlyTheirFields) {
  auto& p = *part_;
  p.Add(1, "b", 1, "5");
  p.Add(2, "A", 2, "1");
  p.Add(3, "a", 1, "9");
  p.Add(4, "B", 2, "7");
  p.Add(5, "a", 1, "-2");
  const int grp_price = p.file.FindKey("GrpPriceKey"), code = p.file.FindKey("CodeKey");
  const std::vector<FieldRef> grp_and_price{p.file.Field("Grp"), p.file.Field("Price")};
  const auto narrow = p.file.ReadSetFor(grp_and_price);
  const std::vector<FieldRef> code_only{p.file.Field("Code")};
  const auto lacks_key = p.file.ReadSetFor(code_only);
  struct Step {
    bool backward;
    int id;
  };
  auto walk = [&](const std::shared_ptr<const ReadSet>& read, const std::vector<Step>& steps) {
    p.file.Clear();
    p.Set("Grp", 1);
    p.Set("Price", Decimal::Parse("5"));
    EXPECT_TRUE(p.file.SetFrom(grp_price, read).ok());
    std::vector<std::pair<int, std::string>> seen;
    for (const Step& s : steps) {
      if (!(s.backward ? p.file.Previous() : p.file.Next()).ok()) break;
      seen.emplace_back(static_cast<int>(p.Get("Id").ToLong()), p.Code());
    }
    return seen;
  };
  // Grp ascending, Price descending: 3, 1, 5, 4, 2; from (1, 5) on.
  const std::vector<Step> steps{{false, 1}, {false, 5}, {false, 4}, {true, 5},
                                {true, 1},  {true, 3},  {false, 1}};
  const auto whole = walk(nullptr, steps);
  ASSERT_EQ(whole.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(whole[i].first, steps[i].id) << i;
  const auto narrowed = walk(narrow, steps);
  ASSERT_EQ(narrowed.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(narrowed[i].first, whole[i].first) << i;
    EXPECT_EQ(narrowed[i].second, "") << i;  // not in the set: blank
  }
  EXPECT_TRUE(p.file.Partial());
  EXPECT_EQ(walk(lacks_key, steps), whole);

  // A walk by another key through the narrowed set is not narrowed either.
  p.file.Clear();
  p.Set("Code", "b");
  ASSERT_TRUE(p.file.SetFrom(code, narrow).ok());
  ASSERT_TRUE(p.file.Next().ok());
  EXPECT_EQ(p.Code(), "b");
  EXPECT_FALSE(p.file.Partial());

  // Written back from a narrowed row: the whole record as stored, with the change.
  walk(narrow, {{false, 1}});
  ASSERT_EQ(p.Get("Id").ToLong(), 1);
  p.Set("Qty", 4);
  ASSERT_TRUE(p.file.Update().ok()) << p.file.LastStatus().message;
  p.file.Clear();
  ASSERT_TRUE(p.file.Fetch(0, std::vector<Value>{Value(1)}).ok());
  EXPECT_EQ(p.Code(), "b");
  EXPECT_EQ(p.Get("Qty").ToLong(), 4);
  EXPECT_EQ(p.Get("Price").ToDecimal(), Decimal::Parse("5"));
}

// The value a column holds as another client reads it (UTF-8 text).
std::string Stored(const TempDb& tmp, const std::string& column, int id) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(tmp.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT " + column + " FROM PART WHERE Id = " + std::to_string(id);
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  std::string out = "<no row>";
  if (st && sqlite3_step(st) == SQLITE_ROW)
    out = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "<null>";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Another client of the database writes between our read and our update:
// what it wrote to fields this run did not change survives, even where the
// record could not hold it (a longer text, letters outside the code page).
TEST_F(FileTest, AnUpdateWritesOnlyTheFieldsTheRunChanged) {
  auto& p = *part_;
  struct Case {
    const char* what;
    bool narrowed;  // the row read through a read set of Code alone
    const char* column;
    std::string theirs;  // UTF-8, as the other client writes it
  };
  const Case cases[] = {
      {"a text longer than the field", false, "Code", "Code written elsewhere, far longer than ten"},
      {"letters outside the code page", false, "Name",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA"},  // Polish city, L-stroke
      {"a field a narrowed read left out", true, "Name", "Other client"},
      {"a number", false, "Grp", "77"},
  };
  std::int32_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.Add(++id, "A");
    p.file.Clear();
    const std::vector<Value> key{Value(id)};
    if (c.narrowed) {
      const FieldRef used[] = {p.file.Field("Code")};
      ASSERT_TRUE(p.file.Fetch(0, key, p.file.ReadSetFor(used)).ok());
    } else {
      ASSERT_TRUE(p.file.Fetch(0, key).ok());
    }
    ASSERT_TRUE(db_->Exec("UPDATE PART SET " + std::string(c.column) + " = '" + c.theirs +
                          "' WHERE Id = " + std::to_string(id))
                    .ok());
    p.Set("Qty", 5);
    ASSERT_TRUE(p.file.Update().ok()) << p.file.LastStatus().message;
    EXPECT_EQ(Stored(tmp_, c.column, id), c.theirs);
    EXPECT_EQ(Stored(tmp_, "Qty", id), "5");
    // A second update of the same row still writes only what changed since the first.
    p.Set("Flag", 9);
    ASSERT_TRUE(p.file.Update().ok());
    EXPECT_EQ(Stored(tmp_, c.column, id), c.theirs);
    EXPECT_EQ(Stored(tmp_, "Flag", id), "9");
  }
}

// A stamp writes its own fields: what else the run changed in the buffer
// stays unwritten, and is written by a later whole update only.
TEST_F(FileTest, AnUpdateOfNamedFieldsWritesThoseAlone) {
  auto& p = *part_;
  p.Add(1, "A");
  p.file.Clear();
  const std::vector<Value> key{Value(1)};
  ASSERT_TRUE(p.file.Fetch(0, key).ok());
  p.Set("Code", "RUN ONLY");
  p.Set("Flag", 1);
  p.Set("When", DateFromYmd(2026, 12, 14));
  const int stamp[] = {p.file.FindField("Flag"), p.file.FindField("When")};
  ASSERT_TRUE(p.file.Update(stamp).ok()) << p.file.LastStatus().message;
  EXPECT_EQ(Stored(tmp_, "Code", 1), "A");
  EXPECT_EQ(Stored(tmp_, "Flag", 1), "1");
  EXPECT_EQ(Stored(tmp_, "\"When\"", 1), "2026-12-14");
  ASSERT_TRUE(p.file.Update().ok());
  EXPECT_EQ(Stored(tmp_, "Code", 1), "RUN ONLY");
  // A row another user deleted is said to be gone, changed fields or none.
  ASSERT_TRUE(db_->Exec("DELETE FROM PART WHERE Id = 1").ok());
  EXPECT_EQ(p.file.Update().code, Err::NotAvailable);
  EXPECT_EQ(p.file.Update(stamp).code, Err::NotAvailable);
}

// A text put into a field whole, or refused naming the field: never cut.
TEST_F(FileTest, AnOverlongTextIsRefusedNamingTheFieldNeverCut) {
  auto& p = *part_;
  p.file.Clear();
  const int name = p.file.FindField("Name"), code = p.file.FindField("Code");
  struct Case {
    int field;
    std::string text;
    bool fits;
  };
  const Case cases[] = {
      {name, std::string(20, 'n'), true}, {name, std::string(21, 'n'), false},
      {code, std::string(10, 'c'), true}, {code, std::string(11, 'c'), false},
      {code, "short     ", true},
  };
  for (const auto& c : cases) {
    auto before = p.buf;
    Status st = p.file.PutText(c.field, c.text);
    EXPECT_EQ(st.ok(), c.fits) << c.text;
    if (c.fits) {
      EXPECT_EQ(Part::Clip(p.Get(c.field == name ? "Name" : "Code").ToString()), Part::Clip(c.text));
      continue;
    }
    EXPECT_EQ(p.buf, before) << c.text;
    EXPECT_NE(st.message.find(c.field == name ? "PRT:Name" : "PRT:Code"), std::string::npos) << st.message;
    EXPECT_EQ(st.message.find('\n'), std::string::npos);
  }
}

// A reader of the database file with any SQL tool learns each decimal's
// scale from the column's declared type, and the values keep their affinity.
TEST_F(FileTest, DecimalColumnsDeclareTheirScale) {
  part_->Add(1, "A", 0, "420.00");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(tmp_.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::map<std::string, std::string> declared;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(PART)", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    declared[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))] =
        reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
  sqlite3_finalize(st);
  const std::pair<const char*, const char*> want[] = {{"Price", "INTEGER_X100"},
                                                      {"Big", "TEXT_X10000"},
                                                      {"Id", "INTEGER"},
                                                      {"Ratio", "REAL"},
                                                      {"Code", "TEXT"}};
  for (const auto& [column, type] : want) EXPECT_EQ(declared[column], type) << column;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(Price), Price FROM PART", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "integer");
  EXPECT_EQ(sqlite3_column_int64(st, 1), 42000);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(FileTest, UpdateAndDeleteNeedACurrentRecord) {
  auto& p = *part_;
  EXPECT_EQ(p.file.Update().code, Err::NotAvailable);
  EXPECT_EQ(p.file.Delete().code, Err::NotAvailable);
  p.Add(1, "A");
  ASSERT_TRUE(p.file.Delete().ok());
  EXPECT_EQ(p.file.Records(), 0);
  EXPECT_EQ(p.file.Update().code, Err::NotAvailable);
}

TEST_F(FileTest, UniqueKeysRefuseDuplicatesAndFetchMisses) {
  auto& p = *part_;
  p.Add(1, "A");
  p.file.Clear();
  p.Set("Id", 1);
  EXPECT_EQ(p.file.Insert().code, Err::DuplicateKey);
  EXPECT_EQ(p.file.Records(), 1);
  p.Set("Code", "kept");
  std::vector<Value> key{Value(99)};
  EXPECT_EQ(p.file.Fetch(0, key).code, Err::NotFound);
  EXPECT_EQ(p.Code(), "kept");  // a miss leaves the buffer alone
}

TEST_F(FileTest, AutoNumberPrimedNumbersComeBackWhenNotInserted) {
  auto& p = *part_;
  p.Add(0, "A");  // zero: numbered on insert
  EXPECT_EQ(p.Get("Id").ToLong(), 1);
  p.file.Clear();
  ASSERT_TRUE(p.file.PrimeAutoNumber().ok());
  EXPECT_EQ(p.Get("Id").ToLong(), 2);
  p.file.Clear();  // cancelled: nothing reserved
  ASSERT_TRUE(p.file.PrimeAutoNumber().ok());
  EXPECT_EQ(p.Get("Id").ToLong(), 2);
  ASSERT_TRUE(p.file.Insert().ok());
  p.Add(0, "C");
  EXPECT_EQ(p.Get("Id").ToLong(), 3);
}

// A number primed before the insert's lock may be taken by another
// workstation meanwhile: the insert takes the next one under its lock. A
// number the caller set itself is kept.
TEST_F(FileTest, APrimedNumberTakenMeanwhileIsTakenAgainOnInsert) {
  auto& p = *part_;
  p.Add(0, "A");
  Part other(schema_);
  ASSERT_TRUE(other.file.Open(tmp_.Open()).ok());
  p.file.Clear();
  ASSERT_TRUE(p.file.PrimeAutoNumber().ok());
  EXPECT_EQ(p.Get("Id").ToLong(), 2);
  p.Set("Code", "B");
  other.Add(0, "taken meanwhile");
  EXPECT_EQ(other.Get("Id").ToLong(), 2);
  ASSERT_TRUE(p.file.Insert().ok()) << p.file.LastStatus().message;
  EXPECT_EQ(p.Get("Id").ToLong(), 3) << "the buffer holds the row's own number";
  // Primed, then set by the caller: the caller's number stands, and a clash is said.
  p.file.Clear();
  ASSERT_TRUE(p.file.PrimeAutoNumber().ok());
  p.Set("Id", 2);
  EXPECT_EQ(p.file.Insert().code, Err::DuplicateKey);
  p.Set("Id", 10);
  ASSERT_TRUE(p.file.Insert().ok());
  EXPECT_EQ(p.Get("Id").ToLong(), 10);
  EXPECT_EQ(p.file.Records(), 4);
  other.file.Close();
}

TEST_F(FileTest, RollbackUndoesAndCommitKeeps) {
  auto& p = *part_;
  p.Add(1, "A");
  ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(100)).ok());
  EXPECT_EQ(db_->Begin(std::chrono::milliseconds(100)).code, Err::TxActive);
  p.Add(2, "B");
  p.Add(3, "C");
  p.file.Clear();
  p.Set("Id", 1);  // fails inside the transaction
  EXPECT_EQ(p.file.Insert().code, Err::DuplicateKey);
  EXPECT_TRUE(db_->InTransaction());  // a failed statement does not end the caller's transaction
  ASSERT_TRUE(db_->Rollback().ok());
  EXPECT_EQ(p.file.Records(), 1);
  EXPECT_EQ(db_->Commit().code, Err::NoTx);
  ASSERT_TRUE(db_->Begin(std::chrono::milliseconds(100)).ok());
  p.Add(4, "D");
  ASSERT_TRUE(db_->Commit().ok());
  EXPECT_EQ(p.file.Records(), 2);
}

TEST_F(FileTest, AWriterWaitsForAnotherAndReportsALockedDatabase) {
  Status st;
  std::shared_ptr<Database> other = Database::Open(tmp_.path(), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(other) << st.message;
  ASSERT_TRUE(other->Begin(std::chrono::milliseconds(100)).ok());
  Part q(schema_);
  ASSERT_TRUE(q.file.Open(other).ok());
  q.Add(1, "A");

  db_->SetBusyTimeout(std::chrono::milliseconds(50));
  EXPECT_EQ(db_->Begin(std::chrono::milliseconds(50)).code, Err::Locked);
  part_->file.Clear();
  part_->Set("Id", 2);
  Status locked = part_->file.Insert();
  EXPECT_EQ(locked.code, Err::Locked);
  EXPECT_NE(locked.message.find("is locked by another program"), std::string::npos) << locked.message;
  EXPECT_NE(locked.message.find(tmp_.path().string()), std::string::npos) << locked.message;
  // Readers go on while the other writes (WAL): they see the last commit.
  EXPECT_EQ(part_->file.Records(), 0);
  ASSERT_TRUE(other->Commit().ok());
  EXPECT_TRUE(part_->file.Insert().ok());
  EXPECT_EQ(part_->file.Records(), 2);
}

// A key walk left part way keeps its connection inside a read, and such a
// connection is refused another's write lock at once. A write beside it
// parks the walk, waits for the other writer like any write, and the walk
// goes on after the row it last read.
TEST_F(FileTest, AWriteBesideAWalkLeftPartWayWaitsForAnotherWriter) {
  auto& p = *part_;
  for (int id : {1, 2, 3}) p.Add(id, "A" + std::to_string(id));
  Part w(schema_);
  ASSERT_TRUE(w.file.Open(db_).ok());
  struct Case {
    const char* what;
    bool insert;                    // else an update of row 3
    std::vector<std::string> rest;  // what the walk reads after the write
  };
  const Case cases[] = {
      {"update", false, {"A2", "Z"}},
      {"insert", true, {"A2", "Z", "A4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(p.file.Set(0).ok());
    ASSERT_TRUE(p.file.Next().ok());
    ASSERT_EQ(p.Get("Id").ToLong(), 1);

    Status st;
    std::shared_ptr<Database> other = Database::Open(tmp_.path(), Database::Mode::OpenExisting, st);
    ASSERT_TRUE(other) << st.message;
    ASSERT_TRUE(other->Begin(std::chrono::milliseconds(100)).ok());
    std::thread letting_go([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(other->Commit().ok());
    });
    Status written;
    if (c.insert) {
      w.file.Clear();
      w.Set("Id", 4);
      w.Set("Code", "A4");
      written = w.file.Insert();
    } else {
      std::vector<Value> key{Value(3)};
      ASSERT_TRUE(w.file.Fetch(0, key).ok());
      w.Set("Code", "Z");
      written = w.file.Update();
    }
    letting_go.join();
    EXPECT_TRUE(written.ok()) << written.message;

    std::vector<std::string> rest;
    while (p.file.Next().ok()) rest.push_back(p.Code());
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(Database, MissingOrCorruptFilesAreClearErrors) {
  TempDb tmp;
  Status st;
  EXPECT_FALSE(Database::Open(tmp.dir() / "none.db", Database::Mode::OpenExisting, st));
  EXPECT_EQ(st.code, Err::NoFile);
  {
    std::ofstream junk(tmp.path(), std::ios::binary);
    junk << std::string(8192, 'x');
  }
  EXPECT_FALSE(Database::Open(tmp.path(), Database::Mode::OpenExisting, st));
  EXPECT_EQ(st.code, Err::Corrupt) << st.message;
  EXPECT_EQ(st.message, tmp.path().string() + " is not a database");
  // Opened ahead, the file is taken with the same answer, and what was to
  // follow the opening has begun all the same.
  int followed = 0;
  Database::OpenAhead(tmp.path(), Database::Mode::OpenExisting, [&] { ++followed; });
  st = {};
  EXPECT_FALSE(Database::Open(tmp.path(), Database::Mode::OpenExisting, st));
  EXPECT_EQ(st.message, tmp.path().string() + " is not a database");
  EXPECT_EQ(followed, 1);
}

// A database opened ahead is the one the first Open of its path and mode
// takes, as that Open would have opened it; an Open of anything else opens
// afresh, and the one opened ahead waits for its own Open.
TEST(Database, AnOpenTakesTheDatabaseOpenedAheadOfItsPathAndMode) {
  TempDb tmp;
  ASSERT_TRUE(tmp.Open()->Exec("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7)").ok());
  const auto other = tmp.dir() / "other.db";
  {
    Status made;
    ASSERT_TRUE(Database::Open(other, Database::Mode::Create, made)) << made.message;
  }
  auto count = [](Database& db, const char* sql) {
    Status st;
    auto stmt = db.Prepare(sql, st);
    if (!stmt || !stmt->Step(st)) return -1;
    return static_cast<int>(stmt->Int(0));
  };
  // What follows the opening runs on the opening thread, before the Open
  // takes it; that thread, begun apart from its maker's processor, may
  // then run on any the process may (it is not left held to the others).
  cpu_set_t process, opener;
  ASSERT_EQ(::sched_getaffinity(0, sizeof process, &process), 0);
  CPU_ZERO(&opener);
  std::thread::id followed_on;
  Database::OpenAhead(tmp.path(), Database::Mode::OpenExisting, [&] {
    followed_on = std::this_thread::get_id();
    (void)::sched_getaffinity(0, sizeof opener, &opener);
  });
  Status st;
  // Another mode, another file: opened now; the database opened ahead stays.
  auto created = Database::Open(tmp.path(), Database::Mode::Create, st);
  ASSERT_TRUE(created) << st.message;
  auto second = Database::Open(other, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(second) << st.message;
  auto taken = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(taken) << st.message;
  EXPECT_EQ(count(*taken, "SELECT A FROM T"), 7);
  EXPECT_EQ(taken->path(), tmp.path());
  EXPECT_NE(followed_on, std::thread::id());
  EXPECT_NE(followed_on, std::this_thread::get_id());
  EXPECT_TRUE(CPU_EQUAL(&opener, &process));
  // Taken once: the next Open opens its own.
  auto again = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(again) << st.message;
  EXPECT_NE(again.get(), taken.get());
  EXPECT_EQ(count(*again, "SELECT count(*) FROM T"), 1);
}

TEST(Database, ATableFromAnotherLayoutIsRefused) {
  TempDb tmp;
  auto db = tmp.Open();
  ASSERT_TRUE(db->Exec("CREATE TABLE PART (Id INTEGER)").ok());
  std::array<std::byte, 102> buf{};
  File f(PartSchema(), buf);
  auto st = f.Open(db);
  EXPECT_EQ(st.code, Err::BadSchema);
  EXPECT_NE(st.message.find("PART"), std::string::npos);
}

namespace {

// The bytes of a file, to show that opening and reading changed nothing.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A database with the PART table and two rows, built and closed.
void BuildParts(TempDb& tmp, const char* journal_mode = nullptr) {
  auto db = tmp.Open();
  ASSERT_TRUE(db);
  Part p(PartSchema());
  ASSERT_TRUE(p.file.Open(db).ok());
  p.Add(1, "A");
  p.Add(2, "B");
  p.file.Close();
  if (journal_mode) {
    ASSERT_TRUE(db->Exec(std::string("PRAGMA journal_mode=") + journal_mode).ok());
  }
}

// Opens the database to use it and reads every row, as a report does.
Status ReadParts(const std::filesystem::path& path, int* rows = nullptr) {
  Status st;
  std::shared_ptr<Database> db = Database::Open(path, Database::Mode::OpenExisting, st);
  if (!db) return st;
  Part p(PartSchema());
  if (st = p.file.Open(db); !st.ok()) return st;
  int n = 0;
  auto scan = p.file.OpenScan(ScanSpec{});
  while (scan.Next()) ++n;
  if (rows) *rows = n;
  return scan.status();
}

// In a child process that cannot write the database: the parts are read,
// and a part added is refused with `code` and a message holding `said`.
// Exits 0 when so, else with the step that failed.
[[noreturn]] void ReadsButCannotWrite(const std::filesystem::path& path, Err code, const std::string& said) {
  int rows = 0;
  Status st = ReadParts(path, &rows);
  if (!st.ok()) {
    std::fprintf(stderr, "%s\n", st.message.c_str());
    std::_Exit(11);
  }
  if (rows != 2) std::_Exit(12);
  Status open;
  std::shared_ptr<Database> db = Database::Open(path, Database::Mode::OpenExisting, open);
  Part p(PartSchema());
  if (!db || !p.file.Open(db).ok()) std::_Exit(13);
  p.Add(3, "C");
  std::fprintf(stderr, "%s\n", p.file.LastStatus().message.c_str());
  if (p.file.LastStatus().code != code) std::_Exit(14);
  if (p.file.LastStatus().message.find(said) == std::string::npos) std::_Exit(15);
  std::_Exit(0);
}

}  // namespace

// A report opens the database and reads it; the file stays as it was, journal
// mode included, whatever a tool set it to.
TEST(Database, OpeningToReadChangesNothing) {
  for (const char* mode : {"DELETE", "WAL", "TRUNCATE"}) {
    SCOPED_TRACE(mode);
    TempDb tmp;
    BuildParts(tmp, mode);
    const std::string before = FileBytes(tmp.path());
    int rows = 0;
    Status st = ReadParts(tmp.path(), &rows);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(FileBytes(tmp.path()), before);
    std::error_code ec;
    if (std::string_view(mode) != "WAL") {
      EXPECT_FALSE(std::filesystem::exists(tmp.path().string() + "-wal", ec));
    }
  }
}

// A missing table or index is an error naming it, and nothing is made in its place.
TEST(Database, AMissingTableOrIndexIsNamedNotMade) {
  struct Case {
    const char* drop;
    Err code;
    const char* named;
  };
  for (const Case& c : {Case{"DROP TABLE \"PART\"", Err::NoFile, "table PART"},
                        Case{"DROP INDEX \"PART_CodeKey\"", Err::BadSchema, "index PART_CodeKey"}}) {
    SCOPED_TRACE(c.drop);
    TempDb tmp;
    BuildParts(tmp);
    ASSERT_TRUE(tmp.Open()->Exec(c.drop).ok());
    const std::string before = FileBytes(tmp.path());
    Status st = ReadParts(tmp.path());
    EXPECT_EQ(st.code, c.code);
    EXPECT_NE(st.message.find(c.named), std::string::npos) << st.message;
    EXPECT_NE(st.message.find("missing"), std::string::npos) << st.message;
    EXPECT_EQ(FileBytes(tmp.path()), before);
  }
}

// A database that cannot be written, in a folder that cannot be written, is
// still read as it stands; writing to it is refused, never half done.
TEST(Database, AReadOnlyDatabaseInAReadOnlyFolderIsStillRead) {
  TempDb tmp;
  BuildParts(tmp);  // write-ahead logged, as the demo database is
  std::error_code ec;
  ASSERT_FALSE(std::filesystem::exists(tmp.path().string() + "-shm", ec));
  namespace fs = std::filesystem;
  fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(tmp.dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string before = FileBytes(tmp.path());
  // Permissions do not bind the superuser: the reading is done as nobody then.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(10);
        ReadsButCannotWrite(tmp.path(), Err::Access, "is read-only");
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(tmp.dir(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(FileBytes(tmp.path()), before);
}

// A disk that takes no more bytes (here: a file size limit of 0, which fails
// every write that grows a file as a full disk does) still lets a report
// read; a write is refused for that cause, not as a read-only database.
TEST(Database, AFullDiskIsStillRead) {
  TempDb tmp;
  BuildParts(tmp);
  const std::string before = FileBytes(tmp.path());
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) std::_Exit(10);
        ReadsButCannotWrite(tmp.path(), Err::DiskFull,
                            "cannot be written: the files beside it cannot be written (File too large)");
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileBytes(tmp.path()), before);
}

// Each way a database fails has its own one-line text naming the database.
TEST(Database, EachFailureHasItsOwnText) {
  TempDb tmp;
  auto db = tmp.Open();
  const std::string path = tmp.path().string();
  struct Case {
    int rc;
    Err code;
    std::string text;
  };
  const Case cases[] = {
      {SQLITE_BUSY, Err::Locked, "LABOUR: the database " + path + " is locked by another program"},
      {SQLITE_READONLY, Err::Access, "LABOUR: the database " + path + " is read-only"},
      {SQLITE_NOTADB, Err::Corrupt, "LABOUR: " + path + " is not a database"},
      {SQLITE_CORRUPT, Err::Corrupt, "LABOUR: the database " + path + " is damaged"},
      {SQLITE_FULL, Err::DiskFull, "LABOUR: the disk holding the database " + path + " is full"},
  };
  std::set<std::string> texts;
  for (const auto& c : cases) {
    Status st = db->FromSqlite(c.rc, "LABOUR");
    EXPECT_EQ(st.code, c.code) << c.text;
    EXPECT_EQ(st.message, c.text);
    texts.insert(std::string(ErrText(st.code)) + st.message);
  }
  EXPECT_EQ(texts.size(), std::size(cases));
}

TEST(Database, ThreadsUseTheirOwnConnectionsAndBuffers) {
  TempDb tmp;
  auto schema = PartSchema();
  {
    auto db = tmp.Open();
    Part p(schema);
    ASSERT_TRUE(p.file.Open(db).ok());
    for (int i = 1; i <= 200; ++i) p.Add(i, "C" + std::to_string(i));
  }
  std::atomic<int> bad{0};
  auto worker = [&](int offset) {
    Status st;
    std::shared_ptr<Database> db = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
    if (!db) {
      ++bad;
      return;
    }
    Part p(schema);
    if (!p.file.Open(db).ok()) ++bad;
    for (int round = 0; round < 20; ++round)
      for (int i = 1 + offset; i <= 200; i += 2) {
        std::vector<Value> key{Value(i)};
        if (!p.file.Fetch(0, key).ok() || p.Get("Id").ToLong() != i || p.Code() != "C" + std::to_string(i))
          ++bad;
      }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace tv::data

namespace tv::data {
namespace {

// A table found whole is not looked at again while the schema stays as it
// was; an index or a column another connection drops is still found missing.
TEST(Database, TablesAreCheckedAgainOnceTheSchemaChanges) {
  TempDb tmp;
  BuildParts(tmp);
  Status st;
  std::shared_ptr<Database> db = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  std::shared_ptr<Database> other = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(db && other);
  const auto schema = PartSchema();
  EXPECT_TRUE(db->EnsureTable(*schema).ok());
  EXPECT_TRUE(db->EnsureTable(*schema).ok());
  ASSERT_TRUE(other->Exec("DROP INDEX PART_CodeKey").ok());
  st = db->EnsureTable(*schema);
  EXPECT_EQ(st.code, Err::BadSchema);
  EXPECT_NE(st.message.find("PART_CodeKey"), std::string::npos) << st.message;
  ASSERT_TRUE(other->Exec(CreateIndexSql(*schema, 1)).ok());
  EXPECT_TRUE(db->EnsureTable(*schema).ok());
  ASSERT_TRUE(other->Exec("ALTER TABLE PART DROP COLUMN Weight").ok());
  st = db->EnsureTable(*schema);
  EXPECT_EQ(st.code, Err::BadSchema);
  EXPECT_NE(st.message.find("no column Weight"), std::string::npos) << st.message;
}

}  // namespace
}  // namespace tv::data

namespace tv::data {
namespace {

// A decimal column is read with the factor the field's places give: a table
// whose column declares another (made when the field had other places) is
// reported, never read a power of ten off. Places that agree pass, as does a
// declaration that names the factor in small letters.
TEST(Database, DecimalColumnsDeclaringOtherPlacesAreReported) {
  const auto schema = PartSchema();
  struct Case {
    const char *price, *big;
    const char* error;  // empty: the table is taken
  } cases[] = {
      {"INTEGER_X100", "TEXT_X10000", ""},
      {"integer_x100", "text_x10000", ""},
      {"INTEGER_X1000000", "TEXT_X10000",
       "the column Price of the table PART holds 6 decimal places, the file needs 2"},
      {"INTEGER", "TEXT_X10000",
       "the column Price of the table PART holds 0 decimal places, the file needs 2"},
      {"INTEGER_X100", "TEXT_X100",
       "the column Big of the table PART holds 2 decimal places, the file needs 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price + std::string(" ") + c.big);
    TempDb tmp;
    std::string sql = CreateTableSql(*schema);
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"\"Price\" INTEGER_X100", std::string("\"Price\" ") + c.price},
          {"\"Big\" TEXT_X10000", std::string("\"Big\" ") + c.big}}) {
      const auto at = sql.find(from);
      ASSERT_NE(at, std::string::npos) << sql;
      sql.replace(at, from.size(), to);
    }
    {
      Status st;
      auto made = Database::Open(tmp.path(), Database::Mode::Create, st);
      ASSERT_TRUE(made) << st.message;
      ASSERT_TRUE(made->Exec(sql).ok());
      for (std::size_t k = 0; k < schema->keys.size(); ++k)
        ASSERT_TRUE(made->Exec(CreateIndexSql(*schema, static_cast<int>(k))).ok());
    }
    Status st;
    auto db = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
    ASSERT_TRUE(db) << st.message;
    st = db->EnsureTable(*schema);
    if (*c.error) {
      EXPECT_EQ(st.code, Err::BadSchema);
      EXPECT_NE(st.message.find(c.error), std::string::npos) << st.message;
    } else {
      EXPECT_TRUE(st.ok()) << st.message;
    }
  }
}

// Tables and indexes are found by name regardless of case, as SQLite finds
// them (a database made by hand may spell them in small letters), and one the
// catalogue lacks is still reported, whichever of them is asked for first.
TEST(Database, CatalogueNamesMatchRegardlessOfCase) {
  TempDb tmp;
  const auto schema = PartSchema();
  auto small = [](std::string sql) {
    for (std::size_t at; (at = sql.find("\"PART")) != std::string::npos;) sql.replace(at, 5, "\"part");
    return sql;
  };
  {
    Status st;
    auto made = Database::Open(tmp.path(), Database::Mode::Create, st);
    ASSERT_TRUE(made) << st.message;
    ASSERT_TRUE(made->Exec(small(CreateTableSql(*schema))).ok());
    for (std::size_t k = 0; k < schema->keys.size(); ++k)
      ASSERT_TRUE(made->Exec(small(CreateIndexSql(*schema, static_cast<int>(k)))).ok());
  }
  Status st;
  std::shared_ptr<Database> db = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  std::shared_ptr<Database> other = Database::Open(tmp.path(), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(db && other);
  st = db->EnsureTable(*schema);
  EXPECT_TRUE(st.ok()) << st.message;
  ASSERT_TRUE(other->Exec("DROP INDEX \"part_WhenKey\"").ok());
  st = db->EnsureTable(*schema);
  EXPECT_EQ(st.code, Err::BadSchema);
  EXPECT_NE(st.message.find("PART_WhenKey is missing"), std::string::npos) << st.message;
  ASSERT_TRUE(other->Exec("DROP TABLE part").ok());
  st = db->EnsureTable(*schema);
  EXPECT_EQ(st.code, Err::NoFile);
  EXPECT_NE(st.message.find("the table PART is missing"), std::string::npos) << st.message;
}

// Every file of a schema shares what it loads of a whole record; a schema
// made at the address of one gone has its own, so that a file of it reads
// its own columns, not the old schema's.
TEST(FileWholeRecord, ASchemaMadeWhereAnotherWasReadsItsOwnColumns) {
  TempDb tmp;
  std::shared_ptr<Database> db = tmp.Open();
  ASSERT_TRUE(db);
  constexpr const char* kTagJson = R"({
    "file": "TAG", "prefix": "TG", "alias_of": null, "layout": "given", "size": 10,
    "fields": [{"name": "Id", "type": "LONG", "offset": 0, "size": 4},
               {"name": "Label", "type": "STRING", "offset": 4, "size": 6}],
    "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true}]
  })";
  std::string err;
  const auto part = PartSchema();
  const auto tag = LoadSchemaJson(kTagJson, err);
  ASSERT_TRUE(part && tag) << err;
  for (const auto& schema : {part, tag}) {
    ASSERT_TRUE(db->Exec(CreateTableSql(*schema)).ok());
    for (std::size_t k = 0; k < schema->keys.size(); ++k)
      ASSERT_TRUE(db->Exec(CreateIndexSql(*schema, static_cast<int>(k))).ok());
  }
  // Each schema is made in the same place, and gone from it before the next.
  alignas(Schema) unsigned char place[sizeof(Schema)];
  const auto made_there = [&](const Schema& like) {
    return std::shared_ptr<const Schema>(new (place) Schema(like), [](const Schema* s) { s->~Schema(); });
  };
  std::weak_ptr<const Schema> first;
  {
    Part p(made_there(*part));
    first = p.file.schema_ptr();
    ASSERT_TRUE(p.file.Open(db).ok());
    p.Add(1, "A1");
    ASSERT_TRUE(p.file.Fetch(p.file.FindKey("IdKey"), std::vector<Value>{Value(1)}).ok());
    EXPECT_EQ(p.Code(), "A1");
  }
  // The database holds the schemas of the files it opened: it goes too.
  db.reset();
  ASSERT_TRUE(first.expired());
  db = tmp.Open();
  ASSERT_TRUE(db);
  std::array<std::byte, 10> buf{};
  File file(made_there(*tag), buf);
  ASSERT_TRUE(file.Open(db).ok());
  file.Clear();
  file.Field("Id").Set(Value(7));
  file.Field("Label").Set(Value("seven"));
  ASSERT_TRUE(file.Insert().ok()) << file.LastStatus().message;
  file.Clear();
  ASSERT_TRUE(file.Fetch(0, std::vector<Value>{Value(7)}).ok()) << file.LastStatus().message;
  EXPECT_EQ(file.Field("Label").Get().ToString(), "seven ");
}

}  // namespace
}  // namespace tv::data
