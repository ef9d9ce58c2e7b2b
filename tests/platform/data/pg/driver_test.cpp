// The PostgreSQL driver: connecting, the schema's tables, values both ways
// and the order of every kind of key, against the embedded database.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/cp1252.h"
#include "platform/core/decimal.h"
#include "platform/core/strfun.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/table.h"
#include "tests/platform/data/fixture.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;
using tv::data::testing::PartSchema;
using tv::data::testing::TempDb;

TEST(PgUrl, PasswordsNeverShow) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://ann@db.example/shop", "postgresql://ann@db.example/shop"},
      {"postgresql://ann:s3cret@db.example/shop", "postgresql://ann:***@db.example/shop"},
      {"postgresql://db.example/shop?password=s3cret&sslmode=require",
       "postgresql://db.example/shop?password=***&sslmode=require"},
      {"postgres://ann@/shop?host=/run/postgresql", "postgres://ann@/shop?host=/run/postgresql"},
      // libpq's keyword form: the password's value goes, quoted or not.
      {"service=shop", "service=shop"},
      {"host=/run/postgresql dbname=shop password=s3cret user=ann",
       "host=/run/postgresql dbname=shop password=*** user=ann"},
      {"dbname = shop  password = 's3 \\'cret' sslmode=require",
       "dbname = shop  password = *** sslmode=require"},
      {"password=s3\\ cret", "password=***"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactUrl(c.url), c.shown) << c.url;
  // A server is a URL or a text whose part before its first "=" is a
  // keyword; anything else is a database file.
  for (const char* server : {"postgresql://x/y", "postgres://x/y", "service=shop", " dbname = x",
                             "host=/tmp dbname=x user=y", "connect_timeout=5"})
    EXPECT_TRUE(IsServerUrl(server)) << server;
  for (const char* file :
       {"/data/tolvan.db", "tolvan.db", "./a=b.db", "/srv/a=b.db", "my shop=1.db", "=x", ""})
    EXPECT_FALSE(IsServerUrl(file)) << file;
}

TEST(PgUrl, AddressWithAPasswordIsRefusedWithoutShowingIt) {
  for (const char* url :
       {"postgresql://ann:s3cret@/shop?host=/nonexistent", "postgresql:///shop?password=s3cret",
        "host=/nonexistent dbname=shop password=s3cret", "service=shop password='s3cret'"}) {
    Status st;
    auto c = Connection::Open(url, st);
    EXPECT_FALSE(c);
    EXPECT_EQ(st.code, Err::Access);
    EXPECT_EQ(st.message.find("s3cret"), std::string::npos) << st.message;
    EXPECT_NE(st.message.find("password file"), std::string::npos) << st.message;
  }
}

TEST(PgDdl, KeysOrderAsTheEmbeddedDatabase) {
  auto s = PartSchema();
  EXPECT_EQ(pg::IndexDdl(*s, s->FindKey("CodeKey")),
            "CREATE INDEX \"part_codekey\" ON \"part\" ((lower(\"code\")), rowid)");
  EXPECT_EQ(pg::IndexDdl(*s, s->FindKey("GrpPriceKey")),
            "CREATE INDEX \"part_grppricekey\" ON \"part\" (\"grp\", \"price\" DESC, rowid)");
  EXPECT_EQ(pg::IndexDdl(*s, s->FindKey("IdKey")), "CREATE UNIQUE INDEX \"part_idkey\" ON \"part\" (\"id\")");
  EXPECT_EQ(pg::OrderBy(*s, s->keys[s->FindKey("GrpPriceKey")].components, true),
            "\"grp\" DESC, \"price\", rowid DESC");
  std::string table = pg::TableDdl(*s);
  EXPECT_NE(table.find("\"price\" NUMERIC(9,2) NOT NULL"), std::string::npos) << table;
  EXPECT_NE(table.find("\"big\" NUMERIC(25,4) NOT NULL"), std::string::npos) << table;
  EXPECT_NE(table.find("\"code\" TEXT COLLATE \"C\""), std::string::npos) << table;
}

// A server connection and a database of the test's own.
class PgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_NEED_CLUSTER();
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t_") + info->test_suite_name() + "_" + info->name();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url_ = Cluster::FreshDatabase(name);
    Status st;
    conn_ = Connection::Open(url_, st);
    ASSERT_TRUE(conn_) << st.message;
  }
  // The address of this test's database for "clerk", a login that is no
  // superuser (made the first time a test asks).
  void ClerkUrl(std::string& url) {
    Result r;
    ASSERT_TRUE(conn_->Query("SELECT count(*) FROM pg_roles WHERE rolname = 'clerk'", {}, r).ok());
    if (r.Text(0, 0) == "0") {
      ASSERT_TRUE(
          conn_->Exec(fmt::format("CREATE ROLE clerk LOGIN NOSUPERUSER PASSWORD '{}'", Cluster::Password()))
              .ok());
    }
    url = url_;
    url.replace(url.find("tolvan@"), 7, "clerk@");
  }
  // Sends `sql` ahead with one value, its answer standing while the run
  // writes nothing to `covers` (the table "ra" where not given).
  Pending Ahead(const std::string& sql, std::string& name, const char* value,
                std::vector<std::string> covers = {"ra"}) {
    const char* values[] = {value};
    const int lengths[] = {static_cast<int>(std::strlen(value))};
    const int formats[] = {0};
    return conn_->Send({sql, &name, 1, values, lengths, formats}, conn_->Changes().Mark(std::move(covers)));
  }
  // An answer's first value; "none" for no answer, "failed" for a failure.
  std::string Answer(Pending& p) {
    Result r;
    if (!conn_->Take(p, r)) return "none";
    if (r.Columns() == 0) return "failed";
    return std::string(r.Text(0, 0));
  }
  std::string url_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(PgTest, ConnectionFailuresNameTheirCause) {
  struct Case {
    const char* what;
    std::string url;
    const char* password;  // PGPASSWORD for the attempt, or null
    Err code;
    const char* says;
  };
  const Case cases[] = {
      {"wrong password", Cluster::Url("postgres"), "not-the-Pw", Err::Access,
       "password authentication failed"},
      {"unknown user", Cluster::Url("postgres", "nobody_here"), nullptr, Err::Access, "nobody_here"},
      {"missing database", Cluster::Url("no_such_db"), nullptr, Err::NoFile, "no_such_db"},
      {"no server", "postgresql://tolvan@/postgres?host=/nonexistent/tv&connect_timeout=2", nullptr,
       Err::Driver, "/nonexistent/tv"},
  };
  for (const auto& c : cases) {
    if (c.password) setenv("PGPASSWORD", c.password, 1);
    Status st;
    auto conn = Connection::Open(c.url, st);
    unsetenv("PGPASSWORD");
    EXPECT_FALSE(conn) << c.what;
    EXPECT_EQ(st.code, c.code) << c.what << ": " << st.message;
    EXPECT_NE(st.message.find(c.says), std::string::npos) << c.what << ": " << st.message;
    EXPECT_EQ(st.message.find('\n'), std::string::npos) << st.message;
    EXPECT_EQ(st.message.find(Cluster::Password()), std::string::npos) << st.message;
    if (c.password) {
      EXPECT_EQ(st.message.find(c.password), std::string::npos) << st.message;
    }
  }
}

// A connection begun ahead is the one the next Open of its address takes,
// made as Open would make it then: working, or refused in the same words;
// an Open of another address makes its own and leaves it waiting.
TEST_F(PgTest, AConnectionBegunAheadIsTheOneOpenOfItsAddressTakes) {
  struct Case {
    const char* what;
    std::string url;
  };
  const Case cases[] = {{"reachable", url_}, {"missing database", Cluster::Url("no_such_db")}};
  for (const auto& c : cases) {
    Status plain_status;
    const auto plain = Connection::Open(c.url, plain_status);
    Connection::OpenAhead(c.url);
    Status other_status;
    auto other = Connection::Open(Cluster::Url("postgres"), other_status);
    ASSERT_TRUE(other) << other_status.message;
    Result db;
    ASSERT_TRUE(other->Query("SELECT current_database()", {}, db).ok());
    EXPECT_EQ(db.Text(0, 0), "postgres");
    Status st;
    auto ahead = Connection::Open(c.url, st);
    EXPECT_EQ(static_cast<bool>(ahead), static_cast<bool>(plain)) << c.what;
    EXPECT_EQ(st.code, plain_status.code) << c.what;
    EXPECT_EQ(st.message, plain_status.message) << c.what;
    if (!ahead) continue;
    // Made with the connection's settings, and nothing asked of it yet.
    EXPECT_EQ(ahead->Exchanges(), 0) << c.what;
    Result r;
    ASSERT_TRUE(ahead->Query("SHOW plan_cache_mode", {}, r).ok());
    EXPECT_EQ(r.Text(0, 0), "force_generic_plan");
    ASSERT_TRUE(ahead->Query("SELECT current_database()", {}, r).ok());
    Result mine;
    ASSERT_TRUE(plain->Query("SELECT current_database()", {}, mine).ok());
    EXPECT_EQ(r.Text(0, 0), mine.Text(0, 0));
  }
}

// What a connection begun ahead is given to do once made goes with it
// unanswered: the question about a table ahead is the one its check takes,
// in the one exchange that takes the pipeline. A plan of a table the
// database lacks costs the connection nothing; a refused login gives the
// callback nothing to do.
TEST_F(PgTest, WhatAConnectionBegunAheadSendsOnceMadeGoesWithIt) {
  auto part = PartSchema();
  ASSERT_TRUE(Table(*conn_, part).Create().ok());
  auto lacking = std::make_shared<tv::data::Schema>(*part);
  lacking->table = "no_such_table";
  const tv::data::Schema* made[] = {part.get()};
  const tv::data::Schema* missing[] = {lacking.get(), part.get()};
  int calls = 0;
  Connection::OpenAhead(url_, [&](Connection& c) {
    ++calls;
    Table::AskAhead(c, made);
    Table::PlanAhead(c, made);
  });
  Status st;
  auto ahead = Connection::Open(url_, st);
  ASSERT_TRUE(ahead) << st.message;
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ahead->HoldsCheckedAhead("part"));
  Table t(*ahead, part);
  EXPECT_TRUE(t.Check().ok());
  EXPECT_EQ(ahead->Exchanges(), 1);

  Connection::OpenAhead(url_, [&](Connection& c) { Table::PlanAhead(c, missing); });
  ahead = Connection::Open(url_, st);
  ASSERT_TRUE(ahead) << st.message;
  Result r;
  ASSERT_TRUE(ahead->Query("SELECT count(*) FROM part", {}, r).ok());
  EXPECT_EQ(r.Text(0, 0), "0");
  EXPECT_TRUE(Table(*ahead, part).Check().ok());

  Connection::OpenAhead(Cluster::Url("no_such_db"), [&](Connection&) { ++calls; });
  EXPECT_FALSE(Connection::Open(Cluster::Url("no_such_db"), st));
  EXPECT_EQ(st.code, Err::NoFile) << st.message;
  EXPECT_EQ(calls, 1);
}

