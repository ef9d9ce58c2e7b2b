#include "host/session.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/output_paths.h"
#include "host/server_database.h"
#include "host/workstation.h"
#include "library/framework/exports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/SSEC__USER.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/tags.h"
#include "platform/core/cp1252.h"
#include "platform/core/regional.h"
#include "platform/core/strfun.h"
#include "platform/data/pg/connection.h"
#include "platform/data/pg/table.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/gen/shell_verbs.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/previewer/previewer.h"
#include "platform/report/printer.h"

namespace fs = std::filesystem;

namespace tv::host {
namespace {

namespace dict = tv::dictionary;

// The previewer's target names for the host's --to values.
struct Target {
  std::string_view to;
  std::string_view action;  // the previewer action that answers it
  bool folder;              // --out names a folder, not a file
};
constexpr Target kTargets[] = {
    {"pdf", "save PDF", false},   {"html", "save HTML", false}, {"text", "save Text", false},
    {"xlsx", "save Excel", true}, {"docx", "save Word", true},  {"printer", "print", true},
    {"png", "png", true},
};

const Target* FindTarget(std::string_view to) {
  for (const auto& t : kTargets)
    if (t.to == to) return &t;
  return nullptr;
}

// A whole number of the LONG range, the whole text.
bool ReadLong(std::string_view text, std::int32_t& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc{} && p == text.data() + text.size();
}

// A message box's text as one line of standard error.
std::string OneLine(std::string_view cp1252) {
  std::string s = Utf8FromCp1252(cp1252);
  for (char& c : s)
    if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  std::string out;
  for (char c : s)
    if (!(c == ' ' && (out.empty() || out.back() == ' '))) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A reason that names what the main program hands over, with the option
// that hands it over here: "no current HEADER record" gets
// "give --current HEADER=ID".
std::string WithHandOverHint(std::string line) {
  constexpr std::string_view kCurrent = "no current ", kTagged = "no tagged records in set ";
  if (const auto at = line.find(kCurrent); at != std::string::npos) {
    const auto from = at + kCurrent.size();
    const auto end = line.find(" record", from);
    const std::string file = end == std::string::npos ? std::string() : line.substr(from, end - from);
    if (!file.empty() && file.find(' ') == std::string::npos)
      return line + ": give --current " + file + "=ID";
  }
  if (const auto at = line.find(kTagged); at != std::string::npos) {
    const std::string set = line.substr(at + kTagged.size());
    if (!set.empty() && std::all_of(set.begin(), set.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return line + ": give --tag " + set + "=ID,...";
  }
  return line;
}

bool IsFailureLevel(int lvl) { return lvl == level::Program || lvl == level::Fatal; }

}  // namespace

fs::path Session::DatabaseFile(const fs::path& dir) const {
  if (options_.database) return fs::path(*options_.database);
  // The data folder may name the database of its own: a file or a server.
  // A file's relative path is the data folder's, wherever the run starts.
  if (auto setting = DatabaseSetting(dir)) {
    if (data::pg::IsServerUrl(*setting)) return fs::path(*setting);
    return dir / fs::path(*setting);
  }
  return dir / dict::kDatabaseFileName;
}

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  if (ui_) ui_->Finish();
}

fs::path Session::AbsoluteDataDir() const {
  std::error_code ec;
  fs::path dir = fs::absolute(options_.data_dir ? fs::path(*options_.data_dir) : DefaultDataDir(), ec);
  return ec ? fs::path() : dir;
}

bool Session::OnServer() const {
  const fs::path dir = AbsoluteDataDir();
  return !dir.empty() && data::pg::IsServerUrl(DatabaseFile(dir).string());
}

void Session::ConnectAhead(const std::function<void()>& beside) const {
  // As Prepare names it: under the data folder made absolute.
  const fs::path dir = AbsoluteDataDir();
  if (dir.empty()) {
    beside();
    return;
  }
  std::error_code ec;
  const fs::path db = DatabaseFile(dir);
  if (!data::pg::IsServerUrl(db.string())) {
    // A file is opened, and its schema read, while the library loads; only
    // one that is there (a missing one is made, or refused, by Prepare).
    if (fs::is_regular_file(db, ec))
      data::Database::OpenAhead(db, data::Database::Mode::OpenExisting, beside);
    else
      beside();
    return;
  }
  // The login's files are what every command asks first: the connection
  // asks about them, and has the server plan a look at each (a new session's
  // first plan of a table reads its indexes), while the library loads. Their
  // schemas are made on the connecting thread while this one loads the
  // client library: the connection, which the run waits on longest, is not
  // begun later for them.
  auto schemas = std::make_shared<std::vector<const data::Schema*>>();
  data::pg::Connection::OpenAhead(
      db.string(),
      [schemas, beside](data::pg::Connection& c) {
        data::pg::Table::AskAhead(c, *schemas);
        data::pg::Table::PlanAhead(c, *schemas);
        // Once the server has been asked (the start of a session is what a
        // run waits on longest): begun sooner, its thread takes the
        // processor from the client library's loading and the schemas'.
        beside();
      },
      [schemas] { *schemas = dict::ConfigurationSchemas(); });
}

bool Session::Prepare(std::string& error) {
  if (!ReadHandOver(error)) return false;
  fs::path dir = options_.data_dir ? fs::path(*options_.data_dir) : DefaultDataDir();
  if (!CheckOutputs(dir, error)) return false;
  // A missing database is made only by the demo commands: any other command
  // on a folder without one (a mistyped --data, a new machine) says so and
  // makes nothing, rather than running on a new demo in its place; a
  // configured one that is missing (a share not mounted, a moved file) is
  // never replaced by a new demo.
  if (const fs::path db = DatabaseFile(dir);
      !data::pg::IsServerUrl(db.string()) && options_.command != "demo-data" && !fs::exists(db)) {
    if (options_.database) {
      error = "the database " + db.string() +
              " does not exist (tolvan --database FILE demo-data makes the demo there)";
      return false;
    }
    if (DatabaseSetting(dir)) {
      error = "the database " + db.string() + " named in " + (dir / "database.url").string() +
              " does not exist (tolvan demo-data makes the demo there)";
      return false;
    }
    if (options_.command != "demo") {
      const std::string named = options_.data_dir ? "--data " + dir.string() + " " : "";
      error = "no database in the data folder " + dir.string() + " (tolvan " + named +
              "demo-data makes the demo there)";
      return false;
    }
  }
  // The list of the library's procedures is the library's alone: the data
  // folder is held to what any command needs (a mistyped --data is said as
  // above), and nothing of its database is read, nor any login made.
  if (options_.command == "list") return true;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot use the data folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  dir = fs::absolute(dir, ec);
  data_dir_ = dir.string();

  SetRegional(RegionalFromEnvironment());
  dict::GLO::LocalINIFile = options_.local_ini ? *options_.local_ini : (dir / "local.ini").string();
  dict::GLO::WindowINIFile = options_.window_ini ? *options_.window_ini : (dir / "window.ini").string();
  if (dict::GLO::MyDocuments.view().empty()) dict::GLO::MyDocuments = (dir / "Documents").string();
  if (dict::GLO::PRINTING.view().empty()) dict::GLO::PRINTING = (dir / "Printing").string();
  settings_.Init(Clip(dict::GLO::WindowINIFile.view()), 0, 0);

  const fs::path db = DatabaseFile(dir);
  std::shared_ptr<data::Database> server;
  if (data::pg::IsServerUrl(db.string())) {
    // A server is reached once here, so that a refused login, an unreachable
    // server or a missing database stops the run before anything is written;
    // the run then goes on on this connection.
    data::Status st;
    server = data::Database::Connect(db.string(), data::Database::Mode::OpenExisting, st);
    if (!server) {
      error = st.message;
      return false;
    }
  } else if (options_.command == "demo" && !fs::exists(db)) {
    auto made = dict::CreateDemoDatabase(db, dir);
    if (!made.ok) {
      error = "cannot create the demo database " + db.string() + ": " + made.message;
      return false;
    }
  }
  dict::SetDatabasePath(db);
  dict::AdoptThreadDatabase(std::move(server));
  // Settings files are the data folder's, wherever the database is.
  dict::SetDataFolder(dir);
  // What no output of the library may replace, nor a mail attach: the files
  // checked above, and the mail password file its settings name.
  if (const fs::path secret = dict::LoadMailSettings().password_file; !secret.empty())
    kept_.push_back(secret);
  os::SetKeptFiles(kept_);
  designer::SetDatabaseProvider([] {
    data::Status st;
    return dict::ThreadDatabase(st).get();
  });
  report::Printer::Default().SetSpoolRoot(dir / "printers");
  if (options_.keep_pages) previewer::KeepPagesIn(fs::absolute(*options_.keep_pages, ec).string());
  // What the run hands to the shell, the mail and the SMS gateway stays with
  // the user's data, private to the user.
  gen::SetOutboxFolder(dir / "outbox");
  // The previewer prints through the one printer every report uses.
  previewer::SetPrintHandler([this](const wmf::PageList& pages, int copies, std::string_view title) {
    auto& printer = report::Printer::Default();
    printer.copies = copies;
    auto outcome = printer.Print(pages, title);
    if (!outcome.ok) {
      // The previewer reports the failure, and the run ends as failed.
      print_failed_ = true;
      throw std::runtime_error("printing failed: " + outcome.message);
    }
    std::fprintf(stderr, "tolvan: printed to %s\n", outcome.pdf.string().c_str());
  });

  if (options_.command == "run" || options_.command == "demo") {
    ui_ = ui::MakeHostSession(options_.script.value_or(""), options_.transcript.value_or(""), &error);
    if (!ui_) return false;
    ui_scope_ = std::make_unique<ui::Session::Scope>(*ui_);
    if (options_.to) {
      const Target* t = FindTarget(*options_.to);
      if (t == nullptr) {
        error = "unknown target " + *options_.to + " (pdf, html, text, xlsx, docx, printer or png)";
        return false;
      }
      if (!options_.out && t->to != "printer") {
        error = "--to " + *options_.to + " needs --out";
        return false;
      }
      AnswerPreviewer(*options_.to, options_.out.value_or(""));
    }
  }
  if (options_.command != "demo-data" && !LogIn(error)) return false;
  if (options_.command != "run" && options_.command != "demo") return true;
  // What the main program leaves for the procedure it calls: the user's
  // tags, the current records, the unattended switch, the print destination
  // and a query to hand over.
  for (const auto& [set, ids] : tags_)
    for (auto id : ids) dict::SetTag_PtrM(set, id);
  if (!FetchCurrent(currents_, error)) return false;
  if (options_.unattended) dict::GLO::NONTHREADED.Unattended = 1;
  dict::GLO::THREADED.PrintMode = print_mode_;
  if (options_.handover_query) dict::GLO::THREADED.Query = *options_.handover_query;
  return true;
}

bool Session::CheckOutputs(const fs::path& data_dir, std::string& error) {
  const fs::path db = DatabaseFile(data_dir);
  std::vector<fs::path> kept{db,
                             db.string() + "-journal",
                             db.string() + "-wal",
                             db.string() + "-shm",
                             options_.local_ini ? fs::path(*options_.local_ini) : data_dir / "local.ini",
                             options_.window_ini ? fs::path(*options_.window_ini) : data_dir / "window.ini",
                             options_.library ? fs::path(*options_.library) : DefaultLibraryPath()};
  // The data folder's settings, and the files that hold passwords.
  for (const char* name : {"mail.ini", "Rwizard.ini", "Qwizard.ini", "database.url"})
    kept.push_back(data_dir / name);
  // The server's password file and service file (which may hold one too).
  for (const char* named : {"PGPASSFILE", "PGSERVICEFILE"})
    if (const char* file = std::getenv(named); file != nullptr && *file != '\0') kept.emplace_back(file);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    kept.push_back(fs::path(home) / ".pgpass");
    kept.push_back(fs::path(home) / ".pg_service.conf");
  }
  if (options_.script) kept.emplace_back(*options_.script);
  std::error_code ec;
  if (auto self = fs::read_symlink("/proc/self/exe", ec); !ec) kept.push_back(self);
  if (options_.command == "design" && !options_.args.empty() && options_.args[0] == "import" &&
      options_.args.size() >= 2)
    kept.emplace_back(options_.args[1]);

  if (options_.to && FindTarget(*options_.to) == nullptr) {
    error = "unknown target " + *options_.to + " (pdf, html, text, xlsx, docx, printer or png)";
    return false;
  }
  std::vector<std::string> files;  // checked, and made private before they are written
  if (options_.transcript) {
    error = CheckOutputFile("--transcript", *options_.transcript, kept);
    if (!error.empty()) return false;
    files.push_back(*options_.transcript);
    kept.emplace_back(*options_.transcript);  // --out cannot be the transcript as well
  }
  if (options_.out && (options_.command == "run" || options_.command == "demo")) {
    const Target* t = options_.to ? FindTarget(*options_.to) : nullptr;
    if (t != nullptr && t->folder) {
      error = CheckOutputFolder("--out", *options_.out, kept);
    } else {
      error = CheckOutputFile("--out", *options_.out, kept);
      files.push_back(*options_.out);
    }
    if (!error.empty()) return false;
  }
  if (options_.command == "design" && options_.args.size() == 4 && options_.args[0] == "export") {
    error = CheckOutputFile("design export", options_.args[3], kept);
    if (!error.empty()) return false;
    files.push_back(options_.args[3]);
  }
  if (options_.keep_pages) {
    error = CheckOutputFolder("--keep-pages", *options_.keep_pages, kept);
    if (!error.empty()) return false;
  }
  for (const auto& f : files) MakePrivate(f);
  kept_ = std::move(kept);
  return true;
}

// --request FIELD=VALUE;...: a semicolon inside a value is written \;.
bool Session::ReadRequest(const std::string& text, tv::lib::OutputRequest& request, std::string& error) {
  std::string item;
  auto take = [&]() {
    if (item.empty()) return true;
    const auto eq = item.find('=');
    if (eq == std::string::npos) {
      error = "--request needs FIELD=VALUE, not " + item;
      return false;
    }
    if (!tv::lib::SetRequestField(request, item.substr(0, eq), item.substr(eq + 1), error)) {
      error = "--request: " + error;
      return false;
    }
    item.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
      item += ';';
      ++i;
    } else if (text[i] == ';') {
      if (!take()) return false;
    } else {
      item += text[i];
    }
  }
  return take();
}

// --tag SET=ID,...
bool Session::ReadTag(const std::string& text, std::pair<std::int32_t, std::vector<std::int32_t>>& tag,
                      std::string& error) {
  const auto eq = text.find('=');
  std::int32_t set = 0;
  if (eq == std::string::npos || !ReadLong(std::string_view(text).substr(0, eq), set) || set <= 0) {
    error = "--tag needs SET=ID,... with a tag set number, not " + text;
    return false;
  }
  std::vector<std::int32_t> ids;
  std::string_view rest = std::string_view(text).substr(eq + 1);
  while (true) {
    const auto comma = rest.find(',');
    const auto item = rest.substr(0, comma);
    std::int32_t id = 0;
    if (!ReadLong(item, id) || id <= 0) {
      error = "--tag " + text + ": a record id is a number above 0, not \"" + std::string(item) + "\"";
      return false;
    }
    ids.push_back(id);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  tag = {set, std::move(ids)};
  return true;
}

// --current FILE=ID
bool Session::ReadCurrent(const std::string& text, Current& current, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string::npos) {
    error = "--current needs FILE=ID, not " + text;
    return false;
  }
  const std::string name = text.substr(0, eq);
  const int file = dict::FindFile(name);
  if (file < 0) {
    error = "--current: no file named " + name;
    return false;
  }
  std::int32_t id = 0;
  if (!ReadLong(std::string_view(text).substr(eq + 1), id) || id <= 0) {
    error = "--current " + text + ": a record id is a number above 0";
    return false;
  }
  current = {file, id};
  return true;
}

bool Session::ReadHandOver(std::string& error) {
  for (const auto& text : options_.requests)
    if (!ReadRequest(text, request_, error)) return false;
  if (options_.company && (!ReadLong(*options_.company, company_) || company_ < 0)) {
    error = "--company needs a company number, not " + *options_.company;
    return false;
  }
  for (const auto& text : options_.tags) {
    if (!ReadTag(text, tags_.emplace_back(), error)) return false;
  }
  for (const auto& text : options_.currents) {
    if (!ReadCurrent(text, currents_.emplace_back(), error)) return false;
  }
  if (options_.print_mode) {
    std::int32_t mode = 0;
    if (!ReadLong(*options_.print_mode, mode) || mode < 0 || mode > 255) {
      error = "--print-mode needs a number from 0 to 255, not " + *options_.print_mode;
      return false;
    }
    print_mode_ = static_cast<std::uint8_t>(mode);
  }
  if (options_.handover_query) {
    const auto& q = *options_.handover_query;
    if (q.size() > sizeof(dict::GLO::THREADED.Query) - 1) {
      error = "--handover-query holds at most " + std::to_string(sizeof(dict::GLO::THREADED.Query) - 1) +
              " characters, not " + std::to_string(q.size());
      return false;
    }
    if (q.find('\0') != std::string::npos) {
      error = "--handover-query cannot hold a NUL character";
      return false;
    }
  }
  return true;
}

bool Session::FetchCurrent(const std::vector<Current>& currents, std::string& error) {
  for (const auto& c : currents) {
    const auto& info = dict::Files()[c.file];
    const std::string name(info.file);
    auto& fm = info.access();
    const auto& schema = fm.Schema();
    const auto& key = schema.PrimaryKey();
    if (key.components.size() != 1 ||
        schema.fields[key.components[0].field].storage != data::Storage::Integer) {
      error = "--current: " + name + " has no record id";
      return false;
    }
    if (fm.Connect(false) != classlib::level::Benign) {
      error = "--current: cannot open " + name;
      return false;
    }
    const Value id(c.id);
    const auto st = fm.File().Fetch(schema.PrimaryKeyIndex(), std::span<const Value>(&id, 1));
    if (!st.ok()) {
      const std::string which = schema.fields[key.components[0].field].label + " " + std::to_string(c.id);
      // A record that is there but cannot be read is not a missing one.
      error = st.code == data::Err::NotFound
                  ? "--current: no " + name + " record with " + which
                  : "--current: the " + name + " record with " + which + " cannot be read: " + st.message;
      return false;
    }
  }
  return true;
}

bool Session::LogIn(std::string& error) {
  const std::string user = options_.user.value_or("ADM");
  const std::int32_t company = company_;
  // The configuration includes the current company's record.
  auto& g = dict::GLO::NONTHREADED;
  g.CompanyNo = company;
  // The user's record is read with the configuration's (LoadConfiguration).
  auto& users = dict::Access::SSEC::USER;
  dict::SUser_.User = user;
  if (dict::LoadConfiguration() != 0) {
    // What went wrong with the database, in its own words: locked, not a
    // database, a missing table, a value that does not fit.
    error = classlib::ErrorMessage();
    if (error.empty()) error = "cannot read the configuration from " + DatabaseFile(data_dir_).string();
    // A server's database without the settings' table is one nothing has
    // filled yet: the line names the commands that fill it, as a missing
    // database file's names the one that makes it.
    if (data::pg::IsServerUrl(DatabaseFile(data_dir_).string()) &&
        classlib::ErrorCode() == static_cast<int>(data::Err::NoFile) && classlib::ErrorFile() == "TOLVAN") {
      const std::string tolvan = options_.database ? "tolvan --database URL " : "tolvan ";
      error += " (" + tolvan + "demo-data builds the demo there; " + tolvan + kCopyToServerCommand +
               " copies a database file into it)";
    }
    return false;
  }
  // The shared settings as this workstation runs them: its own documents
  // folder over the record's.
  if (!ApplyWorkstationFolders(data_dir_, Clip(dict::GLO::LocalINIFile.view()), error)) return false;
  if (company != 0) {
    auto* companies = dict::FindFileManager("COMPANY");
    if (companies == nullptr || companies->File().Field("CompanyNo").Get().ToLong() != company) {
      error = "no company " + std::to_string(company) + " in " + DatabaseFile(data_dir_).string() +
              " (--company 0 for all)";
      return false;
    }
  }
  if (users.Open() != 0) {
    error = "cannot open the user file";
    return false;
  }
  dict::SUser_.User = user;
  const bool found = users.TryFetch(dict::SUser__UserKey) == 0;
  users.Close();
  if (!found) {
    error = "no user " + user + " in " + DatabaseFile(data_dir_).string();
    return false;
  }
  // A user of one company runs in that company alone; one who may view
  // every company's data runs in any of them, or in all at once.
  const std::int32_t own = dict::SUser_.CompanyNo;
  if (dict::SUser_.AllCompanies != 1 && own != 0 && company != own) {
    error = "user " + user + " may not run in " +
            (company == 0 ? std::string("all companies") : "company " + std::to_string(company)) +
            ", only in company " + std::to_string(own);
    return false;
  }
  g.LoginUser = user;
  g.LoginName = dict::SUser_.Fullname.view();
  g.LoginUserNo = dict::SUser_.No;
  g.Date = Today();
  g.Time = Clock();
  return true;
}

void Session::AnswerPreviewer(const std::string& to, const std::string& out) {
  const Target* t = FindTarget(to);
  std::vector<std::string> actions;
  if (t->to == "png") {
    actions.push_back("png " + out);
  } else if (t->to == "printer") {
    if (!out.empty()) report::Printer::Default().SetSpoolRoot(out);
    actions.emplace_back(t->action);
  } else {
    actions.emplace_back(t->action);
  }
  actions.emplace_back("close");
  previewer::SetPreviewActions(std::move(actions));
  // The save dialog of the file targets is answered with --out; the
  // spreadsheet and the editable document are named by the report in the
  // documents folder, so --out names that folder.
  if (t->folder && (t->to == "xlsx" || t->to == "docx")) dict::GLO::MyDocuments = out;
  const std::string file = out;
  // Answered before the run: an output may be begun while its pages come.
  gen::SetFileNameAsker([file](const gen::ReportGenerator&) { return file; }, true);
}

Session::Watermark Session::Mark() const {
  return {errors_.History().size(), ui_ ? ui_->GetTranscript().Messages().size() : 0,
          ui_ ? ui_->GetTranscript().Reasons().size() : 0};
}

std::string Session::FailureSince(const Watermark& mark) const {
  std::vector<std::string> failures;
  // The error manager's own message box shows the error's text: it is the
  // same failure, counted once.
  std::vector<std::string> raised;
  const auto& history = errors_.History();
  for (std::size_t i = mark.errors; i < history.size(); ++i) {
    const auto& r = history[i];
    if (!IsFailureLevel(r.level)) continue;
    std::string text = r.message;
    if (!r.file.empty()) text += "|File: " + r.file + "|Error: " + std::to_string(r.code);
    raised.push_back(text);
    // A frame's message already names its procedure; the line says it once.
    const std::string named = OneLine(r.procedure) + ": ";
    const bool names_itself = !r.procedure.empty() && OneLine(text).rfind(named, 0) == 0;
    failures.push_back((r.procedure.empty() || names_itself ? std::string() : named) + OneLine(text));
  }
  if (ui_) {
    const auto& messages = ui_->GetTranscript().Messages();
    for (std::size_t i = mark.messages; i < messages.size(); ++i) {
      const auto& m = messages[i];
      if (m.icon != ui::icon::Hand && !m.failure) continue;
      if (auto it = std::find(raised.begin(), raised.end(), m.text); it != raised.end()) {
        raised.erase(it);
        continue;
      }
      failures.push_back((m.caption.empty() ? std::string() : OneLine(m.caption) + ": ") + OneLine(m.text));
    }
  }
  if (failures.empty()) return {};
  if (failures.size() > 1) failures.front() += " (and " + std::to_string(failures.size() - 1) + " more)";
  return failures.front();
}

int Session::Outcome(const Watermark& mark, std::int32_t response, std::string_view procedure) {
  const std::string failure = FailureSince(mark);
  const bool print_failed = std::exchange(print_failed_, false);
  if (!failure.empty()) {
    std::fprintf(stderr, "tolvan: %s\n", failure.c_str());
    return kFailed;
  }
  if (print_failed) {
    std::fprintf(stderr, "tolvan: printing failed\n");
    return kFailed;
  }
  if (response == 1) {
    // A run that completed without writing what it was given (a document
    // whose PDF is there already, a batch whose documents were all passed
    // over) says why, as a cancelled one does.
    if (const auto* said = ui_ ? &ui_->GetTranscript() : nullptr;
        said && said->Reasons().size() > std::max(mark.reasons, said->SettledReasons()))
      std::fprintf(stderr, "tolvan: %s\n", OneLine(said->Reasons().back()).c_str());
    return kCompleted;
  }
  // A refused input ends the run as cancelled; the caller also learns why,
  // as it does for a run that ended quietly for a reason of its own.
  if (ui_) {
    const auto& messages = ui_->GetTranscript().Messages();
    for (std::size_t i = messages.size(); i > mark.messages; --i) {
      const auto& m = messages[i - 1];
      if (!m.refusal) continue;
      std::fprintf(stderr, "tolvan: %s%s\n", m.caption.empty() ? "" : (OneLine(m.caption) + ": ").c_str(),
                   OneLine(m.text).c_str());
      return kCancelled;
    }
    const auto& reasons = ui_->GetTranscript().Reasons();
    if (reasons.size() > mark.reasons) {
      std::fprintf(stderr, "tolvan: %s\n", WithHandOverHint(OneLine(reasons.back())).c_str());
      return kCancelled;
    }
  }
  // No run ends in silence.
  if (!procedure.empty())
    std::fprintf(stderr, "tolvan: %.*s was cancelled: nothing written\n", static_cast<int>(procedure.size()),
                 procedure.data());
  return kCancelled;
}

namespace {

// A call of `e` with `given` arguments refused, with the arguments as `tolvan
// list` shows them, each type with its name (the result, which the caller
// does not give, left out).
void SayArgumentCount(const tv::lib::Export& e, std::size_t given) {
  std::string named = tv::lib::NamedPrototype(e);
  if (const auto close = named.find(')'); close != std::string::npos) named.resize(close + 1);
  std::fprintf(stderr, "tolvan: %.*s takes %zu argument%s %s, not %zu\n", static_cast<int>(e.name.size()),
               e.name.data(), e.argc, e.argc == 1 ? "" : "s", named.c_str(), given);
}

}  // namespace

const tv::lib::Export* Session::CallOf(const ReportLibrary& lib) const {
  if (options_.args.empty()) {
    std::fprintf(stderr, "tolvan: run needs a procedure name (see tolvan list)\n");
    return nullptr;
  }
  const auto* e = lib.Find(options_.args.front());
  if (e == nullptr) {
    std::fprintf(stderr, "tolvan: no procedure named %s (see tolvan list)\n",
                 Utf8FromCp1252(options_.args.front()).c_str());
    return nullptr;
  }
  if (options_.args.size() - 1 != e->argc) {
    SayArgumentCount(*e, options_.args.size() - 1);
    return nullptr;
  }
  return e;
}

int Session::Call(const ReportLibrary& lib, const tv::lib::Export& e, std::vector<std::string> args,
                  std::string* result, bool says_why) {
  if (args.size() != e.argc) {
    SayArgumentCount(e, args.size());
    return 1;
  }
  const auto& table = lib.exports();
  // The group travels by value: the procedure gets its own copy of the bytes.
  for (auto& a : args)
    if (a == "@request") a = tv::lib::RequestBytes(request_);
  const Watermark mark = Mark();
  table.report_init(&errors_, &settings_);
  dict::GlobalResponse = 0;
  tv::lib::ProcedureCall call{std::move(args), {}};
  e.call(call);
  const std::int32_t response = dict::GlobalResponse;
  table.report_kill();
  // Named as the user called it.
  const std::string_view name =
      options_.command == "run" && !options_.args.empty() ? options_.args.front() : e.name;
  const int rc = Outcome(mark, response, says_why ? name : std::string_view());
  if (result) *result = std::move(call.result);
  return rc;
}

int Session::Run(const ReportLibrary& lib) {
  const auto* e = CallOf(lib);
  if (e == nullptr) return 1;
  // A procedure that writes each document to a file it names itself hands
  // its pages to the previewer only in some runs; in the others an answer
  // to the previewer is refused before the run, as the documents would be
  // written, stamped and sent while the file asked for never appeared.
  if (options_.to || options_.out) {
    using tv::lib::OwnFiles;
    std::string method = Upper(Clip(request_.OUTPUTTO.view()));
    // A printed twin asked for no method prints, as the document frame does.
    if (method.empty() && e->own_files == OwnFiles::OrPrinted) method = "PRINT";
    const bool hardcopy = request_.HARDCOPY == 1;
    const char* only = nullptr;
    if (e->own_files == OwnFiles::Only) only = "do not apply";
    if (e->own_files == OwnFiles::OrHardcopy && !hardcopy)
      only = "apply only to its hardcopy (--request HARDCOPY=1)";
    if (e->own_files == OwnFiles::OrPrinted && method != "PRINT" && !(method == "PDF" && hardcopy))
      only = "apply only when it prints (--request OUTPUTTO=PRINT, or OUTPUTTO=PDF;HARDCOPY=1)";
    if (only != nullptr) {
      std::fprintf(stderr, "tolvan: %s writes each document to a file it names itself: --to and --out %s\n",
                   options_.args.front().c_str(), only);
      return 1;
    }
  }
  std::string result;
  previewer::ResetLastPreviews();
  int rc = Call(lib, *e, {options_.args.begin() + 1, options_.args.end()}, &result);
  // Pages shown and closed, nothing printed or saved: a run that completed
  // but wrote nothing, not even its documents' own files, says so.
  if (const auto shown = previewer::LastPreviews();
      rc == kCompleted && shown.previews > 0 && !shown.output && !shown.own_output)
    std::fprintf(stderr, "tolvan: %s: previewed %zu page%s; nothing written: add --to and --out\n",
                 options_.args.front().c_str(), shown.pages, shown.pages == 1 ? "" : "s");
  // The answer is the report's text: the terminal gets it as UTF-8.
  if (!result.empty()) std::printf("%s\n", os::SystemPath(result).c_str());
  return rc;
}

int Session::RebuildDemoData() {
  const fs::path db = DatabaseFile(data_dir_);
  std::error_code ec;
  if (fs::exists(db, ec) && !options_.force && !dict::IsDemoDatabase(db)) {
    std::fprintf(stderr, "tolvan: %s is not the demo database; tolvan demo-data --force replaces it\n",
                 db.string().c_str());
    return 1;
  }
  dict::CloseThreadDatabase();
  auto made = dict::CreateDemoDatabase(db, data_dir_);
  if (!made.ok) {
    std::fprintf(stderr, "tolvan: cannot create the demo database %s: %s\n", db.string().c_str(),
                 made.message.c_str());
    return 1;
  }
  std::printf("%s\n", db.string().c_str());
  return 0;
}

int Session::Design(const std::vector<std::string>& args) {
  data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) {
    std::fprintf(stderr, "tolvan: %s\n", st.message.c_str());
    return 1;
  }
  if (args.size() == 4 && args[0] == "export") {
    st = designer::ExportDesign(*db, args[1], args[2], args[3]);
  } else if (args.size() >= 2 && args[0] == "import") {
    designer::SaveOptions opts;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "replace")
        opts.replace = true;
      else if (args[i] == "create-type")
        opts.create_type = true;
      else if (args[i] == "standard")
        opts.make_standard = true;
      else {
        std::fprintf(stderr, "tolvan: design import takes replace, create-type or standard, not %s\n",
                     args[i].c_str());
        return 1;
      }
    }
    int number = 0;
    st = designer::ImportDesign(*db, args[1], opts, &number);
    if (st.ok()) std::printf("design %d\n", number);
  } else {
    std::fprintf(stderr,
                 "tolvan: use design export TYPE DESIGN FILE or design import FILE [replace] [create-type] "
                 "[standard]\n");
    return 1;
  }
  if (!st.ok()) {
    std::fprintf(stderr, "tolvan: %s\n", st.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tv::host
