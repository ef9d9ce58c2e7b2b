/*
 * Wraps one data file for the procedures: calls open the file when needed, run the operation on
 * data::File and pass its status through Result, which remembers it for the thread, picks a level
 * and reports it if asked. The Try variants ask for no report, the plain ones do. Logout, Commit
 * and Rollback run one transaction per thread over files that share a database, and the free Error
 * functions read back the thread's last status.
 */
#include "platform/classlib/file_manager.h"

#include <fmt/format.h>

namespace tv::classlib {
namespace {

struct LastError {
  int code = 0;
  std::string text;
  std::string file;
  std::string message;
  bool again = false;
};
thread_local LastError t_last;
// The connection the calling thread's open transaction runs on.
thread_local std::shared_ptr<data::Database> t_tx;

// Replaces the whole last error, also on success, so an earlier failure's text does not outlive
// the next remembered status.
void Remember(const data::Status& st, std::string_view file) {
  t_last.code = static_cast<int>(st.code);
  t_last.text = st.ok() ? std::string{} : std::string(data::ErrText(st.code));
  t_last.file = std::string(file);
  t_last.message = st.message;
  t_last.again = st.again;
}

// Answers about a record (missing, duplicate, locked, end of file) are Notify, which a caller can
// handle; whatever else fails is Fatal.
int LevelFor(data::Err e) {
  switch (e) {
    case data::Err::Ok:
      return level::Benign;
    case data::Err::NotFound:
    case data::Err::NotAvailable:
    case data::Err::DuplicateKey:
    case data::Err::Locked:
      return level::Notify;
    default:
      return level::Fatal;
  }
}

}  // namespace

FileManager::FileManager(std::string_view name, std::shared_ptr<const data::Schema> schema,
                         std::span<std::byte> buffer, ConnectFn connect)
    : name_(name), buffer_(buffer), connect_(connect) {
  if (!schema) {
    // A file without a usable schema still answers every call, with an error.
    auto empty = std::make_shared<data::Schema>();
    empty->file = name_;
    schema = empty;
  }
  file_ = std::make_unique<data::File>(std::move(schema), buffer);
}

// Keeps only the means to get the schema; Made() builds the file on first use, so constructing a
// manager costs no schema.
FileManager::FileManager(std::string_view name, SchemaFn schema, std::size_t index,
                         std::span<std::byte> buffer, ConnectFn connect)
    : name_(name), buffer_(buffer), schema_of_(schema), index_(index), connect_(connect) {}

data::File& FileManager::Made() const {
  if (!file_) {
    std::shared_ptr<const data::Schema> schema = schema_of_ ? schema_of_(index_) : nullptr;
    // As in the other constructor, a missing schema becomes one without fields, which EnsureOpen
    // turns into BadSchema, so callers never meet a null file.
    if (!schema) {
      auto empty = std::make_shared<data::Schema>();
      empty->file = name_;
      schema = empty;
    }
    file_ = std::make_unique<data::File>(std::move(schema), buffer_);
  }
  return *file_;
}

FileManager::~FileManager() = default;

// The status is remembered before any decision about reporting, so ErrorCode() and the manager's
// status hold quiet failures too. The order of the two overrides below matters: a database failure
// forces a report, but SetCallerReports wins over it. For example, NotAvailable from Next()
// answers level 5 with no box, since end_is_quiet is set.
int FileManager::Result(const data::Status& st, bool report, bool end_is_quiet) {
  Remember(st, name_);
  last_ = st;
  if (st.ok()) return level::Benign;
  int lvl = LevelFor(st.code);
  if (errors_) {
    if (auto* status = errors_->Status()) {
      status->code = static_cast<int>(st.code);
      status->message = st.message;
      status->file = name_;
    }
  }
  // A failure of the database itself (a lost connection to the server, a
  // damaged file) is no answer about a record: a quiet call reports it too,
  // so the run ends as a failure instead of reading on with blank records
  // (unless the caller says it, SetCallerReports).
  if ((st.code == data::Err::Driver || st.code == data::Err::Corrupt) && !caller_reports_) report = true;
  if (caller_reports_) report = false;  // the caller says it, with what it was doing
  if (!report || (end_is_quiet && st.code == data::Err::NotAvailable)) return lvl;
  std::string msg =
      fmt::format("{} ({}) on {}: {}", data::ErrText(st.code), static_cast<int>(st.code), name_, st.message);
  if (errors_) return errors_->ThrowFile(lvl, name_, static_cast<int>(st.code), msg);
  return lvl;
}

// Opens without counting: opens_ belongs to Open, TryOpen and UseFile. A file that is already open
// returns at once and leaves the last error as it was.
int FileManager::EnsureOpen(bool report) {
  if (Made().IsOpen()) return level::Benign;
  if (Made().schema().fields.empty())
    return Result(data::Status::Of(data::Err::BadSchema, fmt::format("{}: the file has no schema", name_)),
                  report);
  data::Status st;
  auto db = connect_ ? connect_(st) : nullptr;
  if (!db) {
    // A connect that gives no database yet leaves its status ok would otherwise pass for success.
    if (st.ok()) st = data::Status::Of(data::Err::NotOpen, "no database");
    return Result(st, report);
  }
  return Result(Made().Open(std::move(db)), report);
}

int FileManager::Open() {
  int r = EnsureOpen(true);
  // Only a successful open is counted, so a caller whose Open failed owes no Close.
  if (r == level::Benign) ++opens_;
  return r;
}

int FileManager::TryOpen() {
  int r = EnsureOpen(false);
  if (r == level::Benign) ++opens_;
  return r;
}

int FileManager::Close() {
  // The file closes with the last counted open: after two Opens the first Close takes the count
  // from 2 to 1 and the file stays open. At zero, Close does nothing, even for a file that a Fetch
  // opened by itself.
  if (opens_ > 0 && --opens_ == 0) Made().Close();
  return level::Benign;
}

int FileManager::UseFile() {
  // Adds a count only when there is none, so repeated calls hold a single open between them.
  if (opens_ > 0) return level::Benign;
  return Open();
}

// Answers -1 for an index out of range or a key naming an unrelated file; callers hand that on to
// data::File unchecked. A key with an empty file name is checked by its range alone.
int FileManager::KeyIndex(KeyRef key) const {
  const auto& s = Made().schema();
  if (key.index < 0 || key.index >= static_cast<int>(s.keys.size())) return -1;
  // A key of the aliased file is a key of the alias too: they share the table.
  if (!key.file.empty() && key.file != s.file && key.file != s.alias_of) return -1;
  return key.index;
}

int FileManager::Fetch(KeyRef key) {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Fetch(KeyIndex(key)), true);
}

