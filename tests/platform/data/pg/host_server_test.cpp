// The host pointed at a database: --database FILE, and --database with a
// server's URL, where demo-data builds the demo.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/datetime.h"
#include "platform/data/database.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "tests/platform/data/pg/cluster.h"
#include "tests/support/costing_lines.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::Slurp;

namespace tv::data::pg {
namespace {

using testing::Cluster;
using tv::testing::RunHost;
using tv::testing::TempDir;

int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// A login of the cluster that is no superuser, with the cluster's password,
// made the first time a test asks (logins are the cluster's, not a database's).
void MakeLogin(Connection& conn, const std::string& name) {
  Result roles;
  const Param p{name};
  ASSERT_TRUE(conn.Query("SELECT count(*) FROM pg_roles WHERE rolname = $1", {&p, 1}, roles).ok());
  if (roles.Text(0, 0) != "0") return;
  ASSERT_TRUE(
      conn.Exec(fmt::format("CREATE ROLE {} LOGIN PASSWORD '{}'", Ident(name), Cluster::Password())).ok());
}

TEST(PgHost, DemoDataBuildsTheDemoOnTheServerOnceAndReplacesItOnlyWithForce) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_demo");
  TempDir home;
  auto r = RunHost({"--data", home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("host_demo"), std::string::npos) << r.out;

  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  Result rows;
  ASSERT_TRUE(conn->Query("SELECT count(*) FROM labour", {}, rows).ok());
  EXPECT_GT(std::stoi(std::string(rows.Text(0, 0))), 0);
  EXPECT_TRUE(conn->HasTable("centrelinks", st));

  r = RunHost({"--data", home.path().string(), "--database", url, "demo-data"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;

  r = RunHost({"--data", home.path().string(), "--database", url, "demo-data", "--force"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(PgHost, AServerThatCannotBeUsedIsOneLineAndWritesNothing) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_refused");
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::string> env;
    std::string says;
  };
  const Case cases[] = {
      {"wrong password", url, {"PGPASSWORD=Wrong-Pw-77"}, "password authentication failed"},
      {"no server", "postgresql://tolvan@/x?host=/nonexistent/tv&connect_timeout=2", {}, "/nonexistent/tv"},
      {"password in the URL", "postgresql://tolvan:Url-Pw-55@/x?host=/nonexistent/tv", {}, "password file"},
  };
  for (const auto& c : cases) {
    TempDir home;
    auto r = RunHost({"--data", home.path().string(), "--database", c.url, "demo-data"}, c.env);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(Lines(r.err), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    for (const char* secret : {"Wrong-Pw-77", "Url-Pw-55", Cluster::Password()})
      EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << c.what;
  }
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn);
  EXPECT_FALSE(conn->HasTable("labour", st));  // the refused runs made nothing
}

TEST(PgHost, ADatabaseFileGivenByPathIsTheOneReportsRead) {
  TempDir home, elsewhere;
  auto db = elsewhere.path() / "shop.db";
  auto r = RunHost({"--data", home.path().string(), "--database", db.string(), "run", "PrintLabour"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", db.string(), "demo-data"}).exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(db));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "tolvan.db"));
  auto out = home.path() / "labour.txt";
  r = RunHost({"--data", home.path().string(), "--database", db.string(), "--unattended", "run",
               "PrintLabour", "--to", "text", "--out", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto def = home.path() / "labour-default.txt";
  // The data folder's own demo: made by demo-data, as no other command makes one.
  ASSERT_EQ(RunHost({"--data", home.path().string(), "demo-data"}).exit_code, 0);
  r = RunHost({"--data", home.path().string(), "--unattended", "run", "PrintLabour", "--to", "text", "--out",
               def.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Slurp(out).empty());
  EXPECT_EQ(Slurp(out), Slurp(def));
}

// A server's database made before a report type was added: the first run
// that asks for the type installs its standard design (its numbers taken
// under the lock of their inserts) and prints what a database made with it
// prints; a login that may only read is refused as before, in one line, and
// writes nothing.
TEST(PgHost, AReportTypeAddedAfterTheDatabaseWasMadeReachesIt) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_added_type");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  const auto run = [&](const std::string& login, const std::string& name, std::vector<std::string> env = {}) {
    const auto out = home.path() / name;
    return std::pair{RunHost({"--data", home.path().string(), "--database", login, "--company", "1",
                              "--unattended", "run", "PrintLabour", "--to", "text", "--out", out.string()},
                             env),
                     out};
  };
  const auto remove_type = [&] {
    for (const char* sql : {"DELETE FROM r_designctrl WHERE designnumber IN (SELECT designnumber FROM "
                            "r_design JOIN r_types USING"
                            " (typenumber) WHERE typename = 'Labour list')",
                            "DELETE FROM r_designband WHERE designnumber IN (SELECT designnumber FROM "
                            "r_design JOIN r_types USING"
                            " (typenumber) WHERE typename = 'Labour list')",
                            "DELETE FROM r_designrpt WHERE designnumber IN (SELECT designnumber FROM "
                            "r_design JOIN r_types USING"
                            " (typenumber) WHERE typename = 'Labour list')",
                            "DELETE FROM r_stddes WHERE typenr IN (SELECT typenumber FROM r_types WHERE "
                            "typename = 'Labour list')",
                            "DELETE FROM r_design WHERE typenumber IN (SELECT typenumber FROM r_types WHERE "
                            "typename = 'Labour list')",
                            "DELETE FROM r_types WHERE typename = 'Labour list'"})
      ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
  };
  const auto types = [&] {
    Result r;
    EXPECT_TRUE(conn->Query("SELECT count(*) FROM r_types WHERE typename = 'Labour list'", {}, r).ok());
    return r.Rows() ? std::string(r.Text(0, 0)) : std::string();
  };
  auto [made, made_with] = run(url, "made-with.txt");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_FALSE(Slurp(made_with).empty());

  // A login that may read every table and write none.
  Result roles;
  ASSERT_TRUE(conn->Query("SELECT count(*) FROM pg_roles WHERE rolname = 'design_reader'", {}, roles).ok());
  if (roles.Text(0, 0) == "0") {
    ASSERT_TRUE(conn->Exec(fmt::format("CREATE ROLE design_reader LOGIN NOSUPERUSER PASSWORD '{}'",
                                       Cluster::Password()))
                    .ok());
  }
  ASSERT_TRUE(conn->Exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO design_reader").ok());
  remove_type();
  std::string reader = url;
  reader.replace(reader.find("tolvan@"), 7, "design_reader@");
  auto [refused, none] = run(reader, "refused.txt", {std::string("PGPASSWORD=") + Cluster::Password()});
  EXPECT_EQ(refused.exit_code, 3) << refused.err;
  EXPECT_EQ(Lines(refused.err), 1) << refused.err;
  EXPECT_NE(refused.err.find("Report type not found"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find(Cluster::Password()), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(none));
  EXPECT_EQ(types(), "0");

  for (const char* pass : {"installs.txt", "finds.txt"}) {
    auto [r, out] = run(url, pass);
    ASSERT_EQ(r.exit_code, 0) << pass << ": " << r.err;
    EXPECT_EQ(r.err, "") << pass;
    EXPECT_EQ(Slurp(out), Slurp(made_with)) << pass;
    EXPECT_EQ(types(), "1") << pass;
  }
  // Once there, the reader prints it too.
  auto [read, read_out] = run(reader, "read.txt", {std::string("PGPASSWORD=") + Cluster::Password()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(Slurp(read_out), Slurp(made_with));
}

// copy-database copies a database file into a server's database that holds
// none of the library's rows, in one transaction; a table there without a
// row (made by hand, of another shape) is made again. Anything else is one
// line and leaves the server's database as it was: no file or too many, a
// file that is not there, a run without a server, a database that holds
// data, a file that lacks one of the library's tables.
TEST(PgHost, CopyDatabaseFillsAnEmptyDatabaseOnlyAndSaysWhyNotInOneLine) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_copy");
  TempDir home;
  const auto file = home.path() / "tolvan.db";
  ASSERT_EQ(RunHost({"--data", home.path().string(), "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  ASSERT_TRUE(conn->Exec("CREATE TABLE labour (x int)").ok());
  const auto copy = [&](std::vector<std::string> args, const std::string& database) {
    std::vector<std::string> all = {"--data", home.path().string()};
    if (!database.empty()) all.insert(all.end(), {"--database", database});
    all.push_back("copy-database");
    all.insert(all.end(), args.begin(), args.end());
    return RunHost(all);
  };
  const auto count = [&](const char* table) {
    Result r;
    return conn->Query(std::string("SELECT count(*) FROM ") + table, {}, r).ok() ? std::string(r.Text(0, 0))
                                                                                 : std::string("none");
  };
  auto r = copy({file.string()}, url);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind(file.string() + " copied to " + url + ": ", 0), 0u) << r.out;
  EXPECT_NE(count("labour"), "0");
  EXPECT_NE(count("r_designctrl"), "0");
  const std::string labour = count("labour");

  const std::string other = Cluster::FreshDatabase("host_copy_none");
  TempDir broken_home;
  const auto broken = broken_home.path() / "broken.db";
  std::filesystem::copy_file(file, broken);
  {
    auto db = Database::Open(broken, Database::Mode::OpenExisting, st);
    ASSERT_TRUE(db) << st.message;
    ASSERT_TRUE(db->Exec("DROP TABLE CAMPAIGN").ok());
  }
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string database;
    const char* says;
  } refused[] = {
      {"no file", {}, url, "copy-database takes the database file to copy"},
      {"two files", {file.string(), file.string()}, url, "copy-database takes the database file to copy"},
      {"no such file", {(home.path() / "none.db").string()}, url, "none.db does not exist"},
      {"no server", {file.string()}, "", "copies into a server's database"},
      {"data there", {file.string()}, url, "already holds data (the table"},
      {"a table missing", {broken.string()}, other, "the table CAMPAIGN is missing"},
  };
  for (const auto& c : refused) {
    r = copy(c.args, c.database);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(Lines(r.err), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
  }
  EXPECT_EQ(count("labour"), labour);
  auto none = Connection::Open(other, st);
  ASSERT_TRUE(none) << st.message;
  EXPECT_FALSE(none->HasTable("labour", st));
}

// The server named as libpq names one besides its URL: the keyword form
// (its Unix socket as host=/path), a service of a service file, given by
// --database or by the data folder's database.url; each prints what the URL
// prints. A password in the keyword form is refused as in the URL, a file
// whose name holds "=" is named with its folder, and a service file's
// connect_timeout is the login's wait.
TEST(PgHost, AServerNamedInLibpqsKeywordFormOrAServiceIsTheOneReportsRead) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_keywords");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  const std::string root = tv::testing::PgCluster::Root().string();
  // A socket that takes a login and never answers it.
  const std::filesystem::path silent = home.path() / "silent";
  std::filesystem::create_directories(silent);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = (silent / ".s.PGSQL.5432").string();
  ASSERT_LT(sock.size(), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, sock.c_str(), sock.size());
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(::listen(listening, 4), 0);
  const auto services = home.path() / "services.conf";
  std::ofstream(services) << "[tv_shop]\nhost=" << root << "\ndbname=host_keywords\nuser=tolvan\n"
                          << "[tv_silent]\nhost=" << silent.string() << "\ndbname=x\nconnect_timeout=2\n";
  const std::vector<std::string> env = {"PGSERVICEFILE=" + services.string()};
  const auto labour = [&](const std::string& database, const std::string& name,
                          const std::vector<std::string>& more_env = {}) {
    const auto out = home.path() / name;
    std::vector<std::string> args = {"--data", home.path().string()};
    if (!database.empty()) args.insert(args.end(), {"--database", database});
    args.insert(args.end(), {"--unattended", "run", "PrintLabour", "--to", "text", "--out", out.string()});
    std::vector<std::string> all_env = env;
    all_env.insert(all_env.end(), more_env.begin(), more_env.end());
    auto r = RunHost(args, all_env);
    EXPECT_EQ(r.exit_code, 0) << database << ": " << r.err;
    EXPECT_EQ(r.err, "") << database;
    return Slurp(out);
  };
  const std::string by_url = labour(url, "url.txt");
  ASSERT_FALSE(by_url.empty());
  EXPECT_EQ(labour("host=" + root + " dbname=host_keywords user=tolvan", "keywords.txt"), by_url);
  EXPECT_EQ(labour("service=tv_shop", "service.txt"), by_url);
  // The service from the environment, for what the address leaves out.
  EXPECT_EQ(labour("dbname=host_keywords", "environment.txt", {"PGSERVICE=tv_shop"}), by_url);
  std::ofstream(home.path() / "database.url") << "service=tv_shop\n";
  EXPECT_EQ(labour("", "setting.txt"), by_url);
  std::filesystem::remove(home.path() / "database.url");

  const struct {
    const char* what;
    std::string database;
    const char* says;
  } refused[] = {
      {"password", "service=tv_shop password=Kw-Pw-61", "holds a password"},
      {"file named with its folder", "./a=b.db", "the database ./a=b.db does not exist"},
      {"no keyword of libpq's", "a=b.db", "invalid connection option"},
      {"the service's wait", "service=tv_silent", "timeout expired"},
      // libpq's parameters reach it as they are (a socket takes no TLS:
      // a value it refuses shows it).
      {"sslmode", "service=tv_shop sslmode=bogus", "invalid sslmode value"},
  };
  for (const auto& c : refused) {
    const auto out = home.path() / "refused.txt";
    auto r = RunHost({"--data", home.path().string(), "--database", c.database, "--unattended", "run",
                      "PrintLabour", "--to", "text", "--out", out.string()},
                     env);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(Lines(r.err), 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find("Kw-Pw-61"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
  ::close(listening);
}

// A database restored without its order functions and the library's own
// indexes (the materials' covering one): a workstation's login that may
// create in the schema but owns no table makes none of them, as its own or
// at all, and sends the server nothing it would refuse; it says once a run
// that the server sorts without them, and prints what the owner prints.
// The owner's run makes them; such an index the database lacks later is
// the same.
TEST(PgHost, OnlyTheTablesOwnerMakesTheOrderFunctionsAndIndexes) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_orders_owner");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  ASSERT_NO_FATAL_FAILURE(MakeLogin(*conn, "orders_ws"));
  for (const char* sql : {"GRANT SELECT ON ALL TABLES IN SCHEMA public TO orders_ws",
                          "GRANT CREATE ON SCHEMA public TO orders_ws",
                          "DROP FUNCTION tv_record_text, tv_record_upper, tv_record_day, tv_record_time, "
                          "tv_record_day_of, tv_record_time_of CASCADE",
                          "DROP INDEX material_cover_materialidkey"})
    ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
  const auto count = [&](const std::string& sql) {
    Result r;
    EXPECT_TRUE(conn->Query(sql, {}, r).ok()) << sql;
    return r.Rows() ? std::string(r.Text(0, 0)) : std::string("?");
  };
  const std::string functions = "SELECT count(*) FROM pg_proc WHERE proname LIKE 'tv\\_record\\_%'";
  // The materials' covering index, which the owner makes with the table.
  const std::string user_orders =
      "SELECT count(*) FROM pg_indexes WHERE tablename = 'material' AND indexname LIKE '%\\_cover\\_%'";
  const std::filesystem::path log = tv::testing::PgCluster::Root() / "server.log";
  const auto refusals = [&] {
    int n = 0;
    std::istringstream lines(Slurp(log));
    for (std::string line; std::getline(lines, line);)
      n += line.find("must be owner of") != std::string::npos;
    return n;
  };
  std::string workstation = url;
  workstation.replace(workstation.find("tolvan@"), 7, "orders_ws@");
  const std::vector<std::string> password = {std::string("PGPASSWORD=") + Cluster::Password()};
  const auto labour = [&](const std::string& login, const std::string& name) {
    const auto out = home.path() / name;
    auto r = RunHost({"--data", home.path().string(), "--database", login, "--unattended", "run",
                      "PrintMaterials", "", "", "", "0", "--to", "text", "--out", out.string()},
                     password);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return std::pair{r.err, Slurp(out)};
  };
  const std::string said = "tolvan: " + workstation + " lacks order functions or indexes that only the owner";
  const int refused_before = refusals();
  std::string printed;
  for (const char* run : {"first.txt", "second.txt"}) {
    SCOPED_TRACE(run);
    const auto [err, out] = labour(workstation, run);
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(err.rfind(said, 0), 0u) << err;
    EXPECT_NE(err.find("copy-database"), std::string::npos) << err;
    EXPECT_EQ(count(functions), "0");
    EXPECT_FALSE(out.empty());
    printed = out;
  }
  EXPECT_EQ(refusals(), refused_before) << Slurp(log);

  // The owner's run makes them, and says nothing of them.
  const auto [owner_err, owner_out] = labour(url, "owner.txt");
  EXPECT_EQ(owner_err, "");
  EXPECT_EQ(owner_out, printed);
  EXPECT_EQ(count(functions), "6");
  const std::string made = count(user_orders);
  EXPECT_NE(made, "0");
  {
    const auto [err, out] = labour(workstation, "after.txt");
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, printed);
  }

  // An index of the library's own missing while the functions stand.
  Result index;
  ASSERT_TRUE(conn->Query("SELECT indexname FROM pg_indexes WHERE tablename = 'material' AND indexname LIKE "
                          "'%\\_cover\\_%' LIMIT 1",
                          {}, index)
                  .ok());
  ASSERT_EQ(index.Rows(), 1);
  ASSERT_TRUE(conn->Exec("DROP INDEX " + Ident(index.Text(0, 0))).ok());
  {
    const auto [err, out] = labour(workstation, "lacking.txt");
    EXPECT_EQ(err.rfind(said, 0), 0u) << err;
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(out, printed);
  }
  EXPECT_EQ(refusals(), refused_before) << Slurp(log);
  EXPECT_NE(count(user_orders), made);
  EXPECT_EQ(labour(url, "owner-again.txt").first, "");
  EXPECT_EQ(count(user_orders), made);
}

// A workstation's login with the rights scripts/workstation_grants.sql
// gives (run by the tables' owner through psql, as README says) runs the
// demo, every document kind and listings among its rows, and the two
// listings that keep a field of their own (a client's turnover, the
// shop-floor declaration); a login that may only read prints a listing and
// is refused each document in one line, nothing of it stamped.
TEST(PgHost, AWorkstationWithTheGrantedRightsPrintsEverythingAReaderListingsAlone) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_workstation");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "demo-data"}).exit_code, 0);
  auto r = RunHost({"--data", home.path().string(), "--database", url, "copy-database",
                    (home.path() / "tolvan.db").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  ASSERT_NO_FATAL_FAILURE(MakeLogin(*conn, "ws_print"));
  ASSERT_NO_FATAL_FAILURE(MakeLogin(*conn, "ws_read"));
  const char* source = std::getenv("TOLVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const auto granted = tv::testing::RunTool(
      {"psql", url, "-v", "login=ws_print", "-f", std::string(source) + "/scripts/workstation_grants.sql"},
      true);
  ASSERT_EQ(granted.status, 0) << granted.out;
  EXPECT_EQ(granted.out, "");
  ASSERT_TRUE(conn->Exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ws_read").ok());
  const auto as = [&](const char* login) {
    std::string u = url;
    u.replace(u.find("tolvan@"), 7, std::string(login) + "@");
    return u;
  };
  const std::vector<std::string> password = {std::string("PGPASSWORD=") + Cluster::Password()};
  const auto run = [&](const char* login, std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", home.path().string(), "--database", as(login)});
    return RunHost(args, password);
  };
  const auto one = [&](const std::string& sql) {
    Result q;
    EXPECT_TRUE(conn->Query(sql, {}, q).ok()) << sql;
    return q.Rows() ? std::string(q.Text(0, 0)) : std::string("?");
  };

  r = run("ws_read",
          {"--unattended", "run", "PrintLabour", "--to", "text", "--out", (home.path() / "l.txt").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(Slurp(home.path() / "l.txt").empty());
  // Each refused with the server's reason: the tagged invoices as they are
  // set apart for the run, the delivery note's stamp.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"--tag", "8=101", "--request", "OUTPUTTO=PDF;OVERWRITE=1", "run", "PrintInvoices", "@request"},
       "permission denied for table tagfile_"},
      {{"--current", "HEADER=7001", "--request", "OUTPUTTO=PDF;SETPRINTED=1", "run", "PDFDeliveryNotes",
        "@request"},
       "permission denied for table header"},
  };
  for (const auto& c : refused) {
    r = run("ws_read", c.args);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The current estimate's web task and stamp are refused as the run's
  // transaction ends.
  r = run("ws_read", {"--current", "QUOTES=1", "--request", "OUTPUTTO=PDF;OVERWRITE=1", "run",
                      "PDFDetailedQuotes", "@request", "0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("permission denied for table"), std::string::npos) << r.err;
  EXPECT_EQ(one("SELECT count(*) FROM tagfile_"), "0");
  EXPECT_EQ(one("SELECT count(*) FROM webtask"), "0");
  EXPECT_EQ(one("SELECT printed FROM header WHERE headerid = 7001"), "0");

  r = run("ws_print", {"demo"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Nothing refused: the only lines say what a row left unwritten (the
  // demo's ignored estimate, the delivery note the reader's run wrote).
  std::istringstream said(r.err);
  for (std::string line; std::getline(said, line);)
    EXPECT_TRUE(line.find(" not written: ") != std::string::npos ||
                line.find(" nothing written: ") != std::string::npos)
        << line;
  EXPECT_EQ(r.out.find("not completed"), std::string::npos) << r.out;
  EXPECT_NE(one("SELECT count(*) FROM webtask"), "0");
  EXPECT_NE(one("SELECT count(*) FROM crmlinks"), "0");
  EXPECT_EQ(one("SELECT count(*) FROM header WHERE printed = 1 AND headerid IN (7002, 7006, 401, 402)"), "4");

  const auto script = home.path() / "script.txt";
  std::ofstream(script) << "window *\ntype 16 \"I worked the hours shown.\"\npress 30\n";
  r = run("ws_print", {"--script", script.string(), "run", "PrintVIZReport", "KTN", "FLOOR-1", "--to", "text",
                       "--out", (home.path() / "viz.txt").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(one("SELECT vizdeclaration FROM defaults"), "I worked the hours shown.");
  ASSERT_TRUE(conn->Exec("UPDATE client SET turnover = 0, yeartodate = 0").ok());
  std::ofstream(script) << "window *\npick LOC:SortBy 4\ntype LOC:Starting 01/04/2025\ntype LOC:Ending "
                           "30/04/2025\npress \"&Print\"\n";
  r = run("ws_print", {"--script", script.string(), "run", "PrintClientReport", "--to", "text", "--out",
                       (home.path() / "clients.txt").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(one("SELECT turnover FROM client WHERE code = 'ACME'"), "1590.00");
}

// The labour list read from the server prints exactly what it prints from
// the database file the server's demo was copied from.
TEST(PgHost, TheLabourListOnTheServerPrintsAsOnTheDatabaseFile) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_labour");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "demo-data"}).exit_code, 0);
  auto r = RunHost({"--data", home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::vector<std::string>> runs = {
      {"--company", "0"}, {"--company", "1"}, {"--company", "2"}, {"--tag", "7=3"}};
  for (const auto& run : runs) {
    std::string on_file, on_server;
    for (bool server : {false, true}) {
      auto out = home.path() / (server ? "server.txt" : "file.txt");
      std::vector<std::string> args = {"--data", home.path().string()};
      if (server) args.insert(args.end(), {"--database", url});
      args.insert(args.end(), run.begin(), run.end());
      args.insert(args.end(), {"--unattended", "run", "PrintLabour", "--to", "text", "--out", out.string()});
      auto rr = RunHost(args);
      ASSERT_EQ(rr.exit_code, 0) << run[0] << " " << run[1] << (server ? " on the server: " : ": ") << rr.err;
      (server ? on_server : on_file) = Slurp(out);
    }
    EXPECT_FALSE(on_file.empty()) << run[0] << " " << run[1];
    EXPECT_EQ(on_server, on_file) << run[0] << " " << run[1];
  }
}

// What `tolvan demo` printed and left in the data folder, with the folder's
// path and the minute a file name or a page heading records made the same for
// every run: the two runs may straddle a minute.
struct DemoOutputs {
  std::string printed;
  std::set<std::string> files;
  std::map<std::string, std::string> texts;  // the text outputs' contents, by file
};

DemoOutputs Outputs(const tv::testing::HostResult& r, const std::filesystem::path& data) {
  static const std::regex minute("_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}");
  static const std::regex clock("Time: +[0-9]{2}:[0-9]{2}");
  auto same = [&](std::string s) {
    for (auto at = s.find(data.string()); at != std::string::npos; at = s.find(data.string()))
      s.replace(at, data.string().size(), "DATA");
    return std::regex_replace(std::regex_replace(s, minute, "_MINUTE"), clock, "Time: CLOCK");
  };
  DemoOutputs out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Demo database:", 0) != 0) out.printed += same(line) + "\n";
  for (const char* folder : {"documents", "reports"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(data / folder))
      if (e.is_regular_file()) {
        out.files.insert(same(e.path().string()));
        if (e.path().extension() == ".txt") out.texts[same(e.path().string())] = same(Slurp(e.path()));
      }
  return out;
}

// The demo built on the server keeps its documents, templates and
// attachments in the data folder, which the server's settings name; the demo
// then completes there as it does on the database file, with the same outputs.
TEST(PgHost, TheDemoOnTheServerLivesInTheDataFolderAndCompletesAsOnTheFile) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_home");
  TempDir on_server, on_file;
  auto r = RunHost({"--data", on_server.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* folder : {"templates", "attachments", "documents"})
    EXPECT_TRUE(std::filesystem::is_directory(on_server.path() / folder)) << folder;
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  Result rows;
  ASSERT_TRUE(conn->Query("SELECT datafolder, documentsfolder FROM tolvan", {}, rows).ok());
  ASSERT_EQ(rows.Rows(), 1);
  EXPECT_EQ(std::string(rows.Text(0, 0)), on_server.path().string());
  EXPECT_EQ(std::string(rows.Text(0, 1)), (on_server.path() / "documents").string());

  auto server = RunHost({"--data", on_server.path().string(), "--database", url, "demo"});
  EXPECT_EQ(server.exit_code, 0) << server.err;
  ASSERT_EQ(RunHost({"--data", on_file.path().string(), "demo-data"}).exit_code, 0);
  auto file = RunHost({"--data", on_file.path().string(), "demo"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  const DemoOutputs a = Outputs(server, on_server.path()), b = Outputs(file, on_file.path());
  EXPECT_EQ(a.printed, b.printed);
  EXPECT_EQ(a.files, b.files);
  EXPECT_FALSE(b.files.empty());
  EXPECT_FALSE(b.texts.empty());
  for (const auto& [name, text] : b.texts)
    EXPECT_EQ(a.texts.count(name) ? a.texts.at(name) : "?", text) << name;
}

// A database without the report's table, and a server that cannot be
// reached: one line naming the cause, a failed exit, no output. An empty
// database's line names the commands that fill it.
TEST(PgHost, AReportThatCannotReadItsTablesWritesNothing) {
  TV_NEED_CLUSTER();
  const std::string empty_db = Cluster::FreshDatabase("host_empty");
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::string> env;
    std::string says;
  };
  const Case cases[] = {
      {"missing table",
       empty_db,
       {},
       "the database has no table tolvan on " + empty_db +
           " (tolvan --database URL demo-data builds the demo there; tolvan --database URL copy-database "
           "FILE "
           "copies "
           "a database file into it)\n"},
      {"wrong password", empty_db, {"PGPASSWORD=Wrong-Pw-78"}, "password authentication failed"},
      {"no server", "postgresql://tolvan@/x?host=/nonexistent/tv&connect_timeout=2", {}, "/nonexistent/tv"},
  };
  for (const auto& c : cases) {
    TempDir home;
    auto out = home.path() / "report.txt";
    auto r = RunHost({"--data", home.path().string(), "--database", c.url, "--unattended", "run",
                      "PrintLabour", "--to", "text", "--out", out.string()},
                     c.env);
    EXPECT_NE(r.exit_code, 0) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find("Wrong-Pw-78"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(Cluster::Password()), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
}

}  // namespace
}  // namespace tv::data::pg

namespace tv::data::pg {
namespace {

// The server goes away in the middle of a run: the server itself ends the
// run's connection while it reads the fourth labour item (the table is put
// behind a view of the same name that counts the rows it reads). The run is a failure
// (exit 3, the cause on standard error), never a shorter list presented as
// complete, and no output is left behind.
TEST(PgHost, AConnectionLostInTheMiddleOfARunIsAFailureWithNoOutput) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_lost");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  auto out = home.path() / "labour.txt";
  const std::vector<std::string> run = {
      "--data", home.path().string(), "--database", url, "--unattended", "run", "PrintLabour", "--to", "text",
      "--out",  out.string()};
  auto whole = RunHost(run);
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  ASSERT_TRUE(std::filesystem::exists(out));
  std::filesystem::remove(out);

  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  for (const char* sql : {
           // The rows counted in the session's own setting: a run reads in a
           // read-only snapshot, where a sequence would not move.
           "CREATE FUNCTION tv_cut() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN "
           "IF set_config('tv.cut', (coalesce(nullif(current_setting('tv.cut', true), ''), '0')::int + "
           "1)::text, "
           "false) = '4' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
           "RETURN true; END $$",
           "ALTER TABLE labour RENAME TO labour_rows",
           "CREATE VIEW labour AS SELECT * FROM labour_rows WHERE tv_cut()",
       })
    ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
  auto cut = RunHost(run);
  EXPECT_EQ(cut.exit_code, 3) << cut.err << cut.out;
  EXPECT_NE(cut.err.find("lost"), std::string::npos) << cut.err;
  EXPECT_EQ(Lines(cut.err), 1) << cut.err;
  EXPECT_FALSE(std::filesystem::exists(out)) << Slurp(out);
}

// The server goes away while a document run reads its records ahead, in
// the middle of the statements it sent together: the run ends with the one
// line that the connection was lost, not with what the client library said
// of each statement it could no longer take the answer of.
TEST(PgHost, AConnectionLostWhileDocumentsAreReadAheadIsOneLine) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_lost_ahead");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  for (const char* sql : {
           // The rows counted in the session's own setting: a run reads in a
           // read-only snapshot, where a sequence would not move.
           "CREATE FUNCTION tv_cut() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN "
           "IF set_config('tv.cut', (coalesce(nullif(current_setting('tv.cut', true), ''), '0')::int + "
           "1)::text, "
           "false) = '2' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
           "RETURN true; END $$",
           "ALTER TABLE items RENAME TO items_rows",
           "CREATE VIEW items AS SELECT * FROM items_rows WHERE tv_cut()",
       })
    ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
  auto cut =
      RunHost({"--data", home.path().string(), "--database", url, "--tag", "8=101,102,103", "--request",
               "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", "run", "PrintInvoices", "@request"});
  EXPECT_EQ(cut.exit_code, 3) << cut.err << cut.out;
  EXPECT_EQ(Lines(cut.err), 1) << cut.err;
  EXPECT_NE(cut.err.find("was lost"), std::string::npos) << cut.err;
  EXPECT_EQ(cut.err.find("pipeline"), std::string::npos) << cut.err;
  EXPECT_LT(cut.err.size(), 400u) << cut.err;
}

// The server goes away while the written documents are stamped (the
// invoices' stamps, each with its own time, and the jobs' flags go in
// together as their transaction ends): the run fails with one line that leads with the
// documents it left unstamped, not with the driver's line of each read that
// followed.
TEST(PgHost, AConnectionLostWhileStampingSaysTheDocumentsLeftUnstamped) {
  TV_NEED_CLUSTER();
  struct Case {
    const char* table;
    const char* when;  // the row whose update the server dies on
    std::vector<std::string> run;
    const char* said;
  };
  const Case cases[] = {
      {"header",
       "NEW.headerid = 101",
       {"--tag", "8=101,106", "--request", "SETPRINTED=1", "run", "PrintInvoices", "@request"},
       "tolvan: PrintInvoices: 2 written documents are not stamped ("},
      {"orders",
       "NEW.orderid = 5009",
       {"--company", "0", "--tag", "4=5001,5009", "--request", "OUTPUTTO=PDF;OVERWRITE=1", "run",
        "PrintJobSheets", "@request", "0", "0", "0", "0", "1", "0"},
       "tolvan: PrintJobSheets: 2 written documents are not stamped ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string url = Cluster::FreshDatabase(std::string("host_lost_stamping_") + c.table);
    TempDir home;
    ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
    Status st;
    auto conn = Connection::Open(url, st);
    ASSERT_TRUE(conn) << st.message;
    for (const std::string& sql : {
             std::string("CREATE FUNCTION tv_cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"),
             std::string("CREATE TRIGGER tv_cut BEFORE UPDATE ON ") + c.table + " FOR EACH ROW WHEN (" +
                 c.when + ") EXECUTE FUNCTION tv_cut()",
         })
      ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
    const auto out = home.path() / "run.pdf";
    std::vector<std::string> args{"--data", home.path().string(), "--database", url};
    args.insert(args.end(), c.run.begin(), c.run.end());
    args.insert(args.end(), {"--to", "pdf", "--out", out.string()});
    auto cut = RunHost(args);
    EXPECT_EQ(cut.exit_code, 3) << cut.err << cut.out;
    EXPECT_EQ(Lines(cut.err), 1) << cut.err;
    EXPECT_EQ(cut.err.find("Database Driver Error"), std::string::npos) << cut.err;
    EXPECT_EQ(cut.err.rfind(c.said, 0), 0u) << cut.err;
  }
}

// A transaction the server ends for a deadlock or a serialization failure
// (a trigger raises it here, once) is run again, and the run completes as if
// nothing had happened: every document stamped, its task recorded once. Any
// other refusal ends the run with the server's own reason, said once, and
// the documents it left unstamped.
TEST(PgHost, AConflictingTransactionIsRunAgainAndARefusalSaysTheServersReason) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_conflicts");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  struct Case {
    const char* table;  // whose writes the trigger refuses
    const char* event;
    const char* code;  // the refusal's SQLSTATE
    bool once;         // the first write alone, else every one
    int exit_code;
    const char* said;  // the start of the run's line (none where it completes)
  };
  const Case cases[] = {
      {"header", "UPDATE", "40P01", true, 0, ""},
      {"webtask", "INSERT", "40001", true, 0, ""},
      {"tagfile_", "INSERT", "40P01", true, 0, ""},
      {"header", "UPDATE", "P0001", false, 3,
       "tolvan: PrintInvoices: 3 written documents are not stamped (HEADER: refused by the test): "},
      {"tagfile_", "INSERT", "42501", false, 3,
       "tolvan: PrintInvoices: the tagged documents could not be set apart for this run: TAGFILE_: refused "
       "by "
       "the test\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.code);
    for (const std::string& sql : {
             std::string("UPDATE header SET printed = 0 WHERE headerid IN (101, 102, 103)"),
             std::string("DELETE FROM webtask"),
             std::string("DROP SEQUENCE IF EXISTS tv_refusals"),
             std::string("CREATE SEQUENCE tv_refusals"),
             fmt::format(
                 "CREATE OR REPLACE FUNCTION tv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF nextval('tv_refusals') = 1 OR NOT {} THEN RAISE EXCEPTION 'refused by the test' "
                 "USING ERRCODE = '{}'; END IF; RETURN NEW; END $$",
                 c.once ? "true" : "false", c.code),
             fmt::format("CREATE TRIGGER tv_refuse BEFORE {} ON {} FOR EACH ROW EXECUTE FUNCTION tv_refuse()",
                         c.event, c.table),
         })
      ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
    auto r =
        RunHost({"--data", home.path().string(), "--database", url, "--tag", "8=101,102,103", "--request",
                 "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", "run", "PrintInvoices", "@request"});
    ASSERT_TRUE(conn->Exec(fmt::format("DROP TRIGGER tv_refuse ON {}", c.table)).ok());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (*c.said) {
      EXPECT_EQ(Lines(r.err), 1) << r.err;
      EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    Result stamped;
    ASSERT_TRUE(conn->Query("SELECT count(*) FROM header WHERE printed = 1 AND headerid IN (101, 102, 103)",
                            {}, stamped)
                    .ok());
    EXPECT_EQ(stamped.Text(0, 0), c.exit_code == 0 ? "3" : "0");
    Result tasks;
    ASSERT_TRUE(conn->Query("SELECT count(*), count(DISTINCT recordid) FROM webtask", {}, tasks).ok());
    EXPECT_EQ(tasks.Text(0, 0), tasks.Text(0, 1)) << "a document's task recorded twice";
  }
}

// The server refuses the commit of the second of three windows of a long
// run's documents: the line counts every written document left unstamped,
// those of the window refused and those never tried after it, as the
// database holds them.
TEST(PgHost, ACommitRefusedInALaterWindowCountsEveryDocumentLeftUnstamped) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_refused_window");
  TempDir home;
  ASSERT_EQ(RunHost({"--data", home.path().string(), "--database", url, "demo-data"}).exit_code, 0);
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  constexpr int kCopies = 600;  // more than two windows of documents
  // Copies of invoice 101 with one line, each a number and reference of its own.
  const auto columns = [&](const char* table, const char* numbered) {
    std::string names, values;
    for (const std::string& c : conn->TableColumns(table, st)) {
      if (c == "rowid" || c == "operator_" || c == "type_") continue;
      names += (names.empty() ? "" : ", ") + ("\"" + c + "\"");
      const bool number = c == "headerid" || c == numbered;
      values += (values.empty() ? "" : ", ") + (number             ? std::string("100000 + k")
                                                : c == "reference" ? "'C' || k"
                                                                   : "\"" + c + "\"");
    }
    return std::pair{names, values};
  };
  const auto [header, header_values] = columns("header", "headerid");
  const auto [items, item_values] = columns("items", "itemid");
  for (const std::string& sql : {
           fmt::format("INSERT INTO header ({}) SELECT {} FROM header, generate_series(1, {}) k "
                       "WHERE headerid = 101",
                       header, header_values, kCopies),
           fmt::format("INSERT INTO items ({}) SELECT {} FROM (SELECT * FROM items WHERE headerid = 101 "
                       "ORDER BY itemid LIMIT 1) x, generate_series(1, {}) k",
                       items, item_values, kCopies),
           std::string("CREATE FUNCTION tv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'the books are closed'; END $$"),
           // A document of the run's second window, of three, refused as its transaction commits.
           std::string(
               "CREATE CONSTRAINT TRIGGER tv_refuse AFTER UPDATE ON header DEFERRABLE INITIALLY DEFERRED "
               "FOR EACH ROW WHEN (NEW.headerid = 100300) EXECUTE FUNCTION tv_refuse()"),
       })
    ASSERT_TRUE(conn->Exec(sql).ok()) << sql;
  std::string ids;
  for (int k = 1; k <= kCopies; ++k) ids += (k > 1 ? "," : "") + std::to_string(100000 + k);
  auto cut = RunHost({"--data", home.path().string(), "--database", url, "--tag", "8=" + ids, "--request",
                      "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", "run", "PrintInvoices", "@request"});
  EXPECT_EQ(cut.exit_code, 3) << cut.err;
  EXPECT_EQ(Lines(cut.err), 1) << cut.err;
  Result stamped;
  ASSERT_TRUE(
      conn->Query("SELECT count(*) FROM header WHERE printed = 1 AND headerid > 100000", {}, stamped).ok());
  const int unstamped = kCopies - std::stoi(std::string(stamped.Text(0, 0)));
  EXPECT_GT(unstamped, 0);
  EXPECT_LT(unstamped, kCopies) << "the first window is stamped";
  EXPECT_EQ(cut.err.rfind(
                fmt::format("tolvan: PrintInvoices: {} written documents are not stamped (", unstamped), 0),
            0u)
      << cut.err;
}

// The costing analyses read the same rows on the server as in the file:
// their pages, but for the time of the run, are the same.
TEST(PgHost, TheCostingAnalysesPrintTheSameOnTheServerAsOnTheFile) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_costing");
  TempDir file_home, server_home;
  auto r = RunHost({"--data", file_home.path().string(), "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", server_home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Job 998's costing lines, the same on both.
  for (const std::string& setting : {(file_home.path() / "tolvan.db").string(), url}) {
    Status st;
    std::shared_ptr<Database> db = Database::OpenSetting(setting, Database::Mode::OpenExisting, st);
    ASSERT_TRUE(db) << st.message;
    dictionary::demo::Writer w(db);
    ASSERT_TRUE(tv::testing::WriteJobCostingLines(w)) << w.error();
  }
  const std::string april =
      "window *\npress 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n";
  const struct {
    const char* procedure;
    std::vector<std::string> args;
    std::string script;
    const char* shows;
  } cases[] = {
      {"PrintVarianceReport", {"0", "0", "0"}, april + "check 16\npress \"&Print\"\n", "22.62%"},
      {"PrintWorkInProgress",
       {},
       "window *\npress 11\nchoose SELECTDATE 2025-04-30\npress \"&Print\"\n",
       "2.67"},
      {"PrintCentreAnalysis", {}, april + "press \"&Print\"\n", "221.92"},
      // The jobs by intake and their costing lines: a statement on the
      // server, the key walk on the file.
      {"PrintVarianceDetail", {"0"}, april + "check 17\npress \"&Print\"\n", "-14.29%"},
  };
  // The page header's time of the run differs between the runs.
  const auto pages = [](const std::string& text) {
    return std::regex_replace(text, std::regex("Time: +[0-9:]+"), "");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    std::string out[2];
    int i = 0;
    for (const TempDir* home : {&file_home, &server_home}) {
      const auto script = home->path() / "script.txt";
      std::ofstream(script) << c.script;
      std::vector<std::string> args = {"--data", home->path().string()};
      if (home == &server_home) args.insert(args.end(), {"--database", url});
      args.insert(args.end(), {"--script", script.string(), "run", c.procedure});
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto text = home->path() / "out.txt";
      args.insert(args.end(), {"--to", "text", "--out", text.string()});
      r = RunHost(args);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      out[i++] = pages(Slurp(text));
    }
    EXPECT_NE(out[0].find(c.shows), std::string::npos) << out[0];
    EXPECT_EQ(out[1], out[0]);
  }
}

// Work in progress over more jobs than one batch of entries: on the server
// the entries of a batch of jobs come in one statement, and every job's
// sums, the first and last of each batch's included, are those the file
// gives; jobs without entries and jobs with many sit on the batches' edges.
TEST(PgHost, WorkInProgressSumsEveryJobsEntriesAcrossBatchesAsTheFileDoes) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_wip_batches");
  TempDir file_home, server_home;
  auto r = RunHost({"--data", file_home.path().string(), "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", server_home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  constexpr int kJobs = 700;  // past two batches of 256 jobs
  for (const std::string& setting : {(file_home.path() / "tolvan.db").string(), url}) {
    Status st;
    std::shared_ptr<Database> db = Database::OpenSetting(setting, Database::Mode::OpenExisting, st);
    ASSERT_TRUE(db) << st.message;
    dictionary::demo::Writer w(db);
    int entry = 900000;
    for (int j = 0; j < kJobs; ++j) {
      const int job = 700000 + j;
      ASSERT_TRUE(w.Row("ORDERS", {{"OrderID", Value(job)},
                                   {"Number", Value(50000 + j)},
                                   {"Code", Value("WIPB")},
                                   {"Title", Value("Batch job " + std::to_string(j))},
                                   {"Status", Value("Live")},
                                   {"Costed", Value(1)},
                                   {"CompanyNo", Value(1)},
                                   {"DateIn", Value(std::int64_t{DateFromYmd(2025, 4, 1)})}}))
          << w.error();
      // None, one, then up to 40 entries a job; one after the cut-off.
      const int entries = j % 7 == 0 ? 0 : j % 13 == 0 ? 40 : 1 + j % 3;
      for (int e = 0; e < entries; ++e)
        ASSERT_TRUE(w.Row(
            "ENTRIES", {{"EntryID", Value(++entry)},
                        {"OrderID", Value(job)},
                        {"Type", Value(e % 3 == 0   ? "L"
                                       : e % 3 == 1 ? "M"
                                                    : "O")},
                        {"CostingType", Value("D")},
                        {"Posted", Value(1)},
                        {"Cost", dictionary::demo::Dec((std::to_string(1 + (j + e) % 97) + ".25").c_str())},
                        {"Wages", dictionary::demo::Dec("1.50")},
                        {"Quantity", dictionary::demo::Dec("0.5")},
                        {"Date", Value(std::int64_t{DateFromYmd(2025, 4, e == 5 ? 30 : 10)})}}))
            << w.error();
    }
  }
  const auto pages = [](const std::string& text) {
    return std::regex_replace(text, std::regex("Time: +[0-9:]+"), "");
  };
  ::setenv("TOLVAN_SERVER_STATS", "1", 1);
  std::string out[2], err[2];
  int i = 0;
  for (const TempDir* home : {&file_home, &server_home}) {
    const auto script = home->path() / "script.txt";
    std::ofstream(script) << "window *\npress 11\nchoose SELECTDATE 2025-04-29\npress \"&Print\"\n";
    std::vector<std::string> args = {"--data", home->path().string()};
    if (home == &server_home) args.insert(args.end(), {"--database", url});
    const auto text = home->path() / "out.txt";
    args.insert(args.end(), {"--script", script.string(), "run", "PrintWorkInProgress", "--to", "text",
                             "--out", text.string()});
    r = RunHost(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    err[i] = r.err;
    out[i++] = pages(Slurp(text));
  }
  ::unsetenv("TOLVAN_SERVER_STATS");
  for (const char* shown : {"Batch job 0 ", "Batch job 256 ", "Batch job 699 "})
    EXPECT_NE(out[0].find(shown), std::string::npos) << shown;
  EXPECT_EQ(out[1], out[0]);
  // Far fewer exchanges than jobs: not a walk of the entries per job.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err[1], m, std::regex("server statistics: ([0-9]+) exchanges"))) << err[1];
  EXPECT_LT(std::stoi(m[1].str()), kJobs / 4) << err[1];
}

// The listings that read only what they print: the sales report (the view
// narrowed to its structure's fields and its record step's), the stock
// valuation (its balances read for the items read ahead, in one statement,
// and narrowed): what they print on the server is what they print on the file.
TEST(PgHost, NarrowedListingsPrintTheSameOnTheServerAsOnTheFile) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_narrowed");
  TempDir file_home, server_home;
  auto r = RunHost({"--data", file_home.path().string(), "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", server_home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const struct {
    const char* procedure;
    std::string script;
    std::vector<const char*> shows;
  } cases[] = {
      // Each item's balances, warehouse by warehouse, and the run's totals.
      {"PrintStockValuation",
       "window *\npick LOC:SortBy 1\npress \"&Print\"\n",
       {"B14002", "ANNEX", "B14001", "B14007", "719.50"}},
      {"PrintSalesReport",
       "window *\ntype LOC:Starting 01/01/2020\ntype LOC:Ending 31/12/2040\npress \"&Print\"\n",
       {"Sales report by:"}},
  };
  const auto pages = [](const std::string& text) {
    return std::regex_replace(text, std::regex("Time: +[0-9:]+"), "");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    std::string out[2];
    int i = 0;
    for (const TempDir* home : {&file_home, &server_home}) {
      const auto script = home->path() / "script.txt";
      std::ofstream(script) << c.script;
      std::vector<std::string> args = {"--data", home->path().string()};
      if (home == &server_home) args.insert(args.end(), {"--database", url});
      const auto text = home->path() / "out.txt";
      args.insert(args.end(),
                  {"--script", script.string(), "run", c.procedure, "--to", "text", "--out", text.string()});
      r = RunHost(args);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      out[i++] = pages(Slurp(text));
    }
    for (const char* shown : c.shows) EXPECT_NE(out[0].find(shown), std::string::npos) << shown << out[0];
    EXPECT_EQ(out[1], out[0]);
  }
}

// The order wizard over twenty times the demo's jobs: the same pages on the
// server as on the file, and its joins (a job's currency by its code, its
// client, its contact) read for many rows in each statement, not a statement
// a row.
TEST(PgHost, TheOrderWizardOnTheServerPrintsAsOnTheFileWithFarFewerStatementsThanRows) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_order_wizard");
  TempDir file_home, server_home;
  auto r = RunHost({"--data", file_home.path().string(), "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", server_home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  Result names;
  ASSERT_TRUE(conn->Query("SELECT column_name FROM information_schema.columns WHERE table_name = 'orders' "
                          "ORDER BY ordinal_position",
                          {}, names)
                  .ok());
  std::string columns, values;
  for (int i = 0; i < names.Rows(); ++i) {
    const std::string c(names.Text(i, 0));
    if (c == "rowid") continue;  // each driver numbers its own rows
    columns += (columns.empty() ? "" : ", ") + c;
    values += (values.empty() ? "" : ", ") + c + (c == "orderid" || c == "number" ? " + 100000 * k.n" : "");
  }
  ASSERT_FALSE(columns.empty());
  // Nineteen copies of every job, on both drivers.
  const std::string copies =
      "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 19) "
      "INSERT INTO orders (" +
      columns + ") SELECT " + values + " FROM orders, k";
  auto file_db = Database::Open(file_home.path() / "tolvan.db", Database::Mode::OpenExisting, st);
  ASSERT_TRUE(file_db) << st.message;
  Status made = file_db->Exec(copies);
  ASSERT_TRUE(made.ok()) << made.message;
  file_db.reset();
  auto server_db = Database::Connect(url, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(server_db) << st.message;
  made = server_db->Exec(copies);
  ASSERT_TRUE(made.ok()) << made.message;
  server_db.reset();
  Result count;
  ASSERT_TRUE(conn->Query("SELECT count(*) FROM orders", {}, count).ok());
  const long jobs = std::stol(std::string(count.Text(0, 0)));
  ASSERT_GT(jobs, 400);

  std::string out[2];
  long exchanges = -1;
  for (const TempDir* home : {&file_home, &server_home}) {
    const bool server = home == &server_home;
    const auto script = home->path() / "script.txt";
    std::ofstream(script) << "window *\nchoose URBROWSE \"columns ORD:NUMBER,ORD:CODE,ORD:TITLE,ORD:STATUS,"
                             "ORD:TOTAL,ORD:REP,ORD:QUANTITY,CLI:NAME,ORD:DATEIN,ORD:REQUIRED\"\n";
    std::vector<std::string> args = {"--data", home->path().string()};
    if (server) args.insert(args.end(), {"--database", url});
    const auto text = home->path() / "out.txt";
    args.insert(args.end(), {"--script", script.string(), "run", "PrintOrderWizard", "--to", "text", "--out",
                             text.string()});
    r = RunHost(args, {"TOLVAN_SERVER_STATS=1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    out[server ? 1 : 0] = std::regex_replace(Slurp(text), std::regex("[0-9]{2}:[0-9]{2}(:[0-9]{2})?"), "");
    std::smatch m;
    if (server && std::regex_search(r.err, m, std::regex("server statistics: ([0-9]+) exchanges")))
      exchanges = std::stol(m[1].str());
  }
  EXPECT_GT(Lines(out[0]), jobs / 2);
  EXPECT_EQ(out[1], out[0]);
  ASSERT_GE(exchanges, 0) << "no server statistics";
  EXPECT_LT(exchanges, jobs / 4) << exchanges << " exchanges for " << jobs << " jobs";
}

// The records a listing joins by their link are read from the link's index
// alone, where the index holds every field the listing reads of them besides
// (the dictionary's covered keys): no visit to the wide rows of the joined
// table. The server is made to take an index wherever one can answer (the
// demo's tables are small enough to be scanned whole otherwise), and once the
// demo's writes are on disk and vacuumed a read from the index alone fetches
// no row of the table: each covering index is used by the run and fetched
// nothing through.
TEST(PgHost, AListingsJoinedRecordsAreReadFromTheirLinksIndexAlone) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("host_covered");
  TempDir home;
  auto r = RunHost({"--data", home.path().string(), "--database", url, "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Status st;
  auto conn = Connection::Open(url, st);
  ASSERT_TRUE(conn) << st.message;
  Result name;
  ASSERT_TRUE(conn->Query("SELECT current_database()", {}, name).ok());
  const std::string db(name.Text(0, 0));
  // The cluster commits without waiting for the log: a page whose rows a
  // commit not yet written made is not marked visible to all.
  for (const std::string& sql : {"ALTER DATABASE \"" + db + "\" SET enable_seqscan = off",
                                 "ALTER DATABASE \"" + db + "\" SET enable_bitmapscan = off"}) {
    Status done = conn->Exec(sql);
    ASSERT_TRUE(done.ok()) << sql << ": " << done.message;
  }
  // A session of another test may hold the vacuum back for a while.
  bool visible = false;
  for (int tries = 0; tries < 50 && !visible; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(conn->Exec("CHECKPOINT").ok());
    ASSERT_TRUE(conn->Exec("VACUUM").ok());
    Result all;
    ASSERT_TRUE(
        conn->Query("SELECT bool_and(relallvisible = relpages) FROM pg_class WHERE relname IN ('header', "
                    "'orders', 'client', 'quotes', 'material', 'supplier')",
                    {}, all)
            .ok());
    visible = all.Text(0, 0) == "t";
  }
  ASSERT_TRUE(visible) << "the demo's tables are not all visible after a vacuum";
  // Each covering index's scans and the rows fetched through it so far.
  const auto counts = [&] {
    std::map<std::string, std::pair<long, long>> out;
    Result rows;
    EXPECT_TRUE(conn->Exec("SELECT pg_stat_clear_snapshot()").ok());
    EXPECT_TRUE(conn->Query("SELECT indexrelname, idx_scan, idx_tup_fetch FROM pg_stat_user_indexes WHERE "
                            "indexrelname LIKE '%\\_cover\\_%'",
                            {}, rows)
                    .ok());
    for (int i = 0; i < rows.Rows(); ++i)
      out[std::string(rows.Text(i, 0))] = {std::stol(std::string(rows.Text(i, 1))),
                                           std::stol(std::string(rows.Text(i, 2)))};
    return out;
  };
  const struct {
    const char* procedure;
    const char* script;
    std::vector<const char*> covers;
  } cases[] = {
      {"PrintSalesReport",
       "window *\ntype LOC:Starting 01/01/2020\ntype LOC:Ending 31/12/2040\npress \"&Print\"\n",
       {"header_cover_headeridkey", "orders_cover_orderidkey", "client_cover_clientidkey"}},
      {"PrintProfitSummary",
       "window *\npress 11\nchoose SELECTDATE 2020-01-01\npress 13\nchoose SELECTDATE 2040-12-31\npress "
       "\"&Print\"\n",
       {"quotes_cover_quoteidkey"}},
      {"PrintCostingWizard",
       "window *\nchoose URBROWSE \"columns CST:ORDER,CST:CODE,CST:DESCRIPTION,DPT:NAME,CST:CATEGORY,"
       "CST:ACTUALCOST\"\n",
       {"orders_cover_orderidkey", "material_cover_materialidkey"}},
      {"PrintStockActivity",
       "window *\ntype LOC:Starting 01/01/2020\ntype LOC:Ending 31/12/2040\npress \"&Print\"\n",
       {"supplier_cover_supplieridkey"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    const auto before = counts();
    const auto script = home.path() / "script.txt";
    std::ofstream(script) << c.script;
    const auto text = home.path() / "out.txt";
    r = RunHost({"--data", home.path().string(), "--database", url, "--script", script.string(), "run",
                 c.procedure, "--to", "text", "--out", text.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The run's own counts reach the server's statistics as its session ends.
    auto after = counts();
    for (int wait = 0; wait < 50 && after == before; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      after = counts();
    }
    for (const char* cover : c.covers) {
      ASSERT_TRUE(after.count(cover)) << cover << " is not on the server";
      const auto was = before.count(cover) ? before.at(cover) : std::pair<long, long>{0, 0};
      EXPECT_GT(after[cover].first, was.first) << cover << " answered none of the run's reads";
      EXPECT_EQ(after[cover].second, was.second) << cover << " was read through to its table's rows";
    }
  }
}

}  // namespace
}  // namespace tv::data::pg