// The question about the order functions asked ahead goes in the exchange
// of what is run ahead beside it, and their first use takes its answer;
// not asked ahead, or asked where nothing goes ahead (inside a
// transaction), the first use asks it then. Either way it is asked once.
TEST_F(PgTest, TheOrderFunctionsAskedAheadGoWithWhatIsRunAheadBesideThem) {
  ASSERT_TRUE(Table(*conn_, PartSchema()).Create().ok());  // the functions come with the first table
  struct Case {
    const char* what;
    bool ahead, in_transaction;
    std::int64_t exchanges;
  };
  const Case cases[] = {
      {"asked ahead", true, false, 1},
      {"not asked ahead", false, false, 2},
      {"asked inside a transaction", true, true, 2},
  };
  for (const Case& c : cases) {
    Status st;
    auto conn = Connection::Open(url_, st);
    ASSERT_TRUE(conn) << st.message;
    if (c.in_transaction) {
      ASSERT_TRUE(conn->Begin().ok());
    }
    const std::int64_t before = conn->Exchanges();
    std::string name;
    const char* values[] = {"41"};
    const int lengths[] = {2};
    const int formats[] = {0};
    Pending ticket = conn->Send({"SELECT $1::int + 1", &name, 1, values, lengths, formats});
    if (c.ahead) conn->AskOrderFunctionsAhead();
    EXPECT_TRUE(conn->OrderFunctions()) << c.what;
    Result r;
    const bool read = !ticket ? conn->Query("SELECT 41 + 1", {}, r).ok() : conn->Take(ticket, r);
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(r.Text(0, 0), "42") << c.what;
    EXPECT_EQ(conn->Exchanges() - before, c.exchanges) << c.what;
    EXPECT_TRUE(conn->OrderFunctions()) << c.what;
    EXPECT_EQ(conn->Exchanges() - before, c.exchanges) << c.what;
  }
}

// Every login, a superuser or not, gets the connection's settings with its
// first exchange: statements planned once for any values and compiled to
// nothing, a row held by another session waited for a time and no longer.
// Setting the wait it has sends nothing.
TEST_F(PgTest, EveryLoginGetsTheConnectionsSettingsWithItsFirstExchange) {
  std::string clerk_url;
  ASSERT_NO_FATAL_FAILURE(ClerkUrl(clerk_url));
  for (const std::string& url : {url_, clerk_url}) {
    setenv("PGPASSWORD", Cluster::Password(), 1);
    Status st;
    auto c = Connection::Open(url, st);
    unsetenv("PGPASSWORD");
    ASSERT_TRUE(c) << st.message;
    ASSERT_TRUE(c->SetLockTimeout(Connection::kLockTimeout).ok());
    EXPECT_EQ(c->Exchanges(), 0) << url;
    Result r;
    ASSERT_TRUE(c->Query("SELECT current_setting('plan_cache_mode'), current_setting('lock_timeout'), "
                         "current_setting('jit')",
                         {}, r)
                    .ok());
    EXPECT_EQ(r.Text(0, 0), "force_generic_plan") << url;
    EXPECT_EQ(r.Text(0, 1), "5s") << url;
    EXPECT_EQ(r.Text(0, 2), "off") << url;
    ASSERT_TRUE(c->SetLockTimeout(1500).ok());
    ASSERT_TRUE(c->Query("SELECT current_setting('lock_timeout')", {}, r).ok());
    EXPECT_EQ(r.Text(0, 0), "1500ms") << url;
    // Set inside a transaction that rolls back, the wait is what it was,
    // and setting it again is sent.
    ASSERT_TRUE(c->Begin().ok());
    ASSERT_TRUE(c->SetLockTimeout(700).ok());
    ASSERT_TRUE(c->Rollback().ok());
    ASSERT_TRUE(c->SetLockTimeout(700).ok());
    ASSERT_TRUE(c->Query("SELECT current_setting('lock_timeout')", {}, r).ok());
    EXPECT_EQ(r.Text(0, 0), "700ms") << url;
  }
}

TEST_F(PgTest, CheckNamesAMissingTableColumnOrIndexAndChangesNothing) {
  auto s = PartSchema();
  Table t(*conn_, s);
  auto st = t.Check();
  EXPECT_EQ(st.code, Err::NoFile) << st.message;
  EXPECT_NE(st.message.find("no table part"), std::string::npos) << st.message;
  Status q;
  EXPECT_FALSE(conn_->HasTable("part", q));  // checking made nothing

  ASSERT_TRUE(t.Create().ok());
  EXPECT_TRUE(t.Check().ok());
  ASSERT_TRUE(conn_->Exec("DROP INDEX part_whenkey").ok());
  st = t.Check();
  EXPECT_EQ(st.code, Err::BadSchema);
  EXPECT_NE(st.message.find("WhenKey"), std::string::npos) << st.message;
  ASSERT_TRUE(conn_->Exec("ALTER TABLE part DROP COLUMN ratio").ok());
  st = t.Check();
  EXPECT_NE(st.message.find("no column ratio"), std::string::npos) << st.message;
}

// An answer asked for ahead serves the table's next check alone; a change
// of schema made on the connection, or a second check, asks the server.
TEST_F(PgTest, AnAnswerAskedForAheadServesOneCheckAndNoChangeOfSchema) {
  auto s = PartSchema();
  Table t(*conn_, s);
  const tv::data::Schema* schemas[] = {s.get()};
  ASSERT_TRUE(Table::CheckAhead(*conn_, schemas).ok());
  auto st = t.Check();
  EXPECT_EQ(st.code, Err::NoFile) << st.message;  // missing when asked, missing still

  ASSERT_TRUE(t.Create().ok());
  ASSERT_TRUE(Table::CheckAhead(*conn_, schemas).ok());
  Status opened;
  auto other = Connection::Open(url_, opened);
  ASSERT_TRUE(other) << opened.message;
  ASSERT_TRUE(other->Exec("DROP INDEX part_whenkey").ok());
  EXPECT_TRUE(t.Check().ok());  // the answer asked for before the drop
  st = t.Check();
  EXPECT_EQ(st.code, Err::BadSchema) << st.message;
  EXPECT_NE(st.message.find("WhenKey"), std::string::npos) << st.message;

  ASSERT_TRUE(conn_->Exec(IndexDdl(*s, s->FindKey("WhenKey"))).ok());
  ASSERT_TRUE(Table::CheckAhead(*conn_, schemas).ok());
  ASSERT_TRUE(conn_->Exec("ALTER TABLE part DROP COLUMN ratio").ok());
  st = t.Check();
  EXPECT_NE(st.message.find("no column ratio"), std::string::npos) << st.message;
}

// Answers asked ahead at different times are held together, each for its
// table's next check; a table whose answer is held is not asked again.
TEST_F(PgTest, AnswersAskedAheadAtDifferentTimesAreHeldTogether) {
  auto part = PartSchema();
  std::string json = tv::data::testing::kPartJson;
  json.replace(json.find("\"PART\""), 6, "\"SPARE\"");
  std::string err;
  auto spare = tv::data::LoadSchemaJson(json, err);
  ASSERT_TRUE(spare) << err;
  Table a(*conn_, part), b(*conn_, spare);
  ASSERT_TRUE(a.Create().ok());
  ASSERT_TRUE(b.Create().ok());
  const tv::data::Schema* first[] = {part.get()};
  const tv::data::Schema* both[] = {part.get(), spare.get(), part.get()};
  std::int64_t before = conn_->Exchanges();
  ASSERT_TRUE(Table::CheckAhead(*conn_, first).ok());
  ASSERT_TRUE(Table::CheckAhead(*conn_, both).ok());  // the second table alone is asked
  ASSERT_TRUE(Table::CheckAhead(*conn_, both).ok());  // nothing is asked
  EXPECT_EQ(conn_->Exchanges(), before + 2);
  before = conn_->Exchanges();
  EXPECT_TRUE(a.Check().ok());
  EXPECT_TRUE(b.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before);
  EXPECT_TRUE(a.Check().ok());  // a second check asks the server
  EXPECT_EQ(conn_->Exchanges(), before + 1);
}

// A question sent ahead without waiting is the next check's answer, taken
// in as the check needs it; a change of schema made on the connection in
// between drops it and the check asks. While checks are held (a run) a
// table is checked once however often it is opened, its own check's answer
// serving too; once the hold ends the next check asks again.
TEST_F(PgTest, AQuestionSentAheadAndChecksHeldForARunAskTheServerOnce) {
  auto part = PartSchema();
  Table t(*conn_, part);
  ASSERT_TRUE(t.Create().ok());
  const tv::data::Schema* schemas[] = {part.get()};
  std::int64_t before = conn_->Exchanges();
  Table::AskAhead(*conn_, schemas);
  Table::PlanAhead(*conn_, schemas);  // in the same pipeline, its answer no one's
  EXPECT_TRUE(conn_->HoldsCheckedAhead("part"));
  EXPECT_TRUE(t.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before + 1);
  EXPECT_FALSE(conn_->HoldsCheckedAhead("part"));  // it served once
  Result r;
  ASSERT_TRUE(conn_->Query("SELECT count(*) FROM part", {}, r).ok());
  EXPECT_EQ(r.Text(0, 0), "0");
  // A plan sent first, of the table by its name as the dictionary spells
  // it (before the run has made its schema), goes ahead of the question in
  // the same pipeline: the check still waits on the server once.
  const std::string_view names[] = {"PART", "part", ""};
  before = conn_->Exchanges();
  Table::PlanAhead(*conn_, names);
  Table::AskAhead(*conn_, schemas);
  EXPECT_TRUE(t.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before + 1);

  Table::AskAhead(*conn_, schemas);
  ASSERT_TRUE(conn_->Exec("DROP INDEX part_whenkey").ok());
  auto st = t.Check();
  EXPECT_EQ(st.code, Err::BadSchema) << st.message;
  ASSERT_TRUE(conn_->Exec(IndexDdl(*part, part->FindKey("WhenKey"))).ok());

  conn_->HoldChecks(true);
  Table::AskAhead(*conn_, schemas);
  before = conn_->Exchanges();
  for (int round = 0; round < 3; ++round) EXPECT_TRUE(t.Check().ok()) << round;
  Table again(*conn_, part);
  EXPECT_TRUE(again.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before);
  conn_->HoldChecks(false);
  EXPECT_TRUE(t.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before + 1);

  // Asked by a check of its own while held: kept for the next.
  conn_->HoldChecks(true);
  EXPECT_TRUE(t.Check().ok());
  before = conn_->Exchanges();
  EXPECT_TRUE(again.Check().ok());
  EXPECT_EQ(conn_->Exchanges(), before);
  conn_->HoldChecks(false);
}

