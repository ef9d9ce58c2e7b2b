#include "host/session.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "library/framework/exports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/SSEC__USER.h"
#include "platform/core/regional.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/previewer/previewer.h"
#include "platform/report/printer.h"

namespace fs = std::filesystem;

namespace tv::host {
namespace {

namespace dict = tv::dictionary;

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return fs::path(xdg) / "tolvan";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return fs::path(home) / ".local" / "share" / "tolvan";
  return fs::temp_directory_path() / "tolvan";
}

// The previewer's target names for the host's --to values.
struct Target {
  std::string_view to;
  std::string_view action;  // the previewer action that answers it
  bool folder;              // --out names a folder, not a file
};
constexpr Target kTargets[] = {
    {"pdf", "save PDF", false},  {"html", "save HTML", false}, {"text", "save Text", false},
    {"xlsx", "save Excel", true}, {"printer", "print", true},  {"png", "png", true},
};

const Target* FindTarget(std::string_view to) {
  for (const auto& t : kTargets)
    if (t.to == to) return &t;
  return nullptr;
}

// GlobalResponse 1 is a completed run; anything else did not complete.
int ExitCodeOf(std::int32_t response) { return response == 1 ? 0 : 2; }

struct DemoReport {
  std::string_view procedure;
  std::string_view stem;
};
constexpr DemoReport kDemoReports[] = {{"PrintLabour", "labour"}};

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  if (ui_) ui_->Finish();
}