int FileManager::TryFetch(KeyRef key) {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Fetch(KeyIndex(key)), false);
}

int FileManager::TryFetch(KeyRef key, std::span<const Value> values,
                          std::shared_ptr<const data::ReadSet> read) {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Fetch(KeyIndex(key), values, read), false);
}

int FileManager::SetKey(KeyRef key) {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Set(KeyIndex(key)), true);
}

int FileManager::SetKeyFrom(KeyRef key) { return SetKeyFrom(key, nullptr); }
int FileManager::SetKeyFrom(KeyRef key, std::shared_ptr<const data::ReadSet> read) {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().SetFrom(KeyIndex(key), std::move(read)), true);
}

bool FileManager::OpenOnServer() {
  // Opened as EnsureOpen opens it, but a failure is neither reported nor
  // remembered: the open that follows meets it again and says it then. On
  // the embedded database nothing is opened (nothing is asked ahead there).
  if (Made().IsOpen()) return Made().database() && Made().database()->IsServer();
  if (Made().schema().fields.empty() || !connect_) return false;
  data::Status st;
  auto db = connect_(st);
  // Evaluated left to right, so Open is reached only with a server connection in hand.
  return db && db->IsServer() && Made().Open(std::move(db)).ok();
}

void FileManager::AskSetKeyAhead(KeyRef key) {
  // The ask's own status is dropped and does not touch the last error.
  if (OpenOnServer()) (void)Made().AskFirstBatchAhead(KeyIndex(key));
}

void FileManager::AskFetchAhead(KeyRef key) {
  if (OpenOnServer()) (void)Made().AskFetchAhead(KeyIndex(key));
}

// Next and Previous do not open the file themselves, so position it first, for instance with
// SetKey. Running off the end still answers a nonzero level, which ends a loop without a message.
int FileManager::Next() { return Result(Made().Next(), true, true); }
int FileManager::Previous() { return Result(Made().Previous(), true, true); }

int FileManager::PrimeAutoInc() {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().PrimeAutoNumber(), true);
}

// Nothing is reserved by a prime, so there is nothing to give back.
int FileManager::CancelAutoInc() { return level::Benign; }

