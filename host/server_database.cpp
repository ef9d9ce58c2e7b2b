#include "host/server_database.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/copy_to_server.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/designer/store.h"

namespace tv::host {

namespace fs = std::filesystem;

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
    return fs::path(xdg) / "tolvan";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return fs::path(home) / ".local" / "share" / "tolvan";
  return fs::temp_directory_path() / "tolvan";
}

std::optional<std::string> DatabaseSetting(const fs::path& data_dir) {
  std::ifstream in(data_dir / "database.url");
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(line.begin());
  if (line.empty()) return std::nullopt;
  return line;
}

bool UsesServer(const Options& o) {
  if (o.database) return data::pg::IsServerUrl(*o.database);
  if (!o.data_dir) return false;
  auto setting = DatabaseSetting(*o.data_dir);
  return setting && data::pg::IsServerUrl(*setting);
}

std::string ServerUrl(const Options& o) {
  if (o.database) return *o.database;
  return o.data_dir ? DatabaseSetting(*o.data_dir).value_or("") : "";
}

void SayWhenSortingWithoutOrders() {
  data::pg::Connection::WhenSortingWithoutOrders([](const std::string& where) {
    std::fprintf(
        stderr,
        "tolvan: %s lacks order functions or indexes that only the owner of its tables may make: the "
        "server sorts without them until a run as that owner makes them, as copy-database does\n",
        where.c_str());
  });
}

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "tolvan: %s\n", line.c_str());
  return 1;
}

// The library's tables: every file the dictionary knows (an alias's table
// once), and the designs' own tables beside them.
std::vector<std::string> LibraryTables() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) {
    std::string name = data::pg::TableName(*dictionary::SchemaOf(i));
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  }
  for (const char* design : designer::kDesignContentTables) out.push_back(data::pg::Name(design));
  return out;
}

// Copies the database file `file` to the server in one transaction: every
// table of the dictionary's files made from its schema (its key, order and
// covering indexes, and the order functions with the first), its rows under
// their own ids, its identity numbered past them; the designs' own tables
// after them. `replace` drops a table the server has of the same name first.
// The server has all of it or none.
data::Status CopyFileToServer(const fs::path& file, data::Database& server, bool replace,
                              std::int64_t& rows) {
  data::Status st;
  std::shared_ptr<data::Database> db = data::Database::Open(file, data::Database::Mode::OpenExisting, st);
  if (!db) return st;
  std::vector<std::shared_ptr<const data::Schema>> schemas;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) schemas.push_back(dictionary::SchemaOf(i));
  return data::CopyToServer(db, *server.server(), schemas, replace, &rows,
                            [&] { return designer::CopyDesignContent(*db, server); });
}

// The demo is made as a database file in a private folder, then copied to
// the server as a database file is.
int DemoOnServer(const Options& o, data::Database& server) {
  data::pg::Connection& conn = *server.server();
  data::Status st;
  if (!o.force) {
    for (std::size_t i = 0; i < dictionary::Files().size(); ++i) {
      const auto& s = dictionary::SchemaOf(i);
      bool has = conn.HasTable(data::pg::TableName(*s), st);
      if (!st.ok()) return Fail(st.message);
      if (has)
        return Fail(conn.where() + " already holds the table " + s->table +
                    "; tolvan --database URL demo-data --force replaces the demo's tables");
    }
  }
  char tmpl[] = "/tmp/tolvan_demo_XXXXXX";
  if (!::mkdtemp(tmpl)) return Fail("cannot make a temporary folder for the demo");
  const fs::path dir = tmpl;
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};
  // Only the database file is the temporary folder's: the documents,
  // templates and attachments the server's settings name stay in the data
  // folder, as they do beside a database file.
  std::error_code ec;
  const fs::path data = fs::absolute(o.data_dir ? fs::path(*o.data_dir) : DefaultDataDir(), ec);
  fs::create_directories(data, ec);
  if (ec || !fs::is_directory(data))
    return Fail("cannot use the data folder " + data.string() + ": " + (ec ? ec.message() : "not a folder"));
  auto made = dictionary::CreateDemoDatabase(dir / dictionary::kDatabaseFileName, data);
  if (!made.ok) return Fail("cannot create the demo database: " + made.message);
  std::int64_t rows = 0;
  st = CopyFileToServer(dir / dictionary::kDatabaseFileName, server, o.force, rows);
  if (!st.ok()) return Fail("cannot build the demo on " + conn.where() + ": " + st.message);
  std::printf("%s\n", conn.where().c_str());
  return 0;
}

// tolvan --database SERVER copy-database FILE: the file into a server's
// database that holds none of the library's rows (its tables, if it has
// them, are made again).
int CopyDatabase(const fs::path& file, data::Database& server) {
  data::pg::Connection& conn = *server.server();
  // Any of the library's tables with a row: one question of those the
  // server has.
  std::string tables;
  for (const auto& t : LibraryTables()) tables += (tables.empty() ? "\"" : ",\"") + t + "\"";
  data::pg::Result present;
  const data::pg::Param names{"{" + tables + "}"};
  data::Status st = conn.Query(
      "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = "
      "ANY($1::text[]) ORDER BY tablename",
      {&names, 1}, present);
  if (!st.ok()) return Fail(st.message);
  std::string held;
  for (int i = 0; i < present.Rows(); ++i)
    held += std::string(held.empty() ? "" : " UNION ALL ") + "SELECT " +
            data::pg::Literal(present.Text(i, 0)) + " WHERE EXISTS (SELECT 1 FROM " +
            data::pg::Ident(present.Text(i, 0)) + ")";
  if (!held.empty()) {
    data::pg::Result full;
    if (st = conn.Query(held + " LIMIT 1", {}, full); !st.ok()) return Fail(st.message);
    if (full.Rows() > 0)
      return Fail(conn.where() + " already holds data (the table " + std::string(full.Text(0, 0)) +
                  " has rows): copy-database copies into a database without any");
  }
  std::int64_t rows = 0;
  st = CopyFileToServer(file, server, true, rows);
  if (!st.ok()) return Fail("cannot copy " + file.string() + " to " + conn.where() + ": " + st.message);
  std::printf("%s copied to %s: %lld records and the designs\n", file.string().c_str(), conn.where().c_str(),
              static_cast<long long>(rows));
  return 0;
}

}  // namespace

int RunOnServer(const Options& o) {
  // What the command is given is held to it before the server is reached.
  const bool copy = o.command == "copy-database";
  if (copy && o.args.size() != 1)
    return Fail("copy-database takes the database file to copy: tolvan --database SERVER copy-database FILE");
  std::error_code ec;
  if (copy && !fs::is_regular_file(o.args[0], ec))
    return Fail("the database " + o.args[0] + " does not exist");
  data::Status st;
  auto server = data::Database::Connect(ServerUrl(o), data::Database::Mode::Create, st);
  if (!server) return Fail(st.message);
  if (copy) return CopyDatabase(o.args[0], *server);
  return DemoOnServer(o, *server);
}

}  // namespace tv::host