// A login that may not choose the language of the server's messages checks
// its tables all the same, again and again on one connection.
TEST_F(PgTest, ALoginThatIsNoSuperuserChecksItsTables) {
  auto s = PartSchema();
  Table made(*conn_, s);
  ASSERT_TRUE(made.Create().ok());
  std::string url;
  ASSERT_NO_FATAL_FAILURE(ClerkUrl(url));
  setenv("PGPASSWORD", Cluster::Password(), 1);
  Status st;
  auto clerk = Connection::Open(url, st);
  unsetenv("PGPASSWORD");
  ASSERT_TRUE(clerk) << st.message;
  Table t(*clerk, s);
  for (int round = 0; round < 8; ++round) {
    st = t.Check();
    EXPECT_TRUE(st.ok()) << round << ": " << st.message;
  }
  ASSERT_TRUE(conn_->Exec("DROP INDEX part_whenkey").ok());
  st = t.Check();
  EXPECT_EQ(st.code, Err::BadSchema) << st.message;
  EXPECT_NE(st.message.find("WhenKey"), std::string::npos) << st.message;
}

// Rows of the sample file with every kind of field, a text order that tells
// byte order from case-folding and code-page order, negative decimals and
// empty dates: each walk of each key on the server must give the rows, byte
// for byte, in the order the embedded database gives them.
class PgOrderTest : public PgTest {
 protected:
  void SetUp() override {
    PgTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    schema_ = PartSchema();
    buf_.assign(schema_->size, std::byte{0});
    db_ = tmp_.Open();
    file_ = std::make_unique<File>(schema_, buf_);
    ASSERT_TRUE(file_->Open(db_).ok());
  }

  void Put(const char* label, const Value& v, int element = 0) {
    auto r = file_->Field(label, element);
    ASSERT_TRUE(r.valid()) << label;
    r.Set(v);
  }

  // Inserts on the embedded database, then copies the stored row (read back
  // by id, as a run would see it) to the server under the same row id.
  void CopyAll(Table& t) {
    ASSERT_TRUE(file_->Set(schema_->PrimaryKeyIndex()).ok());
    while (file_->Next().ok()) ASSERT_TRUE(t.Insert(buf_, file_->CurrentRow()).ok());
    ASSERT_TRUE(t.ContinueRowIds().ok());
  }

  std::vector<std::vector<std::byte>> WalkFile(int key, bool backward) {
    std::vector<std::vector<std::byte>> rows;
    EXPECT_TRUE(file_->Set(key).ok());
    while ((backward ? file_->Previous() : file_->Next()).ok()) rows.push_back(buf_);
    return rows;
  }
  std::vector<std::vector<std::byte>> WalkServer(Table& t, int key, bool backward) {
    std::vector<std::vector<std::byte>> rows;
    std::vector<std::byte> b(schema_->size);
    auto st = t.Walk(key, backward, b, [&](std::int64_t) {
      rows.push_back(b);
      return true;
    });
    EXPECT_TRUE(st.ok()) << st.message;
    return rows;
  }

  // The server's part table holding `rows` numbered parts (code "c<id>"),
  // with a file to walk it and another to look rows up beside the walk,
  // both open on it.
  void OpenWalkedParts(int rows) {
    Status st;
    server_ = Database::Connect(url_, Database::Mode::Create, st);
    ASSERT_TRUE(server_) << st.message;
    walk_buf_.assign(schema_->size, std::byte{0});
    lookup_buf_.assign(schema_->size, std::byte{0});
    walk_ = std::make_unique<File>(schema_, walk_buf_);
    lookup_ = std::make_unique<File>(schema_, lookup_buf_);
    ASSERT_TRUE(walk_->Open(server_).ok()) << walk_->LastStatus().message;
    ASSERT_TRUE(lookup_->Open(server_).ok());
    ASSERT_TRUE(server_->server()
                    ->Exec(fmt::format("INSERT INTO part (id, code, qty) SELECT i, 'c' || i, i % 100 "
                                       "FROM generate_series(1, {}) i",
                                       rows))
                    .ok());
  }

  TempDb tmp_;
  std::shared_ptr<const Schema> schema_;
  std::vector<std::byte> buf_;
  std::shared_ptr<Database> db_;
  std::unique_ptr<File> file_;
  std::shared_ptr<Database> server_;
  std::vector<std::byte> walk_buf_, lookup_buf_;
  std::unique_ptr<File> walk_, lookup_;
};

TEST_F(PgOrderTest, EveryKeyWalksInTheSameOrderWithTheSameBytes) {
  const std::vector<std::string> codes = {"abc",
                                          "ABC",
                                          "Abd",
                                          "ab",
                                          "",
                                          "a b",
                                          "zeta",
                                          "Zeta",
                                          "_under",
                                          "[br",
                                          "\xE9t\xE9",
                                          "\xC9t\xE9",
                                          "\x80uro",
                                          "\xFFy",
                                          "\xE4pfel",
                                          "Apfel",
                                          "apfel ",
                                          "0123",
                                          "9",
                                          "\x9F"
                                          "A",
                                          "\xDF"
                                          "e",
                                          "z"};
  const std::vector<std::string> prices = {"0",          "-1.5",        "12.34", "-0.01",
                                           "9999999.99", "-9999999.99", "12.34", "3"};
  std::mt19937 rng(22);
  for (int i = 0; i < 160; ++i) {
    file_->Clear();
    const std::string& code = codes[rng() % codes.size()];
    Put("Code", code);
    std::string name = codes[rng() % codes.size()] + "-" + std::to_string(i);
    Put("Name", name);
    Put("Price", Decimal::Parse(prices[rng() % prices.size()]));
    Put("Big", Decimal::Parse(i % 3 ? "-123456789012345678901.2345" : "98765432109876543210.0001"));
    if (i % 4) Put("When", static_cast<std::int64_t>(80000 + rng() % 20));
    if (i % 5) Put("At", static_cast<std::int64_t>(1 + (rng() % 5) * 360000));
    Put("Qty", static_cast<std::int64_t>(static_cast<int>(rng() % 200) - 100));
    Put("Flag", static_cast<std::int64_t>(rng() % 256));
    Put("Ratio", i % 7 ? 1.0 / (i + 1) : -2.5e300);
    Put("Tags", static_cast<std::int64_t>(i), 0);
    Put("Tags", static_cast<std::int64_t>(-i), 2);
    Put("Grp", static_cast<std::int64_t>(rng() % 4));
    Put("Count", static_cast<std::int64_t>(4000000000u - i));
    Put("Weight", 0.1f * i);
    // The byte range no field names: kept byte for byte.
    for (int b = 0; b < 6; ++b) buf_[72 + b] = static_cast<std::byte>((i * 37 + b) & 0xFF);
    auto st = file_->Insert();
    ASSERT_TRUE(st.ok()) << st.message;
  }
  Table t(*conn_, schema_);
  ASSERT_TRUE(t.Create().ok());
  CopyAll(t);
  for (std::size_t k = 0; k < schema_->keys.size(); ++k)
    for (bool backward : {false, true}) {
      auto expected = WalkFile(static_cast<int>(k), backward);
      auto got = WalkServer(t, static_cast<int>(k), backward);
      ASSERT_EQ(expected.size(), 160u);
      ASSERT_EQ(got.size(), expected.size()) << schema_->keys[k].name;
      for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i])
            << schema_->keys[k].name << (backward ? " backward" : "") << ", row " << i;
    }
}

// The data layer's own file on the server: the same records written through
// it read back, walk, fetch, count and change as on the embedded database.
TEST_F(PgOrderTest, AFileOnTheServerBehavesAsOnTheEmbeddedDatabase) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File sfile(schema_, sbuf);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  const std::vector<std::string> codes = {"abc",
                                          "ABC",
                                          "Abd",
                                          "",
                                          "zeta",
                                          "Zeta",
                                          "\xE9t\xE9",
                                          "\xC9t\xE9",
                                          "\x80uro",
                                          "\xFFy",
                                          "Apfel",
                                          "apfel ",
                                          "9",
                                          "\xDF"
                                          "e"};
  const std::vector<std::string> prices = {"0", "-1.5", "12.34", "-0.01", "9999999.99", "-9999999.99"};
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    file_->Clear();
    Put("Code", codes[rng() % codes.size()]);
    Put("Name", codes[rng() % codes.size()] + "-" + std::to_string(i));
    Put("Price", Decimal::Parse(prices[rng() % prices.size()]));
    Put("Big", Decimal::Parse(i % 3 ? "-123456789012345678901.2345" : "98765432109876543210.0001"));
    if (i % 4) Put("When", static_cast<std::int64_t>(80000 + rng() % 20));
    if (i % 5) Put("At", static_cast<std::int64_t>(1 + (rng() % 5) * 360000));
    Put("Qty", static_cast<std::int64_t>(static_cast<int>(rng() % 200) - 100));
    Put("Ratio", i % 7 ? 1.0 / (i + 1) : -2.5e300);
    Put("Tags", static_cast<std::int64_t>(-i), 2);
    Put("Grp", static_cast<std::int64_t>(rng() % 4));
    Put("Count", static_cast<std::int64_t>(4000000000u - i));
    for (int b = 0; b < 6; ++b) buf_[72 + b] = static_cast<std::byte>((i * 37 + b) & 0xFF);
    sbuf = buf_;
    ASSERT_TRUE(file_->Insert().ok()) << file_->LastStatus().message;
    auto ins = sfile.Insert();
    ASSERT_TRUE(ins.ok()) << ins.message;
    EXPECT_EQ(sfile.CurrentRow(), file_->CurrentRow());
  }
  EXPECT_EQ(sfile.Records(), 60);
  auto walk = [](File& f, std::vector<std::byte>& b, bool backward) {
    std::vector<std::vector<std::byte>> rows;
    while ((backward ? f.Previous() : f.Next()).ok()) rows.push_back(b);
    return rows;
  };
  for (std::size_t k = 0; k < schema_->keys.size(); ++k)
    for (bool backward : {false, true}) {
      ASSERT_TRUE(file_->Set(static_cast<int>(k)).ok());
      ASSERT_TRUE(sfile.Set(static_cast<int>(k)).ok());
      auto expected = walk(*file_, buf_, backward);
      auto got = walk(sfile, sbuf, backward);
      ASSERT_EQ(got.size(), expected.size()) << schema_->keys[k].name;
      for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i])
            << schema_->keys[k].name << (backward ? " backward" : "") << ", row " << i;
      // From the middle: the key values of a row in the buffer.
      if (expected.size() < 2) continue;
      buf_ = sbuf = expected[expected.size() / 2];
      ASSERT_TRUE(file_->SetFrom(static_cast<int>(k)).ok());
      ASSERT_TRUE(sfile.SetFrom(static_cast<int>(k)).ok());
      EXPECT_EQ(walk(sfile, sbuf, false), walk(*file_, buf_, false)) << schema_->keys[k].name;
    }
  // Fetch by a case-insensitive key, a range count, an update and a delete.
  const int code_key = schema_->FindKey("CodeKey");
  if (code_key >= 0) {
    std::vector<Value> abc = {Value(std::string("aBc"))};
    auto a = file_->Fetch(code_key, abc), b = sfile.Fetch(code_key, abc);
    EXPECT_EQ(a.code, b.code) << b.message;
    EXPECT_EQ(sbuf, buf_);
    ScanSpec range = ScanSpec::ByKey(schema_->keys[code_key]);
    range.low = {Value(std::string("ab"))};
    range.high = {Value(std::string("zeta"))};
    EXPECT_EQ(sfile.Count(range), file_->Count(range));
  }
  ASSERT_TRUE(sfile.Set(schema_->PrimaryKeyIndex()).ok());
  ASSERT_TRUE(sfile.Next().ok());
  auto q = sfile.Field("Qty");
  q.Set(Value(static_cast<std::int64_t>(77)));
  ASSERT_TRUE(sfile.Update().ok()) << sfile.LastStatus().message;
  const std::int64_t row = sfile.CurrentRow();
  ASSERT_TRUE(sfile.Fetch(schema_->PrimaryKeyIndex()).ok());
  EXPECT_EQ(sfile.CurrentRow(), row);
  EXPECT_EQ(sfile.Field("Qty").Get().ToLong(), 77);
  ASSERT_TRUE(sfile.Delete().ok());
  EXPECT_EQ(sfile.Records(), 59);
  // A second row with the same unique key is refused, as on the embedded database.
  ASSERT_TRUE(sfile.Set(schema_->PrimaryKeyIndex()).ok());
  ASSERT_TRUE(sfile.Next().ok());
  EXPECT_EQ(sfile.Insert().code, Err::DuplicateKey);
}