int FileManager::Insert() {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Insert(), true);
}
int FileManager::TryInsert() {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Insert(), false);
}
int FileManager::Update() {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Update(), true);
}
int FileManager::TryUpdate() {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Update(), false);
}
int FileManager::UpdateFields(std::span<const std::string_view> labels) {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Update(FieldIndexes(labels)), true);
}
int FileManager::TryUpdateFields(std::span<const std::string_view> labels) {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Update(FieldIndexes(labels)), false);
}
int FileManager::TryUpdateFieldsLater(std::span<const std::string_view> labels) {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().UpdateLater(FieldIndexes(labels)), false);
}
// Empty and unknown labels are skipped without an error, so the result can be shorter than the
// list: if A is field 0 and X is unknown, the labels A, X give just 0.
std::vector<int> FileManager::FieldIndexes(std::span<const std::string_view> labels) const {
  std::vector<int> fields;
  for (auto label : labels)
    if (!label.empty())
      if (int i = Made().FindField(label); i >= 0) fields.push_back(i);
  return fields;
}
int FileManager::Delete() {
  int r = EnsureOpen(true);
  if (r != level::Benign) return r;
  return Result(Made().Delete(), true);
}
int FileManager::TryDelete() {
  int r = EnsureOpen(false);
  if (r != level::Benign) return r;
  return Result(Made().Delete(), false);
}

std::int64_t FileManager::Records() {
  // A 0 can mean an empty file or a failed open; ErrorCode() tells them apart.
  if (EnsureOpen(true) != level::Benign) return 0;
  data::Status st;
  auto n = Made().Records(&st);
  Result(st, true);
  return n;
}

std::string FileManager::DriverProperty(int property) const {
  if (property == 29508) {
    // "1" on a database server, which keeps each write a transaction of its
    // own and leaves no batching to the reports; "0" on a database file.
    std::shared_ptr<data::Database> db = Made().shared_database();
    data::Status st;
    // With the file not open, a connection is taken just for this question, and the file stays
    // closed. Without any connection the answer is "0".
    if (!db && connect_) db = connect_(st);
    return db && db->IsServer() ? "1" : "0";
  }
  return {};
}

// These read the calling thread's last status from any manager, so ask right after the call in
// question, before another one replaces it.
int ErrorCode() { return t_last.code; }
std::string ErrorText() { return t_last.text; }
std::string ErrorFile() { return t_last.file; }
std::string ErrorMessage() { return t_last.message; }
bool ErrorAsksAgain() { return t_last.again; }

int Logout(std::chrono::milliseconds timeout, std::span<FileManager* const> files) {
  // A kept connection whose transaction has already ended does not block a new Logout.
  if (t_tx && t_tx->InTransaction()) {
    Remember(data::Status::Of(data::Err::TxActive, "a transaction is already open"), {});
    return t_last.code;
  }
  std::shared_ptr<data::Database> db;
  std::string first;
  for (auto* f : files) {
    if (!f) continue;
    if (first.empty()) first = f->Name();
    if (f->Connect(false) != level::Benign) return ErrorCode();
    const auto& d = f->File().shared_database();
    // The first non-null file decides the database; the others must hold the very same Database
    // object, because one Begin covers them all.
    if (!db) {
      db = d;  // kept for Commit even if the files close meanwhile
    } else if (db != d) {
      Remember(data::Status::Of(data::Err::Driver, "the files of one transaction lie in different databases"),
               f->Name());
      return t_last.code;
    }
  }
  if (!db) {
    Remember(data::Status::Of(data::Err::NotOpen, "no file to log out"), first);
    return t_last.code;
  }
  auto st = db->Begin(timeout);
  Remember(st, first);
  // Set only once Begin succeeded, so a failed Logout leaves nothing for Commit or Rollback to
  // end.
  if (st.ok()) t_tx = db;
  return t_last.code;
}

int Commit() {
  if (!t_tx) {
    Remember(data::Status::Of(data::Err::NoTx, "no transaction is open"), {});
    return t_last.code;
  }
  auto st = t_tx->Commit();
  Remember(st, {});
  // Let go whatever Commit answered, so a Rollback after a failed Commit finds no transaction and
  // answers NoTx.
  t_tx.reset();
  return t_last.code;
}

int Rollback() {
  if (!t_tx) {
    Remember(data::Status::Of(data::Err::NoTx, "no transaction is open"), {});
    return t_last.code;
  }
  auto st = t_tx->Rollback();
  Remember(st, {});
  t_tx.reset();
  return t_last.code;
}

bool InTransaction() { return t_tx && t_tx->InTransaction(); }

}  // namespace tv::classlib
