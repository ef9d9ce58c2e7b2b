#pragma once
// One run of the host: the runtime it prepares before the library is loaded
// (data folder and database, INI files, the logged-in user, the interaction
// session, the previewer's answers) and the lifecycle it drives around the
// procedure it calls, for each command: a procedure's run, the demo (its rows
// and their runs are in demo.cpp), a design, the pdf command (pdf_command.cpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/library_loader.h"
#include "host/options.h"
#include "library/framework/output_request.h"
#include "platform/classlib/error_class.h"
#include "platform/ini/iniclass.h"
#include "platform/ui/session.h"

namespace tv::host {

// Exit codes: 0 completed, 1 the host refused (bad option, missing file or
// record), 2 the user cancelled, 3 the library reported a failure.
inline constexpr int kCompleted = 0, kCancelled = 2, kFailed = 3;

class Session {
 public:
  explicit Session(Options options);
  ~Session();

  // Creates the data folder and the database on first use, points the
  // runtime at the INI files, logs the user in and loads the user's script.
  bool Prepare(std::string& error);
  // The run's database begins to be opened now, on a thread of its own, while
  // the caller goes on (loads the report library): a server is reached
  // (pg::Connection::OpenAhead), a file that is there opened and its schema
  // read (Database::OpenAhead). Prepare takes what was made. `beside`, what
  // else the start-up needs soon (the font configuration), begins on that
  // thread once the file's schema is read, or the server is asked about the
  // login's files: on two processors the database and the library's loading
  // each have one first. At once where nothing is opened ahead.
  void ConnectAhead(const std::function<void()>& beside) const;
  // Whether the run's database is a server (as Prepare finds it).
  bool OnServer() const;
  // The call `run` names, as the host takes it: a procedure of the library,
  // with as many arguments as it takes; else nullptr, and the one line that
  // refuses it said (exit 1). Asked before the database is opened, so that a
  // refused call never logs in.
  const tv::lib::Export* CallOf(const ReportLibrary& lib) const;

  int Run(const ReportLibrary& lib);
  int Demo(const ReportLibrary& lib);
  int RebuildDemoData();
  int Design(const std::vector<std::string>& args);
  // tolvan pdf (host/pdf_command.cpp).
  int Pdf(const ReportLibrary& lib);

 private:
  // The database file: --database FILE, or tolvan.db in the data folder `dir`.
  std::filesystem::path DatabaseFile(const std::filesystem::path& dir) const;
  // The data folder as Prepare names it (made absolute); empty when it cannot be.
  std::filesystem::path AbsoluteDataDir() const;
  // Calls one export between REPORT:INIT and REPORT:KILL; returns the exit
  // code. A caller that says itself why its call wrote nothing passes false.
  int Call(const ReportLibrary& lib, const tv::lib::Export& e, std::vector<std::string> args,
           std::string* result, bool says_why = true);
  bool LogIn(std::string& error);
  // Where the library's reports stood before a call, and the first failure
  // it reported since (a message box with the stop icon, or an error at the
  // error manager's program or fatal level) as one line; "" when none.
  struct Watermark {
    std::size_t errors = 0, messages = 0, reasons = 0;
  };
  Watermark Mark() const;
  std::string FailureSince(const Watermark& mark) const;
  // The exit code of a call: 3 when the library reported a failure (also
  // written to standard error), else 0 when it completed and 2 when not, with
  // the one line that says why a run that did not complete ended
  // (`procedure` names it where the run said nothing; empty: say nothing).
  int Outcome(const Watermark& mark, std::int32_t response, std::string_view procedure);
  bool print_failed_ = false;  // the printer refused pages since the last outcome
  // Reads what the main program leaves for the procedure (the output-request
  // group); checked before anything is opened.
  bool ReadHandOver(std::string& error);
  // Refuses an output path that would replace what it must not (the
  // database, a file the run reads, a device, a folder).
  bool CheckOutputs(const std::filesystem::path& data_dir, std::string& error);
  std::vector<std::filesystem::path> kept_;  // what no output may replace (set by CheckOutputs)
  void AnswerPreviewer(const std::string& to, const std::string& out);

 public:
  // One row of tolvan demo: a procedure, the arguments it is called with and
  // what the main program leaves for it (as --current, --tag and --request
  // give them). A row with a stem is a report: it runs once per file output
  // and its files are named after the stem. A row without one is a procedure
  // that writes its own file (a document into the documents folder) and
  // answers its path: it runs once and the path it wrote is shown. A row's
  // script answers its windows, as --script does for run.
  struct DemoReport {
    std::string procedure;
    std::string stem;
    std::vector<std::string> args = {};      // "@request" is the row's output-request group
    std::vector<std::string> currents = {};  // FILE=ID
    std::vector<std::string> tags = {};      // SET=ID,...
    std::vector<std::string> requests = {};  // FIELD=VALUE;...
    std::string script = {};                 // what the user does, for each run of the row (as --script)
    bool spreadsheet = true;  // false: the report offers no spreadsheet, which is not asked for
  };

 private:
  // Runs one demo row; counts a row that did not complete in `failures`.
  int DemoRow(const ReportLibrary& lib, const DemoReport& row, const std::filesystem::path& out);

  Options options_;
  tv::lib::OutputRequest request_;  // passed where an argument is written @request
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> tags_;
  struct Current {
    int file;  // index into the dictionary's files
    std::int32_t id;
  };
  std::vector<Current> currents_;
  // One --request, --tag or --current text, read into its value.
  static bool ReadRequest(const std::string& text, tv::lib::OutputRequest& request, std::string& error);
  static bool ReadTag(const std::string& text, std::pair<std::int32_t, std::vector<std::int32_t>>& tag,
                      std::string& error);
  static bool ReadCurrent(const std::string& text, Current& current, std::string& error);
  // Puts `currents` into the thread's buffers.
  static bool FetchCurrent(const std::vector<Current>& currents, std::string& error);
  std::uint8_t print_mode_ = 0;
  std::int32_t company_ = 1;  // --company: the current company, 0 for all
  std::string data_dir_;
  ErrorClass errors_;  // the host's own error manager
  INIClass settings_;  // and settings manager, handed to REPORT:INIT
  std::unique_ptr<ui::Session> ui_;
  std::unique_ptr<ui::Session::Scope> ui_scope_;
};

}  // namespace tv::host
