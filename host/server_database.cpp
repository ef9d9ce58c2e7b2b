#include "host/server_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/copy.h"
#include "platform/data/pg/ddl.h"

namespace tv::host {

namespace fs = std::filesystem;

bool UsesServer(const Options& o) { return o.database && data::pg::IsServerUrl(*o.database); }

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "tolvan: %s\n", line.c_str());
  return 1;
}

// The demo is made as a database file in a private folder, then copied to
// the server in one transaction: the server has all of it or none.
int DemoOnServer(const Options& o, data::pg::Connection& conn) {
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
  auto made = dictionary::CreateDemoDatabase(dir / dictionary::kDatabaseFileName);
  if (!made.ok) return Fail("cannot create the demo database: " + made.message);
  std::shared_ptr<data::Database> db =
      data::Database::Open(dir / dictionary::kDatabaseFileName, data::Database::Mode::OpenExisting, st);
  if (!db) return Fail(st.message);
  std::vector<std::shared_ptr<const data::Schema>> schemas;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) schemas.push_back(dictionary::SchemaOf(i));
  std::int64_t rows = 0;
  st = data::pg::CopyToServer(db, conn, schemas, o.force, &rows);
  if (!st.ok()) return Fail("cannot build the demo on " + conn.where() + ": " + st.message);
  std::printf("%s\n", conn.where().c_str());
  return 0;
}

}  // namespace

int RunOnServer(const Options& o) {
  data::Status st;
  auto conn = data::pg::Connection::Open(*o.database, st);
  if (!conn) return Fail(st.message);
  if (o.command == "demo-data") return DemoOnServer(o, *conn);
  return Fail("only demo-data runs against a database server (" + conn->where() +
              ") in this build; reports read a database file");
}

}  // namespace tv::host