// A key walk has the server send the rows it reads, not the rest of the
// table after its position: a document reading its few lines of a table of
// thousands costs as much at the table's start as at its end, and a walk
// through the whole table brings each row about once, in the key's order.
TEST_F(PgOrderTest, AKeyWalkBringsTheRowsItReadsNotTheRestOfTheTable) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File sfile(schema_, sbuf);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  const int rows = 3000;
  // Groups of three rows with ties in price, the order's second component.
  ASSERT_TRUE(conn_
                  ->Exec(fmt::format("INSERT INTO part (id, code, grp, price) SELECT i, 'c' || i, i / 3, "
                                     "(i % 2)::numeric FROM generate_series(1, {}) i",
                                     rows))
                  .ok());
  pg::Connection& sc = *server->server();
  const int grp_key = schema_->FindKey("GrpPriceKey");
  for (int group : {0, 500, 999}) {
    sfile.Clear();
    sfile.Field("Grp").Set(Value(static_cast<std::int64_t>(group)));
    sfile.Field("Price").Set(Value(Decimal::Parse("9")));
    ASSERT_TRUE(sfile.SetFrom(grp_key).ok());
    const std::int64_t before = sc.RowsReceived();
    std::vector<std::int64_t> ids;
    while (sfile.Next().ok() && sfile.Field("Grp").Get().ToLong() == group)
      ids.push_back(sfile.Field("Id").Get().ToLong());
    EXPECT_EQ(ids.size(), group ? 3u : 2u) << group;
    EXPECT_LE(sc.RowsReceived() - before, 16) << "group " << group;
  }
  // The whole table by a key with ties, forward and back: every row once, in
  // the key's order, and about as many rows brought as read.
  for (bool backward : {false, true}) {
    ASSERT_TRUE(file_->Set(grp_key).ok());
    ASSERT_TRUE(sfile.Set(grp_key).ok());
    const std::int64_t before = sc.RowsReceived();
    std::vector<std::int64_t> ids;
    while ((backward ? sfile.Previous() : sfile.Next()).ok()) ids.push_back(sfile.Field("Id").Get().ToLong());
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(rows));
    EXPECT_LE(sc.RowsReceived() - before, rows + 16) << (backward ? "backward" : "forward");
    for (std::size_t i = 1; i < ids.size(); ++i) {
      const std::int64_t a = backward ? ids[i] : ids[i - 1], b = backward ? ids[i - 1] : ids[i];
      ASSERT_TRUE(a / 3 < b / 3 || (a / 3 == b / 3 && (a % 2 > b % 2 || (a % 2 == b % 2 && a < b))))
          << "row " << i << ": " << a << " before " << b;
    }
  }
}

// Reads asked for ahead (a login's) go to the server in one exchange, and
// each answers the walk or fetch that asks its own question next, as that
// read would have read it; once the connection has changed rows, or with
// other values, the read asks the server itself.
TEST_F(PgOrderTest, ReadsAskedAheadGoTogetherAndAnswerOnlyTheirOwnQuestionUnchanged) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File walk(schema_, sbuf);
  std::vector<std::byte> fbuf(schema_->size);
  File fetch(schema_, fbuf);
  ASSERT_TRUE(walk.Open(server).ok()) << walk.LastStatus().message;
  ASSERT_TRUE(fetch.Open(server).ok()) << fetch.LastStatus().message;
  ASSERT_TRUE(conn_
                  ->Exec("INSERT INTO part (id, code, grp, price) SELECT i, 'c' || i, i % 3, 1 FROM "
                         "generate_series(1, 40) i")
                  .ok());
  pg::Connection& sc = *server->server();
  const int by_code = schema_->FindKey("CodeKey"), by_id = schema_->FindKey("IdKey");
  const auto first_code = [&] {
    EXPECT_TRUE(walk.Set(by_code).ok());
    EXPECT_TRUE(walk.Next().ok());
    return std::string(tv::Trim(walk.Field("Code").Get().ToString()));
  };
  const auto code_of = [&](std::int64_t id) {
    fetch.Clear();
    fetch.Field("Id").Set(Value(id));
    EXPECT_TRUE(fetch.Fetch(by_id).ok()) << id;
    return std::string(tv::Trim(fetch.Field("Code").Get().ToString()));
  };
  struct Case {
    const char* what;
    std::function<void()> between;
    std::int64_t fetched;  // the id fetched after the asks
    int exchanges;         // the asks' and the reads' together
    const char *first, *code;
  };
  const Case cases[] = {
      {"unchanged", [] {}, 7, 1, "c1", "c7"},
      {"another id fetched", [] {}, 8, 2, "c1", "c8"},
      {"rows changed between",
       [&] { ASSERT_TRUE(sc.Exec("UPDATE part SET code = 'a' || id WHERE id IN (1, 7)").ok()); }, 7, 3, "a1",
       "a7"},
      {"a transaction begun between", [&] { ASSERT_TRUE(sc.Begin().ok()); }, 7, 3, "c1", "c7"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(conn_->Exec("UPDATE part SET code = 'c' || id").ok());
    // A walk set (the case before's) is not replaced; given up, it can be.
    if (&c != cases) {
      EXPECT_FALSE(walk.AskFirstBatchAhead(by_code)) << c.what;
    }
    walk.Close();
    ASSERT_TRUE(walk.Open(server).ok());
    fetch.Clear();
    fetch.Field("Id").Set(Value(std::int64_t{7}));
    const std::int64_t before = sc.Exchanges();
    ASSERT_TRUE(walk.AskFirstBatchAhead(by_code)) << c.what;
    ASSERT_TRUE(fetch.AskFetchAhead(by_id)) << c.what;
    EXPECT_EQ(sc.Exchanges(), before + 1) << c.what;  // the asks, together
    const std::int64_t asked = sc.Exchanges();
    c.between();
    const std::int64_t between = sc.Exchanges() - asked;
    EXPECT_EQ(first_code(), c.first) << c.what;
    EXPECT_EQ(code_of(c.fetched), c.code) << c.what;
    EXPECT_EQ(sc.Exchanges() - before - between, c.exchanges) << c.what;
    if (sc.InTransaction()) {
      ASSERT_TRUE(sc.Rollback().ok());
    }
  }
  // The embedded database has nothing to ask ahead.
  EXPECT_FALSE(file_->AskFirstBatchAhead(by_code));
  EXPECT_FALSE(file_->AskFetchAhead(by_id));
}

// Another client writes to the row between our read and our update: its
// texts, longer than the fields or with letters outside the code page,
// survive; our update writes the field we changed, a named-fields update
// those fields alone.
TEST_F(PgOrderTest, AnUpdateOnTheServerWritesOnlyWhatTheRunChanged) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File sfile(schema_, sbuf);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  sfile.Clear();
  sfile.Field("Id").Set(Value(1));
  sfile.Field("Code").Set(Value(std::string("A")));
  ASSERT_TRUE(sfile.Insert().ok()) << sfile.LastStatus().message;
  ASSERT_TRUE(sfile.Fetch(schema_->PrimaryKeyIndex()).ok());
  const std::string longer = "Code written elsewhere, far longer than ten", foreign =
                                                                                "\xC5\x81\xC3\xB3"
                                                                                "d\xC5\xBA";
  ASSERT_TRUE(
      conn_->Exec("UPDATE part SET code = '" + longer + "', name = '" + foreign + "' WHERE id = 1").ok());
  auto stored = [&](const char* column) {
    Result r;
    EXPECT_TRUE(conn_->Query(std::string("SELECT ") + column + "::text FROM part WHERE id = 1", {}, r).ok());
    return r.Rows() == 1 ? std::string(r.Text(0, 0)) : std::string("<no row>");
  };
  sfile.Field("Qty").Set(Value(5));
  sfile.Field("Flag").Set(Value(1));
  const int only[] = {schema_->FindField("Qty")};
  ASSERT_TRUE(sfile.Update(only).ok()) << sfile.LastStatus().message;
  EXPECT_EQ(stored("qty"), "5");
  EXPECT_EQ(stored("flag"), "0");
  ASSERT_TRUE(sfile.Update().ok()) << sfile.LastStatus().message;
  EXPECT_EQ(stored("flag"), "1");
  EXPECT_EQ(stored("code"), longer);
  EXPECT_EQ(stored("name"), foreign);
}

