// tolvan: plays the system's main program. It prepares the runtime (data
// folder, INI files, the user's scripted answers), loads the report library,
// initialises it, runs one procedure by name and ends it again.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "host/library_loader.h"
#include "host/options.h"
#include "host/server_database.h"
#include "host/session.h"
#include "modules/dictionary/dictionary.h"
#include "platform/data/pg/client_library.h"
#include "platform/data/switched_off.h"
#include "platform/os/os.h"
#include "platform/wmf/fonts.h"

namespace {

constexpr const char* kVersion = "tolvan 0.1.0";

int List(const tv::host::ReportLibrary& lib) {
  std::printf("%-28s %s\n", "REPORT:INIT", "(*ErrorClass,*INIClass)");
  std::printf("%-28s %s\n", "REPORT:KILL", "()");
  for (const auto& e : lib.exports().procedures)
    std::printf("%-28.*s %s\n", static_cast<int>(e.name.size()), e.name.data(),
                tv::lib::NamedPrototype(e).c_str());
  return 0;
}

// What was printed must have reached standard output: a listing cut short
// by a full disk or a closed pipe is not a command that completed.
int Flushed(int rc) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return rc;
  std::fprintf(stderr, "tolvan: cannot write to standard output: %s\n", std::strerror(errno));
  return rc == 0 ? 1 : rc;
}

int Main(int argc, char** argv) {
  // Everything the host writes (database, outputs, folders) is the user's alone.
  tv::os::SetCreationMask(077);
  // A file grown past the size limit the run was given is a write that fails
  // ("File too large"), said for the file and cleaned up as any failed write,
  // not a run ended on the spot with its staged files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  auto opts = tv::host::ParseOptions(argc, argv, error);
  if (!opts) {
    std::fprintf(stderr, "tolvan: %s (try tolvan --help)\n", error.c_str());
    return 1;
  }
  if (opts->command == "help") {
    std::fputs(tv::host::kUsage, stdout);
    return 0;
  }
  if (opts->command == "usage") {
    std::fputs(tv::host::kUsage, stderr);
    return 1;
  }
  if (opts->command == "version") {
    std::puts(kVersion);
    return 0;
  }
  if (!tv::host::ConvertForReports(*opts, error)) {
    std::fprintf(stderr, "tolvan: %s\n", error.c_str());
    return 1;
  }
  tv::host::SayWhenSortingWithoutOrders();

  // Building the demo on a server is the server's own command; every other
  // command runs in a session against the server as against a file.
  if (opts->command == "demo-data" && tv::host::UsesServer(*opts)) return tv::host::RunOnServer(*opts);
  if (opts->command == "copy-database") {
    if (tv::host::UsesServer(*opts)) return tv::host::RunOnServer(*opts);
    std::fprintf(stderr,
                 "tolvan: copy-database copies into a server's database: name it with --database SERVER "
                 "(or in the data folder's database.url)\n");
    return 1;
  }

  tv::host::Session session(*opts);
  // A command that calls the library loads it while a server is reached
  // (the two take a run's start-up, one beside the other); what the session
  // refuses is still said first, and the library's own refusal after it.
  std::unique_ptr<tv::host::ReportLibrary> loaded;
  if (opts->command == "run" || opts->command == "demo" || opts->command == "pdf") {
    // A call the host refuses (no such procedure, a wrong count of arguments)
    // is refused before the database is logged into: on a server the library
    // is loaded before the server is reached; a database file is opened
    // beside the loading, and read only once the call is taken.
    const bool call_first = opts->command == "run" && session.OnServer();
    // There the server's client library (its own twenty libraries) loads
    // meanwhile, on a thread of its own, which logs in to nothing, and the
    // schemas of the login's files are made, which the connection asks about.
    std::jthread client;
    if (call_first && !tv::data::SwitchedOff(tv::data::Device::kMadeAhead))
      client = std::jthread([] {
        std::string why;
        (void)tv::data::pg::ClientLibrary().Load(why);
        (void)tv::dictionary::ConfigurationSchemas();
      });
    // A command that prints reads the font configuration beside its start-up:
    // its first text is measured once the data is open and the library loaded.
    if (!call_first) session.ConnectAhead(tv::wmf::FontCache::ReadAhead);
    loaded = std::make_unique<tv::host::ReportLibrary>(opts->library ? std::filesystem::path(*opts->library)
                                                                     : tv::host::DefaultLibraryPath());
    if (opts->command == "run" && loaded->ok() && session.CallOf(*loaded) == nullptr) return 1;
    if (call_first) session.ConnectAhead(tv::wmf::FontCache::ReadAhead);
  }
  if (!session.Prepare(error)) {
    // A refusal may quote a value already converted for the reports.
    std::fprintf(stderr, "tolvan: %s\n", tv::os::SystemPath(error).c_str());
    return 1;
  }
  if (opts->command == "demo-data") return session.RebuildDemoData();
  if (opts->command == "design") return session.Design(opts->args);

  if (!loaded)
    loaded = std::make_unique<tv::host::ReportLibrary>(opts->library ? std::filesystem::path(*opts->library)
                                                                     : tv::host::DefaultLibraryPath());
  const tv::host::ReportLibrary& lib = *loaded;
  if (!lib.ok()) {
    std::fprintf(stderr, "tolvan: %s\n", lib.error().c_str());
    return 1;
  }
  if (opts->command == "list") return List(lib);
  if (opts->command == "run") return session.Run(lib);
  if (opts->command == "demo") return session.Demo(lib);
  if (opts->command == "pdf") return session.Pdf(lib);
  std::fprintf(stderr, "tolvan: unknown command %s (try tolvan --help)\n", opts->command.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return Flushed(Main(argc, argv)); }
