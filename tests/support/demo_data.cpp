#include "tests/support/demo_data.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/read_back.h"

namespace tv::testing {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabase = "tolvan.db";

// What the demo is built from: the host and the libraries it loads. A
// rebuilt one makes a new template.
std::string BuildStamp() {
  std::string stamp;
  for (const char* name : {"tolvan", "libtolvan.so", "libtolvan_rt.so"}) {
    struct stat st {};
    if (::stat((BuildBin() / name).c_str(), &st) == 0)
      stamp += std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + "-";
  }
  return std::to_string(std::hash<std::string>{}(stamp));
}

// Holds an exclusive lock on a file while it lives: test programs run in
// parallel, and one of them builds the template while the others wait.
class FileLock {
 public:
  explicit FileLock(const fs::path& p) : fd_(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The template folder of this build, built on first use; empty on failure.
fs::path Template() {
  const fs::path made = SharedBuildFolder("test-demo", [](const fs::path& dir) {
    auto r = RunHost({"--data", (dir / "data").string(), "demo-data"});
    if (r.exit_code != 0) ADD_FAILURE() << "tolvan demo-data failed (" << r.exit_code << "): " << r.err;
    return r.exit_code == 0;
  });
  return made.empty() ? made : made / "data";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The demo records its folder in a few text columns (the data and documents
// folders, attachment and signature paths): they name the copy's folder.
// Which columns they are is the same for every copy of one folder, so the
// first copy reads each table once for the columns that hold the folder (an
// UPDATE of every column would be thousands of statements, each reading its
// table) and notes the ones it changed; later copies of that folder rewrite
// just those.
using Columns = std::vector<std::pair<std::string, std::string>>;  // table, column

bool MoveDatabasePaths(const fs::path& db_path, const std::string& from, const std::string& to,
                       const Columns* known, Columns* found) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return false;
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  auto names = [&](const char* sql, const std::string& arg) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) == SQLITE_OK &&
        (arg.empty() || sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK))
      while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  };
  auto quoted = [](const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  // The columns holding the folder: one read of each table says which.
  Columns holding;
  if (known == nullptr) {
    for (const auto& table : names("SELECT name FROM sqlite_master WHERE type='table'", "")) {
      const auto columns = names("SELECT name FROM pragma_table_info(?1)", table);
      std::string sql;
      for (const auto& column : columns)
        sql += std::string(sql.empty() ? "SELECT " : ", ") + "max(typeof(" + quoted(column) +
               ") = 'text' AND instr(" + quoted(column) + ", ?1) > 0)";
      if (sql.empty()) continue;
      sql += " FROM " + quoted(table);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
      }
      sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        for (std::size_t i = 0; i < columns.size(); ++i)
          if (sqlite3_column_int(st, static_cast<int>(i)) != 0) holding.emplace_back(table, columns[i]);
      sqlite3_finalize(st);
    }
  }
  bool ok = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const auto& [table, column] : known ? *known : holding) {
    const std::string sql = "UPDATE " + quoted(table) + " SET " + quoted(column) + " = replace(" +
                            quoted(column) + ", ?1, ?2) WHERE typeof(" + quoted(column) +
                            ") = 'text' AND instr(" + quoted(column) + ", ?1) > 0";
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    if (st != nullptr) {
      sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, to.c_str(), -1, SQLITE_TRANSIENT);
      ok = ok && sqlite3_step(st) == SQLITE_DONE;
      if (ok && found != nullptr && sqlite3_changes(db.get()) > 0) found->emplace_back(table, column);
    }
    sqlite3_finalize(st);
  }
  ok = ok && sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  // One file, as the demo leaves it.
  ok =
      ok && sqlite3_exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
  return ok;
}

// The columns naming the folder in a demo folder's database, once a copy has
// found them: by the folder and its database file as it was then.
struct KnownPaths {
  std::string key;
  Columns columns;
};