// A server that went away: the next read is a failure naming it, never an
// empty answer.
TEST_F(PgOrderTest, AFileWhoseServerWentAwayFailsItsNextRead) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File sfile(schema_, sbuf);
  ASSERT_TRUE(sfile.Open(server).ok());
  Result r;
  ASSERT_TRUE(
      conn_
          ->Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                  "AND pid <> pg_backend_pid()",
                  {}, r)
          .ok());
  auto scan = sfile.OpenScan(ScanSpec{});
  EXPECT_FALSE(scan.Next());
  EXPECT_EQ(scan.status().code, Err::Driver);
  EXPECT_NE(scan.status().message.find("lost"), std::string::npos) << scan.status().message;
  std::vector<Value> one = {Value(static_cast<std::int64_t>(1))};
  auto f = sfile.Fetch(schema_->PrimaryKeyIndex(), one);
  EXPECT_EQ(f.code, Err::Driver) << f.message;
}

// A scan of a whole table comes from the server a batch at a time, and reads
// the rows the table held when it began, whatever the run reads, commits or
// rolls back on the same connection meanwhile; nothing stays open after it.
TEST_F(PgOrderTest, AWholeScanReadsInBatchesWhateverTheRunDoesMeanwhile) {
  constexpr int kRows = 3000;
  OpenWalkedParts(kRows);
  if (HasFatalFailure()) return;
  const std::shared_ptr<Database>& server = server_;
  File &sfile = *walk_, &lookup = *lookup_;
  auto id = [&](File& f) { return f.Field("Id").Get().ToLong(); };
  auto scan = sfile.OpenScan(ScanSpec{});
  int n = 0;
  while (scan.Next()) {
    ++n;
    ASSERT_EQ(id(sfile), n);
    if (n == 10) {
      // A read of another row between two of the scan's.
      std::vector<Value> key = {Value(static_cast<std::int64_t>(kRows))};
      ASSERT_TRUE(lookup.Fetch(schema_->PrimaryKeyIndex(), key).ok());
      EXPECT_EQ(id(lookup), kRows);
      Result reading;  // the rest of the scan's rows wait on the server
      ASSERT_TRUE(
          server->server()->Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, reading).ok());
      EXPECT_EQ(reading.Text(0, 0), "1");
    } else if (n == 900) {
      ASSERT_TRUE(server->server()->Begin().ok());
      ASSERT_TRUE(server->server()->Exec("DELETE FROM part WHERE id = 2000").ok());
      ASSERT_TRUE(server->server()->Rollback().ok());
    } else if (n == 1500) {
      ASSERT_TRUE(server->server()->Begin().ok());
      ASSERT_TRUE(server->server()->Exec("DELETE FROM part WHERE id = 2500").ok());
      ASSERT_TRUE(server->server()->Commit().ok());
    }
  }
  EXPECT_TRUE(scan.status().ok()) << scan.status().message;
  EXPECT_EQ(n, kRows);
  Result open;
  ASSERT_TRUE(server->server()->Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, open).ok());
  EXPECT_EQ(open.Text(0, 0), "0");
  // The next scan sees the committed delete.
  auto again = sfile.OpenScan(ScanSpec{});
  n = 0;
  while (again.Next()) ++n;
  EXPECT_EQ(n, kRows - 1);
}

// A walk holds the batch it reads and the one asked for ahead, each as many
// rows as a fixed window of bytes holds: a table three times as long is
// walked holding no more rows than the shorter one, whether or not the run
// reads other rows between the walk's (which takes in the batch on its way).
TEST_F(PgOrderTest, AWalkHoldsAFixedWindowOfRowsHoweverLongTheTable) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size), other(schema_->size);
  File sfile(schema_, sbuf), lookup(schema_, other);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  ASSERT_TRUE(lookup.Open(server).ok());
  auto fill = [&](int from, int to) {
    ASSERT_TRUE(server->server()
                    ->Exec(fmt::format("INSERT INTO part (id, code, name, qty) SELECT i, 'c' || i, "
                                       "'name of part ' || i, i % 100 FROM generate_series({}, {}) i",
                                       from, to))
                    .ok());
  };
  // The most rows held during a walk of every row; a read by key between
  // rows every `every` rows (0: none).
  auto walk = [&](int every, int expected) {
    Result::ResetPeakRowsHeld();
    const std::int64_t before = Result::RowsHeld();
    auto scan = sfile.OpenScan(ScanSpec{});
    int n = 0;
    while (scan.Next()) {
      ++n;
      EXPECT_EQ(sfile.Field("Id").Get().ToLong(), n);
      if (every && n % every == 0) {
        std::vector<Value> key = {Value(std::int64_t{1})};
        EXPECT_TRUE(lookup.Fetch(schema_->PrimaryKeyIndex(), key).ok());
      }
    }
    EXPECT_TRUE(scan.status().ok()) << scan.status().message;
    EXPECT_EQ(n, expected);
    return Result::PeakRowsHeld() - before;
  };
  constexpr int kShort = 20000, kLong = 60000;
  fill(1, kShort);
  const std::int64_t short_plain = walk(0, kShort), short_lookups = walk(500, kShort);
  fill(kShort + 1, kLong);
  const std::int64_t long_plain = walk(0, kLong), long_lookups = walk(500, kLong);
  struct Case {
    const char* walk;
    std::int64_t short_peak, long_peak;
  } cases[] = {{"plain", short_plain, long_plain}, {"with reads between rows", short_lookups, long_lookups}};
  for (const auto& c : cases) {
    EXPECT_LE(c.long_peak, c.short_peak) << c.walk;
    EXPECT_LE(c.long_peak, kLong / 4) << c.walk;
    EXPECT_GE(c.long_peak, 1000) << c.walk;  // a batch at a time, not a row
  }
}

// A list shown a page at a time (ScanSpec::first_rows) brings its first
// page alone in one exchange, and the next rows only as the scan reaches
// them: every row once, in order, none brought twice, with or without a
// range.
TEST_F(PgOrderTest, AListsScanBringsItsFirstPageAloneAndMoreAsItScrolls) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size);
  File sfile(schema_, sbuf);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  constexpr int kRows = 3000, kPage = 200;
  ASSERT_TRUE(server->server()
                  ->Exec(fmt::format("INSERT INTO part (id, code, qty) SELECT i, 'c' || i, i % 100 "
                                     "FROM generate_series(1, {}) i",
                                     kRows))
                  .ok());
  pg::Connection& sc = *server->server();
  struct Case {
    const char* scan;
    std::int64_t low;
  } cases[] = {{"whole table", 0}, {"a range", 101}};
  for (const auto& c : cases) {
    ScanSpec spec;
    if (c.low) spec.low = {Value(c.low)};
    spec.first_rows = kPage;
    const int expected = kRows - static_cast<int>(c.low ? c.low - 1 : 0);
    Result settled;  // what the last case left to close goes first
    ASSERT_TRUE(sc.Query("SELECT 1", {}, settled).ok());
    const std::int64_t rows_before = sc.RowsReceived(), exchanges_before = sc.Exchanges();
    auto scan = sfile.OpenScan(spec);
    int n = 0;
    while (n < kPage && scan.Next()) ++n;
    ASSERT_EQ(n, kPage) << c.scan;
    EXPECT_EQ(sc.RowsReceived() - rows_before, kPage) << c.scan;
    EXPECT_EQ(sc.Exchanges() - exchanges_before, 1) << c.scan;
    // The next page: one more batch, asked for as the scan reaches it.
    while (n < 2 * kPage && scan.Next()) ++n;
    EXPECT_LE(sc.RowsReceived() - rows_before, 3 * kPage) << c.scan;
    std::int64_t last = sfile.Field("Id").Get().ToLong();
    while (scan.Next()) {
      ++n;
      const std::int64_t id = sfile.Field("Id").Get().ToLong();
      ASSERT_EQ(id, last + 1) << c.scan;
      last = id;
    }
    EXPECT_TRUE(scan.status().ok()) << scan.status().message;
    EXPECT_EQ(n, expected) << c.scan;
    EXPECT_EQ(sc.RowsReceived() - rows_before, expected) << c.scan;
    // A walk of the same statement afterwards reads in batches ahead again.
    const std::int64_t again_before = sc.RowsReceived();
    ScanSpec walk_spec;
    if (c.low) walk_spec.low = {Value(c.low)};
    auto walk = sfile.OpenScan(walk_spec);
    ASSERT_TRUE(walk.Next());
    EXPECT_GT(sc.RowsReceived() - again_before, kPage) << c.scan;
  }
}

// A list's page read, a command that ends the connection's own transaction
// closes the list's cursor rather than holding it (held, the server would
// read every row left in it at that commit); the list then reads on from
// where it was, every row once and in order, with or without a range.
TEST_F(PgOrderTest, AListsCursorIsNotHeldPastItsPageWhenACommandEndsItsTransaction) {
  Status st;
  std::shared_ptr<Database> server = Database::Connect(url_, Database::Mode::Create, st);
  ASSERT_TRUE(server) << st.message;
  std::vector<std::byte> sbuf(schema_->size), other(schema_->size);
  File sfile(schema_, sbuf), lookup(schema_, other);
  ASSERT_TRUE(sfile.Open(server).ok()) << sfile.LastStatus().message;
  ASSERT_TRUE(lookup.Open(server).ok());
  constexpr int kRows = 3000, kPage = 200;
  ASSERT_TRUE(server->server()
                  ->Exec(fmt::format("INSERT INTO part (id, code, qty) SELECT i, 'c' || i, i % 100 "
                                     "FROM generate_series(1, {}) i",
                                     kRows))
                  .ok());
  pg::Connection& sc = *server->server();
  auto open_cursors = [&] {
    Result r;
    EXPECT_TRUE(sc.Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, r).ok());
    return r.Rows() ? std::string(r.Text(0, 0)) : std::string();
  };
  struct Case {
    const char* scan;
    std::int64_t low;
    int read_first;  // rows of the list read before the look-up
  } cases[] = {{"whole table, first page", 0, kPage},
               {"a range, first page", 101, kPage},
               {"whole table, into the second page", 0, kPage + 50}};
  for (const auto& c : cases) {
    ScanSpec spec;
    if (c.low) spec.low = {Value(c.low)};
    spec.first_rows = kPage;
    const int expected = kRows - static_cast<int>(c.low ? c.low - 1 : 0);
    const std::int64_t rows_before = sc.RowsReceived();
    auto scan = sfile.OpenScan(spec);
    int n = 0;
    std::int64_t last = c.low ? c.low - 1 : 0;
    auto read = [&](int until) {
      while (n < until && scan.Next()) {
        ++n;
        const std::int64_t id = sfile.Field("Id").Get().ToLong();
        ASSERT_EQ(id, last + 1) << c.scan;
        last = id;
      }
    };
    read(c.read_first);
    ASSERT_EQ(n, c.read_first) << c.scan;
    const std::int64_t brought = sc.RowsReceived() - rows_before;
    std::vector<Value> key = {Value(std::int64_t{7})};
    ASSERT_TRUE(lookup.Fetch(schema_->PrimaryKeyIndex(), key).ok()) << c.scan;
    std::string code = lookup.Field("Code").Get().ToString();
    code.erase(code.find_last_not_of(' ') + 1);
    EXPECT_EQ(code, "c7") << c.scan;
    // The look-up read beside the list; a command ends the transaction.
    ASSERT_TRUE(sc.Exec("UPDATE part SET qty = qty WHERE id = 7").ok()) << c.scan;
    EXPECT_EQ(open_cursors(), "0") << c.scan;
    read(kRows + 1);
    EXPECT_TRUE(scan.status().ok()) << scan.status().message;
    EXPECT_EQ(n, expected) << c.scan;
    // The rows brought before the look-up came again once, no more (beside
    // the look-up's own row).
    EXPECT_LE(sc.RowsReceived() - rows_before, expected + brought + 1) << c.scan;
  }
}

