#pragma once
// The error manager every procedure names itself to. Procedure names stack per
// thread: a procedure pushes its name in Init and pops it in Kill, so after a
// callee returns, its caller's name is current again. Errors are shown as
// message boxes (recorded in the interaction transcript) and handed to an
// optional sink that plays the host's error manager.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tv {

// Levels: what an error means for the caller, and what the Take* methods of
// the managers answer. 0 go on; 3 the procedure cannot go on; 5 notify or
// refuse (a close refused, a file that already exists).
namespace level {
inline constexpr int Benign = 0;
inline constexpr int User = 1;
inline constexpr int Program = 2;
inline constexpr int Fatal = 3;
inline constexpr int Cancel = 4;
inline constexpr int Notify = 5;
}  // namespace level

// The per-thread error status the data layer fills (error code, text, file).
struct ErrorStatus {
  int code = 0;
  std::string message;
  std::string file;
};

struct ErrorRecord {
  int level = 0;
  std::string procedure;  // the name current when the error was raised
  std::string message;
  std::string file;  // the data file, for file errors
  int code = 0;
};

// What the host plugs in to see every error (its own error manager).
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void Report(const ErrorRecord& record) = 0;
};

class ErrorClass {
 public:
  ErrorClass() = default;
  virtual ~ErrorClass() = default;
  ErrorClass(const ErrorClass&) = delete;
  ErrorClass& operator=(const ErrorClass&) = delete;

  void Init(ErrorStatus* status = nullptr) { status_ = status; }
  ErrorStatus* Status() const { return status_; }

  // Pushes the name for the calling thread.
  void SetProcedureName(std::string_view name);
  // Pops the calling thread's current name, restoring its caller's.
  void SetProcedureName();
  // The calling thread's current name ("" when none).
  std::string GetProcedureName() const;
  std::size_t ProcedureDepth() const;

  // Raises an error at a level. Level 0 is recorded only; the others are also
  // shown in a message box captioned with the procedure's name. Answers the
  // level, except that a user-level error the user chooses to ignore answers 0.
  virtual int Throw(int level, std::string_view message);
  // A data-file error: the file's name and the driver's code travel with it.
  virtual int ThrowFile(int level, std::string_view file, int code, std::string_view message);
  // A plain notice (level 5) in a message box.
  virtual int Message(std::string_view text);

  // While one lives on a thread, what the thread raises through `errors`
  // is kept, not recorded, shown or handed on (each answers as the default
  // button of its box would): work that may be run again (a transaction
  // the server ended for a deadlock) says only what its last run said,
  // once. What is still kept as it goes is dropped.
  class Held {
   public:
    explicit Held(ErrorClass& errors);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // What was kept is raised now, in its order, and the hold ends.
    void Release();
    // What was kept is forgotten; the hold goes on.
    void Drop() { records_.clear(); }

   private:
    friend class ErrorClass;
    ErrorClass& errors_;
    Held* outer_;
    std::vector<ErrorRecord> records_;
    bool on_ = true;
  };

  void SetSink(ErrorSink* sink) { sink_ = sink; }
  // The process's unattended switch, for every error manager: while the test
  // answers true no error opens a message box (no window waits for a user);
  // each is recorded, handed to the sink and noted in the transcript, and
  // answers as its box's default button would. Installed once by the owner
  // of the switch; null: always attended.
  static void SetUnattendedTest(bool (*test)());
  // Errors are not shown in message boxes (recorded and sent to the sink only).
  void SetSilent(bool silent) { silent_ = silent; }
  const std::vector<ErrorRecord>& History() const { return history_; }
  const ErrorRecord* Last() const { return history_.empty() ? nullptr : &history_.back(); }

 protected:
  virtual int Raise(ErrorRecord record);

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::thread::id, std::vector<std::string>> names_;
  ErrorStatus* status_ = nullptr;
  ErrorSink* sink_ = nullptr;
  bool silent_ = false;
  std::vector<ErrorRecord> history_;
};

}  // namespace tv

// The class library's names are also reachable as tv::classlib::...
namespace tv::classlib {
using tv::ErrorClass;
using tv::ErrorRecord;
using tv::ErrorSink;
using tv::ErrorStatus;
namespace level = tv::level;
}  // namespace tv::classlib
