#include "host/server_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/copy.h"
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

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "tolvan: %s\n", line.c_str());
  return 1;
}

// The demo is made as a database file in a private folder, then copied to
// the server in one transaction: the server has all of it or none.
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
  std::shared_ptr<data::Database> db =
      data::Database::Open(dir / dictionary::kDatabaseFileName, data::Database::Mode::OpenExisting, st);
  if (!db) return Fail(st.message);
  std::vector<std::shared_ptr<const data::Schema>> schemas;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) schemas.push_back(dictionary::SchemaOf(i));
  std::int64_t rows = 0;
  // The designs' own tables go along, in the same transaction.
  st = data::pg::CopyToServer(db, conn, schemas, o.force, &rows,
                              [&] { return designer::CopyDesignContent(*db, server); });
  if (!st.ok()) return Fail("cannot build the demo on " + conn.where() + ": " + st.message);
  std::printf("%s\n", conn.where().c_str());
  return 0;
}

}  // namespace

int RunOnServer(const Options& o) {
  data::Status st;
  auto server = data::Database::Connect(ServerUrl(o), data::Database::Mode::Create, st);
  if (!server) return Fail(st.message);
  return DemoOnServer(o, *server);
}

}  // namespace tv::host