// A look-up while a walk's cursor is open reads in the connection's own
// transaction beside it, which stays open (a commit would have the server
// store every row the cursor has left), and the walk reads on, every row once
// and in order; a read that fails there ends that transaction, and the walk
// then says why rather than stopping short.
TEST_F(PgOrderTest, ALookUpDuringAWalkReadsBesideItsCursor) {
  constexpr int kRows = 100000;  // more than the batches asked for by the look-up's time
  OpenWalkedParts(kRows);
  if (HasFatalFailure()) return;
  File &sfile = *walk_, &lookup = *lookup_;
  pg::Connection& sc = *server_->server();
  auto in_transaction = [&] {
    Result r;
    EXPECT_TRUE(sc.Query("SELECT now() < statement_timestamp()", {}, r).ok());
    return r.Rows() && std::string(r.Text(0, 0)) == "t";
  };
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a read fails" : "a look-up");
    ScanSpec walk;
    walk.many = true;  // a view's own walk
    auto scan = sfile.OpenScan(walk);
    int n = 0;
    while (n < 10 && scan.Next()) ASSERT_EQ(sfile.Field("Id").Get().ToLong(), ++n);
    std::vector<Value> key = {Value(std::int64_t{7})};
    ASSERT_TRUE(lookup.Fetch(schema_->PrimaryKeyIndex(), key).ok());
    EXPECT_EQ(lookup.Field("Qty").Get().ToLong(), 7);
    EXPECT_TRUE(in_transaction());
    if (fails) {
      Result r;
      EXPECT_FALSE(sc.Query("SELECT 1 / (count(*) - count(*)) FROM part", {}, r).ok());
    }
    while (scan.Next()) ASSERT_EQ(sfile.Field("Id").Get().ToLong(), ++n);
    if (fails) {
      EXPECT_LT(n, kRows);
      EXPECT_NE(scan.status().message.find("division by zero"), std::string::npos) << scan.status().message;
    } else {
      EXPECT_TRUE(scan.status().ok()) << scan.status().message;
      EXPECT_EQ(n, kRows);
    }
  }
}

// A cursor's rows come in order, a batch asked for ahead reaches its own
// cursor, and whatever the run does between two batches happens as it would
// without the cursor: a write outside a transaction is every client's at
// once, and the run's transactions are its own.
TEST_F(PgTest, ACursorReadsOnWhateverTheConnectionDoesBetweenItsBatches) {
  ASSERT_TRUE(conn_->Exec("CREATE TABLE w (i INT)").ok());
  Status st;
  auto other = Connection::Open(url_, st);
  ASSERT_TRUE(other) << st.message;
  auto count_w = [&] {
    Result r;
    EXPECT_TRUE(other->Query("SELECT count(*) FROM w", {}, r).ok());
    return r.Rows() ? std::string(r.Text(0, 0)) : std::string();
  };
  struct Case {
    const char* what;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"a read",
       [&] {
         Result r;
         ASSERT_TRUE(conn_->Query("SELECT 41 + 1", {}, r).ok());
         EXPECT_EQ(r.Text(0, 0), "42");
       }},
      {"a write outside a transaction",
       [&] {
         ASSERT_TRUE(conn_->Exec("INSERT INTO w VALUES (1)").ok());
         EXPECT_FALSE(conn_->InTransaction());
         EXPECT_EQ(count_w(), "1");  // committed, not held by the cursor's transaction
         ASSERT_TRUE(conn_->Exec("DELETE FROM w").ok());
       }},
      {"a transaction rolled back",
       [&] {
         ASSERT_TRUE(conn_->Begin().ok());
         EXPECT_TRUE(conn_->InTransaction());
         ASSERT_TRUE(conn_->Exec("INSERT INTO w VALUES (2)").ok());
         ASSERT_TRUE(conn_->Rollback().ok());
         EXPECT_EQ(count_w(), "0");
       }},
      {"another cursor read whole",
       [&] {
         std::string inner;
         ASSERT_TRUE(conn_
                         ->DeclareCursor("SELECT -i FROM generate_series(1, 5) i", 0, nullptr, nullptr,
                                         nullptr, inner)
                         .ok());
         Result r;
         ASSERT_TRUE(conn_->Fetch(inner, 10, r).ok());
         ASSERT_EQ(r.Rows(), 5);
         EXPECT_EQ(r.Text(4, 0), "-5");
         conn_->CloseCursor(inner);
       }},
  };
  for (const auto& c : cases) {
    std::string cursor;
    ASSERT_TRUE(
        conn_->DeclareCursor("SELECT i FROM generate_series(1, 3000) i", 0, nullptr, nullptr, nullptr, cursor)
            .ok());
    EXPECT_FALSE(conn_->InTransaction()) << c.what;
    EXPECT_FALSE(conn_->Commit().ok()) << c.what;  // nothing of the run's to commit
    int next = 1;
    for (int batch = 0; batch < 4; ++batch) {
      Result r;
      st = conn_->Fetch(cursor, 1000, r);
      ASSERT_TRUE(st.ok()) << c.what << ": " << st.message;
      for (int i = 0; i < r.Rows(); ++i, ++next) ASSERT_EQ(r.Text(i, 0), std::to_string(next)) << c.what;
      if (batch == 0) {
        conn_->FetchAhead(cursor, 1000);
        c.between();
      }
    }
    EXPECT_EQ(next, 3001) << c.what;
    conn_->CloseCursor(cursor);
    EXPECT_FALSE(conn_->InTransaction()) << c.what;
  }
  Result open;
  ASSERT_TRUE(conn_->Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, open).ok());
  EXPECT_EQ(open.Text(0, 0), "0");
  EXPECT_EQ(count_w(), "0");
}

// A statement prepared and run in one exchange: a text the server refuses
// is said at once and leaves no name; a run that fails leaves the statement
// prepared for the next values; a second user of the text gets its name.
TEST_F(PgTest, AStatementPreparedAndRunAtOnceReportsEachFailureAsItsOwn) {
  auto run = [&](const std::string& sql, std::string& name, const char* value, Result& out) {
    const char* values[] = {value};
    const int lengths[] = {static_cast<int>(std::strlen(value))};
    const int formats[] = {0};
    return conn_->RunKept(sql, name, 1, values, lengths, formats, out);
  };
  Result r;
  std::string bad;
  Status st = run("SELECT nonsense FROM nowhere WHERE $1 = 1", bad, "1", r);
  EXPECT_EQ(st.code, Err::NoFile) << st.message;
  EXPECT_TRUE(bad.empty());
  const std::string divide = "SELECT 100 / $1::int";
  std::string name;
  st = run(divide, name, "0", r);
  EXPECT_NE(st.message.find("division by zero"), std::string::npos) << st.message;
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(run(divide, name, "4", r).ok());
  EXPECT_EQ(r.Text(0, 0), "25");
  std::string again;
  ASSERT_TRUE(run(divide, again, "5", r).ok());
  EXPECT_EQ(again, name);
  EXPECT_EQ(r.Text(0, 0), "20");
  // In the run's transaction a failure fails the transaction, as any would.
  ASSERT_TRUE(conn_->Begin().ok());
  std::string in_tx;
  EXPECT_FALSE(run("SELECT 1 / ($1::int - 3)", in_tx, "3", r).ok());
  EXPECT_TRUE(conn_->InTransaction());
  ASSERT_TRUE(conn_->Rollback().ok());
  ASSERT_TRUE(run("SELECT 1 / ($1::int - 3)", in_tx, "4", r).ok());
  EXPECT_EQ(r.Text(0, 0), "1");
  conn_->Release(name);
  conn_->Release(again);
  conn_->Release(in_tx);
  ASSERT_TRUE(conn_
                  ->Query("SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'tv_%' "
                          "AND name NOT IN ('tv_catalogue', 'tv_catalogues')",
                          {}, r)
                  .ok());
  EXPECT_EQ(r.Text(0, 0), "0");
}

// A cursor declared with its first rows in the same exchange: a query the
// server refuses, or whose first rows it cannot make, is said at once, and
// the connection goes on with nothing left open.
TEST_F(PgTest, ACursorDeclaredWithItsFirstRowsSaysAtOnceWhyItCannot) {
  struct Case {
    const char* sql;
    const char* says;  // null: the rows come
  };
  const Case cases[] = {
      {"SELECT nonsense FROM nowhere", "nowhere"},
      {"SELECT 1 / (i - 5) FROM generate_series(1, 10) i", "division by zero"},
      {"SELECT i FROM generate_series(1, 10) i", nullptr},
  };
  for (const auto& c : cases) {
    std::string cursor;
    Result first;
    Status st = conn_->DeclareCursor(c.sql, 0, nullptr, nullptr, nullptr, cursor, 1000, &first);
    if (c.says) {
      EXPECT_FALSE(st.ok()) << c.sql;
      EXPECT_NE(st.message.find(c.says), std::string::npos) << st.message;
      EXPECT_TRUE(cursor.empty()) << c.sql;
    } else {
      ASSERT_TRUE(st.ok()) << st.message;
      EXPECT_EQ(first.Rows(), 10);
      conn_->CloseCursor(cursor);
    }
    EXPECT_FALSE(conn_->InTransaction()) << c.sql;
    Result r;
    st = conn_->Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, r);
    ASSERT_TRUE(st.ok()) << c.sql << ": " << st.message;
    EXPECT_EQ(r.Text(0, 0), "0") << c.sql;
  }
}

