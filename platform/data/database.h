#pragma once
// One database connection: an SQLite file (the embedded default) or a
// PostgreSQL server (`Connect`). Files, views and transactions work alike on
// both; statements go through the driver's Stmt (driver.h).
//
// An SQLite connection. Connections are per thread: a transaction belongs to
// the thread that started it, so two threads never share one. Many processes
// may open the same file: WAL mode lets readers go on while one writer writes,
// and a busy timeout makes a writer wait for another instead of failing at once.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/pg/read_mark.h"
#include "platform/data/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tv::data {

class FetchMemo;
class RowCache;
class Schema;
class Stmt;
namespace pg {
class Connection;
}

// Whether the rules of what a run reads and locks are checked as it runs
// (TOLVAN_STRICT set in the environment, as the tests set it, or a
// debugging build): a breach stops the run, naming it, where a release
// build would go on as well as it can.
bool StrictChecks();

class Database {
 public:
  // OpenExisting opens a database to use it and never changes its settings
  // or its schema; a database in a folder that cannot be written (or on a
  // full disk) is opened read-only as it stands. Create opens or makes a
  // database to build it: it sets the journal mode, and EnsureTable makes
  // the tables and indexes it lacks.
  enum class Mode { OpenExisting, Create };
  // Opens (or creates) the file. A missing file with OpenExisting, a file that
  // is not a database, or a damaged one gives null and a Status that says so.
  static std::unique_ptr<Database> Open(const std::filesystem::path& path, Mode mode, Status& status);
  // Opens the file (and reads its schema, a database's first and longest
  // read) on a thread of its own, while the caller goes on; the first Open of
  // the same path and mode takes it as it would have opened it, its failure
  // included. One at a time; a database no Open takes is closed as the
  // program ends. `then`, given, is called on that thread once the file is
  // open or has failed (what the program will need next, begun there).
  static void OpenAhead(const std::filesystem::path& path, Mode mode, std::function<void()> then = {});
  // A server named by a URL (postgresql://...). With OpenExisting a file's
  // table must be there (EnsureTable checks it); Create makes what is missing.
  static std::unique_ptr<Database> Connect(std::string_view url, Mode mode, Status& status);
  // A database setting: a server URL, or else the path of a file.
  static std::unique_ptr<Database> OpenSetting(std::string_view setting, Mode mode, Status& status);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The embedded connection, null on a server. Rows it writes are seen by
  // the row cache's hooks; schema changes and savepoint rollbacks belong in
  // Exec or Prepare, which the cache watches.
  sqlite3* handle() const { return db_; }
  bool IsServer() const { return server_ != nullptr; }
  pg::Connection* server() const { return server_.get(); }
  // The file's path or the server's URL without any password, for messages.
  std::string Where() const;
  // Prepares a statement (driver.h: ?N parameters). `keep`: it is kept and
  // run again and again, so the server prepares it once. `row_writes`: the
  // statement changes only rows of one table, each reported to the row cache
  // as it changes (a file's own insert, update and delete by row id); any
  // other statement that writes empties the row cache whenever it runs.
  // `batches`: a query whose rows may be many (a report's whole scan); a
  // server hands them over a batch at a time rather than all at once.
  std::unique_ptr<Stmt> Prepare(const std::string& sql, Status& status, bool keep = false,
                                bool row_writes = false, bool batches = false);
  // The decoded rows this connection keeps for fetches by key (row_cache.h);
  // null on a server.
  RowCache* row_cache() const { return rows_.get(); }
  // On a server, what the run's fetches by key found (fetch_memo.h), consulted
  // while a run holds it; null on the embedded database.
  FetchMemo* fetch_memo() const { return memo_.get(); }
  // A mark of what is read now of `tables` (none: any table), which stands
  // by the rule of read_mark.h; on the embedded database one that never
  // stands (what it reads is kept by its row cache instead).
  pg::ReadMark Mark(std::vector<std::string> tables = {}) const;
  // The id of the row the last INSERT made (the embedded database).
  std::int64_t LastInsertRow() const;
  // Whether writes are refused (a read-only file or folder).
  bool ReadOnly() const;
  const std::filesystem::path& path() const { return path_; }

  // How long a statement waits for another connection's lock.
  void SetBusyTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds BusyTimeout() const { return busy_; }

  // A key walk stopped part way keeps the connection inside a read of its
  // own, and a connection inside a read cannot wait for another program's
  // write lock: it is refused at once. Walks that can let go of their
  // statement and later pick up after the row they last read register here
  // (by owner); a write that finds the database busy parks them all and then
  // waits its busy timeout like any other.
  void AddParking(const void* owner, std::function<void()> park);
  void RemoveParking(const void* owner);
  // Parks every registered walk; whether the connection is then outside any
  // read (nothing else holds a statement part way).
  bool ParkReads();
  // A statement of the file's about to take its first step (`reads`: one
  // that only reads): within a run the first read begins the run's read
  // transaction, and a write ends it first (HoldRun).
  void StatementStarts(bool reads);

