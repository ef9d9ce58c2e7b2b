#include "host/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace tv::host {
namespace {

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return fs::path(xdg) / "tolvan";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return fs::path(home) / ".local" / "share" / "tolvan";
  return fs::temp_directory_path() / "tolvan";
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}
Session::~Session() = default;

bool Session::Prepare(std::string& error) {
  fs::path dir = options_.data_dir ? fs::path(*options_.data_dir) : DefaultDataDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot use the data folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  data_dir_ = dir.string();
  return true;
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
  table.report_init(nullptr, nullptr);
  tv::lib::ProcedureCall call{std::move(args), {}};
  e.call(call);
  table.report_kill();
  if (result) *result = std::move(call.result);
  return 0;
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
  if (rc == 0 && !result.empty()) std::printf("%s\n", result.c_str());
  return rc;
}

int Session::Demo(const ReportLibrary& lib) {
  std::printf("Report library loaded: %zu procedures.\n", lib.exports().procedures.size());
  std::printf("REPORT:INIT ... ");
  lib.exports().report_init(nullptr, nullptr);
  std::printf("done\nREPORT:KILL ... ");
  lib.exports().report_kill();
  std::printf("done\n");
  return 0;
}

int Session::RebuildDemoData() {
  std::fprintf(stderr, "tolvan: demo-data is not available in this build\n");
  return 1;
}

int Session::Design(const std::vector<std::string>&) {
  std::fprintf(stderr, "tolvan: design is not available in this build\n");
  return 1;
}

}  // namespace tv::host