// Rows asked for ahead are the cursor's next whatever its next fetch asks
// for: none is skipped.
TEST_F(PgTest, RowsAskedForAheadAreTheNextFetchsWhateverItAsks) {
  std::string cursor;
  ASSERT_TRUE(
      conn_->DeclareCursor("SELECT i FROM generate_series(1, 3000) i", 0, nullptr, nullptr, nullptr, cursor)
          .ok());
  Result r;
  ASSERT_TRUE(conn_->Fetch(cursor, 1000, r).ok());
  conn_->FetchAhead(cursor, 500);
  ASSERT_TRUE(conn_->Fetch(cursor, 1000, r).ok());
  ASSERT_EQ(r.Rows(), 500);
  EXPECT_EQ(r.Text(0, 0), "1001");
  ASSERT_TRUE(conn_->Fetch(cursor, 1000, r).ok());
  ASSERT_EQ(r.Rows(), 1000);
  EXPECT_EQ(r.Text(0, 0), "1501");
  conn_->CloseCursor(cursor);
}

// Statements run ahead go to the server together, with the rows a cursor
// asks for ahead, in one exchange; each answers its own values, whatever the
// run does before it takes them (a read, a write, another fetch), and once.
// One dropped is no one's; one that failed answers a failure when taken (as
// do those after it), and the connection goes on. What writes, and anything
// in the run's transaction, is not run ahead.
// An answer early in a pipeline is taken as soon as it is in: a later
// statement the server is still on (here waiting for a lock another session
// holds) holds up neither the first's answer nor the run's work until the
// run next uses the connection; its own answer comes once it has run, and
// so does the next statement's.
TEST_F(PgTest, AnAnswerEarlyInAPipelineIsTakenWithoutWaitingForTheRest) {
  Status st;
  auto other = Connection::Open(url_, st);
  ASSERT_TRUE(other) << st.message;
  Result r;
  ASSERT_TRUE(other->Query("SELECT pg_advisory_lock(4711)", {}, r).ok());
  std::string first_name, held_name;
  Pending first = Ahead("SELECT $1::int + 1", first_name, "1");
  Pending held = Ahead("SELECT 'held' FROM pg_advisory_xact_lock_shared($1::bigint)", held_name, "4711");
  ASSERT_TRUE(first && held);
  // The lock is let go when the first answer is taken, or after three
  // seconds (the wait for a lock ends at five): had the first answer waited
  // for the second statement, it would have been taken only then.
  std::mutex mutex;
  std::condition_variable taken;
  bool first_taken = false, let_go_unasked = false;
  std::thread holder([&] {
    std::unique_lock lock(mutex);
    let_go_unasked = !taken.wait_for(lock, std::chrono::seconds(3), [&] { return first_taken; });
    Result u;
    EXPECT_TRUE(other->Query("SELECT pg_advisory_unlock(4711)", {}, u).ok());
  });
  const std::string answer = Answer(first);
  {
    std::lock_guard lock(mutex);
    first_taken = true;
  }
  taken.notify_one();
  holder.join();
  EXPECT_EQ(answer, "2");
  EXPECT_FALSE(let_go_unasked);
  EXPECT_EQ(Answer(held), "held");
  ASSERT_TRUE(conn_->Query("SELECT 8", {}, r).ok());
  EXPECT_EQ(r.Text(0, 0), "8");
  // Taken first, the later answer leaves the earlier for its own taking.
  std::string names[3];
  Pending three = Ahead("SELECT $1::int * 3", names[0], "3");
  Pending four = Ahead("SELECT $1::int * 4", names[1], "4");
  Pending five = Ahead("SELECT $1::int * 5", names[2], "5");
  ASSERT_TRUE(three && four && five);
  EXPECT_EQ(Answer(four), "16");
  EXPECT_EQ(Answer(three), "9");
  ASSERT_TRUE(conn_->Query("SELECT 9", {}, r).ok());
  EXPECT_EQ(r.Text(0, 0), "9");
  EXPECT_EQ(Answer(five), "25");
}

// What a statement sent ahead answers stands by one rule: while the run
// writes nothing its mark covers, outside a transaction begun since. A
// cursor's next rows stand whatever comes: the cursor has moved past them.
TEST_F(PgTest, StatementsSentAheadAnswerTheirOwnValuesOnceWhileTheirMarkStands) {
  ASSERT_TRUE(conn_->Exec("CREATE TABLE ra (i INT)").ok());
  ASSERT_TRUE(conn_->Exec("CREATE TABLE rb (i INT)").ok());
  const std::string twice = "SELECT $1::int * 2";
  const std::string divide = "SELECT 100 / $1::int";
  std::string twice_name, divide_name;
  ASSERT_TRUE(conn_->Prepare(twice, 1, twice_name).ok());
  ASSERT_TRUE(conn_->Prepare(divide, 1, divide_name).ok());
  struct Between {
    const char* what;
    std::function<void()> run;
    bool stands;
  };
  const Between betweens[] = {
      {"nothing", [] {}, true},
      {"a read",
       [&] {
         Result r;
         ASSERT_TRUE(conn_->Query("SELECT 41 + 1", {}, r).ok());
         EXPECT_EQ(r.Text(0, 0), "42");
       },
       true},
      {"a write to another table",
       [&] {
         const ReadMark before = conn_->Changes().Mark();
         ASSERT_TRUE(conn_->Exec("INSERT INTO rb VALUES (1)").ok());
         conn_->WroteTable("rb", before);
       },
       true},
      {"a write to the table", [&] { ASSERT_TRUE(conn_->Exec("INSERT INTO ra VALUES (1)").ok()); }, false},
      {"a transaction begun", [&] { ASSERT_TRUE(conn_->Begin().ok()); }, false},
  };
  for (const auto& between : betweens) {
    SCOPED_TRACE(between.what);
    std::string cursor;
    ASSERT_TRUE(
        conn_->DeclareCursor("SELECT i FROM generate_series(1, 3000) i", 0, nullptr, nullptr, nullptr, cursor)
            .ok());
    Result rows;
    ASSERT_TRUE(conn_->Fetch(cursor, 1000, rows).ok());
    const std::int64_t before = conn_->Exchanges();
    conn_->FetchAhead(cursor, 1000);
    Pending three = Ahead(twice, twice_name, "3");
    Pending five = Ahead(twice, twice_name, "5");
    Pending dropped = Ahead(twice, twice_name, "7");
    ASSERT_TRUE(three && five && dropped);
    EXPECT_EQ(conn_->Exchanges(), before + 1);
    dropped = {};
    between.run();
    EXPECT_EQ(Answer(five), between.stands ? "10" : "none");
    EXPECT_EQ(Answer(three), between.stands ? "6" : "none");
    EXPECT_EQ(Answer(three), "none");
    EXPECT_EQ(Answer(dropped), "none");
    ASSERT_TRUE(conn_->Fetch(cursor, 1000, rows).ok());
    ASSERT_EQ(rows.Rows(), 1000);
    EXPECT_EQ(rows.Text(0, 0), "1001");
    conn_->CloseCursor(cursor);
    if (conn_->InTransaction()) {
      ASSERT_TRUE(conn_->Commit().ok());
    }
    Result r;
    ASSERT_TRUE(conn_->Query("SELECT count(*) FROM pg_cursors WHERE name <> ''", {}, r).ok());
    EXPECT_EQ(r.Text(0, 0), "0");
  }
  Pending zero = Ahead(divide, divide_name, "0");
  Pending four = Ahead(divide, divide_name, "4");
  ASSERT_TRUE(zero && four);
  EXPECT_EQ(Answer(zero), "failed");
  EXPECT_EQ(Answer(four), "failed");  // the pipeline stopped at the failure
  Result q;
  ASSERT_TRUE(conn_->Query("SELECT 8", {}, q).ok());
  EXPECT_EQ(q.Text(0, 0), "8");
  std::string insert_name = twice_name;
  EXPECT_FALSE(Ahead("INSERT INTO ra VALUES ($1::int)", insert_name, "1"));
  ASSERT_TRUE(conn_->Begin().ok());
  EXPECT_FALSE(Ahead(twice, twice_name, "1"));
  ASSERT_TRUE(conn_->Rollback().ok());
  Result r;
  ASSERT_TRUE(conn_->Query("SELECT count(*) FROM ra", {}, r).ok());
  EXPECT_EQ(r.Text(0, 0), "1");
}

// A statement not yet prepared is prepared in the pipeline it runs ahead in,
// in the same exchange as the others, and answers as one prepared before;
// then it runs as prepared. One the server refuses is forgotten as the
// answers come in: it answers a failure, and prepared again it says why.
TEST_F(PgTest, AStatementNotYetPreparedIsPreparedInThePipelineItRunsAheadIn) {
  ASSERT_TRUE(conn_->Exec("CREATE TABLE fresh (i INT)").ok());
  const std::string plus = "SELECT $1::int + 1", minus = "SELECT $1::int - 1";
  const std::string refused = "SELECT nosuch FROM fresh WHERE i = $1::int";
  std::string plus_name, minus_name, refused_name, after_name;
  const std::int64_t before = conn_->Exchanges();
  Pending three = Ahead(plus, plus_name, "2");
  Pending one = Ahead(minus, minus_name, "2");
  ASSERT_TRUE(three && one);
  EXPECT_FALSE(plus_name.empty());
  EXPECT_NE(plus_name, minus_name);
  EXPECT_EQ(Answer(one), "1");
  EXPECT_EQ(Answer(three), "3");
  EXPECT_EQ(conn_->Exchanges(), before + 1);
  EXPECT_TRUE(conn_->HoldsStatement(plus_name));
  const std::string first = plus_name;
  Pending eleven = Ahead(plus, plus_name, "10");
  EXPECT_EQ(plus_name, first);
  EXPECT_EQ(Answer(eleven), "11");

  Pending bad = Ahead(refused, refused_name, "1");
  Pending after = Ahead(plus, after_name, "4");  // prepared already: taken as it is
  ASSERT_TRUE(bad && after);
  EXPECT_EQ(after_name, plus_name);
  EXPECT_EQ(Answer(bad), "failed");
  EXPECT_EQ(Answer(after), "failed");  // the pipeline stopped at the refusal
  EXPECT_FALSE(conn_->HoldsStatement(refused_name));
  EXPECT_TRUE(conn_->HoldsStatement(plus_name));
  std::string again;
  const Status st = conn_->Prepare(refused, 1, again);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("nosuch"), std::string::npos) << st.message;
  Result q;
  ASSERT_TRUE(conn_->Query("SELECT 8", {}, q).ok());
  EXPECT_EQ(q.Text(0, 0), "8");
  conn_->Release(plus_name);
  conn_->Release(after_name);
  conn_->Release(minus_name);
  ASSERT_TRUE(conn_->Query("SELECT 9", {}, q).ok());
  EXPECT_EQ(q.Text(0, 0), "9");
}

