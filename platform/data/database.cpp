#include "platform/data/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ranges>
#include <set>
#include <thread>

#include "platform/data/collation.h"
#include "platform/data/driver.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/made_ahead.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/ddl.h"
#include "platform/data/pg/statement.h"
#include "platform/data/pg/table.h"
#include "platform/data/row_cache.h"
#include "platform/data/schema.h"
#include "platform/data/switched_off.h"

namespace tv::data {
namespace {

// A decimal is stored as its value times a power of ten (a whole number, or
// for wide ones a text that sorts as that number); the declared type names
// the factor, so that a reader of the table knows 42000 in an INTEGER_X100
// column is 420.00. Such names keep SQLite's integer (or text) affinity.
std::string ColumnType(const FieldDef& f) {
  std::string scale;
  if ((f.storage == Storage::ScaledInt || f.storage == Storage::DecimalText) && f.places > 0)
    scale = "_X1" + std::string(f.places, '0');
  switch (f.storage) {
    case Storage::Integer:
      return "INTEGER NOT NULL DEFAULT 0";
    case Storage::ScaledInt:
      return "INTEGER" + scale + " NOT NULL DEFAULT 0";
    case Storage::DecimalText:
      return "TEXT" + scale + " NOT NULL DEFAULT ''";
    case Storage::RealNum:
      return "REAL NOT NULL DEFAULT 0";
    case Storage::DateText:
    case Storage::TimeText:
    case Storage::Text:
      return "TEXT NOT NULL DEFAULT ''";
    case Storage::Blob:
      return "BLOB";
    case Storage::None:
      break;
  }
  return "";
}

}  // namespace

std::string_view ErrText(Err e) {
  switch (e) {
    case Err::Ok:
      return "No error";
    case Err::NoFile:
      return "File Not Found";
    case Err::Access:
      return "Access Denied";
    case Err::NotAvailable:
      return "Record Not Available";
    case Err::NotFound:
      return "Record Not Found";
    case Err::NotOpen:
      return "File Not Open";
    case Err::DuplicateKey:
      return "Creates Duplicate Key";
    case Err::BadSchema:
      return "Invalid Record Declaration";
    case Err::Locked:
      return "File Is Locked";
    case Err::TxActive:
      return "Transaction Already Active";
    case Err::NoTx:
      return "No Transaction Active";
    case Err::Corrupt:
      return "Database Is Damaged";
    case Err::BadValue:
      return "Invalid Field Value";
    case Err::DiskFull:
      return "Disk Full";
    case Err::Driver:
      return "Database Driver Error";
  }
  return "Unknown Error";
}

bool StrictChecks() {
#ifdef NDEBUG
  static const bool strict = [] {
    const char* v = std::getenv("TOLVAN_STRICT");
    return v && *v && std::string_view(v) != "0";
  }();
  return strict;
#else
  return true;
#endif
}

std::string CreateTableSql(const Schema& s) {
  std::string sql = fmt::format("CREATE TABLE IF NOT EXISTS {} (", QuoteIdent(s.table));
  bool first = true;
  for (const auto& f : s.fields)
    for (const auto& c : f.columns) {
      if (!first) sql += ", ";
      first = false;
      sql += fmt::format("{} {}", QuoteIdent(c), ColumnType(f));
    }
  for (const auto& f : s.fields)
    if (!f.sql_name.empty() && f.columns.size() == 1)
      sql += fmt::format(", {} GENERATED ALWAYS AS ({}) VIRTUAL", QuoteIdent(f.sql_name),
                         QuoteIdent(f.columns[0]));
  sql += ")";
  return sql;
}

namespace {
// A key's index terms: its components' columns, in its case and direction.
std::string KeyIndexTerms(const Schema& s, const KeyDef& key) {
  std::string cols;
  for (const auto& c : key.components) {
    if (!cols.empty()) cols += ", ";
    cols += QuoteIdent(s.fields[c.field].columns[0]);
    if (c.nocase) cols += " COLLATE NOCASE";
    if (c.descending) cols += " DESC";
  }
  return cols;
}
}  // namespace

std::string CreateIndexSql(const Schema& s, int k) {
  const auto& key = s.keys[k];
  return fmt::format("CREATE {}INDEX IF NOT EXISTS {} ON {} ({})", key.unique ? "UNIQUE " : "",
                     QuoteIdent(s.table + "_" + key.name), QuoteIdent(s.table), KeyIndexTerms(s, key));
}

std::string CoverIndexName(const Schema& s, int k, std::string* sql, std::set<std::string>* columns) {
  const auto& key = s.keys[static_cast<std::size_t>(k)];
  if (!key.unique) return {};
  const std::string& file = s.alias_of.empty() ? s.file : s.alias_of;
  for (const auto& c : pg::ReportCoveredKeys()) {
    if (file != c.file || key.name != c.key) continue;
    const std::string name = s.table + "_cover_" + key.name;
    std::string cols = KeyIndexTerms(s, key);
    std::set<std::string> taken;
    for (const auto& kc : key.components) taken.insert(s.fields[kc.field].columns[0]);
    for (const auto part : std::views::split(std::string_view(c.fields), ',')) {
      const int fi = s.FindField(std::string_view(part.begin(), part.end()));
      if (fi < 0) continue;
      for (const auto& col : s.fields[static_cast<std::size_t>(fi)].columns)
        if (taken.insert(col).second) cols += ", " + QuoteIdent(col);
    }
    if (columns) *columns = std::move(taken);
    if (sql)
      *sql = fmt::format("CREATE INDEX IF NOT EXISTS {} ON {} ({})", QuoteIdent(name), QuoteIdent(s.table),
                         cols);
    return name;
  }
  return {};
}

namespace {

// One column's value as a view. The statement's own value is read through
// the light value accessors: one call to find the column instead of one per
// accessor. A text reads in the database's UTF-8 as it is stored, so no
// conversion happens and the view stays valid until the next step.
ColumnView View(sqlite3_value* value) {
  ColumnView v;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      v.kind = ColumnKind::Int;
      v.i = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      v.kind = ColumnKind::Real;
      v.d = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT: {
      v.kind = ColumnKind::Text;
      auto t = reinterpret_cast<const char*>(sqlite3_value_text(value));
      v.s =
          t ? std::string_view(t, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view{};
      break;
    }
    case SQLITE_BLOB: {
      v.kind = ColumnKind::Blob;
      auto b = static_cast<const char*>(sqlite3_value_blob(value));
      v.s =
          b ? std::string_view(b, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view{};
      break;
    }
    default:
      break;
  }
  return v;
}

// A prepared SQLite statement.
class SqliteStmt final : public Stmt {
 public:
  // `clears`: the cache a run of this statement empties (a write the row
  // cache's hooks do not follow); null for reads and a file's own row writes.
  SqliteStmt(Database& db, sqlite3_stmt* st, RowCache* clears) : db_(db), st_(st), clears_(clears) {}
  ~SqliteStmt() override { sqlite3_finalize(st_); }

  void Bind(int i, const Cell& c) override {
    switch (c.kind) {
      case ColumnKind::Null:
        sqlite3_bind_null(st_, i);
        break;
      case ColumnKind::Int:
        sqlite3_bind_int64(st_, i, c.i);
        break;
      case ColumnKind::Real:
        sqlite3_bind_double(st_, i, c.d);
        break;
      case ColumnKind::Text:
      case ColumnKind::Numeric:
        // An empty text may have no data pointer, which SQLite would take for NULL.
        if (c.s.empty())
          sqlite3_bind_text(st_, i, "", 0, SQLITE_STATIC);
        else
          sqlite3_bind_text(st_, i, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT);
        break;
      case ColumnKind::Blob:
        sqlite3_bind_blob(st_, i, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT);
        break;
    }
  }
  void BindInt(int i, std::int64_t v) override { sqlite3_bind_int64(st_, i, v); }
  bool Step(Status& status) override {
    if (peeked_) {
      // The first row, stepped to by CarriedTotal.
      peeked_ = false;
      if (peeked_rc_ == SQLITE_ROW) return true;
      status = peeked_rc_ == SQLITE_DONE ? Status{} : db_.FromSqlite(peeked_rc_);
      return false;
    }
    BeforeStep();
    int rc = sqlite3_step(st_);
    // A write refused at once while another program writes: the walks this
    // connection left part way are parked, and the write waits its turn.
    if ((rc & 0xFF) == SQLITE_BUSY && !sqlite3_stmt_readonly(st_) && sqlite3_get_autocommit(db_.handle())) {
      sqlite3_reset(st_);
      if (db_.ParkReads()) rc = sqlite3_step(st_);
    }
    if (rc == SQLITE_ROW) return true;
    status = rc == SQLITE_DONE ? Status{} : db_.FromSqlite(rc);
    return false;
  }
  void Reset() override {
    peeked_ = false;
    sqlite3_reset(st_);
  }
  // Steps to the first row, which the next Step hands out, and answers its
  // last column.
  std::int64_t CarriedTotal(Status& status) override {
    status = {};
    if (!peeked_) {
      BeforeStep();
      peeked_rc_ = sqlite3_step(st_);
      peeked_ = true;
    }
    if (peeked_rc_ == SQLITE_DONE) return 0;
    if (peeked_rc_ != SQLITE_ROW) {
      status = db_.FromSqlite(peeked_rc_);
      return -1;
    }
    const int col = sqlite3_column_count(st_) - 1;
    if (col < 0 || sqlite3_column_type(st_, col) != SQLITE_INTEGER) return -1;
    return sqlite3_column_int64(st_, col);
  }
  ColumnView Column(int col) const override { return View(sqlite3_column_value(st_, col)); }
  void Row(int first, std::span<ColumnView> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = View(sqlite3_column_value(st_, first + static_cast<int>(i)));
  }
  std::int64_t Changes() const override { return sqlite3_changes(db_.handle()); }
  int Columns() const override { return sqlite3_column_count(st_); }
  std::string Name(int col) const override {
    const char* n = sqlite3_column_name(st_, col);
    return n ? n : "";
  }

 private:
  // Before a step: the row cache forgets what the statement may change, and
  // the statement's first step tells the database a read or a write starts.
  void BeforeStep() {
    if (clears_) clears_->Clear();
    if (!sqlite3_stmt_busy(st_)) db_.StatementStarts(sqlite3_stmt_readonly(st_) != 0);
  }
  Database& db_;
  sqlite3_stmt* st_;
  RowCache* clears_;
  bool peeked_ = false;  // stepped to the first row ahead (CarriedTotal)
  int peeked_rc_ = SQLITE_OK;
};

// Whether a statement's text starts with the word ROLLBACK (ROLLBACK TO a
// savepoint counts as a read to SQLite, and no hook reports it).
bool IsRollback(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  constexpr std::string_view kWord = "ROLLBACK";
  if (sql.size() - i < kWord.size()) return false;
  for (std::size_t k = 0; k < kWord.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != kWord[k]) return false;
  return true;
}

}  // namespace

std::unique_ptr<Stmt> Database::Prepare(const std::string& sql, Status& status, bool keep, bool row_writes,
                                        bool batches) {
  status = {};
  if (server_) return pg::PrepareStatement(*server_, sql, status, keep, batches);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
  if (rc != SQLITE_OK) {
    status = FromSqlite(rc);
    return nullptr;
  }
  const bool clears = (!row_writes && !sqlite3_stmt_readonly(raw)) || IsRollback(sql);
  return std::make_unique<SqliteStmt>(*this, raw, clears ? rows_.get() : nullptr);
}

std::int64_t Database::LastInsertRow() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

pg::ReadMark Database::Mark(std::vector<std::string> tables) const {
  return server_ ? server_->Changes().Mark(std::move(tables)) : pg::ReadMark();
}

std::string Database::Where() const { return server_ ? server_->where() : path_.string(); }

std::unique_ptr<Database> Database::Connect(std::string_view url, Mode mode, Status& status) {
  auto conn = pg::Connection::Open(url, status);
  if (!conn) return nullptr;
  std::unique_ptr<Database> d(new Database());
  d->server_ = std::move(conn);
  d->memo_ = std::make_unique<FetchMemo>(d->server_->Changes());
  d->creating_ = mode == Mode::Create;
  d->SetBusyTimeout(d->busy_);
  status = {};
  return d;
}

std::unique_ptr<Database> Database::OpenSetting(std::string_view setting, Mode mode, Status& status) {
  if (pg::IsServerUrl(setting)) return Connect(setting, mode, status);
  return Open(std::filesystem::path(std::string(setting)), mode, status);
}

Database::~Database() {
  if (db_) {
    EndRunRead();
    if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A statement still unfinalized keeps the connection alive past this
    // object: nothing may call back into the cache it owns.
    sqlite3_update_hook(db_, nullptr, nullptr);
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
}

namespace {

// The path as an SQLite URI ("file:/a%20b/x.db"), so that options can follow it.
std::string FileUri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~')
      uri.push_back(static_cast<char>(c));
    else
      uri += fmt::format("%{:02X}", c);
  }
  return uri;
}

// Whether a failure to read a database is the file system refusing to let
// SQLite make its shared-memory or journal files (a read-only folder, a read-
// only file, a full disk), rather than a fault of the database.
bool CannotMakeSideFiles(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {
// The database file opened ahead (OpenAhead), by its path and mode.
using FileKey = std::pair<std::filesystem::path, Database::Mode>;
MadeAhead<Database, FileKey>& FileAhead() {
  static MadeAhead<Database, FileKey> ahead;
  return ahead;
}
}  // namespace

void Database::OpenAhead(const std::filesystem::path& path, Mode mode, std::function<void()> then) {
  // Switched off, the file is opened when it is needed, and `then` is not done.
  if (SwitchedOff(Device::kMadeAhead)) return;
  FileAhead().Start({path, mode}, [path, mode, then = std::move(then)](Status& st) {
    struct Then {
      const std::function<void()>& call;
      ~Then() {
        // Only ahead of its need: what fails here fails again where needed.
        try {
          if (call) call();
        } catch (const std::exception&) {
        }
      }
    } after{then};
    return OpenNow(path, mode, st);
  });
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& path, Mode mode, Status& status) {
  if (auto taken = FileAhead().Take({path, mode}, status)) return std::move(*taken);
  return OpenNow(path, mode, status);
}

std::unique_ptr<Database> Database::OpenNow(const std::filesystem::path& path, Mode mode, Status& status) {
  std::error_code ec;
  if (mode == Mode::OpenExisting && !std::filesystem::exists(path, ec)) {
    status = Status::Of(Err::NoFile, fmt::format("the database {} does not exist", path.string()));
    return nullptr;
  }
  // Nothing here reads SQLite's memory statistics, and keeping them takes a
  // process-wide lock on every allocation of every connection. Set once,
  // before the library first initialises (refused, harmlessly, after).
  static const bool no_memory_statistics = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)no_memory_statistics;
  auto open = [&](const std::string& name, int flags, int& rc) {
    std::unique_ptr<Database> d(new Database());  // private constructor
    d->path_ = path;
    d->creating_ = mode == Mode::Create;
    rc = sqlite3_open_v2(name.c_str(), &d->db_, flags, nullptr);
    if (rc != SQLITE_OK) return d;
    d->rows_ = std::make_unique<RowCache>();
    d->rows_->Attach(d->db_);
    sqlite3_extended_result_codes(d->db_, 1);
    d->SetBusyTimeout(d->busy_);
    // Reading the schema is the first thing that touches the file's pages: a
    // file that is not a database fails here rather than in the middle of a report.
    rc = sqlite3_exec(d->db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // The journal mode is the database's own setting, chosen where it is
    // made; opening a database to read it never changes it.
    if (rc == SQLITE_OK && mode == Mode::Create)
      rc = sqlite3_exec(d->db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(d->db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The engine keeps 1 MB of the file's pages (its sorter takes as much
    // before it writes a run out), not its 2 MB: a page it let go comes back
    // from the system's own cache at a small cost, and a run over ten years
    // of data holds about what a run over one does.
    if (rc == SQLITE_OK) rc = sqlite3_exec(d->db_, "PRAGMA cache_size=-1024", nullptr, nullptr, nullptr);
    // Scans that sort in SQL compare texts as records do (see collation.h).
    if (rc == SQLITE_OK) rc = RegisterRecordCollations(d->db_);
    return d;
  };
  int rc = SQLITE_OK;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
  auto d = open(path.string(), flags, rc);
  if (rc != SQLITE_OK && mode == Mode::OpenExisting && CannotMakeSideFiles(rc)) {
    // What stopped the side files, said when a write is refused: the
    // permissions say "read-only" themselves, anything else by its cause.
    const int err = d->db_ ? sqlite3_system_errno(d->db_) : 0;
    std::string cause;
    if (err == ENOSPC)
      cause = "the disk holding it is full";
    else if (err != 0 && err != EACCES && err != EPERM && err != EROFS)
      cause = fmt::format("the files beside it cannot be written ({})", std::strerror(err));
    // A database in a folder that cannot be written (or on a full disk) is
    // still read, as it stands on disk: only without a write-ahead log that
    // holds changes not yet in the file, which reading it so would miss.
    auto wal = path;
    wal += "-wal";
    if (std::filesystem::file_size(wal, ec) == 0 || ec) {
      int read_rc = SQLITE_OK;
      auto ro = open(FileUri(path) + "?immutable=1",
                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, read_rc);
      if (read_rc == SQLITE_OK) {
        ro->read_only_cause_ = std::move(cause);
        status = {};
        return ro;
      }
    }
  }
  if (rc != SQLITE_OK) {
    status = d->FromSqlite(rc);
    return nullptr;
  }
  status = {};
  return d;
}

bool Database::ReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Database::AddParking(const void* owner, std::function<void()> park) {
  RemoveParking(owner);
  parking_.emplace_back(owner, std::move(park));
}

void Database::RemoveParking(const void* owner) {
  std::erase_if(parking_, [owner](const auto& p) { return p.first == owner; });
}

bool Database::ParkReads() {
  if (!db_) return false;
  for (auto& [owner, park] : parking_) park();
  for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
    if (sqlite3_stmt_busy(st) && sqlite3_stmt_readonly(st)) return false;
  return true;
}

void Database::SetBusyTimeout(std::chrono::milliseconds timeout) {
  busy_ = timeout;
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
  // On the server a row another session holds is waited for as long, then
  // refused as locked (55P03), never waited for without end.
  if (server_) server_->SetLockTimeout(std::max<std::int64_t>(timeout.count(), 1));
}

Status Database::FromSqlite(int rc, std::string_view what) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return {};
  const std::string sqlite_text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  const std::string db = path_.string();
  // Each way a database fails gets a text of its own that says what happened
  // to which file; SQLite's own words stay for the rest.
  Err code = Err::Driver;
  std::string msg;
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      code = Err::Locked;
      msg = fmt::format("the database {} is locked by another program", db);
      break;
    case SQLITE_NOTADB:
      code = Err::Corrupt;
      msg = fmt::format("{} is not a database", db);
      break;
    case SQLITE_CORRUPT:
      code = Err::Corrupt;
      msg = fmt::format("the database {} is damaged", db);
      break;
    case SQLITE_READONLY:
      code = read_only_cause_.empty() ? Err::Access : Err::DiskFull;
      msg = read_only_cause_.empty()
                ? fmt::format("the database {} is read-only", db)
                : fmt::format("the database {} cannot be written: {}", db, read_only_cause_);
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      code = Err::Access;
      msg = fmt::format("the database {} cannot be opened ({})", db, sqlite_text);
      break;
    case SQLITE_FULL:
      code = Err::DiskFull;
      msg = fmt::format("the disk holding the database {} is full", db);
      break;
    case SQLITE_IOERR: {
      // The system's cause ("File too large") says more than SQLite's own.
      const int err = db_ ? sqlite3_system_errno(db_) : 0;
      code = Err::Driver;
      msg = fmt::format("the database {} cannot be read or written ({})", db,
                        err != 0 ? std::string(std::strerror(err)) : sqlite_text);
      break;
    }
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) code = Err::DuplicateKey;
      msg = sqlite_text;
      break;
    default:
      msg = sqlite_text;
      break;
  }
  if (!what.empty()) msg = fmt::format("{}: {}", what, msg);
  return Status::Of(code, std::move(msg));
}

Status Database::Exec(std::string_view sql) {
  if (server_) return server_->Exec(sql);
  EndRunRead();
  // What the text changes is not known here: before and after, in case it
  // fails halfway or leaves a transaction that is later rolled back.
  if (rows_) rows_->Clear();
  std::string s(sql);
  auto st = FromSqlite(sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr));
  if (rows_) rows_->Clear();
  return st;
}

Status Database::ExecTx(const char* sql) {
  if (server_) return server_->Exec(sql);
  return FromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

bool Database::InTransaction() const {
  if (server_) return server_->InTransaction();
  return db_ && sqlite3_get_autocommit(db_) == 0 && !run_read_;
}

void Database::StatementStarts(bool reads) {
  if (server_ || !db_) return;
  if (!reads) {
    EndRunRead();
    return;
  }
  // Deferred: the read transaction begins with the statement's first step.
  if (runs_held_ > 0 && !run_read_ && sqlite3_get_autocommit(db_) &&
      sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
    run_read_ = true;
}

void Database::EndRunRead() {
  if (!run_read_) return;
  run_read_ = false;
  // It wrote nothing: its end cannot fail but for a lost file, whose error
  // the next statement says.
  if (db_ && !sqlite3_get_autocommit(db_) &&
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(db_))
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Database::Begin(std::chrono::milliseconds timeout) {
  // The server takes its locks row by row as the transaction writes, and
  // the tables' locks for their numbers as it begins (LockTables).
  if (server_) {
    locked_.clear();
    auto st = server_->Begin();
    begun_ = server_->Changes().Mark();
    return st;
  }
  if (InTransaction()) return Status::Of(Err::TxActive, "a transaction is already open");
  EndRunRead();
  auto saved = busy_;
  SetBusyTimeout(timeout);
  auto st = ExecTx("BEGIN IMMEDIATE");
  if (st.code == Err::Locked && ParkReads()) st = ExecTx("BEGIN IMMEDIATE");
  SetBusyTimeout(saved);
  return st;
}

Status Database::Commit() {
  if (server_) {
    locked_.clear();
    return server_->Commit();
  }
  if (!InTransaction()) return Status::Of(Err::NoTx, "no transaction is open");
  auto st = ExecTx("COMMIT");
  // A commit that fails while another reader holds the file leaves the
  // transaction open; roll it back so that the thread is not left inside it.
  if (!st.ok() && InTransaction()) ExecTx("ROLLBACK");
  return st;
}

Status Database::Rollback() {
  if (server_) {
    locked_.clear();
    return server_->Rollback();
  }
  if (!InTransaction()) return Status::Of(Err::NoTx, "no transaction is open");
  // The rollback hook empties the row cache.
  return ExecTx("ROLLBACK");
}

bool Database::HoldsTableLock(std::string_view table) const {
  return server_ && server_->InTransaction() &&
         std::find(locked_.begin(), locked_.end(), table) != locked_.end();
}

Status Database::LockTables(std::span<const std::string> tables) {
  if (!server_) return {};
  if (!server_->InTransaction()) return Status::Of(Err::NoTx, "no transaction is open to lock tables in");
  std::string names;
  std::vector<std::string> taken;
  for (const std::string& t : tables) {
    if (HoldsTableLock(t) || std::find(taken.begin(), taken.end(), t) != taken.end()) continue;
    // A lock taken after rows changed may wait on a transaction that waits
    // on those rows: every lock of numbers goes first.
    if (StrictChecks() && !begun_.Stands())
      return Status::Of(Err::Driver, fmt::format("the lock of {} is asked for after the transaction changed "
                                                 "rows: a transaction takes its tables' locks as it begins",
                                                 t));
    names += (names.empty() ? "" : ", ") + pg::Ident(t);
    taken.push_back(t);
  }
  if (names.empty()) return {};
  auto st = server_->Exec("LOCK TABLE " + names + " IN SHARE ROW EXCLUSIVE MODE");
  if (st.ok()) locked_.insert(locked_.end(), taken.begin(), taken.end());
  return st;
}

Status Database::Exists(std::string_view type, std::string_view name, bool& found) const {
  found = false;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type=?1 AND name=?2 COLLATE NOCASE", -1,
                              &st, nullptr);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  sqlite3_bind_text(st, 1, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(st);
  found = rc == SQLITE_ROW;
  Status result = rc == SQLITE_ROW || rc == SQLITE_DONE ? Status{} : FromSqlite(rc);
  sqlite3_finalize(st);
  return result;
}

Status Database::InCatalogue(std::int64_t version, std::string_view type, std::string_view name,
                             bool& found) {
  found = false;
  // Without a version to hold the names to (a database being made), each
  // question goes to the catalogue itself.
  if (version < 0) return Exists(type, name, found);
  // Names compare as SQLite's NOCASE compares them: ASCII letters alike.
  auto entry = [](std::string_view t, std::string_view n) {
    std::string key;
    key.reserve(t.size() + 1 + n.size());
    for (char c : t) key.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    key.push_back('\x1f');
    for (char c : n) key.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return key;
  };
  if (catalogue_version_ != version) {
    catalogue_.clear();
    catalogue_version_ = -1;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) return FromSqlite(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      auto text = [&](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
                 : std::string_view();
      };
      catalogue_.insert(entry(text(0), text(1)));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      catalogue_.clear();
      return FromSqlite(rc);
    }
    catalogue_version_ = version;
  }
  found = catalogue_.count(entry(type, name)) > 0;
  return {};
}

bool Database::HasTable(std::string_view table) {
  Status st;
  if (server_) return server_->HasTable(pg::Name(table), st);
  bool found = false;
  return Exists("table", table, found).ok() && found;
}

bool Database::HasIndex(std::string_view name) {
  Status st;
  if (server_) return server_->HasIndex(pg::Name(name), st);
  bool found = false;
  return Exists("index", name, found).ok() && found;
}

Status Database::CheckAhead(std::span<const Schema* const> schemas) {
  if (!server_ || creating_ || schemas.empty()) return {};
  return pg::Table::CheckAhead(*server_, schemas);
}

void Database::AskOrdersAhead() {
  if (server_) server_->AskOrderFunctionsAhead();
}

void Database::HoldRun(bool on) {
  if (!server_) {
    if (on) {
      ++runs_held_;
    } else if (runs_held_ > 0 && --runs_held_ == 0) {
      EndRunRead();
    }
    return;
  }
  server_->HoldChecks(on);
  server_->HoldSnapshot(on);
}

void Database::AskAhead(std::span<const Schema* const> schemas) {
  if (server_ && !creating_ && !schemas.empty()) pg::Table::AskAhead(*server_, schemas);
}

void Database::PlanAhead(std::span<const std::string_view> tables) {
  if (server_ && !creating_) pg::Table::PlanAhead(*server_, tables);
}

Status Database::EnsureTable(const Schema& s) {
  if (server_) {
    pg::Table table(*server_, std::shared_ptr<const Schema>(&s, [](const Schema*) {}));
    auto st = table.Check();
    if (st.code == Err::NoFile && creating_) return table.Create();
    if (st.code == Err::NoFile) st.message += " on " + server_->where();
    return st;
  }
  // A table found whole stays whole until the schema changes: a run that
  // opens its files again is not made to read the catalogue again.
  std::int64_t version = -1;
  if (!creating_) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (version != checked_version_) {
      checked_.clear();
      checked_version_ = version;
    }
    if (version >= 0 && checked_.count(s.file + '\x1f' + s.table)) return {};
  }
  // A database that cannot be read (locked, damaged) says so here, rather
  // than passing for one without the table.
  bool has_table = false;
  if (auto st = InCatalogue(version, "table", s.table, has_table); !st.ok())
    return Status::Of(st.code, s.file + ": " + st.message);
  if (has_table) {
    // The table must hold every column we read and write; a table from an
    // older layout is reported rather than half-read. A decimal column whose
    // declared type names another factor than the field's places (a layout
    // that gave the field other places) would be read times a wrong power
    // of ten: it is reported too.
    std::map<std::string, std::string> have;  // column, declared type (both upper-cased)
    sqlite3_stmt* st = nullptr;
    std::string sql = fmt::format("PRAGMA table_info({})", QuoteIdent(s.table));
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) return FromSqlite(rc, s.file);
    auto upper = [](std::string text) {
      for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      have.emplace(upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), upper(type ? type : ""));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return FromSqlite(rc, s.file);
    for (const auto& f : s.fields)
      for (const auto& c : f.columns) {
        auto col = have.find(upper(c));
        if (col == have.end())
          return Status::Of(Err::BadSchema,
                            fmt::format("{}: the table {} has no column {}", s.file, s.table, c));
        if (f.storage != Storage::ScaledInt && f.storage != Storage::DecimalText) continue;
        // "INTEGER_X100": two places; no factor: none.
        const std::string& type = col->second;
        std::size_t declared = 0;
        if (const auto x = type.find("_X1"); x != std::string::npos)
          declared = std::min(type.find_first_not_of('0', x + 3), type.size()) - (x + 3);
        if (declared != f.places)
          return Status::Of(
              Err::BadSchema,
              fmt::format("{}: the column {} of the table {} holds {} decimal places, the file needs {}",
                          s.file, c, s.table, declared, f.places));
      }
  } else if (creating_) {
    auto st = Exec(CreateTableSql(s));
    if (!st.ok()) return Status::Of(st.code, fmt::format("{}: {}", s.file, st.message));
  } else {
    // A database opened to be used is never given empty tables: a missing
    // one is a damaged or foreign database, and saying so beats an empty report.
    return Status::Of(Err::NoFile, fmt::format("{}: the table {} is missing from the database {}", s.file,
                                               s.table, path_.string()));
  }
  for (std::size_t k = 0; k < s.keys.size(); ++k) {
    if (creating_) {
      auto st = Exec(CreateIndexSql(s, static_cast<int>(k)));
      if (std::string cover; st.ok() && !CoverIndexName(s, static_cast<int>(k), &cover).empty())
        st = Exec(cover);
      if (!st.ok()) return Status::Of(st.code, fmt::format("{}: {}", s.file, st.message));
      continue;
    }
    bool has_index = false;
    if (auto st = InCatalogue(version, "index", s.table + "_" + s.keys[k].name, has_index); !st.ok())
      return Status::Of(st.code, s.file + ": " + st.message);
    if (!has_index) {
      return Status::Of(Err::BadSchema, fmt::format("{}: the index {}_{} is missing from the database {}",
                                                    s.file, s.table, s.keys[k].name, path_.string()));
    }
  }
  if (version >= 0) checked_.insert(s.file + '\x1f' + s.table);
  return {};
}

}  // namespace tv::data
