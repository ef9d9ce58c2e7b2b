// SQL statements set on a file, on both drivers: the entries and links of the
// cost-centre walk chosen by the database, their rows through Next, values
// bound and never pasted, the text read back, a refused statement reported
// at once. The tables are the dictionary's own, under the names the
// statements use (CentreLinks, Entries, with Type_ and Operator_).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "tests/platform/data/fixture.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

constexpr std::int64_t kFirst = 80100;  // the range's first day
constexpr std::int64_t kLast = 80130;   // and its last

struct Entry {
  std::int64_t machine;
  const char* type;
  const char* op;
  std::int64_t start;
  const char* code;
  const char* cost;
};

// The entries every case starts from; their codes tell them apart.
const Entry kEntries[] = {
    {5, "L", "AB", kFirst + 3, "E-late", "12.50"},  {5, "L", "AB", kFirst, "E-first", "-0.01"},
    {5, "M", "AB", kFirst + 1, "E-material", "3"},  {5, "L", "CD", kFirst - 1, "E-before", "1"},
    {5, "L", "CD", kLast, "E-lastday", "2"},        {5, "L", "CD", kLast + 1, "E-after", "4"},
    {6, "L", "O'B", kFirst + 2, "E-quote", "5.25"},
};

class SqlStatementTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (server()) TV_NEED_CLUSTER();
    Status st;
    if (server()) {
      auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string("sql_") + info->name();
      for (auto& c : name)
        c = (std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_');
      db_ = Database::Connect(Cluster::FreshDatabase(name), Database::Mode::Create, st);
    } else {
      db_ = Database::Open(tmp_.path(), Database::Mode::Create, st);
    }
    ASSERT_TRUE(db_) << st.message;
    entries_ = Open("ENTRIES", ebuf_);
    links_ = Open("CENTRELINKS", lbuf_);
    ASSERT_TRUE(entries_ && links_);
    for (const auto& e : kEntries) {
      entries_->Clear();
      Set(*entries_, "ENT:MachineID", e.machine);
      Set(*entries_, "ENT:Type", e.type);
      Set(*entries_, "ENT:Operator", e.op);
      Set(*entries_, "ENT:StartDate", e.start);
      Set(*entries_, "ENT:Code", e.code);
      Set(*entries_, "ENT:Cost", Decimal::Parse(e.cost));
      auto ins = entries_->Insert();
      ASSERT_TRUE(ins.ok()) << ins.message;
    }
    for (std::int64_t centre : {7, 7, 8}) {
      links_->Clear();
      Set(*links_, "CCL:CentreID", centre);
      Set(*links_, "CCL:Type", "C");
      Set(*links_, "CCL:MachineID", 5);
      ASSERT_TRUE(links_->Insert().ok());
    }
  }

  bool server() const { return GetParam(); }

  std::unique_ptr<File> Open(const char* name, std::vector<std::byte>& buf) {
    auto schema = dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile(name)));
    buf.assign(schema->size, std::byte{0});
    auto f = std::make_unique<File>(schema, buf);
    auto st = f->Open(db_);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? std::move(f) : nullptr;
  }
  static void Set(File& f, const char* label, const Value& v) {
    auto r = f.Field(label);
    ASSERT_TRUE(r.valid()) << label;
    r.Set(v);
  }
  SqlParam Param(const char* label, const Value& v) { return {v, entries_->FindField(label)}; }

  // The codes of the rows Next gives, and the status that ended them.
  std::vector<std::string> Codes(File& f, Status* end = nullptr) {
    std::vector<std::string> out;
    Status st;
    while ((st = f.Next()).ok()) out.push_back(f.Field("ENT:Code").Get().ToString());
    if (end) *end = st;
    return out;
  }

  tv::data::testing::TempDb tmp_;
  std::shared_ptr<Database> db_;
  std::vector<std::byte> ebuf_, lbuf_;
  std::unique_ptr<File> entries_, links_;
};