// A row the server cannot make partway through a cursor ends the cursor with
// the server's reason, wherever the run meets it (the batch asked for ahead,
// or the rest of the rows kept when the run's next command comes), and the
// connection takes the run's next commands as before.
TEST_F(PgTest, ACursorThatFailsPartwaySaysWhyAndTheConnectionGoesOn) {
  enum class Then { Fetch, AheadThenRead, ReadThenFetch };
  for (Then then : {Then::Fetch, Then::AheadThenRead, Then::ReadThenFetch}) {
    std::string cursor;
    ASSERT_TRUE(conn_
                    ->DeclareCursor("SELECT 1 / (i - 1500) FROM generate_series(1, 3000) i", 0, nullptr,
                                    nullptr, nullptr, cursor)
                    .ok());
    Result r;
    ASSERT_TRUE(conn_->Fetch(cursor, 1000, r).ok());
    EXPECT_EQ(r.Rows(), 1000);
    if (then == Then::AheadThenRead) conn_->FetchAhead(cursor, 1000);
    if (then != Then::Fetch) {
      Result q;
      Status read = conn_->Query("SELECT 7", {}, q);
      ASSERT_TRUE(read.ok()) << read.message;
      EXPECT_EQ(q.Text(0, 0), "7");
    }
    Status st = conn_->Fetch(cursor, 1000, r);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message.find("division by zero"), std::string::npos) << st.message;
    conn_->CloseCursor(cursor);
    EXPECT_FALSE(conn_->InTransaction());
    Result q;
    Status after = conn_->Query("SELECT 8", {}, q);
    ASSERT_TRUE(after.ok()) << after.message;
    EXPECT_EQ(q.Text(0, 0), "8");
    ASSERT_TRUE(conn_->Begin().ok());
    ASSERT_TRUE(conn_->Commit().ok());
  }
}

TEST_F(PgOrderTest, ServerNumbersNewRowsPastCopiedOnesAndKeepsUniqueKeys) {
  Table t(*conn_, schema_);
  ASSERT_TRUE(t.Create().ok());
  file_->Clear();
  Put("Id", 7);
  ASSERT_TRUE(t.Insert(buf_, 41).ok());
  ASSERT_TRUE(t.ContinueRowIds().ok());
  Put("Id", 8);
  ASSERT_TRUE(t.Insert(buf_).ok());
  auto dup = t.Insert(buf_);
  EXPECT_EQ(dup.code, Err::DuplicateKey) << dup.message;
  std::vector<std::int64_t> ids;
  std::vector<std::byte> b(schema_->size);
  ASSERT_TRUE(t.Walk(0, false, b, [&](std::int64_t id) {
                 ids.push_back(id);
                 return true;
               }).ok());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{41, 42}));
}

TEST_F(PgOrderTest, AStoredValueItsFieldCannotHoldIsAnErrorNamingFileFieldAndRecord) {
  Table t(*conn_, schema_);
  ASSERT_TRUE(t.Create().ok());
  file_->Clear();
  ASSERT_TRUE(t.Insert(buf_, 5).ok());
  struct Case {
    const char* sql;
    const char* names;
  };
  const Case cases[] = {
      {"UPDATE part SET qty = 70000", "PRT:Qty"},
      {"UPDATE part SET flag = -1", "PRT:Flag"},
      {"UPDATE part SET \"when\" = 'soon'", "PRT:When"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(conn_->Exec("UPDATE part SET qty = 0, flag = 0, \"when\" = ''").ok());
    ASSERT_TRUE(conn_->Exec(c.sql).ok()) << c.sql;
    std::vector<std::byte> b(schema_->size);
    int rows = 0;
    auto st = t.Walk(0, false, b, [&](std::int64_t) { return ++rows, true; });
    EXPECT_FALSE(st.ok()) << c.sql;
    EXPECT_EQ(rows, 0) << c.sql;
    EXPECT_NE(st.message.find("PART: record 5"), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(c.names), std::string::npos) << st.message;
  }
}

TEST(PgCodec, ANullReadsAsTheFieldsEmptyValue) {
  auto s = PartSchema();
  for (const char* label : {"Id", "Code", "Name", "Price", "Big", "When", "At", "Ratio", "Weight"}) {
    const auto& f = s->fields[s->FindField(label)];
    std::vector<std::byte> b(f.ElementSize(), std::byte{0x5A});
    EXPECT_EQ(DecodeElement(f, "", true, b.data()), "") << label;
    std::vector<std::byte> empty(f.ElementSize(), std::byte{0});
    if (f.type == FieldType::String) empty.assign(f.ElementSize(), std::byte{' '});
    if (f.type == FieldType::Decimal) PackDecimal(Decimal(), f.digits, f.places, empty);
    EXPECT_EQ(b, empty) << label;
  }
}

TEST(PgCodec, ADecimalsTextReadsAsItsValuePacked) {
  // Every text the server may send a decimal as, into fields narrower and
  // wider than eighteen digits: the bytes of its value parsed and packed,
  // or the refusal of a value the field cannot hold.
  auto s = PartSchema();
  const char* texts[] = {"0",
                         "0.00",
                         "-0.00",
                         "7",
                         "12.5",
                         "-12.50",
                         "1234567.89",
                         "-0.01",
                         "10000000",
                         "99999999",
                         "00042.10",
                         "0.001",
                         "-5.005",
                         "123456789012345678",
                         "12345678901234.5678",
                         "-99999999999999999999.9999",
                         "NaN",
                         "1e5",
                         ".5",
                         "5.",
                         "-",
                         "1-2",
                         "+3.00"};
  for (const char* label : {"Price", "Big"}) {
    const auto& f = s->fields[s->FindField(label)];
    for (const char* text : texts) {
      std::vector<std::byte> got(f.ElementSize(), std::byte{0x5A}), want(f.ElementSize(), std::byte{0x5A});
      const std::string error = DecodeElement(f, text, false, got.data());
      Decimal d;
      const bool number = Decimal::TryParse(text, d);
      std::string_view whole = text;
      if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) whole.remove_prefix(1);
      whole = whole.substr(0, whole.find('.'));
      while (!whole.empty() && whole[0] == '0') whole.remove_prefix(1);
      if (!number || static_cast<int>(whole.size()) > f.digits - f.places) {
        EXPECT_NE(error, "") << label << " " << text;
        continue;
      }
      PackDecimal(d, f.digits, f.places, want);
      EXPECT_EQ(error, "") << label << " " << text;
      EXPECT_EQ(got, want) << label << " " << text;
    }
  }
}

TEST_F(PgOrderTest, ALostConnectionEndsAWalkAsAFailure) {
  Table t(*conn_, schema_);
  ASSERT_TRUE(t.Create().ok());
  ASSERT_TRUE(conn_->Exec("INSERT INTO part (id) SELECT g FROM generate_series(1, 20000) g").ok());
  Status st;
  auto killer = Connection::Open(url_, st);
  ASSERT_TRUE(killer) << st.message;
  std::vector<std::byte> b(schema_->size);
  int rows = 0;
  st = t.Walk(0, false, b, [&](std::int64_t) {
    if (++rows == 10) {
      Result r;
      EXPECT_TRUE(
          killer
              ->Query(
                  "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                  "AND pid <> pg_backend_pid()",
                  {}, r)
              .ok());
    }
    return true;
  });
  EXPECT_FALSE(st.ok());
  EXPECT_LT(rows, 20000);
  EXPECT_NE(st.message.find("lost"), std::string::npos) << st.message;
  EXPECT_FALSE(conn_->Alive());
}

// Many rows inserted at once on the server (a run's tag set, its web tasks)
// are stored as the database file stores them, row for row and byte for
// byte: texts with quotes, backslashes, commas, braces, a tab and the code
// page's own characters, negative and wide decimals, reals, no date and
// times, every element of an array field, the bytes no field names, their
// numbers given in order; and more rows than one statement carries.
TEST_F(PgTest, ManyRowsInsertedAtOnceAreStoredAsTheFileStoresThem) {
  const auto schema = PartSchema();
  const std::vector<std::string> texts = {
      "plain", "with \"quotes\"", "back\\slash", "a,b",       "{braces}", "NULL",    "  lead",
      "",      "\x80uro",         "\xE9t\xE9",   "tab\there", "'single'", "\\\"both"};
  constexpr std::size_t kRows = 10050;
  const auto fill = [&](File& f, std::size_t i) {
    const auto put = [&](const char* label, const Value& v, int element = 0) {
      f.Field(label, element).Set(v);
    };
    const std::string& text = texts[i % texts.size()];
    put("Code", Value(text + std::to_string(i % 7)));
    put("Name", Value(texts[(i / 3) % texts.size()]));
    put("Price", Value(Decimal::Parse(i % 2 ? "-1234.56" : "0.01")));
    put("Big", Value(Decimal::Parse(i % 3 ? "-123456789012345678901.2345" : "98765432109876543210.0001")));
    put("When", Value(static_cast<std::int64_t>(i % 5 ? 80000 + i : 0)));
    put("At", Value(static_cast<std::int64_t>(i % 4 ? 360000 * (i % 24) + 101 : 0)));
    put("Qty", Value(static_cast<std::int64_t>(i % 300) - 150));
    put("Flag", Value(static_cast<std::int64_t>(i % 256)));
    put("Ratio", Value(static_cast<double>(i) / 7.0));
    for (int e = 0; e < 3; ++e) put("Tags", Value(static_cast<std::int64_t>(i * 3 + e)), e);
    put("Grp", Value(static_cast<std::int64_t>(i % 65536)));
    put("Count", Value(static_cast<std::int64_t>(i * 1000)));
    put("Weight", Value(0.5 * static_cast<double>(i)));
    for (int b = 0; b < 6; ++b) f.buffer()[72 + b] = static_cast<std::byte>((i * 37 + b) & 0xFF);
  };
  const auto all = [&](const std::shared_ptr<Database>& db) {
    std::vector<std::byte> buf(schema->size);
    File f(schema, buf);
    EXPECT_TRUE(f.Open(db).ok()) << f.LastStatus().message;
    const Status st = f.InsertMany(kRows, [&](std::size_t i) { fill(f, i); });
    EXPECT_TRUE(st.ok()) << st.message;
    std::vector<std::vector<std::byte>> rows;
    EXPECT_TRUE(f.Set(schema->PrimaryKeyIndex()).ok());
    while (f.Next().ok()) rows.push_back(buf);
    return rows;
  };
  TempDb tmp;
  const auto on_file = all(tmp.Open());
  Status st;
  const auto on_server = all(Database::Connect(url_, Database::Mode::Create, st));
  ASSERT_EQ(on_file.size(), kRows);
  ASSERT_EQ(on_server.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(on_server[i], on_file[i]) << "row " << i;
}
}  // namespace
}  // namespace tv::data::pg