std::string DatabaseKey(const fs::path& from) {
  struct stat st {};
  if (::stat((from / kDatabase).c_str(), &st) != 0) return {};
  return from.string() + "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

fs::path SharedBuildFolder(const std::string& name, const std::function<bool(const fs::path&)>& make) {
  std::error_code ec;
  const fs::path root = fs::absolute(BuildBin(), ec).parent_path() / name;
  fs::create_directories(root, ec);
  FileLock lock(root / "lock");
  const fs::path made = root / BuildStamp();
  if (fs::exists(made / "complete")) return made;
  // An older build's folder, or a half-made one, goes.
  for (const auto& e : fs::directory_iterator(root, ec))
    if (e.is_directory()) fs::remove_all(e.path(), ec);
  fs::create_directories(made, ec);
  if (!make(made)) {
    fs::remove_all(made, ec);
    return {};
  }
  std::ofstream(made / "complete") << "\n";
  return made;
}

bool CopyDemoData(const fs::path& data) {
  const fs::path from = Template();
  return !from.empty() && CopyDemoFolder(from, data);
}

bool CopyDemoFolder(const fs::path& from, const fs::path& data) {
  std::error_code ec;
  fs::create_directories(data, ec);
  const std::string to = fs::absolute(data, ec).string();
  for (const char* ext : {"-wal", "-shm"}) fs::remove(data / (std::string(kDatabase) + ext), ec);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = data / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(target, ec);
      continue;
    }
    if (e.path().filename() == kDatabase) {
      fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
      static std::vector<KnownPaths> known;
      const std::string key = DatabaseKey(from);
      const KnownPaths* seen = nullptr;
      for (const auto& k : known)
        if (!key.empty() && k.key == key) seen = &k;
      Columns found;
      const bool moved = !ec && MoveDatabasePaths(target, from.string(), to, seen ? &seen->columns : nullptr,
                                                  seen ? nullptr : &found);
      if (moved && !seen && !key.empty()) known.push_back({key, std::move(found)});
      if (!moved) {
        ADD_FAILURE() << "cannot copy the demo database to " << target;
        return false;
      }
      continue;
    }
    // The demo's text files (local.ini ...) name files in its folder.
    std::string text = ReadAll(e.path());
    ReplaceAll(text, from.string(), to);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      ADD_FAILURE() << "cannot write " << target;
      return false;
    }
  }
  return true;
}

namespace {

// Runs `sql` read-only on the folder's database, calling `row` for each row.
template <typename Row>
void EachRow(const fs::path& data, const std::string& sql, Row&& row) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2((data / kDatabase).c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        if (!row(st)) break;
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
}

}  // namespace

std::vector<std::string> SqliteColumn(const fs::path& data, const std::string& sql) {
  std::vector<std::string> out;
  EachRow(data, sql, [&](sqlite3_stmt* st) {
    const auto* t = sqlite3_column_text(st, 0);
    out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    return true;
  });
  return out;
}

std::vector<long long> SqliteRow(const fs::path& data, const std::string& sql, Reals reals) {
  std::vector<long long> out;
  EachRow(data, sql, [&](sqlite3_stmt* st) {
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      out.push_back(reals == Reals::kRounded ? std::llround(sqlite3_column_double(st, i))
                                             : sqlite3_column_int64(st, i));
    return false;
  });
  return out;
}

HostResult DemoRunTest::RunRequest(const std::string& procedure, const std::string& request,
                                   const std::vector<std::string>& extra,
                                   const std::vector<std::string>& after) {
  std::vector<std::string> args{"--data", data().string(), "--transcript", (dir.path() / "t.txt").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  for (const std::string& a :
       {std::string("--request"), request, std::string("run"), procedure, std::string("@request")})
    args.push_back(a);
  args.insert(args.end(), after.begin(), after.end());
  return RunHost(args);
}

std::string DemoRunTest::Transcript() const { return Slurp(dir.path() / "t.txt"); }

long long DemoRunTest::SqlNumber(const std::string& sql) const {
  const auto row = SqliteRow(data(), sql);
  return row.empty() ? -1 : row[0];
}

std::string DemoRunTest::SqlText(const std::string& sql) const {
  const auto column = SqliteColumn(data(), sql);
  return column.empty() ? "?" : column[0];
}

void DemoRunTest::Exec(const std::string& sql) const {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data() / kDatabase).c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

std::vector<std::string> DemoRunTest::Mails() const {
  std::vector<std::string> mails;
  if (!fs::exists(data() / "outbox")) return mails;
  for (const auto& e : fs::directory_iterator(data() / "outbox"))
    if (e.path().extension() == ".eml") mails.push_back(Slurp(e.path()));
  return mails;
}

std::string DemoRunTest::Outbox(const std::string& name) const {
  const fs::path p = data() / "outbox" / name;
  return fs::exists(p) ? Slurp(p) : std::string();
}

fs::path DemoRunTest::WriteScript(const std::string& lines) const {
  const fs::path p = dir.path() / "script.txt";
  std::ofstream(p, std::ios::trunc) << lines;
  return p;
}

}  // namespace tv::testing