TEST_P(SqlStatementTest, RowsOfTheStatementComeThroughNextIntoTheRecord) {
  const std::string sql =
      "SELECT * FROM Entries WHERE MachineID=?1 AND Type_='L' AND StartDate >= ?2 AND StartDate < ?3 "
      "ORDER BY StartDate";
  auto st = entries_->SetSql(
      sql, {Param("ENT:MachineID", 5), Param("ENT:StartDate", kFirst), Param("ENT:StartDate", kLast + 1)});
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_TRUE(entries_->HasSql());
  ASSERT_TRUE(entries_->Next().ok());
  EXPECT_EQ(entries_->Field("ENT:Code").Get().ToString(), "E-first");
  EXPECT_EQ(entries_->Field("ENT:Cost").Get().ToDecimal().ToString(), "-0.01");
  EXPECT_EQ(entries_->Field("ENT:Operator").Get().ToString(), "AB");
  EXPECT_EQ(entries_->Field("ENT:StartDate").Get().ToLong(), kFirst);
  Status end;
  EXPECT_EQ(Codes(*entries_, &end), (std::vector<std::string>{"E-late", "E-lastday"}));
  EXPECT_EQ(end.code, Err::NotAvailable);
  EXPECT_EQ(entries_->Next().code, Err::NotAvailable);  // stays at the end

  // The same statement again, with other values: one text, prepared once.
  ASSERT_TRUE(entries_
                  ->SetSql(sql, {Param("ENT:MachineID", 5), Param("ENT:StartDate", kFirst - 1),
                                 Param("ENT:StartDate", kFirst)})
                  .ok());
  EXPECT_EQ(Codes(*entries_), (std::vector<std::string>{"E-before"}));

  // A statement whose rows are none, and the links of a centre.
  ASSERT_TRUE(entries_
                  ->SetSql(sql, {Param("ENT:MachineID", 99), Param("ENT:StartDate", 0),
                                 Param("ENT:StartDate", kLast + 9)})
                  .ok());
  EXPECT_EQ(entries_->Next().code, Err::NotAvailable);
  ASSERT_TRUE(links_->SetSql("SELECT * FROM CentreLinks WHERE CentreID=?1", {{Value(7), -1}}).ok());
  int links = 0;
  while (links_->Next().ok()) {
    EXPECT_EQ(links_->Field("CCL:CentreID").Get().ToLong(), 7);
    EXPECT_EQ(links_->Field("CCL:MachineID").Get().ToLong(), 5);
    ++links;
  }
  EXPECT_EQ(links, 2);

  // A key walk takes the file back from the statement.
  ASSERT_TRUE(entries_->Set(entries_->schema().PrimaryKeyIndex()).ok());
  EXPECT_FALSE(entries_->HasSql());
  EXPECT_EQ(Codes(*entries_).size(), std::size(kEntries));
}

TEST_P(SqlStatementTest, AValueThatLooksLikeSqlStaysAValue) {
  const std::string sql = "SELECT * FROM Entries WHERE Operator_=?1 AND Type_='L' ORDER BY StartDate";
  for (const char* attempt : {"x' OR '1'='1", "O'B' OR Operator_ <> '", "'; DELETE FROM Entries; --"}) {
    auto st = entries_->SetSql(sql, {Param("ENT:Operator", attempt)});
    ASSERT_TRUE(st.ok()) << attempt << ": " << st.message;
    EXPECT_TRUE(Codes(*entries_).empty()) << attempt;
  }
  // A code with a quote finds its own entry, and only it.
  ASSERT_TRUE(entries_->SetSql(sql, {Param("ENT:Operator", "O'B")}).ok());
  EXPECT_EQ(Codes(*entries_), (std::vector<std::string>{"E-quote"}));
  // Only one SELECT is set on a file: a second statement, a write, or a
  // comment hiding the rest is refused before anything runs.
  for (const char* refused : {"SELECT * FROM Entries; DELETE FROM Entries", "DELETE FROM Entries",
                              "SELECT * FROM Entries -- WHERE Type_='L'", "UPDATE Entries SET Cost = 0"}) {
    auto st = entries_->SetSql(refused);
    EXPECT_FALSE(st.ok()) << refused;
    EXPECT_EQ(entries_->Next().code, Err::NotAvailable) << refused;
  }
  EXPECT_EQ(entries_->Records(), static_cast<std::int64_t>(std::size(kEntries)));
}

TEST_P(SqlStatementTest, TheTextReadsBackAsSetAndWithItsValuesForPeople) {
  const std::string sql = "SELECT * FROM Entries WHERE Operator_=?1 AND MachineID=?2 AND StartDate >= ?3";
  ASSERT_TRUE(entries_
                  ->SetSql(sql, {Param("ENT:Operator", "O'B"), Param("ENT:MachineID", 6),
                                 Param("ENT:StartDate", kFirst)})
                  .ok());
  EXPECT_EQ(entries_->SqlText(), sql);
  const std::string shown = entries_->SqlShown();
  EXPECT_EQ(shown.rfind("SELECT * FROM Entries WHERE Operator_='O''B' AND MachineID=6 AND StartDate >= '", 0),
            0u)
      << shown;
  EXPECT_EQ(shown.find('?'), std::string::npos) << shown;
  // What people read is what ran: the shown text finds the same rows.
  auto again = entries_->SetSql(shown);
  ASSERT_TRUE(again.ok()) << again.message;
  EXPECT_EQ(Codes(*entries_), (std::vector<std::string>{"E-quote"}));
}

