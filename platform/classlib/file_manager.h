#pragma once
// FileManager: one per data file and thread. It owns the thread's file object
// (record buffer, schema, connection) and turns driver outcomes into error
// levels, reporting failures to the error manager with the current procedure's
// name and the file's name. The Try variants report nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/error_class.h"
#include "platform/data/file.h"

namespace tv::classlib {

// A key of a data file, as generated for every key label ("ORD:OrderIDKey" is
// ORD_OrderIDKey): the file's name and the key's place in the file's schema.
struct KeyRef {
  std::string_view file;
  int index = -1;
};

// Gives the calling thread's connection, opening it on first use.
using ConnectFn = std::shared_ptr<data::Database> (*)(data::Status& status);
// Gives a data file's schema by its place in the dictionary.
using SchemaFn = const std::shared_ptr<const data::Schema>& (*)(std::size_t index);

class FileManager {
 public:
  FileManager(std::string_view name, std::shared_ptr<const data::Schema> schema, std::span<std::byte> buffer,
              ConnectFn connect);
  // The schema is asked for, and the file object made, at the file's first
  // use: a thread makes the managers of every data file at once, and a run
  // uses a few of them.
  FileManager(std::string_view name, SchemaFn schema, std::size_t index, std::span<std::byte> buffer,
              ConnectFn connect);
  FileManager(FileManager&&) = delete;
  ~FileManager();

  const std::string& Name() const { return name_; }
  data::File& File() { return Made(); }
  const data::Schema& Schema() const { return Made().schema(); }
  std::span<std::byte> Buffer() const { return buffer_; }
  // Whether the file object was made (a file never used has nothing to close).
  bool FileMade() const { return file_ != nullptr; }

  void SetErrors(ErrorClass* errors) { errors_ = errors; }
  ErrorClass* Errors() const { return errors_; }
  // While set, the file says no failure itself (a walk's step, a write, a
  // failure of the database itself included): for a caller that says every
  // failure in its own words, with its cause (LastErrorText), and fails its run.
  void SetCallerReports(bool on) { caller_reports_ = on; }

  // Open and Close are counted: the file closes when the last opener closes.
  int Open();
  int TryOpen();
  int Close();
  // Marks the file as used by the caller: opens it if it is not open.
  int UseFile();
  bool Opened() const { return opens_ > 0; }
  // Connects the file object to the thread's database without counting an
  // opener (for transactions and lookups that do not own the file).
  int Connect(bool report) { return EnsureOpen(report); }
  // The thread's database the file opens on (null, with `status`, when it
  // cannot be reached); nothing is opened.
  std::shared_ptr<data::Database> Connection(data::Status& status) const {
    return connect_ ? connect_(status) : nullptr;
  }

  // The key's values are taken from the record buffer.
  int Fetch(KeyRef key);
  int TryFetch(KeyRef key);
  // A fetch by the key values given whose row loads only the read set's
  // fields (data::File::Fetch); the rest of the buffer is blank.
  int TryFetch(KeyRef key, std::span<const Value> values, std::shared_ptr<const data::ReadSet> read);
  // Key walks: SetKey before the first row, SetKeyFrom at the buffer's values.
  int SetKey(KeyRef key);
  int SetKeyFrom(KeyRef key);
  // A walk whose rows load only the read set's fields (data::File::SetFrom).
  int SetKeyFrom(KeyRef key, std::shared_ptr<const data::ReadSet> read);
  // What SetKey(key) then Next, or TryFetch(key), will read, asked of a
  // server ahead of them, together with the other reads asked before the
  // next that waits (data::File::AskFirstBatchAhead, AskFetchAhead): the
  // file is connected, quietly, where it can be; nothing else changes. On
  // the embedded database, nothing at all.
  void AskSetKeyAhead(KeyRef key);
  void AskFetchAhead(KeyRef key);
  // Next and Previous answer Notify at the end of the file without a message.
  int Next();
  int Previous();
  int TryNext() { return Next(); }