  // Transactions. Begin takes the write lock at once (so a report that
  // batches its writes learns at the start, not halfway, that it cannot
  // write), waiting at most `timeout`.
  Status Begin(std::chrono::milliseconds timeout);
  Status Commit();
  Status Rollback();
  bool InTransaction() const;
  // The write locks of the tables whose rows the open transaction numbers
  // (an insert takes the next number under its table's lock, so that two
  // writers never take one number), taken before it changes any row and in
  // the order given: every transaction that takes several takes them in
  // the library's one order, so that none waits on another that waits on
  // it. On a server `LOCK TABLE ... IN SHARE ROW EXCLUSIVE MODE`, a table
  // the transaction holds already not asked again; on the database file
  // nothing (its transaction holds the file's one write lock from its
  // begin). Under StrictChecks(), a lock asked for once the transaction has
  // changed rows is refused, naming the table: it belongs at its begin.
  Status LockTables(std::span<const std::string> tables);
  bool HoldsTableLock(std::string_view table) const;

  // Checks that the file's table has every column the schema needs and an
  // index for every key. A database opened with Create gets what it lacks;
  // otherwise a missing table (NoFile) or index (BadSchema) is an error naming it.
  Status EnsureTable(const Schema& schema);
  // Before a run opens several files: on a server, what their checks need
  // is asked in one question and kept for each file's EnsureTable, so that
  // the run waits on the server once rather than once a file. A file reads
  // its catalogue once anyway; there this does nothing.
  Status CheckAhead(std::span<const Schema* const> schemas);
  // The same question sent as soon as a run knows its files, its answer
  // taken in by the first check that needs it: the server answers while
  // the run loads what it needs besides.
  void AskAhead(std::span<const Schema* const> schemas);
  // On a server, whether the records' orders are its own functions, asked
  // without waiting (pg::Connection::AskOrderFunctionsAhead); nothing on a file.
  void AskOrdersAhead();
  // Tables a run walks, named before their schemas are made, given the
  // server to plan ahead of everything the run asks next; nothing on a file.
  void PlanAhead(std::span<const std::string_view> tables);
  // Within a run (true at its start, false at its end): on a server a
  // table's check answers every later check of it until the run ends,
  // rather than the next alone, and the run's reads share one snapshot
  // until it writes (pg::Connection::HoldSnapshot): a document and all it
  // names are read as they stood together. On the database file likewise:
  // the run's reads go in one read transaction, begun by the first of them
  // and ended by the run's first write (or Begin, or Exec) or the hold's end.
  void HoldRun(bool on);
  bool HasTable(std::string_view table);
  bool HasIndex(std::string_view name);

  // Runs SQL text as it stands; the row cache forgets every row.
  Status Exec(std::string_view sql);
  // Turns SQLite's last result into our Status.
  Status FromSqlite(int rc, std::string_view what = {}) const;

 private:
  Database() = default;
  // Open, without looking for a database opened ahead.
  static std::unique_ptr<Database> OpenNow(const std::filesystem::path& path, Mode mode, Status& status);
  // Whether sqlite_master holds an object of that type and name; an error
  // when the database cannot be read.
  Status Exists(std::string_view type, std::string_view name, bool& found) const;
  // Transaction statements, which leave the row cache to its hooks.
  Status ExecTx(const char* sql);
  // The database file's run holds (HoldRun), and whether the open
  // transaction is the run's read transaction, which the run's own
  // transactions never see (InTransaction); it ends before anything writes.
  int runs_held_ = 0;
  bool run_read_ = false;
  void EndRunRead();
  // The tables the server's open transaction holds the write locks of
  // (LockTables), and a mark of any table taken as it began: it stands
  // while the transaction has changed no row.
  std::vector<std::string> locked_;
  pg::ReadMark begun_;
  std::unique_ptr<RowCache> rows_;  // declared before db_'s use: the hooks point at it
  sqlite3* db_ = nullptr;
  std::unique_ptr<pg::Connection> server_;
  std::unique_ptr<FetchMemo> memo_;
  std::filesystem::path path_;
  std::chrono::milliseconds busy_{5000};
  std::vector<std::pair<const void*, std::function<void()>>> parking_;
  bool creating_ = false;  // opened with Mode::Create
  // Why a database opened only to read (its side files could not be made)
  // cannot be written, when that is not the file's or the folder's
  // permissions: a size limit, a full disk.
  std::string read_only_cause_;
  // The tables EnsureTable found whole, and the schema version they were
  // found at: while it stays, they are not looked at again.
  std::set<std::string> checked_;
  std::int64_t checked_version_ = -1;
  // The catalogue's tables and indexes ("TABLE\x1fNAME", capitals) at that
  // schema version, read in one pass: opening a run's files asks for each
  // table and each of its indexes, and a query of sqlite_master apiece
  // read the whole catalogue every time.
  std::set<std::string> catalogue_;
  std::int64_t catalogue_version_ = -1;
  Status InCatalogue(std::int64_t version, std::string_view type, std::string_view name, bool& found);
};

// SQL text for a schema's table and its key indexes (also what `EnsureTable` runs).
std::string CreateTableSql(const Schema& schema);
std::string CreateIndexSql(const Schema& schema, int key);
// A unique key whose records many rows fetch for a few fields besides the
// key's own (a key's "server_covers" in the dictionary's schema): in the
// database file, an index of the key's columns and those fields' columns,
// from which such a fetch reads without the wide row (File's key fetches
// name it where it is there and covers what they read). Its name, or ""
// where the key is no such key; its statement into `sql`, the columns it
// holds into `columns`.
std::string CoverIndexName(const Schema& schema, int key, std::string* sql = nullptr,
                           std::set<std::string>* columns = nullptr);

}  // namespace tv::data