bool Session::Prepare(std::string& error) {
  fs::path dir = options_.data_dir ? fs::path(*options_.data_dir) : DefaultDataDir();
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
  settings_.Init(Clip(dict::GLO::WindowINIFile.view()), 0, 0);

  const fs::path db = dir / dict::kDatabaseFileName;
  if (options_.command != "demo-data" && !fs::exists(db)) {
    auto made = dict::CreateDemoDatabase(db);
    if (!made.ok) {
      error = "cannot create the demo database " + db.string() + ": " + made.message;
      return false;
    }
  }
  dict::SetDatabasePath(db);
  designer::SetDatabaseProvider([] {
    data::Status st;
    return dict::ThreadDatabase(st).get();
  });
  report::Printer::Default().SetSpoolRoot(dir / "printers");
  if (options_.keep_pages) previewer::KeepPagesIn(fs::absolute(*options_.keep_pages, ec).string());
  // The previewer prints through the one printer every report uses.
  previewer::SetPrintHandler([](const std::vector<fs::path>& pages, int copies, std::string_view title) {
    auto& printer = report::Printer::Default();
    printer.copies = copies;
    auto outcome = printer.Print(pages, title);
    if (!outcome.ok) {
      std::fprintf(stderr, "tolvan: printing failed: %s\n", outcome.message.c_str());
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
        error = "unknown target " + *options_.to + " (pdf, html, text, xlsx, printer or png)";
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
  return true;
}

bool Session::LogIn(std::string& error) {
  const std::string user = options_.user.value_or("ADM");
  int company = 1;
  if (options_.company) {
    const auto& c = *options_.company;
    auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), company);
    if (ec != std::errc{} || p != c.data() + c.size() || company < 0) {
      error = "--company needs a company number, not " + c;
      return false;
    }
  }
  if (dict::LoadConfiguration() != 0) {
    error = "cannot read the configuration from " + (fs::path(data_dir_) / dict::kDatabaseFileName).string();
    return false;
  }
  auto& users = dict::Access::SSEC::USER;
  if (users.Open() != 0) {
    error = "cannot open the user file";
    return false;
  }
  dict::SUser_.User = user;
  const bool found = users.TryFetch(dict::SUser__UserKey) == 0;
  users.Close();
  if (!found) {
    error = "no user " + user + " in " + (fs::path(data_dir_) / dict::kDatabaseFileName).string();
    return false;
  }
  auto& g = dict::GLO::NONTHREADED;
  g.LoginUser = user;
  g.LoginName = dict::SUser_.Fullname.view();
  g.LoginUserNo = dict::SUser_.No;
  g.CompanyNo = company;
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
  // spreadsheet is named by the report in the documents folder, so --out
  // names that folder.
  if (t->folder && t->to == "xlsx") dict::GLO::MyDocuments = out;
  const std::string file = out;
  gen::SetFileNameAsker([file](const gen::ReportGenerator&) { return file; });
}

int Session::Call(const ReportLibrary& lib, const tv::lib::Export& e, std::vector<std::string> args,
                  std::string* result) {
  if (args.size() != e.argc) {
    std::fprintf(stderr, "tolvan: %.*s takes %zu argument%s %.*s, not %zu\n", static_cast<int>(e.name.size()),
                 e.name.data(), e.argc, e.argc == 1 ? "" : "s", static_cast<int>(e.prototype.size()),
                 e.prototype.data(), args.size());
    return 1;
  }
  const auto& table = lib.exports();
  table.report_init(&errors_, &settings_);
  dict::GlobalResponse = 0;
  tv::lib::ProcedureCall call{std::move(args), {}};
  e.call(call);
  const int rc = ExitCodeOf(dict::GlobalResponse);
  table.report_kill();
  if (result) *result = std::move(call.result);
  return rc;
}

int Session::Run(const ReportLibrary& lib) {
  if (options_.args.empty()) {
    std::fprintf(stderr, "tolvan: run needs a procedure name (see tolvan list)\n");
    return 1;
  }
  const auto* e = lib.Find(options_.args.front());
  if (e == nullptr) {
    std::fprintf(stderr, "tolvan: no procedure named %s (see tolvan list)\n", options_.args.front().c_str());
    return 1;
  }
  std::string result;
  int rc = Call(lib, *e, {options_.args.begin() + 1, options_.args.end()}, &result);
  if (!result.empty()) std::printf("%s\n", result.c_str());
  return rc;
}

int Session::Demo(const ReportLibrary& lib) {
  const fs::path out = fs::path(data_dir_) / "reports";
  std::error_code ec;
  fs::create_directories(out, ec);
  std::printf("Demo database: %s\n", (fs::path(data_dir_) / dict::kDatabaseFileName).string().c_str());
  const auto& table = lib.exports();
  table.report_init(&errors_, &settings_);
  int failures = 0;
  for (const auto& r : kDemoReports) {
    const auto* e = lib.Find(r.procedure);
    if (e == nullptr) continue;
    const std::pair<std::string, fs::path> runs[] = {
        {"pdf", out / (std::string(r.stem) + ".pdf")},
        {"html", out / (std::string(r.stem) + ".html")},
        {"text", out / (std::string(r.stem) + ".txt")},
        {"xlsx", out},
    };
    for (const auto& [to, path] : runs) {
      AnswerPreviewer(to, path.string());
      const auto before = fs::file_time_type::clock::now();
      dict::GlobalResponse = 0;
      tv::lib::ProcedureCall call{};
      e->call(call);
      const bool ok = dict::GlobalResponse == 1;
      failures += !ok;
      // A folder target names its own files: show the ones this run wrote.
      fs::path shown = path;
      if (fs::is_directory(path, ec))
        for (const auto& f : fs::directory_iterator(path, ec))
          if (f.is_regular_file(ec) && f.last_write_time(ec) >= before) shown = f.path();
      std::printf("%-12.*s %-5s %s%s\n", static_cast<int>(r.procedure.size()), r.procedure.data(), to.c_str(),
                  shown.string().c_str(), ok ? "" : "  (not completed)");
    }
  }
  table.report_kill();
  std::printf("Transcripts of what was asked: tolvan --transcript FILE run NAME\n");
  return failures == 0 ? 0 : 2;
}

int Session::RebuildDemoData() {
  const fs::path db = fs::path(data_dir_) / dict::kDatabaseFileName;
  dict::CloseThreadDatabase();
  auto made = dict::CreateDemoDatabase(db);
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
      if (args[i] == "replace") opts.replace = true;
      else if (args[i] == "create-type") opts.create_type = true;
      else if (args[i] == "standard") opts.make_standard = true;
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