  int PrimeAutoInc();
  int CancelAutoInc();
  int Insert();
  int TryInsert();
  int Update();
  int TryUpdate();
  // Writes back the fields named alone (labels; blank ones are skipped), as a
  // stamp does: whatever else the run changed in the buffer stays unwritten.
  int UpdateFields(std::span<const std::string_view> labels);
  int TryUpdateFields(std::span<const std::string_view> labels);
  // The same, kept to go in with the rows written alike (data::File::UpdateLater)
  // when the transaction's writes are sent (data::File::WriteKeptUpdates).
  int TryUpdateFieldsLater(std::span<const std::string_view> labels);
  int Delete();
  int TryDelete();
  std::int64_t Records();

  void Clear() { Made().Clear(); }
  void SetQuickScan(bool on) { quick_scan_ = on; }  // rows are read in batches anyway
  bool QuickScan() const { return quick_scan_; }
  // Driver properties read as text: 29508 answers "1" on a database server
  // (an SQL driver: the reports' batched transactions stay idle) and "0" on
  // a database file (they batch).
  std::string DriverProperty(int property) const;

  // The last operation's driver outcome (ERRORCODE, ERROR).
  int LastError() const { return static_cast<int>(last_.code); }
  const std::string& LastErrorText() const { return last_.message; }
  // Whether the last operation failed for another reason than there being
  // no such record (a walk's end, a key not on file): a read that failed so
  // is no answer about the record, and a walk it ended is not complete.
  bool LastFailed() const {
    return !last_.ok() && last_.code != data::Err::NotAvailable && last_.code != data::Err::NotFound;
  }
  // Resolves a key of this file; -1 when the key belongs to another file.
  int KeyIndex(KeyRef key) const;

 private:
  bool OpenOnServer();
  int Result(const data::Status& st, bool report, bool end_is_quiet = false);
  std::vector<int> FieldIndexes(std::span<const std::string_view> labels) const;
  int EnsureOpen(bool report);
  data::File& Made() const;

  std::string name_;
  std::span<std::byte> buffer_;
  SchemaFn schema_of_ = nullptr;
  std::size_t index_ = 0;
  mutable std::unique_ptr<data::File> file_;
  ConnectFn connect_;
  ErrorClass* errors_ = nullptr;
  data::Status last_;
  int opens_ = 0;
  bool quick_scan_ = false;
  bool caller_reports_ = false;
};

// Files opened for a call and closed at its end, last first, whatever path
// the call takes.
class ScopedOpen {
 public:
  explicit ScopedOpen(std::initializer_list<FileManager*> files) : files_(files) {
    for (auto* f : files_) f->Open();
  }
  ~ScopedOpen() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->Close();
  }
  ScopedOpen(const ScopedOpen&) = delete;
  ScopedOpen& operator=(const ScopedOpen&) = delete;

 private:
  std::vector<FileManager*> files_;
};

// The calling thread's last file error, as the runtime's ERRORCODE()/ERROR()
// and FILEERROR() answer it.
int ErrorCode();
std::string ErrorText();
std::string ErrorFile();
// What happened, in one line naming the file and the database ("the database
// ... is locked by another program"); empty after a success.
std::string ErrorMessage();
// The last failure ended its transaction for a deadlock or a serialization
// failure on a server: nothing of it was kept, and running it again may
// succeed (data::Status::again).
bool ErrorAsksAgain();

// Transactions over files of the calling thread's database: LOGOUT starts one
// (taking the write lock within `timeout`), COMMIT and ROLLBACK end it. Each
// answers the error code (0 on success) and sets ErrorCode().
int Logout(std::chrono::milliseconds timeout, std::span<FileManager* const> files);
inline int Logout(std::chrono::milliseconds timeout, std::initializer_list<FileManager*> files) {
  return Logout(timeout, std::span<FileManager* const>(files.begin(), files.size()));
}
int Commit();
int Rollback();
bool InTransaction();

}  // namespace tv::classlib