TEST_P(SqlStatementTest, AStatementTheDatabaseRefusesIsAnErrorAtOnceAndReadsNothing) {
  ASSERT_TRUE(entries_->Set(entries_->schema().PrimaryKeyIndex()).ok());
  ASSERT_TRUE(entries_->Next().ok());
  const char* bad[] = {"SELECT * FROM Entries WHERE NoSuchColumn=1", "SELECT * FROM NoSuchTable",
                       "SELECT * FROM Entries WHERE"};
  for (const char* sql : bad) {
    auto st = entries_->SetSql(sql);
    EXPECT_FALSE(st.ok()) << sql;
    EXPECT_FALSE(st.message.empty()) << sql;
    EXPECT_EQ(st.message.find('\n'), std::string::npos) << st.message;
    EXPECT_EQ(entries_->LastStatus().code, st.code);
    EXPECT_EQ(entries_->CurrentRow(), 0) << sql;  // no row stays current to be written
    EXPECT_EQ(entries_->Next().code, Err::NotAvailable) << sql;
    EXPECT_EQ(entries_->SqlText(), sql);  // for the message and the clipboard
  }
  EXPECT_NE(entries_->SetSql(bad[0]).message.find(server() ? "nosuchcolumn" : "NoSuchColumn"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, SqlStatementTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

}  // namespace
}  // namespace tv::data::pg

namespace tv::data::pg {
namespace {

// The statements a file prepares on the server are freed as it closes: a
// run that opens and closes files again and again keeps the server's
// statement count flat.
TEST(PgStatements, AClosedFileLeavesNoPreparedStatementOnTheServer) {
  TV_NEED_CLUSTER();
  Status st;
  std::shared_ptr<Database> db =
      Database::Connect(Cluster::FreshDatabase("prepared_freed"), Database::Mode::Create, st);
  ASSERT_TRUE(db) << st.message;
  auto prepared = [&] {
    Result r;
    auto q = db->server()->Query("SELECT count(*) FROM pg_prepared_statements", {}, r);
    EXPECT_TRUE(q.ok()) << q.message;
    return q.ok() ? std::stoi(std::string(r.Text(0, 0))) : -1;
  };
  auto schema = dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile("ENTRIES")));
  std::vector<std::byte> buf(schema->size);
  const int before = prepared();
  int while_open = 0;
  for (int round = 0; round < 20; ++round) {
    File f(schema, buf);
    ASSERT_TRUE(f.Open(db).ok());
    f.Clear();
    f.Field("ENT:Code").Set(Value("R" + std::to_string(round)));
    ASSERT_TRUE(f.Insert().ok()) << f.LastStatus().message;
    ASSERT_TRUE(f.Fetch(schema->PrimaryKeyIndex()).ok());
    ASSERT_TRUE(f.Update().ok());
    {
      auto scan = f.OpenScan(ScanSpec{});
      while (scan.Next()) {
      }
    }
    ASSERT_TRUE(f.SetSql("SELECT * FROM Entries WHERE Code=?1", {{Value("R1"), -1}}).ok());
    while (f.Next().ok()) {
    }
    while_open = prepared();
    EXPECT_GT(while_open, before);
    f.Close();
    EXPECT_EQ(prepared(), before) << "round " << round;
  }
}

// Two files open on one connection run the same statements: the server
// prepares each once, and frees it when the last of them closes.
TEST(PgStatements, OneConnectionPreparesAStatementOnce) {
  TV_NEED_CLUSTER();
  Status st;
  std::shared_ptr<Database> db =
      Database::Connect(Cluster::FreshDatabase("prepared_once"), Database::Mode::Create, st);
  ASSERT_TRUE(db) << st.message;
  auto prepared = [&] {
    Result r;
    auto q = db->server()->Query("SELECT count(*) FROM pg_prepared_statements", {}, r);
    EXPECT_TRUE(q.ok()) << q.message;
    return q.ok() ? std::stoi(std::string(r.Text(0, 0))) : -1;
  };
  auto schema = dictionary::SchemaOf(static_cast<std::size_t>(dictionary::FindFile("ENTRIES")));
  std::vector<std::byte> buf1(schema->size), buf2(schema->size);
  const int before = prepared();
  File f1(schema, buf1), f2(schema, buf2);
  ASSERT_TRUE(f1.Open(db).ok());
  f1.Clear();
  f1.Field("ENT:Code").Set(Value("ONCE"));
  ASSERT_TRUE(f1.Insert().ok()) << f1.LastStatus().message;
  ASSERT_TRUE(f1.Fetch(schema->PrimaryKeyIndex()).ok());
  const int one_file = prepared();
  ASSERT_TRUE(f2.Open(db).ok());
  buf2 = buf1;  // the same record's key
  ASSERT_TRUE(f2.Fetch(schema->PrimaryKeyIndex()).ok()) << f2.LastStatus().message;
  EXPECT_EQ(f2.Field("ENT:Code").Get().ToString().rfind("ONCE", 0), 0u);
  EXPECT_EQ(prepared(), one_file);
  f1.Close();
  // The other file still runs it.
  ASSERT_TRUE(f2.Fetch(schema->PrimaryKeyIndex()).ok()) << f2.LastStatus().message;
  f2.Close();
  EXPECT_EQ(prepared(), before);
}

}  // namespace
}  // namespace tv::data::pg
