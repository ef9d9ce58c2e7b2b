#pragma once
// The outcome of an operation on data: an error number (what ERRORCODE()
// answers) and a message. Every layer of the data, the server's driver
// (pg/) included, answers with one.
#include <string>
#include <string_view>
#include <utility>

namespace tv::data {

// Outcome of a file operation. The numbers are what ERRORCODE() answers.
enum class Err : int {
  Ok = 0,
  NoFile = 2,         // the database file does not exist
  Access = 5,         // cannot be opened for reading/writing
  NotAvailable = 33,  // no current record (Next past the end, Update without a fetch)
  NotFound = 35,      // no record with that key
  NotOpen = 37,       // the file is not open
  DuplicateKey = 40,  // a unique key would hold a value twice
  BadSchema = 47,     // the table in the database does not match the file's schema
  Locked = 52,        // another process holds the database longer than the timeout
  TxActive = 56,      // a transaction is already open on this thread
  NoTx = 91,          // commit or rollback without a transaction
  Corrupt = 80,       // the file is not a database or is damaged
  BadValue = 81,      // a stored value its field cannot hold (too wide, not a number, not a date)
  DiskFull = 82,      // the disk holding the database takes no more
  Driver = 90,        // anything else SQLite reported
};

struct Status {
  Err code = Err::Ok;
  std::string message;  // SQLite's text or ours; empty when Ok
  // The server ended the transaction for a deadlock or a serialization
  // failure: nothing of it was kept, and running it again may succeed.
  bool again = false;
  bool ok() const { return code == Err::Ok; }
  explicit operator bool() const { return ok(); }
  static Status Of(Err e, std::string msg = {}) { return {e, std::move(msg), false}; }
};

std::string_view ErrText(Err e);  // "Record Not Found", ...

}  // namespace tv::data
